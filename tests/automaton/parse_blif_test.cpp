/*
 * Reads BLIF text through blif_read and checks what comes back: the parse code, the error kind,
 * the automaton, the trace log, the lines on standard error and the alerts sent to the message
 * sink. read_expecting, refused and equation_of wrap one read each, capturing standard error
 * around it. with_file puts a scratch file's path into the expected messages. Random automata are
 * written out as BLIF and their reactions compared with a plain interpreter of the same covers.
 * failing_second_read serves a stream whose reads fail once the reader rewinds, so the test can
 * check the log left by a scanner failure.
 */
#include "blif_names.h"
#include "blif_read.h"
#include "input_file.h"
#include "message_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <iterator>
#include <sstream>
#include <random>
#include <stdexcept>
#include <streambuf>

namespace {

// Reads `text`, expecting the parse code `code`; returns what standard error received.
std::string read_expecting(const std::string& text, int code, std::vector<std::string>* alerts = nullptr)
{
    // While this sink is in scope, each message goes to the lambda. With `alerts` null the text is
    // dropped; otherwise it is appended, so callers can count the alerts and compare them.
    tq5::scoped_message_sink capture([&](tq5::message_kind, std::string_view t) {
        if (alerts)
            alerts->emplace_back(t);
    });
    // Capture starts before the reader is built, so lines from both passes are kept. Every
    // CaptureStderr here is paired with a GetCapturedStderr, which ends the capture.
    testing::internal::CaptureStderr();
    blif_read r(blif_file(text));
    const std::string err = testing::internal::GetCapturedStderr();
    // Only the first 80 characters go into a failure message, because some texts are several MiB
    // long.
    EXPECT_EQ(r.code, code) << text.substr(0, 80);
    return err;
}

// `text` with every "FILE:" naming `path`.
std::string with_file(std::string text, const std::string& path)
{
    // Only the four letters "FILE" are replaced and the colon stays, so "FILE:2: x" with path
    // "/tmp/p.blif" becomes "/tmp/p.blif:2: x". The next search starts past the inserted path, so
    // a path that holds "FILE:" is never rescanned.
    for (std::size_t at = text.find("FILE:"); at != std::string::npos; at = text.find("FILE:", at + path.size()))
        text.replace(at, 4, path);
    return text;
}

// Reads `text`, which the reader must refuse; returns what standard error received.
std::string refused(const std::string& text)
{
    // Discards every sink message, so only what reaches standard error is checked.
    tq5::scoped_message_sink boxes_elsewhere([](tq5::message_kind, std::string_view) {});
    testing::internal::CaptureStderr();
    blif_read r(blif_file(text));
    const std::string err = testing::internal::GetCapturedStderr();
    // A refusal must give both the refused error kind and no automaton.
    EXPECT_EQ(r.error(), blif_error::refused) << text;
    EXPECT_EQ(r.automaton(), nullptr) << text;
    return err;
}

// The function of the equation that defines `name`, as a sum of products.
std::string equation_of(const std::string& text, const std::string& name)
{
    // The reader's progress lines are captured and thrown away, so only the equation is compared.
    testing::internal::CaptureStderr();
    blif_read r(blif_file(text));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.code, 0) << text;
    // An empty string matches no expected function, so the case still fails after the EXPECT above
    // has reported the code.
    if (r.code != 0)
        return "";
    bddpp_manager& m = *r.automaton()->wood_associee()->manager();
    // Exp_table is indexed by the variable's index in the manager. Its entry is null when no
    // equation defines that variable, and "none" is returned in that case.
    const Bddexpression* e = r.automaton()->wood_associee()->Exp_table()[static_cast<std::size_t>(m.Index_var_by_name(name))];
    // Going by the cases below, products are joined by "+", literals by "." and negation is
    // written "!", as in "!a.!b".
    return e == nullptr ? "none" : m.Print_sop_to_String_pref_suff("+", ".", "!", "", e->function, "", "", 1);
}

}

TEST(blif_covers, standard_on_and_off_set_semantics)
{
    // Every case shares this header: inputs a and b, output y. The case's rows and ".end" are
    // appended to it.
    const std::string head = ".model m\n.inputs a b\n.outputs y\n";
    // Rows ending in 0 list the off-set, so "1- 0" with "-1 0" covers a+b and y is its complement
    // !a.!b. A block with no rows gives 0. The spaces between values are optional: "011", "0 1 1"
    // and "01 1" all read as !a.b.
    const struct {
        std::string rows;
        std::string function;
    } cases[] = {
        {".names y\n", "0"},
        {".names y\n1\n", "1"},
        {".names a b y\n", "0"},
        {".names a y\n0 1\n", "!a"},
        {".names a y\n1 0\n", "!a"},
        {".names a b y\n1- 1\n-1 1\n", "a+b"},
        {".names a b y\n1- 0\n-1 0\n", "!a.!b"},  // NOT (a OR b), standard BLIF
        {".names a b y\n11 0\n", "!b+!a"},
        {".names a b y\n1\n", "a"},
        {".names a b y\n01 1\n", "!a.b"},
        {".names a b y\n011\n", "!a.b"},
        {".names a b y\n0 1 1\n", "!a.b"},
        {".names a b y\n1- -\n", "a"},
        {".names a b y\n11 1\n\n\n", "a.b"},
        {".names a b \\\ny\n1- 1\n-1 1\n", "a+b"},  // continuation inside a block
    };
    // The reader must give the same function for y as each case states.
    for (const auto& c : cases)
        EXPECT_EQ(equation_of(head + c.rows + ".end\n", "y"), c.function) << c.rows;
}

