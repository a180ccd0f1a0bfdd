/*
 * Tests the shared-memory client against blocks the test creates itself with shm_open, laid out at
 * the ioshare offsets. server_block owns one such POSIX object and exposes its header words and
 * value slots, so a test can play the server: it sets input values, moves the inputs clock and
 * reads outputs back. The tests cover inputs copied when the clock moves, the bounds of name
 * slots, and blocks refused with their messages. They also cover the input and output links over
 * an attached block, and a block truncated by another process while attached.
 */
#include "IOshare.h"
#include "peer.h"
#include "signal_links.h"

#include "message_sink.h"

#include <chrono>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// A block as the I/O server makes it, under a name of this test's own.
class server_block {
public:
    // The size argument lets a test make an object too small. ftruncate zero-fills a new object,
    // so a full-size block starts with every count, value and clock at 0.
    server_block(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs,
                 std::size_t size = ioshare::block_size)
        : name_("/tq5_test_" + std::to_string(getpid()) + "_" + std::to_string(++count_))
    {
        // O_EXCL makes creation fail rather than reuse a leftover object of the same name, and
        // mode 0600 keeps it to the owner.
        const int fd = shm_open(name_.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
        // The mapping always spans block_size, the same length the destructor unmaps. For a
        // smaller object, pages past its end must not be touched, which is why the header writes
        // below are skipped.
        block_ = static_cast<unsigned char*>(
            mmap(nullptr, ioshare::block_size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
        // Closing the descriptor leaves the mapping valid.
        close(fd);
        if (size < ioshare::block_size)
            return;
        word(ioshare::input_count) = static_cast<int>(inputs.size());
        word(ioshare::output_count) = static_cast<int>(outputs.size());
        // Each name goes into its own 50-byte slot. copy writes at most 50 bytes and no
        // terminator, so a 50-character name fills its slot with no zero byte; shorter names keep
        // the zero fill after them.
        for (std::size_t k = 0; k < inputs.size(); ++k)
            inputs[k].copy(reinterpret_cast<char*>(block_ + ioshare::input_names + 50 * k), 50);
        for (std::size_t k = 0; k < outputs.size(); ++k)
            outputs[k].copy(reinterpret_cast<char*>(block_ + ioshare::output_names + 50 * k), 50);
    }
    // Removing the name as well as the mapping leaves no object behind once the test ends.
    ~server_block()
    {
        munmap(block_, ioshare::block_size);
        shm_unlink(name_.c_str());
    }
    server_block(const server_block&) = delete;
    server_block& operator=(const server_block&) = delete;

    const std::string& name() const { return name_; }
    // Header fields are 32-bit words at byte offsets given by the ioshare constants. Values are
    // consecutive 4-byte words, so slot k lies at the values offset plus 4*k.
    std::int32_t& word(std::size_t offset) { return *reinterpret_cast<std::int32_t*>(block_ + offset); }
    std::int32_t& input(int k) { return word(ioshare::input_values + 4 * static_cast<std::size_t>(k)); }
    std::int32_t& output(int k) { return word(ioshare::output_values + 4 * static_cast<std::size_t>(k)); }

private:
    // Counts every block this process makes, so several blocks in one test get distinct names.
    static inline int count_ = 0;
    std::string name_;
    unsigned char* block_ = nullptr;
};

// Installs a message sink for its own lifetime that records each message text in order.
struct captured_messages {
    std::vector<std::string> texts;
    tq5::scoped_message_sink sink{[this](tq5::message_kind, std::string_view t) { texts.emplace_back(t); }};
};

// The text a refused attach is expected to send, built from the error code and a detail line.
std::string missing_box(int code, const std::string& what)
{
    return "message Windows: Could not map view of file " + std::to_string(code) + "\n" + what +
           "\n Probablement serveur de m\xEF\xBF\xBDmoire partag\xEF\xBF\xBD" "e non lanc\xEF\xBF\xBD ?";
}

}

TEST(IOshare, copies_inputs_when_the_server_raises_its_clock)
{
    server_block server({"a", "b", "c", "a"}, {"y", "z", "y"});
    // A nonzero outputs clock left in the block, which attach is expected to reset to 0.
    server.word(ioshare::outputs_clock) = 77;
    const auto client = IOsharemem_client::attach(0, server.name());
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(server.word(ioshare::outputs_clock), 0);
    EXPECT_EQ(client->nb_inputs(), 4);

    // Input b is set before any clock move, so receive must not copy it yet.
    server.input(1) = 1;
    const auto start = std::chrono::steady_clock::now();
    // With the clock unchanged, receive returns 0 only after a pause, which the timing check puts
    // at 9 ms or more.
    EXPECT_EQ(client->receive(), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(9));
    EXPECT_EQ(client->input_is_set("b"), 0) << "nothing copied before the clock moves";

    server.input(0) = 1;
    server.word(ioshare::inputs_clock) = 5;  // from 0 to 5: one copy
    // The first receive after the move copies the inputs and returns 1; the next one sees the same
    // clock and returns 0.
    EXPECT_EQ(client->receive(), 1);
    EXPECT_EQ(client->receive(), 0);
    EXPECT_EQ(client->input_is_set("b"), 1);
    EXPECT_EQ(client->input_is_set("a"), 0) << "the last slot of that name counts";
    EXPECT_EQ(client->input_is_set("nope"), 0);

    // Setting y writes 1 into both slots named y, 0 and 2, and an unknown name writes nothing.
    // Slot 3 lies past the three outputs and stays 0.
    client->setreset_output("y", 1);
    client->setreset_output("nope", 1);
    EXPECT_EQ(server.output(0), 1);
    EXPECT_EQ(server.output(1), 0);
    EXPECT_EQ(server.output(2), 1);
    EXPECT_EQ(server.output(3), 0);
    // outputs_refresh raises the outputs clock by one, here from 0 to 1.
    client->outputs_refresh();
    EXPECT_EQ(server.word(ioshare::outputs_clock), 1);

    // A clock of -1 ends the sharing: every later receive returns -1 at once, without the pause.
    server.word(ioshare::inputs_clock) = -1;
    const auto end = std::chrono::steady_clock::now();
    EXPECT_EQ(client->receive(), -1);
    EXPECT_EQ(client->receive(), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - end, std::chrono::milliseconds(5));
}

TEST(IOshare, name_slots_are_read_within_their_50_bytes)
{
    const std::string full(50, 'n');  // no zero byte in the slot
    server_block server({full, "b"}, {});
    const auto client = IOsharemem_client::attach(0, server.name());
    ASSERT_NE(client, nullptr);
    server.input(0) = 1;
    server.word(ioshare::inputs_clock) = 1;
    client->receive();
    // Names are compared over exactly the 50 bytes of a slot. The 51-character name therefore
    // matches nothing, even though "b" sits in the next slot.
    EXPECT_EQ(client->input_is_set(full), 1);
    EXPECT_EQ(client->input_is_set(full + "b"), 0);
}

TEST(IOshare, unusable_blocks_are_refused_with_the_reason)
{
    // Descriptors are counted before the refusals, to check that each refused attach closes what
    // it opened.
    const int before = open_descriptors();
    {
        captured_messages c;
        // Standard error is captured because the short block is also reported there, as checked
        // below.
        testing::internal::CaptureStderr();
        EXPECT_EQ(IOsharemem_client::attach(0, "/tq5_test_no_such_block"), nullptr);
        // A 100-byte object, which attach refuses as too small.
        server_block small({}, {}, 100);
        EXPECT_EQ(IOsharemem_client::attach(0, small.name()), nullptr);
        server_block many(std::vector<std::string>(3, "a"), {});
        // A count above the limit is refused, and so is a negative one.
        many.word(ioshare::input_count) = 42;
        EXPECT_EQ(IOsharemem_client::attach(0, many.name()), nullptr);
        many.word(ioshare::input_count) = 1;
        many.word(ioshare::output_count) = -1;
        EXPECT_EQ(IOsharemem_client::attach(0, many.name()), nullptr);
        const std::string lines = testing::internal::GetCapturedStderr();
        ASSERT_EQ(c.texts.size(), 4u);
        EXPECT_EQ(c.texts[0], missing_box(ENOENT, ""));
        EXPECT_EQ(c.texts[1], missing_box(EINVAL, "shared block of 100 bytes, 4521 expected"));
        EXPECT_EQ(c.texts[2], missing_box(EINVAL, "shared block with 42 inputs and 0 outputs, at most 41 of each expected"));
        EXPECT_EQ(c.texts[3], missing_box(EINVAL, "shared block with 1 inputs and -1 outputs, at most 41 of each expected"));
        EXPECT_NE(lines.find("IOshare: shared block of 100 bytes"), std::string::npos);
    }
    EXPECT_EQ(open_descriptors(), before);
}

TEST(IOshare, links_use_the_block_while_attached)
{
    server_block server({"a", "go_in"}, {"y"});
    const auto client = IOsharemem_client::attach(0, server.name());
    ASSERT_NE(client, nullptr);
    input_link_tq5 inputs({"a", "missing"}, client.get());
    output_link_tq5 outputs({"y"}, client.get());
    // While attached, a name with no slot in the block still reads as connected.
    EXPECT_TRUE(inputs.input_is_connect("missing"));

    server.input(0) = 1;
    server.word(ioshare::inputs_clock) = 1;
    // The link's receive returns true when new inputs were copied and false when the clock has not
    // moved.
    EXPECT_TRUE(inputs.receive());
    EXPECT_EQ(inputs.input_is_set("a"), 1);
    EXPECT_FALSE(inputs.receive());

    outputs.active_output("y");
    // emit_initial writes the values into the block without raising the outputs clock.
    outputs.emit_initial();
    EXPECT_EQ(server.output(0), 1);
    EXPECT_EQ(server.word(ioshare::outputs_clock), 0) << "initial values do not move the clock";
    // The activation was used by emit_initial, so this emit writes y as 0 and raises the clock to
    // 1.
    outputs.emit();
    EXPECT_EQ(server.output(0), 0);
    EXPECT_EQ(server.word(ioshare::outputs_clock), 1);

    // A peer that connects to "y" while the block is attached leaves the block showing y's state.
    outputs.active_output("y");
    outputs.emit();
    test_listener peer;
    // The peer gets initial_set, the state y had at the last emit, and the block still shows 1.
    EXPECT_TRUE(outputs.connect("127.0.0.1", peer.port(), "y"));
    const peer_conn y = peer.accept();
    EXPECT_EQ(y.read_exactly(12), "initial_set\n");
    EXPECT_EQ(server.output(0), 1);

    // Ending the sharing makes the input link drop the client: shared_memory becomes null, and
    // even a named slot reads as not connected.
    server.word(ioshare::inputs_clock) = -1;
    EXPECT_FALSE(inputs.receive());
    EXPECT_EQ(inputs.shared_memory(), nullptr);
    EXPECT_FALSE(inputs.input_is_connect("a"));
}

// Another process cuts the block short while the simulator is attached: the
// client neither dies of SIGBUS nor goes on reading, it ends the sharing with
// the missing-block message, and the input link detaches.
TEST(IOshare, a_block_cut_short_detaches_with_the_missing_block_message)
{
    server_block server({"a"}, {"y"});
    captured_messages c;
    testing::internal::CaptureStderr();
    const auto client = IOsharemem_client::attach(0, server.name());
    ASSERT_NE(client, nullptr);
    input_link_tq5 inputs({"a"}, client.get());
    output_link_tq5 outputs({"y"}, client.get());
    // Truncates the object to zero through a second descriptor, as another process would, while
    // the client still maps it.
    const int fd = shm_open(server.name().c_str(), O_RDWR, 0);
    ASSERT_EQ(ftruncate(fd, 0), 0);
    close(fd);

    outputs.active_output("y");
    outputs.emit();  // writes into the cut block: no SIGBUS
    // The input link's receive finds the block too short, ends the sharing and detaches.
    EXPECT_FALSE(inputs.receive());
    EXPECT_EQ(inputs.shared_memory(), nullptr);
    EXPECT_EQ(client->receive(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "IOshare: shared block of 0 bytes, 4521 expected\n");
    ASSERT_EQ(c.texts.size(), 1u) << "said once";
    EXPECT_EQ(c.texts[0], missing_box(EINVAL, "shared block of 0 bytes, 4521 expected"));
}
