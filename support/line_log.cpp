#include "line_log.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tq5 {

namespace {

// Logs still open when the program exits are closed by an exit handler, so
// that the unfinished end of a last line written before `exit` is kept.
std::vector<line_log_buf*>& open_logs()
{
    static std::vector<line_log_buf*> logs;
    return logs;
}

void close_open_logs()
{
    while (!open_logs().empty())
        open_logs().back()->close();
}

// A line longer than this goes out in pieces rather than growing in memory;
// a log written in blocks writes its whole lines once they reach this size.
constexpr std::size_t longest_pending = std::size_t{64} << 10;

}

bool line_log_buf::open(const std::string& path)
{
    close();
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0)
        return false;
    struct stat st;
    offset_ = fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) ? 0 : -1;
    // The list exists before the handler is registered, so it is destroyed after the handler ran.
    open_logs().push_back(this);
    static const bool registered = std::atexit(close_open_logs) == 0;
    (void)registered;
    return true;
}

bool line_log_buf::write_all(const char* text, std::size_t n)
{
    while (n > 0) {
        // At an offset of our own, a regular file's write skips the lock on the shared file position.
        const ssize_t done = offset_ >= 0 ? ::pwrite(fd_, text, n, offset_) : ::write(fd_, text, n);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        text += done;
        n -= static_cast<std::size_t>(done);
        if (offset_ >= 0)
            offset_ += done;
    }
    return true;
}

std::streamsize line_log_buf::xsputn(const char* text, std::streamsize n)
{
    if (fd_ < 0 || n <= 0)
        return 0;
    const std::size_t size = static_cast<std::size_t>(n);
    if (flushing_ == log_flushing::in_blocks)
        return write_block(text, size) ? n : 0;
    const void* last = memrchr(text, '\n', size);
    if (last == nullptr) {
        pending_.append(text, size);
        return pending_.size() < longest_pending || sync() == 0 ? n : 0;
    }
    const std::size_t lines = static_cast<std::size_t>(static_cast<const char*>(last) - text) + 1;
    bool written;
    if (pending_.empty()) {
        written = write_all(text, lines);
    } else {
        pending_.append(text, lines);
        written = write_all(pending_.data(), pending_.size());
        pending_.clear();
    }
    pending_.assign(text + lines, size - lines);
    return written ? n : 0;
}

bool line_log_buf::write_block(const char* text, std::size_t n)
{
    pending_.append(text, n);
    if (pending_.size() < longest_pending)
        return true;
    const std::size_t lines = pending_.rfind('\n') + 1;  // 0 when the block holds no line end
    const std::size_t length = lines == 0 ? pending_.size() : lines;
    const bool written = write_all(pending_.data(), length);
    pending_.erase(0, length);
    return written;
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
    if (fd_ < 0)
        return 0;
    const bool written = write_all(pending_.data(), pending_.size());
    pending_.clear();
    return written ? 0 : -1;
}

void line_log_buf::close()
{
    if (fd_ < 0)
        return;
    sync();
    ::close(fd_);
    fd_ = -1;
    auto& logs = open_logs();
    logs.erase(std::remove(logs.begin(), logs.end(), this), logs.end());
}

}
