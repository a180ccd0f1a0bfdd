/*
 * Implements the C-style TCP client layer over POSIX sockets. SOCK_make_client resolves the host
 * and connects a new IPv4 stream socket. It wraps the descriptor, with copies of the canonical
 * name and the dotted address, in a calloc'ed record. Read and write each make one system call and
 * retry only interrupted calls; shutdown closes the descriptor and, on request, frees the record
 * and its strings.
 */
#include "sock.h"

#include "line_log.h"
#include "message_sink.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

struct addrinfo_release {
    void operator()(addrinfo* a) const { freeaddrinfo(a); }
};

// A descriptor closed on every path unless handed over.
class owned_fd {
public:
    explicit owned_fd(int fd) : fd_(fd) {}
    ~owned_fd()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    owned_fd(const owned_fd&) = delete;
    owned_fd& operator=(const owned_fd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

char* copy_of(const char* text)
{
    char* copy = strdup(text);
    if (copy == nullptr) {
        tq5::report_sock_error("memory exausted");
        // Running out of memory ends the process after the report instead of returning a
        // half-built record.
        std::abort();
    }
    return copy;
}

}

int SOCK_init()
{
    return 0;  // POSIX sockets need no start-up
}

SOCK_handle* SOCK_make_client(const char* host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr) {
        tq5::report_sock_error(std::string("unknown or misspelled host name `").append(host).append("'"));
        return nullptr;
    }
    // From here on, the resolver list is freed on every return, including the failing ones.
    const std::unique_ptr<addrinfo, addrinfo_release> list(found);
    owned_fd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) {
        tq5::report_sock_error("cannot create socket");
        return nullptr;
    }
    sockaddr_in address{};
    // Only the first address found is used, and its port field is then overwritten with the
    // requested one.
    std::memcpy(&address, found->ai_addr, sizeof address);
    address.sin_family = AF_INET;
    // The port is masked to 16 bits, so 65537 connects to port 1.
    address.sin_port = htons(static_cast<std::uint16_t>(port & 0xffff));
    int connected;
    do
        connected = connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    while (connected != 0 && errno == EINTR);
    if (connected != 0) {
        tq5::report_sock_error("cannot set connexion");
        return nullptr;
    }
    // Each message is one small write that the peer waits for: Nagle's
    // algorithm would hold it up to the peer's delayed acknowledgement.
    const int on = 1;
    setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    auto* h = static_cast<SOCK_handle*>(std::calloc(1, sizeof(SOCK_handle)));
    if (h == nullptr) {
        tq5::report_sock_error("memory exausted");
        std::abort();
    }
    char dotted[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, dotted, sizeof dotted);
    h->port = ntohs(address.sin_port);
    h->host_name = copy_of(found->ai_canonname != nullptr ? found->ai_canonname : host);
    h->host_address = copy_of(dotted);
    // release hands the descriptor over to the record, so owned_fd no longer closes it.
    h->socket = fd.release();
    return h;
}

int SOCK_read(SOCK_handle* h, char* buffer, int size)
{
    if (h == nullptr || h->socket < 0 || size <= 0)
        return -1;
    // Pending log lines are flushed before a receive that may block.
    tq5::flush_logs();
    ssize_t n;
    do
        n = recv(h->socket, buffer, static_cast<std::size_t>(size), 0);
    while (n < 0 && errno == EINTR);
    return static_cast<int>(n);
}

int SOCK_write(SOCK_handle* h, const char* data, int length)
{
    if (h == nullptr || h->socket < 0 || length < 0)
        return -1;
    ssize_t n;
    do
        n = send(h->socket, data, static_cast<std::size_t>(length), MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return static_cast<int>(n);
}

void SOCK_shutdown(SOCK_handle* h, int release)
{
    if (h == nullptr)
        return;
    if (h->socket >= 0)
        close(h->socket);
    // The descriptor is set to -1, so later reads and writes on a kept record return -1.
    h->socket = -1;
    if (release != 0) {
        std::free(h->host_name);
        std::free(h->host_address);
        std::free(h);
    }
}
