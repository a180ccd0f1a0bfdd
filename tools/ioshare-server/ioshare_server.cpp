// A small I/O server for the simulator's shared-memory block, for people and
// scripts: it creates the block (owner-only), names the signals, and takes
// one command per line on standard input:
//   set NAME 0|1   set every input called NAME
//   tick           raise the inputs clock: the simulator copies the inputs
//   end            end the sharing (clock -1) and quit; end of input does the same
// Each rise of the outputs clock is printed as "outputs N: y=1 z=0".
//   ioshare-server [--name /POSIX_NAME] INPUTS OUTPUTS   (comma-separated lists)
#include "IOshare_layout.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <string>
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

class block {
public:
    block(const std::string& name, const std::vector<std::string>& inputs, const std::vector<std::string>& outputs)
        : name_(name)
    {
        const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            throw std::runtime_error("cannot create " + name + ": " + std::strerror(errno) +
                                     (errno == EEXIST ? " (another server runs, or remove /dev/shm" + name + ")" : ""));
        created_ = true;
        const bool sized = ftruncate(fd, static_cast<off_t>(ioshare::block_size)) == 0;
        void* map = sized ? mmap(nullptr, ioshare::block_size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
        close(fd);
        if (map == MAP_FAILED)
            throw std::runtime_error("cannot map " + name + ": " + std::strerror(errno));
        data_ = static_cast<unsigned char*>(map);
        fill(ioshare::input_names, ioshare::input_count, inputs);
        fill(ioshare::output_names, ioshare::output_count, outputs);
    }
    ~block()
    {
        if (data_ != nullptr)
            munmap(data_, ioshare::block_size);
        if (created_)
            shm_unlink(name_.c_str());
    }
    block(const block&) = delete;
    block& operator=(const block&) = delete;

    unsigned char* data() const { return data_; }

private:
    void fill(std::size_t table, std::size_t count, const std::vector<std::string>& names)
    {
        for (std::size_t k = 0; k < names.size(); ++k)
            std::strncpy(reinterpret_cast<char*>(data_ + table + ioshare::name_slot * k), names[k].c_str(),
                         ioshare::name_slot - 1);
        ioshare::word(data_, count).store(static_cast<std::int32_t>(names.size()));
    }

    std::string name_;
    bool created_ = false;
    unsigned char* data_ = nullptr;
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
        ioshare::word(b, ioshare::inputs_clock).fetch_add(1, std::memory_order_release);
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
    std::string name = ioshare::default_name();
    int first = 1;
    if (argc > 2 && std::string(argv[1]) == "--name") {
        name = argv[2];
        first = 3;
    }
    if (argc - first != 2) {
        std::cerr << "usage: ioshare-server [--name /POSIX_NAME] INPUTS OUTPUTS   (comma-separated names)\n";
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
