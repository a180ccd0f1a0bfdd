// Many reactions through the links, with peers that check every line. Not
// part of the sanitizer run: the shared-memory half is paced by the block's
// 10 ms pause by design.
#include "child.h"
#include "peer.h"
#include "service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <random>
#include <thread>

namespace {

// Number of inputs and of outputs, each on its own peer connection.
constexpr int signals = 40;

std::string numbered(const char* prefix, int k)
{
    return std::string(prefix).append(std::to_string(k));
}

std::list<std::string> names(const char* prefix)
{
    std::list<std::string> all;
    for (int k = 0; k < signals; ++k)
        all.push_back(numbered(prefix, k));
    return all;
}

// The supervising peer: wires every signal through the service protocol,
// then drives `reactions` reactions, each output mirroring its input. It
// paces on the simulator: the next line goes out only after the reply or the
// output lines of the previous one. Returns "" or what went wrong.
std::string drive(const test_listener& listener, int reactions)
{
    peer_conn service = listener.accept();
    std::vector<peer_conn> inputs, outputs;
    const auto expect = [](const peer_conn& c, const std::string& text) { return c.read_exactly(text.size()) == text; };
    // The simulator's answer to a service message: ok and a newline, padded with zero bytes to 81
    // bytes in all.
    const auto ok_reply = std::string("ok\n").append(78, '\0');
    // Sends each connected input its value, so every input link holds a known state.
    const auto feed_inputs = [&](const std::vector<int>& values) {
        for (std::size_t k = 0; k < inputs.size(); ++k)
            inputs[k].send(values[k] == 1 ? "set\n" : "reset\n");
    };
    std::vector<int> values(signals, 0);
    for (int k = 0; k < signals; ++k) {
        service.send("connectin " + numbered("in", k) + "\n");
        inputs.push_back(listener.accept());
        if (!expect(service, ok_reply))
            return "no reply to connectin " + std::to_string(k);
        // After each connectin, all the inputs connected so far are fed again.
        feed_inputs(values);
    }
    for (int k = 0; k < signals; ++k) {
        service.send("connectout " + numbered("out", k) + "\n");
        outputs.push_back(listener.accept());
        // A new output connection first receives its initial state, reset because no output is
        // active yet.
        if (!expect(outputs.back(), "initial_reset\n") || !expect(service, ok_reply))
            return "no initial line or reply for output " + std::to_string(k);
        feed_inputs(values);
    }
    std::mt19937 rng(7);
    for (int r = 1; r <= reactions; ++r) {
        // Output r % 40 always changes: its line tells the peer that "go" was read.
        std::vector<int> next = values;
        // Each output flips with chance one in four, and output r % 40 always flips; reaction 41,
        // for example, always flips output 1.
        for (int k = 0; k < signals; ++k)
            if (k == r % signals || rng() % 4 == 0)
                next[static_cast<std::size_t>(k)] ^= 1;
        service.send("connectin in0\n");  // the same endpoint again: a message that is answered
        if (!expect(service, ok_reply))
            return "no reply before reaction " + std::to_string(r);
        feed_inputs(next);
        service.send("go\n");
        // Only changed outputs send a line. Each line is read before the next reaction starts,
        // which paces the simulator.
        for (int k = 0; k < signals; ++k)
            if (next[static_cast<std::size_t>(k)] != values[static_cast<std::size_t>(k)] &&
                !expect(outputs[static_cast<std::size_t>(k)], next[static_cast<std::size_t>(k)] == 1 ? "set\n" : "reset\n"))
                return "output " + std::to_string(k) + " wrong or missing at reaction " + std::to_string(r);
        values = next;
    }
    // quiet(0) checks, without waiting, that nothing extra is pending.
    for (int k = 0; k < signals; ++k)
        if (!outputs[static_cast<std::size_t>(k)].quiet(0))
            return "extra line on output " + std::to_string(k);
    return "";
}

}

TEST(links_load, forty_inputs_and_outputs_on_their_own_peers)
{
    const int reactions = 10000;
    const int before = open_descriptors();
    std::string trouble;
    int done = 0;
    double seconds = 0;
    {
        test_listener listener;
        // The peer runs on its own thread because each side blocks on the other's sockets.
        std::thread peer([&] { trouble = drive(listener, reactions); });
        testing::internal::CaptureStderr();  // two trace lines a reaction
        const auto start = std::chrono::steady_clock::now();
        {
            // The simulator side: a service connection to the listener, then the links, which the
            // peer wires through connectin and connectout.
            service_connection service{sock_ptr(SOCK_make_client("127.0.0.1", listener.port())), "127.0.0.1",
                                       listener.port()};
            input_link_tq5 inputs(names("in"), nullptr);
            output_link_tq5 outputs(names("out"), nullptr);
            while (service.socket && done < reactions) {
                // Each true return counts as one reaction: every input set to 1 activates the
                // output of the same number, and emit then sends the changes.
                if (!test_demande_service(service, inputs, outputs)) {
                    inputs.receive();
                    continue;
                }
                for (int k = 0; k < signals; ++k)
                    if (inputs.input_is_set(numbered("in", k)) == 1)
                        outputs.active_output(numbered("out", k));
                outputs.emit();
                ++done;
            }
            // Joining inside this scope means the links and the socket close only after the peer
            // has finished.
            peer.join();
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(trouble, "");
    EXPECT_EQ(done, reactions);
    // Descriptors are counted again after every link and socket has been destroyed.
    EXPECT_EQ(open_descriptors(), before);
    std::cout << "TCP links: " << reactions << " reactions in " << seconds << " s, " << reactions / seconds
              << " reactions/s\n";
}

TEST(links_load, a_thousand_reactions_through_the_shared_block)
{
    const int reactions = 1000;
    const std::string name = "/tq5_load_test_" + std::to_string(getpid());
    child_process server({TQ5_IOSHARE_SERVER, "--name", name, "a", "y"});
    ASSERT_EQ(server.line(), "ready " + name);
    const auto client = IOsharemem_client::attach(0, name);
    ASSERT_NE(client, nullptr);
    input_link_tq5 inputs({"a"}, client.get());
    output_link_tq5 outputs({"y"}, client.get());
    const auto start = std::chrono::steady_clock::now();
    for (int r = 1; r <= reactions; ++r) {
        // a is 1 on every third reaction, so y goes 0, 0, 1 and repeats.
        const int v = r % 3 == 0;
        server.send("set a " + std::to_string(v) + "\ntick\n");
        int polls = 0;
        // Polls up to 500 times until the tick is copied; each receive that sees no clock change
        // pauses first.
        while (!inputs.receive() && ++polls < 500) {
        }
        if (inputs.input_is_set("a") == 1)
            outputs.active_output("y");
        outputs.emit();
        // The server prints one numbered line per outputs clock raise, so reaction r shows clock
        // r.
        ASSERT_EQ(server.line(), "outputs " + std::to_string(r) + ": y=" + std::to_string(v)) << "reaction " << r;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    server.send("end\n");
    EXPECT_EQ(server.finish(), 0);
    std::cout << "Shared block: " << reactions << " reactions in " << seconds << " s, " << reactions / seconds
              << " reactions/s\n";
}
