#include "line_log.h"

#include <algorithm>
#include <iostream>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace tq5 {

namespace {

constexpr std::array stop_signals{SIGTERM, SIGINT, SIGHUP};

// The open logs, read by the stop-signal handler: plain atomics, ready
// before any code runs, so that the handler needs no lock and no guard.
constinit std::array<std::atomic<line_log_buf*>, 256> open_logs{};

// Set by the first stop-signal handler: from then on no log may be freed,
// since the handler may be writing it from another thread.
constinit std::atomic<bool> terminating{false};
constinit std::atomic<bool> stop_written{false};

// Set when a line is completed, cleared by the flusher before it writes.
constinit std::atomic<bool> armed{false};

// How long the flusher lets lines gather once one was completed: well
// below the 100 ms within which a completed line must reach the file.
constexpr std::chrono::milliseconds gather_time{40};

struct registry {
    std::mutex slots_lock;  // enrolment against the flusher's rounds and flush_logs
    std::size_t count = 0;
    std::mutex wake_lock;
    std::condition_variable wake;
    unsigned generation = 0;  // a flusher runs while the generation is the one it was started with
    std::thread flusher;
};

registry& state()
{
    static registry r;
    return r;
}

// The stop signals stay pending on this thread while it holds a log's lock,
// so that the handler never waits for a lock its own thread holds.
class signals_blocked {
public:
    signals_blocked()
    {
        sigset_t stops;
        sigemptyset(&stops);
        for (int sig : stop_signals)
            sigaddset(&stops, sig);
        pthread_sigmask(SIG_BLOCK, &stops, &previous_);
    }
    ~signals_blocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    signals_blocked(const signals_blocked&) = delete;
    signals_blocked& operator=(const signals_blocked&) = delete;

private:
    sigset_t previous_;
};

void sleep_a_millisecond()
{
    const timespec pause{0, 1'000'000};
    nanosleep(&pause, nullptr);
}

// At an offset of our own (-1 for pipes and devices), a regular file's write
// skips the lock on the shared file position.
ssize_t write_pieces(int fd, off_t offset, const iovec* pieces, int count)
{
    if (count == 1)
        return offset >= 0 ? ::pwrite(fd, pieces->iov_base, pieces->iov_len, offset)
                           : ::write(fd, pieces->iov_base, pieces->iov_len);
    return offset >= 0 ? ::pwritev(fd, pieces, count, offset) : ::writev(fd, pieces, count);
}

void on_stop_signal(int sig)
{
    const int saved = errno;
    if (!terminating.exchange(true)) {
        for (auto& slot : open_logs)
            if (line_log_buf* log = slot.load())
                log->write_lines_on_signal();
        stop_written.store(true);
    } else {
        // Another thread is writing the logs: the program ends when it is done.
        for (int tries = 0; tries < 3000 && !stop_written.load(); ++tries)
            sleep_a_millisecond();
    }
    struct sigaction usual {};
    usual.sa_handler = SIG_DFL;
    sigaction(sig, &usual, nullptr);
    raise(sig);
    errno = saved;
}

// A signal the program was told to ignore, or handles itself, keeps its disposition.
void install_stop_handlers()
{
    for (int sig : stop_signals) {
        struct sigaction current {};
        if (sigaction(sig, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
            current.sa_handler != SIG_DFL)
            continue;
        struct sigaction handler {};
        handler.sa_handler = on_stop_signal;
        for (int other : stop_signals)
            sigaddset(&handler.sa_mask, other);
        handler.sa_flags = SA_RESTART;
        sigaction(sig, &handler, nullptr);
    }
}

// Logs still open when the program exits are closed by an exit handler, so
// that the unfinished end of a last line written before `exit` is kept.
void close_open_logs()
{
    for (auto& slot : open_logs)
        if (line_log_buf* log = slot.load())
            log->close();
}

void flusher_loop(unsigned generation)
{
    registry& r = state();
    std::unique_lock wait_lock(r.wake_lock);
    const auto stopped = [&] { return r.generation != generation; };
    for (;;) {
        r.wake.wait(wait_lock, [&] { return stopped() || armed.load(); });
        if (stopped() || r.wake.wait_for(wait_lock, gather_time, stopped))
            return;
        armed.store(false);
        wait_lock.unlock();
        {
            const std::lock_guard round(r.slots_lock);
            for (auto& slot : open_logs)
                if (line_log_buf* log = slot.load())
                    log->write_lines(false);
        }
        wait_lock.lock();
    }
}

void wake_flusher()
{
    registry& r = state();
    { const std::lock_guard guard(r.wake_lock); }
    r.wake.notify_all();
}

bool enrol(line_log_buf* log)
{
    registry& r = state();
    const std::lock_guard guard(r.slots_lock);
    const auto free = std::find(open_logs.begin(), open_logs.end(), nullptr);
    if (free == open_logs.end())
        return false;
    free->store(log);
    if (r.count++ == 0) {
        const std::lock_guard wake_guard(r.wake_lock);
        // Started with the stop signals blocked, which it keeps.
        const signals_blocked stops;
        r.flusher = std::thread(flusher_loop, ++r.generation);
    }
    static const bool installed = (install_stop_handlers(), std::atexit(close_open_logs) == 0);
    (void)installed;
    return true;
}

void withdraw(line_log_buf* log)
{
    registry& r = state();
    std::thread stopped;
    {
        const std::lock_guard guard(r.slots_lock);
        std::find(open_logs.begin(), open_logs.end(), log)->store(nullptr);
        if (--r.count == 0) {
            {
                const std::lock_guard wake_guard(r.wake_lock);
                ++r.generation;
            }
            r.wake.notify_all();
            stopped = std::move(r.flusher);
        }
    }
    if (stopped.joinable())
        stopped.join();
    // A stop-signal handler on another thread may still be reading this log.
    if (terminating.load())
        for (;;)
            pause();
}

}

bool line_log_buf::open(const std::string& path)
{
    close();
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0)
        return false;
    struct stat st;
    seekable_ = fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
    if (!ring_)
        ring_ = std::make_unique<char[]>(capacity);
    head_ = 0;
    complete_.store(0);
    written_.store(0);
    failed_.store(false);
    if (enrol(this))
        return true;
    ::close(fd_);
    fd_ = -1;
    return false;
}

