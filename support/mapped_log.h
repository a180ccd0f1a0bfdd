// A trace file whose every byte is in the file as soon as it is written.
//
// A trace flushed after each line costs one system call per line, which
// dominates the reading of a large file. A regular file is instead mapped
// shared and written in place: other readers see each line at once, and the
// lines survive the end of the process whatever the reason. The file is cut
// to its written length on close, also when the program calls exit while
// the log is open. Other files (pipes, devices) get a plain write per sync.
#pragma once

#include <cstddef>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace tq5 {

class mapped_log_buf : public std::streambuf {
public:
    mapped_log_buf() = default;
    ~mapped_log_buf() override { close(); }
    mapped_log_buf(const mapped_log_buf&) = delete;
    mapped_log_buf& operator=(const mapped_log_buf&) = delete;

    // Creates or truncates the file; false when it cannot be opened.
    bool open(const std::string& path);
    bool is_open() const { return fd_ >= 0; }
    void close();

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool reserve(std::size_t capacity);
    bool drain();

    int fd_ = -1;
    char* map_ = nullptr;
    std::size_t capacity_ = 0;
    std::vector<char> buffer_;  // for files that cannot be mapped
};

// An output stream over a mapped log: `flush` costs nothing for a regular file.
class mapped_log : public std::ostream {
public:
    explicit mapped_log(const std::string& path) : std::ostream(&buf_)
    {
        if (!buf_.open(path))
            setstate(std::ios::failbit);
    }
    bool is_open() const { return buf_.is_open(); }

private:
    mapped_log_buf buf_;
};

}