TEST(blif_covers, malformed_covers_are_refused)
{
    const std::string head = ".model m\n.inputs a b\n.outputs y\n";
    const std::string mixed = "rows with output 1 and rows with output 0";
    const struct {
        const char* rows;
        std::string why;
    } cases[] = {
        {".names a b y\n1101\n", "a row holds more values than the cover has names"},
        {".names a b y\n1- 1\n-1 0\n", mixed},
        {".names a b y\n0- 0\n11 1\n", mixed},
    };
    for (const auto& c : cases) {
        const std::string text = head + c.rows + ".end\n";
        EXPECT_TRUE(refused(text).ends_with("error in blif definition about \"y\" variable\n" + blif_file(text)
                                            + ":4: cover of \"y\": " + c.why + "\n"))
            << c.rows;
    }
}

TEST(blif_reader, trace_lines_in_recognition_order)
{
    // One latch, with n as next and s as current, whose initial value is 1, and two covers. That
    // is enough to call the rules for every kind of statement.
    const std::string text = ".model m\n.inputs a b\n.outputs y\n.latch n s 1\n.names a s y\n11 1\n.names b n\n0 1\n.end\n";
    // One trace line per rule the second pass reduces, as "rule number --> action", in the order
    // the rules are recognized.
    const std::string expected =
        "6 --> m\n19 --> nom circuit\n2 --> definition nom declaration\n"
        "6 --> a\n5 --> creation liste ident\n6 --> b\n5,2 --> ajout ident liste\n3,2 --> definition liste inputs\n"
        "6 --> y\n5 --> creation liste ident\n4,2 --> definition liste output\n"
        "7 --> equation booleenne gen seule\n"
        "6 --> n\n12 --> def var suivante\n6 --> s\n13 --> def var actuelle\n14,2 --> valeur initiale 1\n"
        "9 --> def equation latch\n8 --> equation de latch\n7,2 --> ajout equation gen liste\n"
        "6 --> a\n5 --> creation liste ident\n6 --> s\n5,2 --> ajout ident liste\n6 --> y\n5,2 --> ajout ident liste\n"
        "11 --> def declaration bool\n"
        "18,2 --> operateur ``1 logique''\n17 -->  liste de var a 1 element\n"
        "18,2 --> operateur ``1 logique''\n17,2 -->  add var liste\n"
        "18,2 --> operateur ``1 logique''\n17,2 -->  add var liste\n"
        "16 --> produit\n15 --> premier produit\n10 --> def equation bool\n8 --> equation boolenne\n"
        "7,2 --> ajout equation gen liste\n"
        "6 --> b\n5 --> creation liste ident\n6 --> n\n5,2 --> ajout ident liste\n11 --> def declaration bool\n"
        "18 --> operateur ``0 logique''\n17 -->  liste de var a 1 element\n"
        "18,2 --> operateur ``1 logique''\n17,2 -->  add var liste\n"
        "16 --> produit\n15 --> premier produit\n10 --> def equation bool\n8 --> equation boolenne\n"
        "7,2 --> ajout equation gen liste\n1 --> definition finale\n";
    // On success standard error holds only the two pass lines, and the trace goes to the log
    // alone.
    testing::internal::CaptureStderr();
    blif_read r(blif_file(text));
    // The first pass's read past ".end" that meets the end of the file writes its line too.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "preparsing file ...\nparsing terminated ...\n");
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.log.str(), expected);

    // Line ends written CR LF: accepted, each CR copied to the log between the trace lines.
    std::string crlf;
    // Every LF becomes CR LF; all other bytes are copied as they are.
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    testing::internal::CaptureStderr();
    blif_read w(blif_file(crlf, "_crlf"));
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(w.code, 0);
    std::string log = w.log.str();
    // The text has 9 line ends, so 9 CRs reach the log, one per line end.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\r'), 9);
    // An rfind at position 0 tests for a prefix. Here it shows that the first CR lands after the
    // header's three trace lines and before "6 --> a".
    EXPECT_EQ(log.rfind("6 --> m\n19 --> nom circuit\n2 --> definition nom declaration\n\r6 --> a\n", 0), 0u);
    // With the CRs removed, the log must equal the LF file's log exactly.
    log.erase(std::remove(log.begin(), log.end(), '\r'), log.end());
    EXPECT_EQ(log, expected);
}

// A carriage return before a line end belongs to the newline run: a CR LF
// file reads as the same file with LF line ends, blank lines included,
// and each CR still goes to the log.
TEST(blif_reader, crlf_files_read_as_lf_files)
{
    // Blank lines appear after latches, between covers, before ".end" and after it. One file
    // starts with a comment, and one has a line of blanks that must be an error in both forms.
    const std::string files[] = {
        ".model m\n.inputs a\n.outputs y\n\n.names a y\n1 1\n.end\n",
        ".model m\n.inputs a\n.outputs y\n.latch n s 0\n\n\n.names a s y\n11 1\n\n.names a n\n1 1\n.end\n\n",
        ".model m\n.inputs a\n.outputs y\n.names a y\n1 1\n\n.end\n",
        ".model m\n.inputs a\n   \n.outputs y\n.end\n",  // a line of blanks stays an error
        "# c\n\n.model m\n.end\n",
    };
    for (const std::string& text : files) {
        std::string crlf;
        for (char c : text)
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        // The LF read runs before the second sink is installed, so each read's alerts are
        // collected in its own list.
        std::vector<std::string> lf_alerts, crlf_alerts;
        testing::internal::CaptureStderr();
        tq5::scoped_message_sink capture_lf([&](tq5::message_kind, std::string_view t) { lf_alerts.emplace_back(t); });
        blif_read lf(blif_file(text, "_lf"));
        tq5::scoped_message_sink capture_crlf([&](tq5::message_kind, std::string_view t) { crlf_alerts.emplace_back(t); });
        blif_read w(blif_file(crlf, "_crlf"));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(w.code, lf.code) << text;
        // Alerts name the file, so "_crlf.blif" (10 characters) is replaced by "_lf.blif" before
        // the two lists are compared.
        for (std::string& a : crlf_alerts)
            if (const auto at = a.find("_crlf.blif"); at != std::string::npos)
                a.replace(at, 10, "_lf.blif");
        EXPECT_EQ(crlf_alerts, lf_alerts) << text;
        std::string log = w.log.str();
        // The CRs are counted before they are removed; the LF log must then equal the CR-free log.
        const auto crs = std::count(log.begin(), log.end(), '\r');
        log.erase(std::remove(log.begin(), log.end(), '\r'), log.end());
        EXPECT_EQ(log, lf.log.str()) << text;
        if (lf.code == 0) {
            // The expected count is one CR per line end, less one when the file opens with a
            // comment line. "# c\n\n.model m\n.end\n" has 4 line ends, so 3 CRs are expected.
            EXPECT_EQ(crs, std::count(text.begin(), text.end(), '\n') - (text[0] == '#')) << text;
        }
    }
}

