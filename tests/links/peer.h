// The other end of the simulator's connections, in the test process: a
// listening socket on 127.0.0.1 and the connections it accepts. Reads give
// up after a few seconds so that a lost line fails a test instead of hanging it.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

class peer_conn {
public:
    explicit peer_conn(int fd = -1) : fd_(fd) {}
    ~peer_conn()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    peer_conn(peer_conn&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    peer_conn& operator=(peer_conn&& o) noexcept
    {
        std::swap(fd_, o.fd_);
        return *this;
    }
    bool valid() const { return fd_ >= 0; }

    void send(const std::string& text) const { ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL); }

    // Waits up to `ms` for data; "" when none came (or the simulator closed).
    std::string read_some(int ms = 5000) const
    {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0)
            return "";
        char buffer[4096];
        const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "";
    }

    // Exactly n bytes, or fewer when they do not come within `ms` each.
    std::string read_exactly(std::size_t n, int ms = 5000) const
    {
        std::string text;
        while (text.size() < n) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, ms) <= 0)
                break;
            char buffer[4096];
            const ssize_t got = recv(fd_, buffer, std::min(sizeof buffer, n - text.size()), 0);
            if (got <= 0)
                break;
            text.append(buffer, static_cast<std::size_t>(got));
        }
        return text;
    }

    // True when nothing arrives within `ms`.
    bool quiet(int ms = 50) const
    {
        pollfd p{fd_, POLLIN, 0};
        return poll(&p, 1, ms) == 0;
    }

    // True when the other side has closed the connection (after any data).
    bool closed_by_simulator(int ms = 5000) const
    {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0)
            return false;
        char c;
        return recv(fd_, &c, 1, MSG_PEEK) == 0;
    }

private:
    int fd_;
};

class test_listener {
public:
    test_listener()
    {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 || listen(fd_, 64) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            ADD_FAILURE() << "cannot listen on 127.0.0.1";
        port_ = ntohs(a.sin_port);
    }
    ~test_listener() { close(fd_); }
    test_listener(const test_listener&) = delete;
    test_listener& operator=(const test_listener&) = delete;

    int port() const { return port_; }

    // The next connection, or an invalid one when none comes within `ms`.
    peer_conn accept(int ms = 5000) const
    {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0)
            return peer_conn();
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        const int on = 1;  // lines go out at once, as the simulator's do
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        return peer_conn(fd);
    }

    bool no_connection(int ms = 50) const
    {
        pollfd p{fd_, POLLIN, 0};
        return poll(&p, 1, ms) == 0;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Open descriptors of this process, to show that nothing leaks.
inline int open_descriptors()
{
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d) != nullptr)
            ++n;
        closedir(d);
    }
    return n;
}
