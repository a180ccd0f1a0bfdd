/*
 * Keeps per-signal names, endpoints and sockets for the chart's links in parallel vectors indexed
 * by signal. change_endpoint closes the old connection, opens a new one and calls the overridable
 * opened hook. Inputs fill values_ either from the attached shared block or by polling each
 * connected socket. Outputs gather marks in pending_; emit or emit_initial sends them, copies them
 * to emitted_ and clears pending_.
 */
#include "signal_links.h"

#include <cstring>

namespace {

void send_text(SOCK_handle* h, std::string_view text)
{
    SOCK_write(h, text.data(), static_cast<int>(text.size()));  // a failed write is ignored
}

}

std::vector<std::string_view> words_of(std::string_view text)
{
    std::vector<std::string_view> words;
    // Double blanks give empty pieces, which are skipped: " set  go" yields set and go.
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t blank = text.find(' ', start);
        const std::size_t end = blank == std::string_view::npos ? text.size() : blank;
        if (end > start)
            words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

signal_link::signal_link(const std::list<std::string>& names, IOsharemem_client* shared_memory)
    : names_(names.begin(), names.end()), hosts_(names_.size(), "localhost"), ports_(names_.size(), 0),
      sockets_(names_.size()), shared_memory_(shared_memory)
{
}

int signal_link::index_of(std::string_view name) const
{
    // Searching from the end makes a duplicated name resolve to its last signal, while connect
    // below picks the first.
    for (int i = nb_signals() - 1; i >= 0; --i)
        if (names_[static_cast<std::size_t>(i)] == name)
            return i;
    return -1;
}

bool signal_link::connect(const std::string& host, int port, const std::string& name)
{
    for (int i = 0; i < nb_signals(); ++i)
        if (names_[static_cast<std::size_t>(i)] == name) {
            change_endpoint(i, host, port);
            return true;
        }
    return false;
}

void signal_link::change_endpoint(int i, const std::string& host, int port)
{
    const auto k = static_cast<std::size_t>(i);
    // An unchanged endpoint keeps its open connection, so OK on an untouched dialog changes
    // nothing.
    if (hosts_[k] == host && ports_[k] == port)
        return;
    if (sockets_[k]) {
        send_text(sockets_[k].get(), "end\n");
        sockets_[k].reset();
    }
    hosts_[k] = host;
    ports_[k] = port;
    // With port 0 the old connection is closed and the signal stays unconnected.
    if (port != 0)
        new_socket_client(i, host.c_str(), port);
}

void signal_link::new_socket_client(int i, const char* host, int port)
{
    sockets_[static_cast<std::size_t>(i)].reset(SOCK_make_client(host, port));
    // opened runs only for a connection that succeeded; a failed one leaves the slot null, so
    // connected(i) is false.
    if (sockets_[static_cast<std::size_t>(i)])
        opened(i);
}

input_link_tq5::input_link_tq5(const std::list<std::string>& names, IOsharemem_client* shared_memory)
    : signal_link(names, shared_memory), values_(names_.size(), 0)
{
}

bool input_link_tq5::receive()
{
    // While a block is attached, every input comes from it and the sockets are not read.
    if (shared_memory_ != nullptr)
        return receive_from_block();
    bool go = false;
    for (int i = 0; i < nb_signals(); ++i) {
        if (!connected(i))
            continue;
        const int n = SOCK_read(socket(i), buffer_.data(), static_cast<int>(buffer_.size()));
        // A closed peer (0) or an error (-1) leaves the value as it was and the socket open.
        if (n <= 0)
            continue;
        // The last byte is taken to be the line end.
        for (std::string_view word : words_of(std::string_view(buffer_.data(), static_cast<std::size_t>(n - 1)))) {
            if (word == "go")
                go = true;
            else if (word == "set")
                values_[static_cast<std::size_t>(i)] = 1;
            else if (word == "reset")
                values_[static_cast<std::size_t>(i)] = 0;
        }
    }
    return go;
}

bool input_link_tq5::receive_from_block()
{
    const int news = shared_memory_->receive();
    if (news < 0) {
        // Once the sharing has ended, the block is dropped, later polls read the sockets, and
        // input_is_connect reports socket state only.
        shared_memory_ = nullptr;
        return false;
    }
    for (int i = 0; i < nb_signals(); ++i)
        values_[static_cast<std::size_t>(i)] = shared_memory_->input_is_set(names_[static_cast<std::size_t>(i)]);
    // A result of 0 still refreshes values_ from the block's copy but requests no reaction.
    return news == 1;
}

bool input_link_tq5::input_is_connect(int i) const
{
    return shared_memory_ != nullptr || (i >= 0 && connected(i));
}

int input_link_tq5::input_is_set(int i) const
{
    return i < 0 ? 0 : values_[static_cast<std::size_t>(i)];
}

void input_link_tq5::reset_input(int i)
{
    if (i >= 0)
        values_[static_cast<std::size_t>(i)] = 0;
}

output_link_tq5::output_link_tq5(const std::list<std::string>& names, IOsharemem_client* shared_memory)
    : signal_link(names, shared_memory), emitted_(names_.size(), 0), pending_(names_.size(), 0)
{
}

void output_link_tq5::active_output(const std::string& name)
{
    for (int i = 0; i < nb_signals(); ++i)
        if (names_[static_cast<std::size_t>(i)] == name)
            pending_[static_cast<std::size_t>(i)] = 1;
}

// A new peer learns the output's state; the block shows the last emitted
// value too, so that it never shows an output in a state it is not in.
void output_link_tq5::opened(int i)
{
    const auto k = static_cast<std::size_t>(i);
    send_text(socket(i), emitted_[k] == 1 ? "initial_set\n" : "initial_reset\n");
    if (shared_memory_ != nullptr)
        shared_memory_->setreset_output(names_[k], emitted_[k]);
}

template <class Line> void output_link_tq5::emit_each(Line line)
{
    for (int i = 0; i < nb_signals(); ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (connected(i)) {
            const char* text = line(pending_[k], emitted_[k]);
            if (text != nullptr)
                send_text(socket(i), text);
        }
        if (shared_memory_ != nullptr)
            shared_memory_->setreset_output(names_[k], pending_[k]);
        // Marks are cleared after every emission, so an output stays on only if it is marked again
        // before each emit.
        emitted_[k] = pending_[k];
        pending_[k] = 0;
    }
}

void output_link_tq5::emit()
{
    // Only changes go to peers: a mark after an unmarked emission sends set, the reverse sends
    // reset, and no change sends nothing.
    emit_each([](int pending, int emitted) -> const char* {
        if (pending == 1 && emitted == 0)
            return "set\n";
        if (pending == 0 && emitted == 1)
            return "reset\n";
        return nullptr;
    });
    if (shared_memory_ != nullptr)
        shared_memory_->outputs_refresh();
}

void output_link_tq5::emit_initial()
{
    // Each connected peer gets its output's pending state regardless of what was emitted before;
    // the block is written but not refreshed.
    emit_each([](int pending, int) -> const char* { return pending == 1 ? "initial_set\n" : "initial_reset\n"; });
}