TEST(blif_reader, syntax_errors_name_the_tokens)
{
    const std::string m = ".model m\n.inputs a\n.outputs y\n";
    const struct {
        std::string text;
        std::string message;
        // The line number printed in the location line, which defaults to 1 for errors on the
        // first line.
        int line = 1;  // in the location line
    } cases[] = {
        {"", "syntax error, unexpected $end, expecting TOKEN_model"},
        {".inputs a\n.end\n", "syntax error, unexpected TOKEN_inputs, expecting TOKEN_model"},
        {m + ".names a y\n1 1\n", "syntax error, unexpected $end, expecting TOKEN_latch or TOKEN_names or TOKEN_end", 5},
        {m + ".end\nfoo\n", "syntax error, unexpected TOKEN_ident, expecting $end", 5},
        {m + ".latch n s re clk 0\n.end\n", "syntax error, unexpected TOKEN_ident, expecting TOKEN_ZERO or TOKEN_ONE", 4},
        {m + ".latch n s 2\n.end\n", "syntax error, unexpected TOKEN_end, expecting TOKEN_ZERO or TOKEN_ONE", 5},
        // ".subckt" loses its dot and extends the output list; its line end is the error.
        {m + ".subckt x\n.end\n", "syntax error, unexpected TOKEN_NL, expecting TOKEN_latch or TOKEN_names or TOKEN_end", 4},
        {m + ".latch n s 0\n.subckt x\n.end\n",
         "syntax error, unexpected TOKEN_ident, expecting TOKEN_latch or TOKEN_names or TOKEN_end", 5},
        {".model m\n.inputs a \\\nb\n.end\n",
         "syntax error, unexpected TOKEN_NL, expecting TOKEN_latch or TOKEN_names or TOKEN_end", 3},
        {".model m\n.inputs a\n   \n.outputs y\n.end\n",
         "syntax error, unexpected TOKEN_NL, expecting TOKEN_latch or TOKEN_names or TOKEN_end", 3},
        {m + ".names a y # note\n1 1\n.end\n", "syntax error, unexpected TOKEN_ONE, expecting TOKEN_NL", 5},
    };
    // Every case must fail with code 1 and send exactly one alert.
    for (const auto& c : cases) {
        std::vector<std::string> alerts;
        const std::string err = read_expecting(c.text, 1, &alerts);
        const std::string where = blif_file(c.text) + ":" + std::to_string(c.line) + ": " + c.message;
        // Standard error must hold the message line followed directly by the location line, with
        // the path, line number and message.
        EXPECT_NE(err.find(c.message + "\n" + where + "\n"), std::string::npos) << c.text << err;
        ASSERT_EQ(alerts.size(), 1u) << c.text;
        EXPECT_EQ(alerts[0], c.message + "\n" + where);
    }
}

TEST(blif_reader, odd_but_accepted_files)
{
    // A model name of 1<<20 bytes, that is 1,048,576 times 'n'.
    const std::string big_name(1 << 20, 'n');
    std::string many_inputs = ".model m\n.inputs";
    // 100,000 inputs on one line; the cover then reads the first and the last of them.
    for (int i = 0; i < 100000; ++i)
        many_inputs += " i" + std::to_string(i);
    const std::string cases[] = {
        // Layout with an empty line after the latches and two line ends at the end.
        ".model m\n.inputs a\n.outputs y\n.latch n s 0\n\n.names a s y\n11 1\n.names a n\n1 1\n.end\n\n",
        "# head\n.model " + big_name + "\n.inputs a\n.end\n",
        many_inputs + "\n.outputs y\n.names i0 i99999 y\n11 1\n.end\n",
        ".model m # comment\n.inputs a\n.end\n# tail\n",
        std::string(".model m\n.inputs a\n.outputs y\n.names a y\n1 1\n.end\n") + "\x01\xff\x7f",
    };
    // Each file must read with code 0; standard error is not checked.
    for (const std::string& text : cases)
        read_expecting(text, 0);
}

// Long names and comments are read in time linear in their length (a
// scanner that rescans its token at each refill took 25 s for 4 MiB); a
// name beyond the limit refuses the file with the reason.
TEST(blif_reader, long_tokens_are_read_in_linear_time_or_refused)
{
    // 4<<20 = 4,194,304 bytes, used once as a name and once as a comment.
    const std::string four_mib(4 << 20, 'x');
    const std::clock_t start = std::clock();
    read_expecting(".model m\n.inputs a\n.outputs " + four_mib + "\n.names a " + four_mib + "\n1 1\n.end\n", 0);
    read_expecting("# " + four_mib + "\n.model m\n.inputs a\n.end\n", 0);
    // The bound is on the CPU time of both reads together, measured with std::clock.
    EXPECT_LT(double(std::clock() - start) / CLOCKS_PER_SEC, 5.0);

    std::vector<std::string> alerts;
    const std::string err =
        read_expecting(".model m\n.inputs " + std::string(tq5::max_token_length + 1, 'x') + "\n.end\n", 1, &alerts);
    const std::string too_long = "token too long (more than 16777216 bytes)";
    const std::string where = blif_file(".model m\n.inputs " + std::string(tq5::max_token_length + 1, 'x') + "\n.end\n") +
                              ":2: " + too_long;
    // The reason and its location line must be the last two lines on standard error, and also the
    // single alert.
    EXPECT_TRUE(err.ends_with(too_long + "\n" + where + "\n")) << err.substr(0, 200);
    EXPECT_EQ(alerts, std::vector<std::string>{too_long + "\n" + where});
}