bool line_log_buf::write_region(std::uint64_t from, std::uint64_t to)
{
    const std::size_t start = static_cast<std::size_t>(from % capacity);
    const std::size_t length = static_cast<std::size_t>(to - from);
    const std::size_t first = std::min(length, capacity - start);
    std::array<iovec, 2> parts{iovec{ring_.get() + start, first}, iovec{ring_.get(), length - first}};
    iovec* piece = parts.data();
    int count = length > first ? 2 : 1;
    off_t offset = static_cast<off_t>(from);
    while (count > 0) {
        const ssize_t done = write_pieces(fd_, seekable_ ? offset : -1, piece, count);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        offset += done;
        for (std::size_t left = static_cast<std::size_t>(done); left > 0 && count > 0;) {
            const std::size_t taken = std::min(left, piece->iov_len);
            piece->iov_base = static_cast<char*>(piece->iov_base) + taken;
            piece->iov_len -= taken;
            left -= taken;
            if (piece->iov_len == 0) {
                ++piece;
                --count;
            }
        }
    }
    return true;
}

// Called with busy_ held. What cannot be written is dropped, and the stream fails.
void line_log_buf::write_up_to(std::uint64_t end)
{
    const std::uint64_t from = written_.load();
    if (end <= from)
        return;
    if (!write_region(from, end))
        failed_.store(true);
    written_.store(end);
}

void line_log_buf::write_lines(bool wait)
{
    if (complete_.load() == written_.load())
        return;
    const signals_blocked stops;
    if (wait) {
        while (busy_.exchange(true))
            busy_.wait(true);
    } else if (busy_.exchange(true)) {
        return;
    }
    write_up_to(complete_.load());
    busy_.store(false);
    busy_.notify_all();
}

// Async-signal-safe: atomics, nanosleep and write calls only. The lock is
// kept, so that nothing else writes this log before the signal ends the program.
void line_log_buf::write_lines_on_signal()
{
    for (int tries = 0; busy_.exchange(true); ++tries) {
        if (tries == 2000)
            return;
        sleep_a_millisecond();
    }
    write_up_to(complete_.load());
}

