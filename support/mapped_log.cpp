#include "mapped_log.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tq5 {

namespace {

// Logs still open when the program exits are closed by an exit handler, so
// that none is left with the unwritten end of its last reservation.
std::vector<mapped_log_buf*>& open_logs()
{
    static std::vector<mapped_log_buf*> logs;
    return logs;
}

void close_open_logs()
{
    while (!open_logs().empty())
        open_logs().back()->close();
}

constexpr std::size_t first_reservation = std::size_t{1} << 20;
constexpr std::size_t largest_step = std::size_t{64} << 20;

}

bool mapped_log_buf::open(const std::string& path)
{
    close();
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0)
        return false;
    // The list exists before the handler is registered, so it is destroyed after the handler ran.
    open_logs().push_back(this);
    static const bool registered = std::atexit(close_open_logs) == 0;
    (void)registered;
    struct stat st;
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || !reserve(first_reservation)) {
        [[maybe_unused]] const int cut = ftruncate(fd_, 0);
        buffer_.resize(4096);
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }
    return true;
}

// Extends the file with allocated blocks (so that a full disk is an error
// here, never a fault while writing the mapping) and maps it whole.
bool mapped_log_buf::reserve(std::size_t capacity)
{
    if (posix_fallocate(fd_, 0, static_cast<off_t>(capacity)) != 0)
        return false;
    void* map = map_ == nullptr ? mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0)
                                : mremap(map_, capacity_, capacity, MREMAP_MAYMOVE);
    if (map == MAP_FAILED)
        return false;
    std::size_t written = map_ == nullptr ? 0 : static_cast<std::size_t>(pptr() - pbase());
    // One call maps the new pages instead of one fault per page; a kernel
    // without it just faults them in as they are written.
    const std::size_t mapped = map_ == nullptr ? 0 : capacity_;
    [[maybe_unused]] const int ahead =
        madvise(static_cast<char*>(map) + mapped, capacity - mapped, MADV_POPULATE_WRITE);
    map_ = static_cast<char*>(map);
    capacity_ = capacity;
    setp(map_, map_ + capacity_);
    for (; written > 0; written -= std::min<std::size_t>(written, INT_MAX))
        pbump(static_cast<int>(std::min<std::size_t>(written, INT_MAX)));
    return true;
}

bool mapped_log_buf::drain()
{
    for (const char* p = pbase(); p < pptr();) {
        const ssize_t n = ::write(fd_, p, static_cast<std::size_t>(pptr() - p));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return true;
}

mapped_log_buf::int_type mapped_log_buf::overflow(int_type c)
{
    if (fd_ < 0)
        return traits_type::eof();
    const bool room = map_ != nullptr ? reserve(capacity_ + std::min(capacity_, largest_step)) : drain();
    if (!room)
        return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof()))
        return sputc(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
}

int mapped_log_buf::sync()
{
    if (fd_ < 0 || map_ != nullptr)
        return 0;
    return drain() ? 0 : -1;
}

void mapped_log_buf::close()
{
    if (fd_ < 0)
        return;
    if (map_ != nullptr) {
        const off_t length = pptr() - pbase();
        munmap(map_, capacity_);
        map_ = nullptr;
        [[maybe_unused]] const int cut = ftruncate(fd_, length);
    } else {
        drain();
    }
    ::close(fd_);
    fd_ = -1;
    setp(nullptr, nullptr);
    buffer_.clear();
    auto& logs = open_logs();
    logs.erase(std::remove(logs.begin(), logs.end(), this), logs.end());
}

}
