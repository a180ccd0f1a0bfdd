// A small I/O server for the simulator's shared-memory block, for people and
// scripts: it creates the block (owner-only), names the signals, and takes
// one command per line on standard input:
//   set NAME 0|1   set every input called NAME
//   tick           raise the inputs clock: the simulator copies the inputs
//                  (refused at 2147483647, where the next value would read as the end)
//   end            end the sharing (clock -1) and quit; end of input does the same
// Each rise of the outputs clock is printed as "outputs N: y=1 z=0".
//   ioshare-server [--name /POSIX_NAME] INPUTS OUTPUTS   (comma-separated lists)
//
// The server holds a lock on its block while it serves: a block found
// unlocked was left by a server that died, and is replaced. A block that
// another process cuts short stops the serving, with a message, status 1.
#include "IOshare_guard.h"
#include "IOshare_layout.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// A terminated server still removes its block.
volatile std::sig_atomic_t stop = 0;

void on_signal(int)
{
    stop = 1;
}

std::vector<std::string> split(const std::string& list)
{
    std::vector<std::string> names;
    std::istringstream in(list);
    for (std::string name; std::getline(in, name, ',');)
        if (!name.empty())
            names.push_back(name);
    return names;
}

// Creates the object, locked; an unlocked one of the same name is a dead server's and is replaced.
int create_locked(const std::string& name)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        if (errno != EEXIST)
            break;
        const int old = shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0);
        if (old < 0)
            continue;  // gone meanwhile
        const bool live = flock(old, LOCK_EX | LOCK_NB) != 0;
        close(old);
        if (live)
            throw std::runtime_error("cannot create " + name + ": another server serves it");
        std::cerr << "ioshare-server: replacing " << name << ", left by a server that ended\n";
        shm_unlink(name.c_str());
    }
    throw std::runtime_error("cannot create " + name + ": " + std::strerror(errno));
}

class block {
public:
    block(const std::string& name, const std::vector<std::string>& inputs, const std::vector<std::string>& outputs)
        : name_(name), fd_(create_locked(name))
    {
        const bool sized = ftruncate(fd_, static_cast<off_t>(ioshare::block_size)) == 0;
        void* map = sized ? mmap(nullptr, ioshare::block_size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0) : MAP_FAILED;
        if (map == MAP_FAILED) {
            const std::string why = std::strerror(errno);
            release();
            throw std::runtime_error("cannot map " + name + ": " + why);
        }
        data_ = static_cast<unsigned char*>(map);
        guard_ = std::make_unique<ioshare::block_guard>(data_, fd_);
        fill(ioshare::input_names, ioshare::input_count, inputs);
        fill(ioshare::output_names, ioshare::output_count, outputs);
    }
    ~block() { release(); }
    block(const block&) = delete;
    block& operator=(const block&) = delete;

    unsigned char* data() const { return data_; }
    const ioshare::block_guard& guard() const { return *guard_; }

private:
    void fill(std::size_t table, std::size_t count, const std::vector<std::string>& names)
    {
        for (std::size_t k = 0; k < names.size(); ++k)
            std::strncpy(reinterpret_cast<char*>(data_ + table + ioshare::name_slot * k), names[k].c_str(),
                         ioshare::name_slot - 1);
        ioshare::word(data_, count).store(static_cast<std::int32_t>(names.size()));
    }

    void release()
    {
        guard_.reset();
        if (data_ != nullptr)
            munmap(data_, ioshare::block_size);
        shm_unlink(name_.c_str());
        close(fd_);
    }

    std::string name_;
    int fd_;
    unsigned char* data_ = nullptr;
    std::unique_ptr<ioshare::block_guard> guard_;
};

void print_outputs(unsigned char* b, int clock, const std::vector<std::string>& outputs)
{
    std::cout << "outputs " << clock << ":";
    for (std::size_t k = 0; k < outputs.size(); ++k)
        std::cout << ' ' << outputs[k] << '=' << ioshare::value(b, ioshare::output_values, static_cast<int>(k)).load();
    std::cout << std::endl;
}