// The buffer is full: its complete lines go out, or, when one line fills it
// all, the line so far.
void line_log_buf::make_room()
{
    const signals_blocked stops;
    while (busy_.exchange(true))
        busy_.wait(true);
    if (complete_.load() == written_.load())
        complete_.store(head_);
    write_up_to(complete_.load());
    busy_.store(false);
    busy_.notify_all();
}

void line_log_buf::append(const char* text, std::size_t n)
{
    // The usual case, one whole line that fits before the end of the ring:
    // one copy, and no search for its last newline.
    if (n > 0 && text[n - 1] == '\n')
        if (char* room = line_room(n)) {
            std::memcpy(room, text, n);
            lines_made(room + n);
            return;
        }
    while (n > 0) {
        const std::size_t room = capacity - static_cast<std::size_t>(head_ - written_.load());
        if (room == 0) {
            make_room();
            continue;
        }
        const std::size_t taken = std::min(n, room);
        const std::size_t start = static_cast<std::size_t>(head_ % capacity);
        const std::size_t first = std::min(taken, capacity - start);
        std::memcpy(ring_.get() + start, text, first);
        std::memcpy(ring_.get(), text + first, taken - first);
        if (const void* end = memrchr(text, '\n', taken)) {
            complete_.store(head_ + static_cast<std::size_t>(static_cast<const char*>(end) - text) + 1);
            // Once armed, the flusher is on its way: no read-modify-write a line.
            if (!armed.load() && !armed.exchange(true))
                wake_flusher();
        }
        head_ += taken;
        text += taken;
        n -= taken;
    }
}

void line_log_buf::lines_made(const char* end)
{
    head_ += static_cast<std::uint64_t>(end - (ring_.get() + head_ % capacity));
    complete_.store(head_);
    if (!armed.load() && !armed.exchange(true))
        wake_flusher();
}

std::streamsize line_log_buf::xsputn(const char* text, std::streamsize n)
{
    if (fd_ < 0 || n <= 0 || failed_.load(std::memory_order_relaxed))
        return 0;
    append(text, static_cast<std::size_t>(n));
    return failed_.load(std::memory_order_relaxed) ? 0 : n;
}

line_log_buf::int_type line_log_buf::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return fd_ < 0 ? traits_type::eof() : traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

int line_log_buf::sync()
{
    if (fd_ >= 0)
        write_lines(true);
    return failed_.load() ? -1 : 0;
}

void line_log_buf::close()
{
    if (fd_ < 0)
        return;
    {
        const signals_blocked stops;
        while (busy_.exchange(true))
            busy_.wait(true);
        complete_.store(head_);
        write_up_to(head_);
        busy_.store(false);
        busy_.notify_all();
        withdraw(this);
    }
    ::close(fd_);
    fd_ = -1;
}

void flush_logs()
{
    const std::lock_guard guard(state().slots_lock);
    for (auto& slot : open_logs)
        if (line_log_buf* log = slot.load())
            log->write_lines(true);
    std::cerr.flush();
}

void buffer_standard_error()
{
    std::ios::sync_with_stdio(false);
    std::cerr.unsetf(std::ios::unitbuf);
}

std::istream& getline_after_logs(std::istream& in, std::string& line)
{
    std::streambuf* const buffer = in.rdbuf();
    if (!in.good() || buffer == nullptr)
        return std::getline(in, line);
    std::string start;
    while (buffer->in_avail() > 0) {
        const char c = std::streambuf::traits_type::to_char_type(buffer->sbumpc());
        if (c == '\n') {
            if (in.tie() != nullptr)
                in.tie()->flush();
            line = std::move(start);
            return in;
        }
        start.push_back(c);
    }
    // The logs before the tied output: whoever sees the output and then
    // reads a log finds every line written before the wait.
    flush_logs();
    if (!std::getline(in, line) && !start.empty())
        in.clear(in.rdstate() & ~std::ios::failbit);
    line.insert(0, start);
    return in;
}

}
