// A small C-style layer over TCP client sockets. Every call blocks; errors
// are shown in a "Sock Error" box (through the message sink) and reported by
// a null record or a negative count. Nothing is retried.
#pragma once

#include <memory>

struct SOCK_handle {
    int port;           // host byte order
    char* host_name;    // canonical name from the resolver, owned
    char* host_address; // dotted IPv4 address, owned
    int socket;         // -1 once shut down
};

int SOCK_init();
// Connects to the first IPv4 address of `host` at `port` (taken modulo 65536).
SOCK_handle* SOCK_make_client(const char* host, int port);
// One receive of at most `size` bytes, no terminator added: count, 0 when the peer closed, -1 on error.
int SOCK_read(SOCK_handle* h, char* buffer, int size);
// One send; a peer that went away gives -1, never a signal.
int SOCK_write(SOCK_handle* h, const char* data, int length);
void SOCK_shutdown(SOCK_handle* h, int release);

// Owns a connection: closed and released with its owner.
struct sock_release {
    void operator()(SOCK_handle* h) const { SOCK_shutdown(h, 1); }
};
using sock_ptr = std::unique_ptr<SOCK_handle, sock_release>;
