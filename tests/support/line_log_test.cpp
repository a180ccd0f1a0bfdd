/*
 * Checks tq5::line_log, an output stream onto a file or FIFO that lets out only completed lines
 * while it runs. Lines reach the file through a flush, through flush_logs() or through the
 * program's own flusher, and a line longer than line_log_buf::capacity goes out in pieces. exit
 * writes the unfinished tail as well, while a stop signal leaves just the complete lines before
 * the process dies of it. Each test compares the file, read by slurp, with the text written;
 * write_trace_line and getline_after_logs are checked against a plain stream and plain getline.
 */
#include "line_log.h"
#include "trace_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string scratch(const std::string& name)
{
    // The process id keeps apart the files of test processes running side by side.
    return testing::TempDir() + std::to_string(getpid()) + "_line_log_" + name;
}

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}

TEST(line_log, lines_are_in_the_file_after_a_flush_and_the_file_is_exact_after)
{
    const std::string path = scratch("plain");
    {
        tq5::line_log log(path);
        ASSERT_TRUE(log.is_open());
        // std::flush makes the completed line visible while the log is still open.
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
    // Over 4 MiB, so the text passes through the buffer many times.
    EXPECT_GT(expected.size(), std::size_t{4} << 20);
    EXPECT_EQ(slurp(path), expected);
}

// Trace lines made in place in the log's buffer, among lines written through
// the stream, across many turns of the buffer: the file holds what a string
// stream, written the plain way, holds.
TEST(line_log, trace_lines_made_in_place_read_as_through_a_stream)
{
    const std::string path = scratch("trace");
    const std::string long_text(300, 'w');
    const auto write_all = [&](std::ostream& out) {
        for (int i = 0; i < 60000; ++i) {
            // b is 1 on every fifth line and otherwise i % 1000 - 3, so values from -3 up to 996
            // occur; for example i = 1002 gives -1.
            const int b = i % 5 == 0 ? 1 : i % 1000 - 3;
            // Every 997th line, i = 0 included, carries the 300-character text and every 13th an
            // empty view; the rest carry a fixed text.
            tq5::write_trace_line(out, i % 120, b, i % 997 == 0 ? std::string_view(long_text)
                                                   : i % 13 == 0 ? std::string_view()
                                                                 : std::string_view("ajout ident liste"));
            if (i % 4096 == 0)
                out << "between " << i << '\n';
        }
    };
    std::ostringstream expected;
    write_all(expected);
    {
        tq5::line_log log(path);
        write_all(log);
        EXPECT_TRUE(log.good());
    }
    // More than four buffers' worth of text, so the buffer wraps several times.
    EXPECT_GT(expected.str().size(), tq5::line_log_buf::capacity * 4);
    EXPECT_EQ(slurp(path), expected.str());
}

// What another process reads after the program wrote its complete lines:
// those lines, never the unfinished end of the next one.
TEST(line_log, the_file_is_the_completed_lines_at_every_moment)
{
    const std::string path = scratch("moment");
    tq5::line_log log(path);
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    const auto written = [&] {
        tq5::flush_logs();
        return slurp(path);
    };
    log << 12 << ',' << 2 << " --> ";
    EXPECT_EQ(written(), "");
    log << "ajout" << '\n';
    EXPECT_EQ(written(), "12,2 --> ajout\n");
    // 14 bytes: only "a\nb\n" is complete, so "unfinished" stays in the buffer.
    log.write("a\nb\nunfinished", 14);
    EXPECT_EQ(written(), "12,2 --> ajout\na\nb\n");
    log.put('\n');
    EXPECT_EQ(written(), "12,2 --> ajout\na\nb\nunfinished\n");
    log << "\r" << std::flush;
    EXPECT_EQ(written(), "12,2 --> ajout\na\nb\nunfinished\n") << "a flush does not cut a line";
    const std::string line(3 * tq5::line_log_buf::capacity, 'w');
    log << line;
    const std::string expected = "12,2 --> ajout\na\nb\nunfinished\n\r" + line + '\n';
    const std::string seen = slurp(path);
    // 31 is the length of the text before the long line, so more than two buffers of the
    // unterminated line have reached the file without any flush.
    EXPECT_GT(seen.size(), 31 + 2 * tq5::line_log_buf::capacity) << "a line longer than the buffer goes out in pieces";
    // Whatever is in the file so far is a prefix of the full text.
    EXPECT_EQ(expected.compare(0, seen.size(), seen), 0);
    log << '\n';
    EXPECT_TRUE(written() == expected);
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
    // Unlike a signal, exit writes the unfinished line too.
    EXPECT_EQ(slurp(path), "41 -->  coordonnee\n42 --> unfinished");
}

// A stop signal ends the program as it would have without logs, and the
// file holds every complete line, not the unfinished one.
TEST(line_log, a_stop_signal_leaves_the_complete_lines)
{
    // Each signal gets its own child, which must die of that same signal, and its own file.
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        const std::string path = scratch("signal" + std::to_string(sig));
        std::string lines;
        for (int i = 0; i < 20000; ++i)
            lines += std::to_string(i) + " --> a line before the signal\n";
        EXPECT_EXIT(
            {
                tq5::line_log log(path);
                log << lines << "unfinished";
                raise(sig);
            },
            testing::KilledBySignal(sig), "")
            << strsignal(sig);
        // The file holds every complete line and not "unfinished".
        EXPECT_TRUE(slurp(path) == lines) << strsignal(sig);
    }
}

