#include "IOshare.h"
#include "child.h"
#include "signal_links.h"

#include "message_sink.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(ioshare_server, serves_a_block_to_the_simulator_side)
{
    const std::string name = "/tq5_server_test_" + std::to_string(getpid());
    child_process server({TQ5_IOSHARE_SERVER, "--name", name, "a,b,a", "y,z"});
    ASSERT_EQ(server.line(), "ready " + name);
    struct stat st;
    ASSERT_EQ(stat(("/dev/shm" + name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "owner-only";

    const auto client = IOsharemem_client::attach(0, name);
    ASSERT_NE(client, nullptr);
    input_link_tq5 inputs({"a", "b"}, client.get());
    output_link_tq5 outputs({"z", "y"}, client.get());

    server.send("set a 1\nset b 1\nset b 0\nset nobody 1\ntick\n");
    bool copied = false;
    for (int i = 0; i < 300 && !copied; ++i)
        copied = inputs.receive();
    ASSERT_TRUE(copied);
    EXPECT_EQ(inputs.input_is_set("a"), 1);
    EXPECT_EQ(inputs.input_is_set("b"), 0);

    outputs.active_output("y");
    outputs.emit();
    EXPECT_EQ(server.line(), "outputs 1: y=1 z=0");

    server.send("end\n");
    for (int i = 0; i < 300 && inputs.shared_memory() != nullptr; ++i)
        inputs.receive();
    EXPECT_EQ(inputs.shared_memory(), nullptr) << "the end of the sharing detaches the input link";
    EXPECT_EQ(server.finish(), 0);
    testing::internal::CaptureStderr();
    tq5::scoped_message_sink quiet([](tq5::message_kind, std::string_view) {});
    EXPECT_EQ(IOsharemem_client::attach(0, name), nullptr) << "the server removed its block";
    testing::internal::GetCapturedStderr();
}
