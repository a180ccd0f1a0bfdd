/*
 * Tests the handling of service messages, with a test_listener standing in for the service peer.
 * The service socket is opened to the listener, and each connection request makes the simulator
 * connect back to that same port for the named input or output. Each test writes text on the
 * service line and calls test_demande_service once per handling. It then checks the 81-byte
 * replies, the connections accepted, the return value (true only for a clock tick) and the trace
 * written to standard error.
 */
#include "peer.h"
#include "service.h"

#include "message_sink.h"

namespace {

// A service peer on one port: the simulator's first connection is the
// service connection; each request makes it connect to the same port again.
struct service_peer {
    // Members are built in declaration order, so the listener exists before the constructor body
    // connects to its port, and it is destroyed after the line and the service.
    test_listener listener;
    service_connection service;
    peer_conn line;
    input_link_tq5 inputs{{"a", "b"}, nullptr};
    output_link_tq5 outputs{{"y"}, nullptr};

    service_peer()
    {
        // The service socket connects before any request, so the accept below picks up the service
        // line; nom_machine and numero_socket hold the endpoint that later requests connect back
        // to.
        service.socket.reset(SOCK_make_client("127.0.0.1", listener.port()));
        service.nom_machine = "127.0.0.1";
        service.numero_socket = listener.port();
        line = listener.accept();
    }

    // Sends one service message and runs one handling of it.
    bool handle(const std::string& message)
    {
        line.send(message);
        return test_demande_service(service, inputs, outputs);
    }

    // Every reply is one fixed 81-byte block, so exactly 81 bytes are read; fewer come back only
    // after a 5 s wait with nothing arriving.
    std::string reply() { return line.read_exactly(81); }
};

// Pads with NUL bytes to the reply size; "ok\n" gives 3 bytes followed by 78 NULs.
std::string block(const std::string& text)
{
    std::string b = text;
    b.resize(81, '\0');
    return b;
}

}

TEST(service, connection_requests_are_answered_in_81_bytes)
{
    service_peer p;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(p.handle("connectin a\n"));
    EXPECT_EQ(p.reply(), block("ok\n"));
    const peer_conn a = p.listener.accept();
    EXPECT_TRUE(a.valid());
    EXPECT_TRUE(p.inputs.input_is_connect("a"));

    // Input a is already connected, so the answer is still "ok" but the listener sees nothing
    // within 50 ms.
    EXPECT_FALSE(p.handle("connectin a\n"));  // again: no second connection
    EXPECT_EQ(p.reply(), block("ok\n"));
    EXPECT_TRUE(p.listener.no_connection());

    EXPECT_FALSE(p.handle("connectout y\n"));
    const peer_conn y = p.listener.accept();
    EXPECT_EQ(y.read_exactly(14), "initial_reset\n");  // before the reply
    EXPECT_EQ(p.reply(), block("ok\n"));

    EXPECT_FALSE(p.handle("connectin zz\n"));
    EXPECT_EQ(p.reply(), block("unknown\n"));
    EXPECT_TRUE(p.listener.no_connection());

    // A clock tick makes the handling return true and is not answered on the line.
    EXPECT_TRUE(p.handle("go\n"));
    EXPECT_TRUE(p.line.quiet()) << "a clock tick gets no reply";
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "demande de connexion de l'entree a\ndemande de connexion de l'entree a\n"
              "demande de connexion de la sortie y\ndemande de connexion de l'entree zz\ntop d'horloge\n");
}

TEST(service, one_message_with_both_requests_answers_the_input_first)
{
    service_peer p;
    testing::internal::CaptureStderr();
    // The expected trace reads this message as an input request for y, an output request for y and
    // then a tick; so "unknown" is answered before "ok", and the call returns true.
    EXPECT_TRUE(p.handle("connectout y connectin go\n"));  // no input is called "y"
    const peer_conn out = p.listener.accept();
    EXPECT_EQ(out.read_exactly(14), "initial_reset\n");
    EXPECT_EQ(p.reply(), block("unknown\n"));
    EXPECT_EQ(p.reply(), block("ok\n"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "demande de connexion de l'entree y\ndemande de connexion de la sortie y\ntop d'horloge\n");
}

TEST(service, two_lines_in_one_read_lose_the_go)
{
    service_peer p;
    testing::internal::CaptureStderr();
    // Both lines come in one read, so the input name runs to the last line end and keeps the inner
    // newline; no input has that name, and no tick is seen.
    EXPECT_FALSE(p.handle("connectin a\ngo\n"));  // the name is "a\ngo"
    EXPECT_EQ(p.reply(), block("unknown\n"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "demande de connexion de l'entree a\ngo\n");
}

TEST(service, a_closed_service_peer_is_reported_once_and_dropped)
{
    service_peer p;
    std::vector<std::string> alerts;
    tq5::scoped_message_sink capture([&](tq5::message_kind, std::string_view t) { alerts.emplace_back(t); });
    testing::internal::CaptureStderr();
    // Swapping in an empty peer_conn closes the test's end, so the next handling reads end of
    // stream.
    p.line = peer_conn();
    EXPECT_FALSE(test_demande_service(p.service, p.inputs, p.outputs));
    // Once the close is seen the socket is dropped; the second call then returns false with no new
    // report, so stderr and the sink each hold the text once.
    EXPECT_EQ(p.service.socket, nullptr);
    EXPECT_FALSE(test_demande_service(p.service, p.inputs, p.outputs));
    const std::string expected = "the service peer at 127.0.0.1 port " + std::to_string(p.listener.port()) +
                                 " closed its connection; the simulation goes on without it";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), expected + "\n");
    EXPECT_EQ(alerts, std::vector<std::string>{expected});
}

TEST(service, long_and_binary_messages_are_read_81_bytes_at_a_time)
{
    service_peer p;
    testing::internal::CaptureStderr();
    // 200 bytes of 0xff plus " go\n" make 204 bytes; at 81 a handling the reads end at 81, 162 and
    // 204, so the line end and the tick come on turn 3.
    p.line.send(std::string(200, '\xff') + " go\n");
    int turns = 0;
    bool go = false;
    // The cap of 10 turns makes a missing tick fail the test instead of looping.
    while (!go && turns < 10) {
        go = test_demande_service(p.service, p.inputs, p.outputs);
        ++turns;
    }
    EXPECT_TRUE(go);
    EXPECT_EQ(turns, 3);
    testing::internal::GetCapturedStderr();
}