// While the program computes without writing, a completed line reaches the
// file within 100 ms; the margin allows for a loaded machine.
TEST(line_log, a_completed_line_reaches_the_file_while_the_program_computes)
{
    const std::string path = scratch("computing");
    tq5::line_log log(path);
    log << "7 --> activation\nhalf";
    const auto start = std::chrono::steady_clock::now();
    const auto waited = [&] { return std::chrono::steady_clock::now() - start; };
    // Polls every 2 ms for at most 500 ms without writing or flushing, so only the log's own
    // flusher can make the line appear.
    while (slurp(path).empty() && waited() < std::chrono::milliseconds(500))
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_LT(waited(), std::chrono::milliseconds(300));
    EXPECT_EQ(slurp(path), "7 --> activation\n");
}

TEST(line_log, a_pipe_gets_the_complete_lines)
{
    const std::string path = scratch("fifo");
    std::filesystem::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // The read end is opened first, without blocking, because opening a FIFO for writing blocks
    // while no reader exists.
    const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    {
        tq5::line_log log(path);
        ASSERT_TRUE(log.is_open());
        log << "1 --> grafcet cree\n2 --> ";
        tq5::flush_logs();
        char text[64] = {};
        // 19 is the length of "1 --> grafcet cree\n"; the unfinished "2 --> " is not sent.
        EXPECT_EQ(read(reader, text, sizeof text), 19);
        EXPECT_STREQ(text, "1 --> grafcet cree\n");
    }
    close(reader);
}

// Blocks that wrap around the end of the buffer reach a pipe in order, whole.
TEST(line_log, a_long_trace_through_a_pipe_is_exact)
{
    const std::string path = scratch("long_fifo");
    std::filesystem::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    std::string received;
    // The reader's open waits for the log to open the FIFO, and its read ends when the log closes
    // it.
    std::thread reader([&] {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        received = text.str();
    });
    std::string expected;
    {
        tq5::line_log log(path);
        for (int i = 0; i < 100000; ++i) {
            // Lines carry from 0 to 96 x's in turn, so they end at ever different offsets in the
            // buffer.
            const std::string line = std::to_string(i) + " --> " + std::string(static_cast<std::size_t>(i % 97), 'x') + '\n';
            log << line;
            expected += line;
        }
    }
    reader.join();
    EXPECT_GT(expected.size(), 4 * tq5::line_log_buf::capacity);
    EXPECT_TRUE(received == expected);
}

TEST(line_log, unopenable_path_fails_the_stream)
{
    tq5::line_log log(scratch("no/such/dir/file"));
    EXPECT_FALSE(log.is_open());
    EXPECT_TRUE(log.fail());
    // Writing to and flushing a failed log must still return normally.
    log << "ignored\n" << std::flush;
}

// Read while written, by another process or by the program's own flusher: whole lines.
TEST(line_log, a_log_holds_whole_lines_while_written_and_everything_after)
{
    const std::string path = scratch("blocks");
    std::string expected;
    {
        tq5::line_log log(path);
        for (int i = 1; i < 200000; ++i) {
            const std::string line = "#" + std::to_string(i) + "\n1!\n";
            log << line;
            expected += line;
            // Every 9973 steps the file is checked while still being written: it must be a prefix
            // of the expected text that ends at a line end.
            if (i % 9973 == 0) {
                const std::string seen = slurp(path);
                EXPECT_EQ(expected.compare(0, seen.size(), seen), 0);
                EXPECT_TRUE(seen.empty() || seen.back() == '\n');
            }
        }
    }
    EXPECT_EQ(slurp(path), expected);
}

// Costs no system call when there is nothing to write: a front end calls it before every wait.
TEST(line_log, getline_after_logs_reads_as_getline_does_and_writes_the_logs_before_waiting)
{
    const std::string path = scratch("stimuli");
    tq5::line_log log(path);
    log << "0 --> init\n";
    struct read_case {
        std::string input;
        std::vector<std::string> lines;
    };
    // A last line without a newline is still returned, and empty input yields no lines.
    const std::vector<read_case> cases{{"a\nb\n", {"a", "b"}}, {"a\n\nlast", {"a", "", "last"}}, {"", {}}};
    for (const read_case& c : cases) {
        std::istringstream in(c.input);
        std::vector<std::string> lines;
        for (std::string line; tq5::getline_after_logs(in, line);)
            lines.push_back(line);
        EXPECT_EQ(lines, c.lines) << c.input;
    }
    EXPECT_EQ(slurp(path), "0 --> init\n") << "reading past the buffered text wrote the log";
}
