#include "line_log.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string scratch(const std::string& name)
{
    return testing::TempDir() + "line_log_" + name;
}

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}

TEST(line_log, lines_are_in_the_file_before_close_and_the_file_is_exact_after)
{
    const std::string path = scratch("plain");
    {
        tq5::line_log log(path);
        ASSERT_TRUE(log.is_open());
        log << "3 --> demo\n" << std::flush;
        EXPECT_EQ(slurp(path), "3 --> demo\n");
    }
    EXPECT_EQ(slurp(path), "3 --> demo\n");

    { tq5::line_log again(path); }
    EXPECT_EQ(slurp(path), "") << "opening truncates";
}

TEST(line_log, a_long_trace_is_exact)
{
    const std::string path = scratch("large");
    std::string expected;
    {
        tq5::line_log log(path);
        for (int i = 0; i < 300000; ++i) {
            const std::string line = std::to_string(i) + " --> a line of the trace\n";
            log << line << std::flush;
            expected += line;
        }
        EXPECT_TRUE(log.good());
    }
    EXPECT_GT(expected.size(), std::size_t{4} << 20);
    EXPECT_EQ(slurp(path), expected);
}

// What another process reads at any moment: every completed line, nothing
// else, whether or not the writer flushed.
TEST(line_log, the_file_is_the_completed_lines_at_every_moment)
{
    const std::string path = scratch("moment");
    tq5::line_log log(path);
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    log << 12 << ',' << 2 << " --> ";
    EXPECT_EQ(slurp(path), "");
    log << "ajout" << '\n';
    EXPECT_EQ(slurp(path), "12,2 --> ajout\n");
    log.write("a\nb\nunfinished", 14);
    EXPECT_EQ(slurp(path), "12,2 --> ajout\na\nb\n");
    log.put('\n');
    EXPECT_EQ(slurp(path), "12,2 --> ajout\na\nb\nunfinished\n");
    log << "\r" << std::flush;
    EXPECT_EQ(slurp(path), "12,2 --> ajout\na\nb\nunfinished\n\r");
    const std::string line(200000, 'w');
    log << line;
    EXPECT_EQ(slurp(path).size(), 31 + line.size()) << "a very long line goes out without waiting for its end";
    log << '\n';
    EXPECT_TRUE(slurp(path) == "12,2 --> ajout\na\nb\nunfinished\n\r" + line + '\n');
    EXPECT_TRUE(log.good());
}

TEST(line_log, exit_while_open_leaves_the_exact_text)
{
    const std::string path = scratch("exit");
    EXPECT_EXIT(
        {
            tq5::line_log log(path);
            log << "41 -->  coordonnee\n" << "42 --> unfinished";
            std::exit(2);
        },
        testing::ExitedWithCode(2), "");
    EXPECT_EQ(slurp(path), "41 -->  coordonnee\n42 --> unfinished");
}

TEST(line_log, a_pipe_gets_each_flushed_line)
{
    const std::string path = scratch("fifo");
    std::filesystem::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    {
        tq5::line_log log(path);
        ASSERT_TRUE(log.is_open());
        log << "1 --> grafcet cree\n" << std::flush;
        char text[64] = {};
        EXPECT_EQ(read(reader, text, sizeof text), 19);
        EXPECT_STREQ(text, "1 --> grafcet cree\n");
    }
    close(reader);
}

TEST(line_log, unopenable_path_fails_the_stream)
{
    tq5::line_log log(scratch("no/such/dir/file"));
    EXPECT_FALSE(log.is_open());
    EXPECT_TRUE(log.fail());
    log << "ignored\n" << std::flush;
}

TEST(line_log, a_log_in_blocks_holds_whole_lines_while_written_and_everything_after)
{
    const std::string path = scratch("blocks");
    std::string expected;
    {
        tq5::line_log log(path, tq5::log_flushing::in_blocks);
        log << "#0\n" << std::flush;
        expected = "#0\n";
        for (int i = 1; i < 20000; ++i) {
            const std::string line = "#" + std::to_string(i) + "\n1!\n";
            log << line;
            expected += line;
            if (i % 997 == 0) {
                const std::string seen = slurp(path);
                EXPECT_EQ(expected.compare(0, seen.size(), seen), 0);
                EXPECT_TRUE(seen.empty() || seen.back() == '\n');
            }
        }
        EXPECT_LT(slurp(path).size(), expected.size()) << "written in blocks, not line by line";
    }
    EXPECT_EQ(slurp(path), expected);
}