TEST(blif_reader, binary_garbage_is_a_syntax_error)
{
    // A fixed seed makes the 20 random files of 2000 bytes the same on every run.
    std::mt19937 rng(77);
    for (int k = 0; k < 20; ++k) {
        std::string text(2000, '\0');
        for (char& c : text)
            c = static_cast<char>(rng());
        testing::internal::CaptureStderr();
        tq5::scoped_message_sink quiet([](tq5::message_kind, std::string_view) {});
        blif_read r(blif_file(text));
        testing::internal::GetCapturedStderr();
        // Each file must end as a syntax error with code 1, never with an automaton.
        EXPECT_EQ(r.code, 1);
    }
}

TEST(blif_reader, first_pass_conflicts_refuse_the_file)
{
    // Each message is followed by the line "FILE:<line>: ...", FILE the file's name.
    const std::string not_identifier = "a name holds a character other than a letter, a digit, \"_\" or \"@\"";
    // Latch currents are checked against one another, against inputs and outputs, and against
    // latch nexts, as the cases below show.
    const std::string distinct_currents =
        "latch current variables must be distinct from each other, from inputs-outputs and from latch next variables";
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {".model m\n.inputs a b\n.outputs b a\n.end\n",
         "PARSING ERROR: sets of inputs and outputs are not exclusive !\n --> Found Signal: \"a\"\n"
         "FILE:2: signal \"a\": sets of inputs and outputs are not exclusive\n"
         "PARSING ERROR: sets of inputs and outputs are not exclusive !\n --> Found Signal: \"b\"\n"
         "FILE:2: signal \"b\": sets of inputs and outputs are not exclusive\n"},
        {".model m\n.inputs a\n.outputs y\n.latch a s 0\n.end\n",
         "PARSING ERROR: sets of inputs-outputs and latch next variables are not exclusive !\n --> Found Signal: \"a\"\n"
         "FILE:2: signal \"a\": sets of inputs-outputs and latch next variables are not exclusive\n"},
        {".model m\n.inputs a\n.latch n s 0\n.latch p s 1\n.end\n",
         "PARSING ERROR: " + distinct_currents + " !\n --> Found Signal: \"s\"\nFILE:3: signal \"s\": " + distinct_currents + "\n"},
        {".model m\n.inputs a\n.latch n a 0\n.end\n",
         "PARSING ERROR: " + distinct_currents + " !\n --> Found Signal: \"a\"\nFILE:2: signal \"a\": " + distinct_currents + "\n"},
        {".model m\n.inputs a\n.latch n n 0\n.end\n",
         "PARSING ERROR: " + distinct_currents + " !\n --> Found Signal: \"n\"\nFILE:3: signal \"n\": " + distinct_currents + "\n"},
        {".model m\n.inputs a\n.latch n s 0\n.latch n t 0\n.end\n",
         "PARSING ERROR: latch next variables must be distinct from each other !\n --> Found Signal: \"n\"\n"
         "FILE:3: signal \"n\": latch next variables must be distinct from each other\n"},
        // The scanner would read "x." as x and a dot: refused before it could disagree with the first pass.
        {".model m\n.inputs a\n.latch n x. 0\n.end\n",
         "PARSING ERROR: " + not_identifier + " !\n --> Found Signal: \"x.\"\nFILE:3: signal \"x.\": " + not_identifier + "\n"},
        // With a.b read as a and b, y would silently stay 0.
        {".model m\n.inputs a.b\n.outputs y\n.names a.b y\n1 1\n.end\n",
         "PARSING ERROR: " + not_identifier + " !\n --> Found Signal: \"a.b\"\nFILE:2: signal \"a.b\": " + not_identifier + "\n"},
        {".model m\n.inputs a\n.outputs y\n.names a y$1\n1 1\n.names $x y\n1 1\n.end\n",
         "PARSING ERROR: " + not_identifier + " !\n --> Found Signal: \"y$1\"\nFILE:4: signal \"y$1\": " + not_identifier + "\n"
         "PARSING ERROR: " + not_identifier + " !\n --> Found Signal: \"$x\"\nFILE:6: signal \"$x\": " + not_identifier + "\n"},
    };
    // A refusal in the first pass leaves only the first pass's line on standard error, followed by
    // every conflict block.
    for (const auto& c : cases)
        EXPECT_EQ(refused(c.text), "preparsing file ...\n" + with_file(c.message, blif_file(c.text))) << c.text;
}

// An input of the timer form must say exactly which latch and delays the
// clock drives it with; other names with an at sign are plain names.
TEST(blif_reader, malformed_timer_inputs_refuse_the_file)
{
    // The form the reader accepts is @t<ms>@<latch>@<ms>, with no leading zero, no empty field,
    // only digits in the delays and no fourth field.
    const std::string malformed =
        "a timer input is not @t<ms>@<latch>@<ms>, delays in whole milliseconds up to 1,000 hours";
    // The latch has to be named by its current variable: X2 is accepted, while N2, its next
    // variable, and X9, which is not declared, are refused.
    const std::string no_latch = "a timer input names no latch of the file";
    const struct {
        const char* input;
        const std::string* problem;
    } cases[] = {
        {"@t5000@X2", &malformed},     {"@t@X2@0", &malformed},         {"@t05@X2@0", &malformed},
        {"@t5000@X2@1s", &malformed},  {"@t3600000001@X2@0", &malformed}, {"@t1@@0", &malformed},
        {"@tx@X2@0", &malformed},      {"@t2000@X2@0@1", &malformed},    {"@t5000@X9@0", &no_latch},
        {"@t5000@N2@0", &no_latch},
    };
    for (const auto& c : cases) {
        const std::string text = std::string(".model m\n.inputs a ") + c.input + "\n.latch N2 X2 0\n.names X2 N2\n1 1\n.end\n";
        const std::string problem = *c.problem;
        EXPECT_EQ(refused(text), "preparsing file ...\nPARSING ERROR: " + problem + " !\n --> Found Signal: \"" + c.input +
                                     "\"\n" + with_file("FILE:2: signal \"" + std::string(c.input) + "\": " + problem + "\n", blif_file(text)))
            << c.input;
    }
    // 3600000000 ms, which is 1,000 hours, is the largest delay accepted, and a delay of 0 is
    // accepted too. @x1 does not start with "@t", so it reads as a plain name.
    blif_read fine(blif_file(".model m\n.inputs @t3600000000@X2@0 @t0@X2@0 @x1\n.latch N2 X2 0\n.names X2 N2\n1 1\n.end\n"));
    EXPECT_NE(fine.automaton(), nullptr) << fine.log.str();
}

