/*
 * Checks how tq5::input_file sorts a path into a regular file, a pipe, missing or refused, and
 * that stream() after rewind() yields the same text for both kinds, so a pipe's text must be kept
 * once read. log_path puts the log beside a regular input; for a pipe it builds the name from the
 * pipe's file name and a suffix, places it in the current directory and announces it on stderr.
 */
#include "input_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <thread>

namespace {

std::string scratch(const std::string& name)
{
    return testing::TempDir() + "input_file_" + name;
}

std::string rest_of(std::istream& in)
{
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A named pipe with a writer that sends `text` once.
struct pipe_with_writer {
    std::string path;
    std::thread writer;

    pipe_with_writer(const std::string& name, std::string text) : path(scratch(name))
    {
        // Clears a FIFO left by an earlier run, which would make mkfifo fail.
        std::filesystem::remove(path);
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
        // Opening a FIFO for writing blocks until a reader opens it, so the text is sent from its
        // own thread; the lambda holds copies of path and text.
        writer = std::thread([p = path, t = std::move(text)] { std::ofstream(p, std::ios::binary) << t; });
    }
    ~pipe_with_writer() { writer.join(); }
};

}

TEST(input_file, regular_files_are_read_twice_and_named_after)
{
    const std::string path = scratch("regular.blif");
    std::ofstream(path) << ".model m\n";
    tq5::input_file in(path);
    ASSERT_EQ(in.what(), tq5::input_file::kind::regular);
    EXPECT_EQ(rest_of(in.stream()), ".model m\n");
    in.rewind();
    EXPECT_EQ(rest_of(in.stream()), ".model m\n");
    EXPECT_EQ(tq5::log_path(in, path, "beside.log", ".log"), "beside.log");
}

TEST(input_file, missing_files_and_directories_are_not_found_devices_are_refused)
{
    const std::string missing = scratch("missing");
    std::filesystem::remove(missing);
    EXPECT_EQ(tq5::input_file(missing).what(), tq5::input_file::kind::missing);
    // A directory is reported as missing, not refused.
    EXPECT_EQ(tq5::input_file(testing::TempDir()).what(), tq5::input_file::kind::missing);
    for (const char* device : {"/dev/zero", "/dev/null"}) {
        const tq5::input_file in(device);
        EXPECT_EQ(in.what(), tq5::input_file::kind::refused) << device;
        EXPECT_EQ(in.refusal(), "is neither a regular file nor a pipe");
    }
}

TEST(input_file, a_pipe_is_read_once_and_its_log_goes_to_the_current_directory)
{
    pipe_with_writer p("fifo.blif", ".model m\n.end\n");
    tq5::input_file in(p.path);
    ASSERT_EQ(in.what(), tq5::input_file::kind::pipe);
    EXPECT_EQ(rest_of(in.stream()), ".model m\n.end\n");
    in.rewind();
    EXPECT_EQ(rest_of(in.stream()), ".model m\n.end\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(tq5::log_path(in, p.path, p.path + "_beside.log", "_tq5.log"), "input_file_fifo.blif_tq5.log");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "the log of " + p.path + " is input_file_fifo.blif_tq5.log in the current directory\n");
}

TEST(input_file, a_pipe_holding_more_than_the_limit_is_refused)
{
    // One byte over tq5::max_piped_input.
    pipe_with_writer p("big_fifo", std::string(tq5::max_piped_input + 1, 'x'));
    const tq5::input_file in(p.path);
    EXPECT_EQ(in.what(), tq5::input_file::kind::refused);
    EXPECT_EQ(in.refusal(), "holds more than 67108864 bytes, more than a pipe may hold");
}