// Runs one command line; false when the server is to stop.
bool command(unsigned char* b, const std::string& line, const std::vector<std::string>& inputs)
{
    std::istringstream words(line);
    std::string verb, name, value;
    words >> verb;
    if (verb.empty())
        return true;
    if (verb == "tick") {
        auto clock = ioshare::word(b, ioshare::inputs_clock);
        if (clock.load(std::memory_order_acquire) == INT_MAX)
            std::cerr << "ioshare-server: tick refused: the inputs clock is at its maximum " << INT_MAX
                      << " (a tick would make it read as the end of the sharing)\n";
        else
            clock.fetch_add(1, std::memory_order_release);
    } else if (verb == "end") {
        return false;
    } else if (verb == "set" && (words >> name >> value) && (value == "0" || value == "1")) {
        bool known = false;
        for (std::size_t k = 0; k < inputs.size(); ++k)
            if (inputs[k] == name) {
                ioshare::value(b, ioshare::input_values, static_cast<int>(k)).store(value == "1");
                known = true;
            }
        if (!known)
            std::cerr << "ioshare-server: no input called " << name << '\n';
    } else {
        std::cerr << "ioshare-server: expected \"set NAME 0|1\", \"tick\" or \"end\", not: " << line << '\n';
    }
    return true;
}

int serve(const std::string& name, const std::vector<std::string>& inputs, const std::vector<std::string>& outputs)
{
    block shared(name, inputs, outputs);
    unsigned char* b = shared.data();
    std::cout << "ready " << name << std::endl;
    int seen = 0;
    std::string pending;
    while (stop == 0) {
        if (shared.guard().lost()) {
            std::cerr << "ioshare-server: " << name << " was cut to " << shared.guard().size()
                      << " bytes by another process (" << ioshare::block_size << " needed): serving stopped\n";
            return 1;
        }
        const int clock = ioshare::word(b, ioshare::outputs_clock).load(std::memory_order_acquire);
        if (clock != seen) {
            if (clock > seen)
                print_outputs(b, clock, outputs);
            seen = clock;
        }
        pollfd in{0, POLLIN, 0};
        if (poll(&in, 1, 2) <= 0)
            continue;
        char chunk[4096];
        const ssize_t n = read(0, chunk, sizeof chunk);
        if (n <= 0)
            break;
        pending.append(chunk, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
            if (!command(b, pending.substr(0, end), inputs)) {
                ioshare::word(b, ioshare::inputs_clock).store(-1, std::memory_order_release);
                return 0;
            }
    }
    ioshare::word(b, ioshare::inputs_clock).store(-1, std::memory_order_release);
    return 0;
}

}

int main(int argc, char** argv)
{
    constexpr const char* usage = "usage: ioshare-server [--name /POSIX_NAME] INPUTS OUTPUTS   (comma-separated names)\n";
    if (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help")) {
        std::cout << usage << "Serves the simulator's shared-memory block: commands on standard input\n"
                              "(set NAME 0|1, tick, end), the outputs written on standard output.\n";
        return 0;
    }
    std::string name = ioshare::default_name();
    int first = 1;
    if (argc > 2 && std::string(argv[1]) == "--name") {
        name = argv[2];
        first = 3;
    }
    if (argc - first != 2) {
        std::cerr << usage;
        return 2;
    }
    const std::vector<std::string> inputs = split(argv[first]), outputs = split(argv[first + 1]);
    if (inputs.size() > ioshare::max_signals || outputs.size() > ioshare::max_signals) {
        std::cerr << "ioshare-server: at most 41 inputs and 41 outputs\n";
        return 2;
    }
    for (const auto* list : {&inputs, &outputs})
        for (const std::string& n : *list)
            if (n.size() >= ioshare::name_slot) {
                std::cerr << "ioshare-server: a name has at most 49 characters: " << n << '\n';
                return 2;
            }
    struct sigaction on_stop {};
    on_stop.sa_handler = on_signal;
    sigaction(SIGTERM, &on_stop, nullptr);
    sigaction(SIGINT, &on_stop, nullptr);
    try {
        return serve(name, inputs, outputs);
    } catch (const std::exception& e) {
        std::cerr << "ioshare-server: " << e.what() << '\n';
        return 1;
    }
}