// Random automata: the reader's reactions against a direct interpreter of the
// same covers, written here without any BDD.
namespace {

// One ".names" block as the interpreter sees it.
struct cover {
    // Indices into random_automaton::names, one for each input column.
    std::vector<int> inputs;  // signal numbers
    // One entry per column, with 0 and 1 as written and 2 standing for '-'.
    std::vector<std::vector<int>> rows;
    // True when the rows list where the signal is 0, so eval complements their union.
    bool off_set;
};

// An automaton held as names and covers, written out by text() and evaluated with eval without any
// BDD.
struct random_automaton {
    // With ni inputs and nl latches, index ni+k is latch k's current and ni+nl+k is its next. The
    // code here and in compare_with_interpreter relies on that layout.
    std::vector<std::string> names;  // inputs, then latch currents, then latch nexts, locals, outputs
    // Counts of inputs, latches, locals and outputs, in the order of names.
    int ni, nl, nloc, no;
    // Initial value of each latch, written into the ".latch" lines.
    std::vector<int> init;
    // Evaluated in this order, so a cover may read only signals set earlier in the same reaction
    // or carried over from the one before.
    std::vector<cover> covers;  // one per next, local and output, in evaluation order
    // Parallel to covers: defined[c] is the index of the signal that covers[c] sets.
    std::vector<int> defined;   // signal each cover defines

    std::string text() const
    {
        // Outputs start at ni+2*nl+nloc, right after the locals.
        std::string t = ".model r\n.inputs";
        for (int i = 0; i < ni; ++i)
            t += " " + names[static_cast<std::size_t>(i)];
        t += "\n.outputs";
        for (int i = 0; i < no; ++i)
            t += " " + names[static_cast<std::size_t>(ni + 2 * nl + nloc + i)];
        t += "\n";
        // The next variable comes first, then the current one, then the initial value.
        for (int k = 0; k < nl; ++k)
            t += ".latch " + names[static_cast<std::size_t>(ni + nl + k)] + " " + names[static_cast<std::size_t>(ni + k)]
                + " " + std::to_string(init[static_cast<std::size_t>(k)]) + "\n";
        for (std::size_t c = 0; c < covers.size(); ++c) {
            t += ".names";
            for (int s : covers[c].inputs)
                t += " " + names[static_cast<std::size_t>(s)];
            t += " " + names[static_cast<std::size_t>(defined[c])] + "\n";
            for (const auto& row : covers[c].rows) {
                for (int v : row)
                    t += v == 2 ? '-' : static_cast<char>('0' + v);
                t += covers[c].off_set ? " 0\n" : " 1\n";
            }
        }
        return t + ".end\n";
    }

