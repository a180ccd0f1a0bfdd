/*
 * Writes an output whole: a regular or absent target is replaced by renaming a filled temporary
 * file beside it, while a FIFO, device or dangling link is opened and written where it stands.
 * write_output_file chooses the route from lstat and stat, and close errors are reported along
 * with write errors.
 */
#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

class descriptor {
public:
    explicit descriptor(int fd) : fd_(fd) {}
    ~descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
    int get() const { return fd_; }
    // The error of close() matters for a written file: a full disk may show there first.
    std::string close()
    {
        const int fd = fd_;
        // Cleared before the call, so the destructor never closes this number a second time, even
        // when close fails.
        fd_ = -1;
        return ::close(fd) == 0 ? std::string() : std::strerror(errno);
    }

private:
    int fd_;
};

std::string write_all(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        // An interrupted write is retried, and a short one leaves the rest of the text for the
        // next pass.
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return std::strerror(errno);
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

// Replacing a FIFO or a device by a file would take it from whoever reads
// it (as root, "-o /dev/null" would replace the system's /dev/null).
std::string write_in_place(const std::string& path, std::string_view text)
{
    descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (file.get() < 0)
        return std::strerror(errno);
    const std::string failure = write_all(file.get(), text);
    const std::string closing = file.close();
    return failure.empty() ? closing : failure;
}

// mkstemp() creates its file 0600: a new output gets what any new file gets.
mode_t new_file_permissions()
{
    // The mask can only be read by setting it, so it is put back at once; a mask of 022 gives 0666
    // & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

class temporary_file {
public:
    // path_ is declared before file_, so it exists when mkstemp rewrites its six X's in place with
    // the unique name; errno is saved at once for fill to report.
    explicit temporary_file(const std::string& beside)
        : path_(beside + ".tmpXXXXXX"), file_(::mkstemp(path_.data())), open_error_(file_.get() < 0 ? errno : 0)
    {
    }
    ~temporary_file()
    {
        if (!renamed_ && file_.get() >= 0)
            ::unlink(path_.c_str());
    }
    temporary_file(const temporary_file&) = delete;
    temporary_file& operator=(const temporary_file&) = delete;

    std::string fill(std::string_view text, mode_t permissions)
    {
        if (file_.get() < 0)
            return std::strerror(open_error_);
        if (std::string failure = write_all(file_.get(), text); !failure.empty())
            return failure;
        // The mode is set before the close, and the close's error is the last check before the
        // rename.
        if (::fchmod(file_.get(), permissions) != 0)
            return std::strerror(errno);
        return file_.close();
    }

    std::string rename_to(const std::string& path)
    {
        if (::rename(path_.c_str(), path.c_str()) != 0)
            return std::strerror(errno);
        renamed_ = true;
        return {};
    }

private:
    std::string path_;
    descriptor file_;
    int open_error_;
    bool renamed_ = false;
};

std::string replace_regular(const std::string& path, std::string_view text, mode_t permissions)
{
    temporary_file temporary(path);
    if (std::string failure = temporary.fill(text, permissions); !failure.empty())
        return failure;
    return temporary.rename_to(path);
}

}  // namespace

std::string write_output_file(const std::string& path, std::string_view text, std::optional<mode_t> permissions)
{
    std::string target = path;
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
        if (!resolved)  // a dangling link: open() creates what it points to
            return write_in_place(path, text);
        // realpath follows every link to the final file, so the rename below replaces that file
        // and the link itself stays a link.
        target = resolved.get();
    }
    if (::stat(target.c_str(), &status) != 0) {
        if (errno != ENOENT)
            return std::strerror(errno);
        return replace_regular(target, text, permissions.value_or(new_file_permissions()));
    }
    if (S_ISDIR(status.st_mode))
        return std::strerror(EISDIR);
    if (!S_ISREG(status.st_mode))
        return write_in_place(target, text);
    // 07777 keeps the permission, setuid, setgid and sticky bits of the replaced file and drops
    // its type bits.
    return replace_regular(target, text, permissions.value_or(status.st_mode & 07777));
}

bool same_file(const std::string& a, const std::string& b)
{
    struct stat first {}, second {};
    // Both stats must succeed, so a name that does not exist never counts as the same file as
    // another.
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}
