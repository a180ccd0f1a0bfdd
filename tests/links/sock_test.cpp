/*
 * Tests the socket layer against a test_listener peer. SOCK_make_client connects and fills its
 * record, and the test then carries data both ways, sees the peer's close and shuts the socket
 * down. Failed connections must each report one sock_error message through the sink and return
 * null. Both tests compare the count of open descriptors before and after, to show that nothing
 * leaks.
 */
#include "peer.h"
#include "sock.h"

#include "message_sink.h"

#include <vector>

namespace {

// Gathers each kind and text sent to the message sink while it lives; boxes comes before sink, so
// the vector is built first and destroyed after the sink that appends to it.
struct captured_boxes {
    std::vector<std::pair<tq5::message_kind, std::string>> boxes;
    tq5::scoped_message_sink sink{[this](tq5::message_kind k, std::string_view t) { boxes.emplace_back(k, t); }};
};

}

TEST(sock, connects_and_fills_its_record)
{
    const int before = open_descriptors();
    {
        test_listener peer;
        // A peer on port 40000 asked for as 105536 still connects to 40000, as the port check
        // below requires.
        sock_ptr h(SOCK_make_client("localhost", peer.port() + 65536));  // the port is taken modulo 65536
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->port, peer.port());
        EXPECT_STREQ(h->host_address, "127.0.0.1");
        EXPECT_STREQ(h->host_name, "localhost");
        peer_conn c = peer.accept();
        ASSERT_TRUE(c.valid());
        EXPECT_EQ(SOCK_write(h.get(), "set\n", 4), 4);
        EXPECT_EQ(c.read_exactly(4), "set\n");
        c.send("reset\n");
        char buffer[16];
        EXPECT_EQ(SOCK_read(h.get(), buffer, sizeof buffer), 6);
        c = peer_conn();  // the peer closes
        // After the peer closes, a read gives 0 (end of stream), not an error.
        EXPECT_EQ(SOCK_read(h.get(), buffer, sizeof buffer), 0);
        // Writing to a peer that went away fails instead of killing the process.
        int last = 0;
        // The first writes after the close can still be taken in locally, so several are made and
        // only the last result is checked.
        for (int i = 0; i < 20; ++i)
            last = SOCK_write(h.get(), "set\n", 4);
        EXPECT_EQ(last, -1);
        // Shutdown marks the record with socket -1, and a read on it then gives -1.
        SOCK_shutdown(h.get(), 0);
        EXPECT_EQ(h->socket, -1);
        EXPECT_EQ(SOCK_read(h.get(), buffer, sizeof buffer), -1);
    }
    SOCK_shutdown(nullptr, 1);
    EXPECT_EQ(open_descriptors(), before);
}

TEST(sock, failures_show_a_sock_error_box_and_give_null)
{
    const int before = open_descriptors();
    // The listener in the inner block is gone by the time the port is used, so a connection to
    // that port is refused.
    int closed_port;
    {
        test_listener gone;
        closed_port = gone.port();
    }
    struct failing {
        const char* host;
        int port;
        const char* box;
    };
    for (const failing& f : {failing{"127.0.0.1", closed_port, "cannot set connexion"},
                             failing{"no-such-host.invalid", 80, "unknown or misspelled host name `no-such-host.invalid'"}}) {
        captured_boxes c;
        EXPECT_EQ(SOCK_make_client(f.host, f.port), nullptr);
        ASSERT_EQ(c.boxes.size(), 1u);
        EXPECT_EQ(c.boxes[0].first, tq5::message_kind::sock_error);
        EXPECT_EQ(c.boxes[0].second, f.box);
    }
    EXPECT_EQ(open_descriptors(), before);
    EXPECT_EQ(SOCK_init(), 0);
}
