#include "peer.h"
#include "signal_links.h"

#include "message_sink.h"

#include <chrono>
#include <thread>

namespace {

// Connects signal `name` of `link` to `peer` and returns the peer's end.
peer_conn wire(signal_link& link, const test_listener& peer, const std::string& name)
{
    EXPECT_TRUE(link.connect("127.0.0.1", peer.port(), name));
    return peer.accept();
}

}

TEST(input_link, one_line_per_turn_sets_resets_and_requests_reactions)
{
    struct line_case {
        std::string line;  // written in one piece
        int value;         // the input afterwards, from 0
        bool go;
    };
    const line_case cases[] = {
        {"set\n", 1, false},
        {"reset\n", 0, false},
        {"go\n", 0, true},
        {"set go\n", 1, true},
        {"reset set\n", 1, false},
        {"set reset\n", 0, false},
        {"  set   \n", 1, false},
        {"set\ngo\n", 0, false},  // two lines in one read: one word, ignored
        {"set", 0, false},        // no line end: "se" is left
        {"SET\n", 0, false},
        {std::string("\x01\xff\0set\n", 7), 0, false},
    };
    test_listener peer;
    for (const line_case& c : cases) {
        SCOPED_TRACE(c.line);
        input_link_tq5 link({"a"}, nullptr);
        const peer_conn a = wire(link, peer, "a");
        ASSERT_TRUE(a.valid());
        a.send(c.line);
        EXPECT_EQ(link.receive(), c.go);
        EXPECT_EQ(link.input_is_set("a"), c.value);
        EXPECT_TRUE(link.input_is_connect("a"));
    }
}

TEST(input_link, long_lines_closed_peers_and_silent_peers)
{
    test_listener peer;
    input_link_tq5 link({"a", "b"}, nullptr);
    peer_conn a = wire(link, peer, "a");
    const peer_conn b = wire(link, peer, "b");

    // 10,000 bytes in one line take at least ten turns, one read of at most 1000 bytes a turn.
    a.send(std::string(9995, 'x') + " set\n");
    int turns = 0;
    while (link.input_is_set("a") == 0 && turns < 100) {
        b.send("set\n");
        link.receive();
        ++turns;
        EXPECT_EQ(link.input_is_set("b"), 1);
    }
    EXPECT_EQ(link.input_is_set("a"), 1);
    EXPECT_GE(turns, 10);

    // A closed peer leaves its input as it was; the others go on.
    a = peer_conn();
    b.send("reset go\n");
    EXPECT_TRUE(link.receive());
    EXPECT_EQ(link.input_is_set("a"), 1);
    EXPECT_EQ(link.input_is_set("b"), 0);

    // A silent peer holds the poll in its read until it writes.
    std::thread late([&b] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        b.send("set\n");
    });
    const auto start = std::chrono::steady_clock::now();
    link.receive();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
    late.join();
    EXPECT_EQ(link.input_is_set("b"), 1);
}

TEST(signal_links, duplicate_names_and_endpoint_changes)
{
    test_listener peer, other;
    input_link_tq5 inputs({"a", "b", "a"}, nullptr);
    const peer_conn first = wire(inputs, peer, "a");  // connect takes the first "a"
    EXPECT_TRUE(inputs.connected(0));
    EXPECT_FALSE(inputs.connected(2));
    EXPECT_FALSE(inputs.input_is_connect("a")) << "lookups take the last \"a\"";
    first.send("set\n");
    inputs.receive();
    EXPECT_EQ(inputs.input_is_set("a"), 0) << "the last \"a\" received nothing";

    // The same endpoint again changes nothing; a new one says "end" to the old peer.
    EXPECT_TRUE(inputs.connect("127.0.0.1", peer.port(), "a"));
    EXPECT_TRUE(peer.no_connection());
    EXPECT_TRUE(inputs.connect("127.0.0.1", other.port(), "a"));
    EXPECT_EQ(first.read_exactly(4), "end\n");
    EXPECT_TRUE(first.closed_by_simulator());
    const peer_conn second = other.accept();
    EXPECT_TRUE(second.valid());
    EXPECT_FALSE(inputs.connect("127.0.0.1", other.port(), "zz"));

    // Port 0 disconnects after "end".
    EXPECT_TRUE(inputs.connect("127.0.0.1", 0, "a"));
    EXPECT_EQ(second.read_exactly(4), "end\n");
    EXPECT_FALSE(inputs.connected(0));

    output_link_tq5 outputs({"y", "z", "y"}, nullptr);
    const peer_conn y0 = wire(outputs, peer, "y");
    EXPECT_EQ(y0.read_exactly(14), "initial_reset\n");
    outputs.active_output("y");  // both "y" are marked; only the first has a peer
    outputs.emit();
    EXPECT_EQ(y0.read_exactly(4), "set\n");
}

TEST(signal_links, a_failed_connection_keeps_its_endpoint_and_is_not_retried)
{
    int closed_port;
    {
        test_listener gone;
        closed_port = gone.port();
    }
    int boxes = 0;
    tq5::scoped_message_sink count([&](tq5::message_kind, std::string_view) { ++boxes; });
    input_link_tq5 link({"a"}, nullptr);
    EXPECT_TRUE(link.connect("127.0.0.1", closed_port, "a"));
    EXPECT_FALSE(link.connected(0));
    EXPECT_EQ(link.port(0), closed_port);
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(link.connect("127.0.0.1", closed_port, "a"));
    EXPECT_EQ(boxes, 1);
}

TEST(output_link, emits_changes_and_initial_values)
{
    const int before = open_descriptors();
    {
        test_listener peer;
        output_link_tq5 link({"y"}, nullptr);
        const peer_conn y = wire(link, peer, "y");
        EXPECT_EQ(y.read_exactly(14), "initial_reset\n");
        link.emit_initial();
        EXPECT_EQ(y.read_exactly(14), "initial_reset\n");
        link.active_output("y");
        link.emit();
        EXPECT_EQ(y.read_exactly(4), "set\n");
        link.active_output("y");
        link.emit();  // still active: nothing
        EXPECT_TRUE(y.quiet());
        link.active_output("y");
        link.emit_initial();  // INIT sends the state again
        EXPECT_EQ(y.read_exactly(12), "initial_set\n");
        link.emit();
        EXPECT_EQ(y.read_exactly(6), "reset\n");

        // A later peer is told the last emitted state.
        link.active_output("y");
        link.emit();
        EXPECT_EQ(y.read_exactly(4), "set\n");
        test_listener later;
        EXPECT_TRUE(link.connect("127.0.0.1", later.port(), "y"));
        EXPECT_EQ(y.read_exactly(4), "end\n");
        const peer_conn y2 = later.accept();
        EXPECT_EQ(y2.read_exactly(12), "initial_set\n");
    }
    EXPECT_EQ(open_descriptors(), before);
}

TEST(output_link, a_peer_that_went_away_costs_nothing)
{
    test_listener peer, later;
    output_link_tq5 link({"y"}, nullptr);
    peer_conn y = wire(link, peer, "y");
    y = peer_conn();
    for (int i = 0; i < 50; ++i) {  // writes fail from here on, without SIGPIPE
        if (i % 2 == 0)
            link.active_output("y");
        link.emit();
    }
    link.active_output("y");
    link.emit();
    const peer_conn y2 = wire(link, later, "y");
    EXPECT_EQ(y2.read_exactly(12), "initial_set\n");
}