    // A block without rows defines the constant 0, whatever its output column would say.
    int eval(const cover& c, const std::vector<int>& value) const
    {
        // With no rows nothing matches, and the result is 0 whatever off_set says, as the reader
        // does for "1" in standard_on_and_off_set_semantics.
        if (c.rows.empty())
            return 0;
        bool any = false;
        for (const auto& row : c.rows) {
            bool match = true;
            // A row matches when every column that is not '-' equals the current value of its
            // signal.
            for (std::size_t j = 0; j < row.size(); ++j)
                if (row[j] != 2 && value[static_cast<std::size_t>(c.inputs[j])] != row[j])
                    match = false;
            any = any || match;
        }
        // Rows {1,2} with off_set true give 0 when a=1, because the row matches and the off-set is
        // complemented.
        return c.off_set ? !any : any;
    }
};

// The examples' covers, read with a few lines of string splitting (no
// continuations: the examples use none), in the interpreter's layout.
random_automaton from_text(const std::string& text)
{
    // Only the fields that compare_with_interpreter reads are filled here: ni, nl, names, covers
    // and defined, plus init.
    random_automaton a;
    std::vector<std::string> inputs, outputs, others;
    std::vector<std::pair<std::string, std::string>> latches;  // next, current
    std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> blocks;  // names, rows
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Anything after '#' is dropped before the line is split into words.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::vector<std::string> w{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
        if (w.empty())
            continue;
        if (w[0] == ".inputs")
            inputs.assign(w.begin() + 1, w.end());
        else if (w[0] == ".outputs")
            outputs.assign(w.begin() + 1, w.end());
        else if (w[0] == ".latch")
            latches.emplace_back(w[1], w[2]);
        else if (w[0] == ".names")
            blocks.push_back({std::vector<std::string>(w.begin() + 1, w.end()), {}});
        else if (w[0][0] != '.')
            blocks.back().second.push_back(w.size() > 1 ? w[0] + w[1] : w[0]);
    }
    a.ni = static_cast<int>(inputs.size());
    a.nl = static_cast<int>(latches.size());
    a.no = 0;
    a.names = inputs;
    // Latch currents come right after the inputs, with initial value 0. The caller passes its own
    // initial values.
    for (const auto& l : latches) {
        a.names.push_back(l.second);
        a.init.push_back(0);
    }
    // Nexts come after all currents, matching the layout compare_with_interpreter indexes.
    for (const auto& l : latches)
        a.names.push_back(l.first);
    // Gives a name's index, appending names not seen yet. Locals and outputs are therefore
    // numbered in the order their covers first mention them.
    auto number = [&](const std::string& name) {
        const auto it = std::find(a.names.begin(), a.names.end(), name);
        if (it != a.names.end())
            return static_cast<int>(it - a.names.begin());
        a.names.push_back(name);
        return static_cast<int>(a.names.size() - 1);
    };
    for (const auto& [names, rows] : blocks) {
        cover c;
        for (std::size_t j = 0; j + 1 < names.size(); ++j)
            c.inputs.push_back(number(names[j]));
        // The first row's last character decides off-set or on-set for the whole block. The
        // examples mix neither kind, since the reader refuses mixed covers.
        c.off_set = !rows.empty() && rows[0].back() == '0';
        for (const std::string& row : rows) {
            std::vector<int> values;
            // Every character except the last, which is the output, becomes a column value, with
            // '-' read as 2.
            for (std::size_t j = 0; j + 1 < row.size(); ++j)
                values.push_back(row[j] == '-' ? 2 : row[j] - '0');
            c.rows.push_back(values);
        }
        a.covers.push_back(c);
        // The last name of ".names" is the one the block defines.
        a.defined.push_back(number(names.back()));
    }
    return a;
}

std::string numbered(const char* prefix, int k)
{
    return std::string(prefix).append(std::to_string(k));
}

random_automaton make_random(std::mt19937& rng)
{
    random_automaton a;
    // 1 to 4 inputs, 1 to 3 latches, 0 to 2 locals and 1 to 2 outputs.
    a.ni = 1 + static_cast<int>(rng() % 4);
    a.nl = 1 + static_cast<int>(rng() % 3);
    a.nloc = static_cast<int>(rng() % 3);
    a.no = 1 + static_cast<int>(rng() % 2);
    for (int i = 0; i < a.ni; ++i)
        a.names.push_back(numbered("in", i));
    for (int k = 0; k < a.nl; ++k)
        a.names.push_back(numbered("X", k));
    for (int k = 0; k < a.nl; ++k)
        a.names.push_back(numbered("N", k));
    for (int k = 0; k < a.nloc; ++k)
        a.names.push_back(numbered("t", k));
    for (int k = 0; k < a.no; ++k)
        a.names.push_back(numbered("o", k));
    for (int k = 0; k < a.nl; ++k)
        a.init.push_back(static_cast<int>(rng() % 2));
    // Locals first (each reads inputs, states and earlier locals), then
    // next states and outputs (which may read any local).
    const int first_local = a.ni + 2 * a.nl;
    // `readable` counts signals in a numbering that leaves out the next-state block. A cover gets
    // 0 to 3 columns and 0 to 3 rows, and is an off-set one time in three.
    auto add_cover = [&](int defined, int readable) {
        cover c;
        const int width = static_cast<int>(rng() % 4);
        for (int j = 0; j < width; ++j) {
            int s = static_cast<int>(rng() % static_cast<unsigned>(readable));
            // With ni=2 and nl=1, a draw of 3 is shifted past the next variable at 3 to index 4,
            // the first local.
            if (s >= a.ni + a.nl)  // skip the next-state block
                s += a.nl;
            c.inputs.push_back(s);
        }
        c.off_set = rng() % 3 == 0;
        for (int r = static_cast<int>(rng() % 4); r > 0; --r) {
            std::vector<int> row;
            for (int j = 0; j < width; ++j)
                row.push_back(static_cast<int>(rng() % 3));
            c.rows.push_back(row);
        }
        a.covers.push_back(c);
        a.defined.push_back(defined);
    };
    // Local k may read inputs, currents and the locals before it, so the cover order is always one
    // the interpreter can follow.
    for (int k = 0; k < a.nloc; ++k)
        add_cover(first_local + k, a.ni + a.nl + k);
    // Next states and outputs read any input, current or local, but never a next or an output.
    for (int k = 0; k < a.nl; ++k)
        add_cover(a.ni + a.nl + k, a.ni + a.nl + a.nloc);
    for (int k = 0; k < a.no; ++k)
        add_cover(first_local + a.nloc + k, a.ni + a.nl + a.nloc);
    return a;
}

// Runs 50 reactions of random inputs on the reader's automaton and on the
// interpreter, comparing every signal after each.
void compare_with_interpreter(const random_automaton& ra, const std::string& path, std::mt19937& rng,
                              const std::vector<int>& init)
{
    testing::internal::CaptureStderr();
    blif_read r(path);
    ASSERT_EQ(r.code, 0) << path;
    b_automaton& a = *r.automaton();
    a.sort();
    bddpp_manager& m = *a.wood_associee()->manager();
    // The reader's vectors are indexed by BDD variable index, found by name, not by the
    // interpreter's numbering.
    std::vector<int> current(static_cast<std::size_t>(a.wood_associee()->Nb_bdd_vars())), next(current.size());
    a.etat_init(current.data());
    std::vector<int> value(ra.names.size(), 0);  // the interpreter's signals
    // The interpreter's latch currents start from the caller's initial values, which must agree
    // with what etat_init writes.
    for (int k = 0; k < ra.nl; ++k)
        value[static_cast<std::size_t>(ra.ni + k)] = init[static_cast<std::size_t>(k)];
    for (int step = 0; step < 50; ++step) {
        // Both sides get the same random input value.
        for (int i = 0; i < ra.ni; ++i) {
            const int v = static_cast<int>(rng() % 2);
            value[static_cast<std::size_t>(i)] = v;
            current[static_cast<std::size_t>(m.Index_var_by_name(ra.names[static_cast<std::size_t>(i)]))] = v;
        }
        for (std::size_t c = 0; c < ra.covers.size(); ++c)
            value[static_cast<std::size_t>(ra.defined[c])] = ra.eval(ra.covers[c], value);
        // The reader's reaction must report 1. Its `next` must then hold every signal's value
        // after the reaction.
        ASSERT_EQ(a.evaluation_etat_suivant(current.data(), 0, next.data()), 1) << path;
        // The interpreter moves each next value into its current, because the test expects the
        // reader's `next` to hold currents that have already advanced.
        for (int k = 0; k < ra.nl; ++k)
            value[static_cast<std::size_t>(ra.ni + k)] = value[static_cast<std::size_t>(ra.ni + ra.nl + k)];
        for (std::size_t s = 0; s < ra.names.size(); ++s)
            ASSERT_EQ(next[static_cast<std::size_t>(m.Index_var_by_name(ra.names[s]))], value[s])
                << path << " signal " << ra.names[s] << " step " << step;
        // The reaction's results become the next reaction's current values.
        current = next;
    }
    testing::internal::GetCapturedStderr();
}

}

