/*
 * Runs the ioshare server program as a child process and checks it from the simulator side and
 * from another process. Each block is named after its test and the process id. The server prints a
 * ready line with that name once the block exists, and every test waits for that line before
 * touching the block. server_run starts the server through sh so its standard error lands in a
 * file, and other_process_view reads and writes the inputs clock with pread and pwrite on a
 * separate descriptor.
 */
#include "IOshare.h"
#include "child.h"
#include "signal_links.h"

#include "message_sink.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <sstream>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string block_name(const std::string& what)
{
    return "/tq5_server_" + what + "_" + std::to_string(getpid());
}

// The server with its standard error kept in a file.
struct server_run {
    // exec replaces the shell with the server, so signals and the exit status seen by
    // child_process belong to the server itself. $0, $1 and $2 are the program, the block name and
    // the error file, and substr(1) drops the block name's leading slash for the file name.
    explicit server_run(const std::string& name)
        : errors(testing::TempDir() + std::to_string(getpid()) + "_ioshare_errors" + name.substr(1)),
          process({"/bin/sh", "-c", "exec \"$0\" --name \"$1\" a y 2>\"$2\"", TQ5_IOSHARE_SERVER, name, errors})
    {
    }
    std::string error_text() const
    {
        std::ifstream in(errors);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string errors;
    child_process process;
};

// A mapping of the served block from another process's point of view.
struct other_process_view {
    // Works through the descriptor with pread and pwrite rather than through a mapping.
    explicit other_process_view(const std::string& name) : fd(shm_open(name.c_str(), O_RDWR, 0)) {}
    ~other_process_view() { close(fd); }
    std::int32_t inputs_clock() const
    {
        std::int32_t clock = 0;
        // The clock is the 32-bit word at the inputs_clock offset; a short read fails the
        // expectation and returns 0.
        EXPECT_EQ(pread(fd, &clock, sizeof clock, ioshare::inputs_clock), 4);
        return clock;
    }
    void set_inputs_clock(std::int32_t clock) const
    {
        EXPECT_EQ(pwrite(fd, &clock, sizeof clock, ioshare::inputs_clock), 4);
    }
    int fd;
};

}

