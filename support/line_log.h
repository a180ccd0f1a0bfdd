// A trace file that holds, at every moment, exactly the complete lines
// written so far: no reserved tail and no padding, however the process ends.
//
// Each completed line reaches the kernel at once, in one `write` (a chunk
// holding several lines goes out in one `write` too), so a user who reads the
// file while the program runs, or after it was killed, reads only bytes the
// program wrote. The unfinished end of a line waits for its line end, for a
// flush, for the close, or for an `exit` while the log is open. A flush after
// a line end costs nothing. Pipes and devices are written the same way.
#pragma once

#include <ostream>
#include <sys/types.h>
#include <streambuf>
#include <string>

namespace tq5 {

// How soon completed lines reach the file: at once (a log), or in blocks of
// whole lines (a dump read only after the run, where a system call per line
// would cost more than the run itself).
enum class log_flushing { each_line, in_blocks };

class line_log_buf : public std::streambuf {
public:
    explicit line_log_buf(log_flushing flushing = log_flushing::each_line) : flushing_(flushing) {}
    ~line_log_buf() override { close(); }
    line_log_buf(const line_log_buf&) = delete;
    line_log_buf& operator=(const line_log_buf&) = delete;

    // Creates or truncates the file; false when it cannot be opened.
    bool open(const std::string& path);
    bool is_open() const { return fd_ >= 0; }
    void close();

protected:
    std::streamsize xsputn(const char* text, std::streamsize n) override;
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool write_all(const char* text, std::size_t n);
    bool write_block(const char* text, std::size_t n);

    log_flushing flushing_;
    int fd_ = -1;
    off_t offset_ = -1;    // where the next line goes in a regular file; -1 for pipes and devices
    std::string pending_;  // the unfinished end of the last line, or the block not yet written
};

// An output stream over such a log.
class line_log : public std::ostream {
public:
    explicit line_log(const std::string& path, log_flushing flushing = log_flushing::each_line)
        : std::ostream(&buf_), buf_(flushing)
    {
        if (!buf_.open(path))
            setstate(std::ios::failbit);
    }
    bool is_open() const { return buf_.is_open(); }

private:
    line_log_buf buf_;
};

}