// Files that would load and then compute something else than they say are
// refused while the second pass reads them, before any reaction.
TEST(blif_reader, covers_that_would_compute_the_wrong_thing_are_refused)
{
    // The refusal is checked as the tail of standard error, after the "PARSING ERROR: " prefix.
    const std::string m = ".model m\n.inputs a b\n.outputs y\n";
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        // Today the second cover silently replaces the first.
        {m + ".names a y\n1 1\n.names b y\n1 1\n.end\n",
         "two covers define the same signal !\n --> Found Signal: \"y\"\nFILE:6: signal \"y\": two covers define the same signal"},
        // The first pass reads the word "q\" as a name, the second reads q:
        // q is no variable of the file, and a second cover of it is still refused.
        {m + ".names a q\\\n \n1 1\n.names b q\\\n \n1 1\n.names q y\n1 1\n.end\n",
         "two covers define the same signal !\n --> Found Signal: \"q\"\nFILE:7: signal \"q\": two covers define the same signal"},
        // The input's stimuli would be ignored.
        {m + ".names b a\n1 1\n.names a y\n1 1\n.end\n",
         "a cover defines an input !\n --> Found Signal: \"a\"\nFILE:4: signal \"a\": a cover defines an input"},
        // Loads today, then every reaction fails.
        {m + ".latch n s 0\n.names a s y\n11 1\n.end\n",
         "no cover defines the next state of a latch !\n --> Found Signal: \"n\"\n"
         "FILE:4: signal \"n\": no cover defines the next state of a latch"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(refused(c.text).ends_with("\nPARSING ERROR: " + with_file(c.message, blif_file(c.text)) + "\n"))
            << c.text;
}

TEST(blif_reader, random_automata_react_as_their_covers)
{
    // 60 random automata from a fixed seed. The trial number tags each scratch file, so every
    // automaton gets its own file.
    std::mt19937 rng(31);
    tq5::scoped_message_sink quiet([](tq5::message_kind, std::string_view) {});
    for (int trial = 0; trial < 60; ++trial) {
        const random_automaton ra = make_random(rng);
        compare_with_interpreter(ra, blif_file(ra.text(), std::to_string(trial)), rng, ra.init);
    }
}

TEST(blif_reader, examples_react_as_their_covers)
{
    std::mt19937 rng(12);
    for (const char* name : {"toggle", "parallel", "choice"}) {
        const std::string path = examples_dir() + "/" + name + ".blif";
        // The whole example file is read into a string for from_text, while the reader opens the
        // same path itself.
        std::ifstream in(path);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const random_automaton ra = from_text(text);
        // Every example starts in its step 0 alone.
        std::vector<int> init(static_cast<std::size_t>(ra.nl), 0);
        init[0] = 1;
        compare_with_interpreter(ra, path, rng, init);
    }
}

// The reading stops where the file is refused: the log ends with the line of the refused cover.
TEST(blif_reader, log_ends_where_a_cover_is_refused)
{
    const std::string path = blif_file(".model m\n.inputs a b\n.outputs y\n.names a b y\n1- 1\n-1 0\n.end\n");
    tq5::scoped_message_sink boxes_elsewhere([](tq5::message_kind, std::string_view) {});
    testing::internal::CaptureStderr();
    std::ostringstream log;
    EXPECT_EQ(read_blif(path, log).error, blif_error::refused);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("error in blif definition about \"y\" variable"),
              std::string::npos);
    EXPECT_EQ(log.str().rfind("6 --> m\n", 0), 0u);
    // The last trace lines are the rules for the second product of that cover. Nothing after it is
    // reduced.
    EXPECT_TRUE(log.str().ends_with("16 --> produit\n15,2 --> OR produit\n10 --> def equation bool\n")) << log.str();
}

// Every failure comes back to the caller, which can read the next file as
// if it were the first.
TEST(blif_reader, failures_are_returned_to_the_caller)
{
    // A good file with one latch whose current is s. It is read after each failure to show that
    // the next read starts afresh.
    const std::string good = ".model m\n.inputs a\n.outputs y\n.latch n s 1\n.names a s y\n11 1\n.names a n\n1 1\n.end\n";
    const struct {
        std::string text;
        blif_error error;
        std::string err_end;  // how standard error ends, FILE the file's name
    } cases[] = {
        {"", blif_error::syntax, "FILE:1: syntax error, unexpected $end, expecting TOKEN_model\n"},
        {".model m\n.inputs a\n.outputs y\n.names a y\n1 1\n", blif_error::syntax,
         "FILE:5: syntax error, unexpected $end, expecting TOKEN_latch or TOKEN_names or TOKEN_end\n"},
        {".model m\n.inputs a\n.outputs a\n.end\n", blif_error::refused,
         "FILE:2: signal \"a\": sets of inputs and outputs are not exclusive\n"},
        // The file ends between a latch's next and current names.
        {".model m\n.inputs a\n.latch n", blif_error::refused, "Parameters error in b_autom_dec::b_autom_dec(sets)\n"},
        {".model m\n.inputs a\n.outputs y\n.names a y\n1 0\n0 1\n.end\n", blif_error::refused,
         "FILE:4: cover of \"y\": rows with output 1 and rows with output 0\n"},
        {".model m\n.inputs a\n.outputs y\n.names a y\n1 1\n.names a y\n1 1\n.end\n", blif_error::refused,
         "FILE:6: signal \"y\": two covers define the same signal\n"},
        {".model m\n.inputs a\n.latch n s 0\n.end\n", blif_error::refused,
         "FILE:3: signal \"n\": no cover defines the next state of a latch\n"},
    };
    tq5::scoped_message_sink boxes_elsewhere([](tq5::message_kind, std::string_view) {});
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        // Each bad text gets its own scratch file, named after the test.
        blif_read bad(blif_file(c.text));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(bad.error(), c.error) << c.text;
        EXPECT_EQ(bad.automaton(), nullptr) << c.text;
        EXPECT_TRUE(err.ends_with(with_file(c.err_end, blif_file(c.text)))) << c.text << err;

        testing::internal::CaptureStderr();
        blif_read next(blif_file(good, "_next"));
        // After any failure, a good file must give only the two normal lines, no error, and an
        // automaton whose first state variable is s.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "preparsing file ...\nparsing terminated ...\n") << c.text;
        EXPECT_EQ(next.error(), blif_error::none) << c.text;
        ASSERT_NE(next.automaton(), nullptr) << c.text;
        EXPECT_EQ(next.automaton()->nom_state_var(0), "s");
    }
}

