// The chart's inputs and outputs wired to other programs: one TCP client
// connection per signal, or the shared-memory block for all of them. These
// are the links without their connection dialogs (see link_dialogs.h).
#pragma once

#include "IOshare.h"
#include "sock.h"

#include <array>
#include <list>
#include <string>
#include <string_view>
#include <vector>

// The words of a peer's message: split at blanks, empty ones skipped.
std::vector<std::string_view> words_of(std::string_view text);

class signal_link {
public:
    signal_link(const std::list<std::string>& names, IOsharemem_client* shared_memory);
    virtual ~signal_link() = default;
    signal_link(const signal_link&) = delete;
    signal_link& operator=(const signal_link&) = delete;

    int nb_signals() const { return static_cast<int>(names_.size()); }
    const std::string& name(int i) const { return names_[static_cast<std::size_t>(i)]; }
    const std::string& host(int i) const { return hosts_[static_cast<std::size_t>(i)]; }
    int port(int i) const { return ports_[static_cast<std::size_t>(i)]; }
    bool connected(int i) const { return sockets_[static_cast<std::size_t>(i)] != nullptr; }
    // The last signal called `name`, -1 when none is: looked up once, then
    // signals are reached by index.
    int index_of(std::string_view name) const;

    // Sets the endpoint of the first signal called `name`; false when none is.
    bool connect(const std::string& host, int port, const std::string& name);
    // Moves signal i to a new endpoint: nothing when it is the same; else
    // "end\n" to the old peer, then a connection when the port is not 0.
    void change_endpoint(int i, const std::string& host, int port);
    void new_socket_client(int i, const char* host, int port);
    void share_memory_reaffectation(IOsharemem_client* shared_memory) { shared_memory_ = shared_memory; }
    IOsharemem_client* shared_memory() const { return shared_memory_; }

protected:
    virtual void opened(int) {}
    SOCK_handle* socket(int i) const { return sockets_[static_cast<std::size_t>(i)].get(); }

    std::vector<std::string> names_;
    std::vector<std::string> hosts_;
    std::vector<int> ports_;
    std::vector<sock_ptr> sockets_;
    IOsharemem_client* shared_memory_;
};

class input_link_tq5 : public signal_link {
public:
    input_link_tq5(const std::list<std::string>& names, IOsharemem_client* shared_memory);

    // One poll of the inputs: true when a reaction is requested.
    bool receive();
    // By signal index (see index_of); -1 is a signal the link lacks.
    bool input_is_connect(int i) const;
    int input_is_set(int i) const;
    void reset_input(int i);
    // By name: the last signal of that name.
    bool input_is_connect(const std::string& name) const { return input_is_connect(index_of(name)); }
    int input_is_set(const std::string& name) const { return input_is_set(index_of(name)); }

private:
    bool receive_from_block();

    std::vector<int> values_;
    std::array<char, 1000> buffer_{};
};

class output_link_tq5 : public signal_link {
public:
    output_link_tq5(const std::list<std::string>& names, IOsharemem_client* shared_memory);

    // Marks signal i on for the next emission.
    void active_output(int i) { pending_[static_cast<std::size_t>(i)] = 1; }
    // Marks every signal called `name`.
    void active_output(const std::string& name);
    // The changes since the last emission; the block's clock advances.
    void emit();
    // Every output's value as an initial one; the block's clock stays.
    void emit_initial();

protected:
    void opened(int i) override;

private:
    template <class Line> void emit_each(Line line);

    std::vector<int> emitted_;
    std::vector<int> pending_;
};