TEST(ioshare_server, serves_a_block_to_the_simulator_side)
{
    const std::string name = "/tq5_server_test_" + std::to_string(getpid());
    // Inputs a,b,a and outputs y,z are given as comma-separated lists.
    child_process server({TQ5_IOSHARE_SERVER, "--name", name, "a,b,a", "y,z"});
    ASSERT_EQ(server.line(), "ready " + name);
    struct stat st;
    // On Linux a POSIX shared-memory name appears as a file under /dev/shm, where its mode can be
    // checked.
    ASSERT_EQ(stat(("/dev/shm" + name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "owner-only";

    const auto client = IOsharemem_client::attach(0, name);
    ASSERT_NE(client, nullptr);
    input_link_tq5 inputs({"a", "b"}, client.get());
    output_link_tq5 outputs({"z", "y"}, client.get());

    // b is set and then reset before the tick, so only its last value counts, and the unknown name
    // is ignored. The loop polls receive up to 300 times until the tick has been copied.
    server.send("set a 1\nset b 1\nset b 0\nset nobody 1\ntick\n");
    bool copied = false;
    for (int i = 0; i < 300 && !copied; ++i)
        copied = inputs.receive();
    ASSERT_TRUE(copied);
    EXPECT_EQ(inputs.input_is_set("a"), 1);
    EXPECT_EQ(inputs.input_is_set("b"), 0);

    outputs.active_output("y");
    outputs.emit();
    // The server prints one line per outputs clock raise, with every output value in the order the
    // outputs were given.
    EXPECT_EQ(server.line(), "outputs 1: y=1 z=0");

    server.send("end\n");
    // After end, receive keeps polling until the link notices and detaches.
    for (int i = 0; i < 300 && inputs.shared_memory() != nullptr; ++i)
        inputs.receive();
    EXPECT_EQ(inputs.shared_memory(), nullptr) << "the end of the sharing detaches the input link";
    EXPECT_EQ(server.finish(), 0);
    // The refused attach reports to both standard error and the message sink, so both are silenced
    // here.
    testing::internal::CaptureStderr();
    tq5::scoped_message_sink quiet([](tq5::message_kind, std::string_view) {});
    EXPECT_EQ(IOsharemem_client::attach(0, name), nullptr) << "the server removed its block";
    testing::internal::GetCapturedStderr();
}

TEST(ioshare_server, survives_a_block_cut_short_by_another_process)
{
    const std::string name = block_name("cut");
    server_run server(name);
    ASSERT_EQ(server.process.line(), "ready " + name);
    {
        const other_process_view other(name);
        // The block is cut from outside inside its own scope, so the descriptor is closed before
        // the tick.
        ASSERT_EQ(ftruncate(other.fd, 100), 0);
    }
    server.process.send("set a 1\ntick\n");
    // The tick writes into the cut block, and the server must notice and exit with status 1.
    EXPECT_EQ(server.process.finish(), 1) << "stopped, not killed by SIGBUS";
    EXPECT_EQ(server.error_text(),
              "ioshare-server: " + name + " was cut to 100 bytes by another process (4521 needed): serving stopped\n");
    struct stat st;
    EXPECT_NE(stat(("/dev/shm" + name).c_str(), &st), 0) << "the cut block is removed";
}

TEST(ioshare_server, replaces_a_dead_servers_block_but_not_a_live_one)
{
    const std::string name = block_name("stale");
    {
        server_run dead(name);
        ASSERT_EQ(dead.process.line(), "ready " + name);
        // SIGKILL gives the server no chance to remove its block.
        dead.process.signal(SIGKILL);
        ASSERT_EQ(dead.process.finish(), 128 + SIGKILL);
    }
    struct stat st;
    ASSERT_EQ(stat(("/dev/shm" + name).c_str(), &st), 0) << "a killed server leaves its block";

    // The new server finds the block with no live server behind it and replaces it.
    server_run live(name);
    ASSERT_EQ(live.process.line(), "ready " + name);
    EXPECT_EQ(live.error_text(), "ioshare-server: replacing " + name + ", left by a server that ended\n");

    // A second server on a name that a live server holds must refuse and exit with status 1.
    server_run second(name);
    EXPECT_EQ(second.process.finish(), 1);
    EXPECT_EQ(second.error_text(), "ioshare-server: cannot create " + name + ": another server serves it\n");

    const other_process_view other(name);
    live.process.send("tick\n");
    // Polls for up to about a second, 500 tries 2 ms apart, until the tick shows in the block.
    for (int i = 0; i < 500 && other.inputs_clock() != 1; ++i)
        usleep(2000);
    EXPECT_EQ(other.inputs_clock(), 1) << "the live server still serves its block";
    live.process.send("end\n");
    EXPECT_EQ(live.process.finish(), 0);
}

TEST(ioshare_server, refuses_to_tick_past_the_largest_clock)
{
    const std::string name = block_name("tick");
    server_run server(name);
    ASSERT_EQ(server.process.line(), "ready " + name);
    const other_process_view other(name);
    // One below the largest int: the first tick reaches INT_MAX and the second is refused.
    other.set_inputs_clock(INT_MAX - 1);
    server.process.send("tick\ntick\nset a 1\n");
    // The server writes its message in pieces: wait for the whole line.
    for (int i = 0; i < 500 && !server.error_text().ends_with('\n'); ++i)
        usleep(2000);
    EXPECT_EQ(other.inputs_clock(), INT_MAX) << "never wraps to a negative clock, read as the end";
    EXPECT_EQ(server.error_text(), "ioshare-server: tick refused: the inputs clock is at its maximum 2147483647 "
                                   "(a tick would make it read as the end of the sharing)\n");
    server.process.send("end\n");
    EXPECT_EQ(server.process.finish(), 0);
}