// The scanner and the name rule agree: a word the rule calls a name reads as
// one signal of that name, any other word refuses the file.
TEST(blif_reader, names_read_as_the_name_rule_says)
{
    // Names and non-names mixed, including non-ASCII bytes. blif::is_name decides which is which.
    const std::string words[] = {"a", "Z", "_", "@", "x9", "a_b@C", "@0", "_9z", "9", "9a", "1", "a.b", "a-b",
                                 "a$", "$a", "b[0]", "\xc3\xa9t\xc3\xa9", "a\xff"};
    tq5::scoped_message_sink boxes_elsewhere([](tq5::message_kind, std::string_view) {});
    for (const std::string& w : words) {
        testing::internal::CaptureStderr();
        blif_read r(blif_file(".model m\n.inputs " + w + "\n.end\n"));
        testing::internal::GetCapturedStderr();
        // True only when the reader built an automaton with exactly one input and that input
        // carries the word unchanged.
        const bool one_signal = r.automaton() && r.automaton()->nb_inputs() == 1 && r.automaton()->nom_input(0) == w;
        EXPECT_EQ(one_signal, blif::is_name(w)) << w;
        // Every word blif::is_name rejects must give a refusal, not a syntax error.
        EXPECT_EQ(r.error(), blif::is_name(w) ? blif_error::none : blif_error::refused) << w;
    }
}

namespace {

// Reads `text` whole the first time, and only its first `good` bytes after
// going back to the start, failing there as a faulty disk would.
class failing_second_read : public std::streambuf {
public:
    // The get area starts as the whole text, so the first pass reads every byte.
    failing_second_read(std::string text, std::size_t good) : text_(std::move(text)), good_(good)
    {
        setg(text_.data(), text_.data(), text_.data() + text_.size());
    }

protected:
    // Any seek, such as the reader's rewind for its second pass, limits the get area to the first
    // good_ bytes and reports position 0.
    pos_type seekpos(pos_type, std::ios_base::openmode) override
    {
        setg(text_.data(), text_.data(), text_.data() + good_);
        return 0;
    }
    int_type underflow() override
    {
        // The end of the limited area is not the end of the text, so a refill there throws. At the
        // true end it returns eof, which ends the first pass normally.
        if (egptr() != text_.data() + text_.size())
            throw std::runtime_error("read failure");
        return traits_type::eof();
    }

private:
    std::string text_;
    std::size_t good_;
};

}

// A failure of the scanner itself still ends the program, as flex does, but
// the trace written so far reaches the log, up to its last whole line.
TEST(blif_reader, log_is_whole_when_the_scanner_fails)
{
    std::string text = ".model m\n.inputs";
    // 8000 inputs make the text much longer than the 30000 bytes the second pass may read, so the
    // failure comes in the middle of the ".inputs" line.
    for (int i = 0; i < 8000; ++i)
        text += " i" + std::to_string(i);
    text += "\n.end\n";
    // The log goes to a file so it can be read after EXPECT_EXIT's child process has ended.
    const std::string log_path = blif_file("", "_log") + ".log";
    // The child must exit with code 2, and its standard error must hold only the first pass's line
    // and the scanner's failure line.
    EXPECT_EXIT(
        {
            failing_second_read bytes(text, 30000);
            std::istream in(&bytes);
            std::ofstream log(log_path, std::ios::binary);
            read_blif("failing.blif", in, log);
        },
        testing::ExitedWithCode(2), "^preparsing file \\.\\.\\.\ninput in flex scanner failed\n$");
    std::ifstream written(log_path, std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_EQ(log.rfind("6 --> m\n", 0), 0u);
    // The log must end with a complete trace line, not part of one.
    EXPECT_TRUE(log.ends_with("\n5,2 --> ajout ident liste\n"))
        << log.substr(log.size() - std::min<std::size_t>(log.size(), 200));
    // i2000 appearing in the log shows the trace reached well into the inputs before the failure.
    EXPECT_NE(log.find("6 --> i2000\n"), std::string::npos);
}

TEST(blif_reader, first_pass_reports_every_read_after_end)
{
    std::vector<std::string> alerts;
    const std::string err = read_expecting(".model m\n.end\nfoo bar\n", 1, &alerts);
    EXPECT_EQ(err,
              "preparsing file ...\npreparsing file ...\npreparsing file ...\n"
              "parsing terminated ...\nsyntax error, unexpected TOKEN_ident, expecting $end\n" +
                  blif_file(".model m\n.end\nfoo bar\n") + ":3: syntax error, unexpected TOKEN_ident, expecting $end\n");
}
