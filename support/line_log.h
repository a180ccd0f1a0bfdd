// A trace file that holds, at every moment, a prefix of the complete trace
// made of whole lines: no reserved tail, no padding, no half line, however the
// process ends (but for the SIGKILL case below).
//
// Lines gather in a buffer and go to the kernel in blocks, one system call a
// block, so that a large trace costs a few hundred calls rather than one a
// line. A block goes out when the buffer is full, at most 100 ms after a line
// was completed (a background thread sees to it while the program computes),
// when a front end calls `flush_logs` before it waits, at a flush of the
// stream, at the close, at an `exit` while the log is open, and on SIGTERM,
// SIGINT or SIGHUP, whose handler writes the complete lines and then lets the
// signal end the program. A SIGKILL may cost the lines of the last 100 ms,
// and Linux may end a write it cuts short at a page boundary, inside a line.
// The unfinished end of a last line goes out only at the close or the exit;
// a line longer than the buffer goes out in pieces. Pipes and devices are
// written the same way.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <sys/types.h>

namespace tq5 {

class line_log_buf : public std::streambuf {
public:
    static constexpr std::size_t capacity = std::size_t{256} << 10;

    line_log_buf() = default;
    ~line_log_buf() override { close(); }
    line_log_buf(const line_log_buf&) = delete;
    line_log_buf& operator=(const line_log_buf&) = delete;

    // Creates or truncates the file; false when it cannot be opened.
    bool open(const std::string& path);
    bool is_open() const { return fd_ >= 0; }
    void close();

    // Writes the complete lines not yet written; `wait` false gives up when
    // another thread is writing this log.
    void write_lines(bool wait);
    // The same from the stop-signal handler, which must not block.
    void write_lines_on_signal();

    // Room for `n` bytes straight in the buffer, for text made in place
    // rather than copied in: null when they would not fit before the end of
    // the buffer or the log no longer takes text (the stream's own path then
    // does what it must). Whatever is made there ends with a newline and is
    // given back with `lines_made`, before any other output to the log.
    char* line_room(std::size_t n)
    {
        const std::size_t start = static_cast<std::size_t>(head_ % capacity);
        if (fd_ < 0 || failed_.load(std::memory_order_relaxed) || n > capacity - start ||
            n > capacity - static_cast<std::size_t>(head_ - written_.load(std::memory_order_acquire)))
            return nullptr;
        return ring_.get() + start;
    }
    // The lines made at line_room's pointer end just before `end`.
    void lines_made(const char* end);

protected:
    std::streamsize xsputn(const char* text, std::streamsize n) override;
    int_type overflow(int_type c) override;
    // A flush writes the complete lines now, and fails once a write failed.
    int sync() override;

private:
    void append(const char* text, std::size_t n);
    void make_room();
    void write_up_to(std::uint64_t end);
    bool write_region(std::uint64_t from, std::uint64_t to);

    int fd_ = -1;
    bool seekable_ = false;  // a regular file, written at offsets of our own
    std::unique_ptr<char[]> ring_;
    std::uint64_t head_ = 0;                 // bytes appended, seen only by the writing thread
    std::atomic<std::uint64_t> complete_{0};  // end of the last complete line (or piece of an over-long one)
    std::atomic<std::uint64_t> written_{0};   // bytes handed to the kernel; moved only while busy_
    std::atomic<bool> busy_{false};
    std::atomic<bool> failed_{false};
};

// An output stream over such a log.
class line_log : public std::ostream {
public:
    explicit line_log(const std::string& path) : std::ostream(&buf_)
    {
        if (!buf_.open(path))
            setstate(std::ios::failbit);
    }
    bool is_open() const { return buf_.is_open(); }

private:
    line_log_buf buf_;
};

// Writes the complete lines of every open log, and what standard error
// holds; front ends call it before they wait. Costs no system call when
// every complete line is written.
void flush_logs();

// Standard error in blocks: std::cerr stops writing at every output (the
// engine writes a line there at every reaction) and is written by
// flush_logs and at exit. Called first thing in main, before any output.
void buffer_standard_error();

// std::getline, except that when the line is not already buffered (the read
// may wait for the writer) the logs' complete lines are written first.
std::istream& getline_after_logs(std::istream& in, std::string& line);

}
