/*
 * Attaches a process to a fixed-size POSIX shared-memory block that carries input and output
 * signal counts, slot names, values and two clocks. attach opens and maps the block, checks its
 * size and counts, and resets the outputs clock before it builds the client, which keeps the
 * descriptor until the destructor unmaps and closes it. receive polls the inputs clock and copies
 * the input values into a local array only when that clock has moved on. input_is_set reads from
 * that copy by name, while setreset_output writes straight into the block and outputs_refresh
 * advances the outputs clock to announce the writes.
 */
#include "IOshare.h"

#include "message_sink.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <iostream>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The box of a block that cannot be used: the error number, then what is
// wrong when we know more than the system does, then the likely cause.
void report_missing_block(int code, const std::string& what)
{
    if (!what.empty())
        std::cerr << "IOshare: " << what << '\n';
    tq5::report_messages("message Windows: Could not map view of file " + std::to_string(code) + "\n" + what +
                         "\n Probablement serveur de m\xEF\xBF\xBDmoire partag\xEF\xBF\xBD" "e non lanc\xEF\xBF\xBD ?");
}

std::string short_block(long size)
{
    return "shared block of " + std::to_string(size) + " bytes, " + std::to_string(ioshare::block_size) + " expected";
}

}

std::unique_ptr<IOsharemem_client> IOsharemem_client::attach(int, const std::string& posix_name)
{
    // Mode 0 and no O_CREAT: this only opens a block that some other process has made, and fails
    // when there is none.
    const int fd = shm_open(posix_name.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0) {
        report_missing_block(errno, "");
        return nullptr;
    }
    struct stat st {};
    // A block larger than block_size is accepted, but only its first block_size bytes are mapped.
    const bool sized = fstat(fd, &st) == 0 && st.st_size >= static_cast<off_t>(ioshare::block_size);
    void* map = sized ? mmap(nullptr, ioshare::block_size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    // errno is saved before close can change it, so the report carries mmap's own error.
    const int code = errno;
    // On success the descriptor stays open and passes to the client, which closes it in its
    // destructor.
    if (map == MAP_FAILED)
        close(fd);
    if (!sized) {
        report_missing_block(EINVAL, short_block(static_cast<long>(st.st_size)));
        return nullptr;
    }
    if (map == MAP_FAILED) {
        report_missing_block(code, "");
        return nullptr;
    }
    auto* block = static_cast<unsigned char*>(map);
    const int nin = ioshare::word(block, ioshare::input_count).load();
    const int nout = ioshare::word(block, ioshare::output_count).load();
    if (nin < 0 || nin > ioshare::max_signals || nout < 0 || nout > ioshare::max_signals) {
        munmap(map, ioshare::block_size);
        close(fd);
        report_missing_block(EINVAL, "shared block with " + std::to_string(nin) + " inputs and " +
                                         std::to_string(nout) + " outputs, at most 41 of each expected");
        return nullptr;
    }
    // Attaching starts the outputs clock again from zero.
    ioshare::word(block, ioshare::outputs_clock).store(0, std::memory_order_release);
    return std::unique_ptr<IOsharemem_client>(new IOsharemem_client(block, fd, nin, nout));
}

IOsharemem_client::IOsharemem_client(unsigned char* block, int fd, int nb_inputs, int nb_outputs)
    : nb_inputs_(nb_inputs), nb_outputs_(nb_outputs), block_(block), fd_(fd), guard_(block, fd),
      inputs_(static_cast<std::size_t>(nb_inputs), 0)
{
}

IOsharemem_client::~IOsharemem_client()
{
    munmap(block_, ioshare::block_size);
    close(fd_);
}

int IOsharemem_client::receive()
{
    // Once the block is lost, every later call returns -1 without looking at the block again.
    if (lost_)
        return -1;
    if (guard_.lost()) {
        lost_ = true;
        report_missing_block(EINVAL, short_block(guard_.size()));
        return -1;
    }
    const int clock = ioshare::word(block_, ioshare::inputs_clock).load(std::memory_order_acquire);
    // A negative clock returns -1 but does not mark the client lost, so a later call can still
    // succeed.
    if (clock < 0)
        return -1;
    // An unchanged clock costs a 10 ms sleep and returns 0, so a caller looping on receive polls
    // at about that rate.
    if (clock <= last_clock_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return 0;
    }
    last_clock_ = clock;
    // The acquire load of the clock makes value stores released before the clock's update visible
    // to these relaxed loads.
    for (int k = 0; k < nb_inputs_; ++k)
        inputs_[static_cast<std::size_t>(k)] =
            ioshare::value(block_, ioshare::input_values, k).load(std::memory_order_relaxed);
    return 1;
}

int IOsharemem_client::input_is_set(const std::string& name) const
{
    // An unknown name reads as 0; when two slots share a name, the later slot wins.
    int value = 0;
    for (int k = 0; k < nb_inputs_; ++k)
        if (ioshare::slot_name(block_, ioshare::input_names, k) == name)
            value = inputs_[static_cast<std::size_t>(k)];
    return value;
}

void IOsharemem_client::setreset_output(const std::string& name, int value)
{
    // Every slot with this name is written, and an unknown name writes nothing; outputs_refresh
    // must follow to announce the change.
    for (int k = 0; k < nb_outputs_; ++k)
        if (ioshare::slot_name(block_, ioshare::output_names, k) == name)
            ioshare::value(block_, ioshare::output_values, k).store(value, std::memory_order_relaxed);
}

void IOsharemem_client::outputs_refresh()
{
    // Release ordering publishes the earlier relaxed output stores to a reader that acquires the
    // clock.
    ioshare::word(block_, ioshare::outputs_clock).fetch_add(1, std::memory_order_release);
}
