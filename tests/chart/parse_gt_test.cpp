/*
 * Tests the .gt chart reader through read_file and read_text, each returning a read_result with
 * the built tpen_fichier (null when the file is refused), the gathered error text and the path
 * read. Small builders wrap one section in an otherwise minimal, well-formed file, so a case
 * changes only that section. Accepted cases inspect the chart's tables. Refused cases compare the
 * whole error text: the parser message, then path:line with the message again, then a hint in the
 * file's own tokens, then the loader's closing line. The reader also writes a trace beside the
 * file at path + ".log", which two tests compare byte for byte.
 */
#include "gt_read.h"
#include "input_file.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

const std::string data_dir = TQ5_CHART_DATA_DIR;

// Declares module d with inputs a (bool) and b (event) and output x. The four empty sections below
// follow in the order the grammar demands, so rejected cases can drop or swap them to provoke an
// "expecting" error.
const std::string header = R"(Name: d Input: "a" : bool "b" : event EndInput: Output: "x" : bool EndOutput: )";
const std::string no_steps = "Step: EndStep: ";
const std::string no_transitions = "Transition: EndTransition: ";
const std::string no_links = "Link: EndLinkTable: ";
// Unlike the others it has no trailing space, so anything appended after it must bring its own
// separator, as the trailing_word case does with " x".
const std::string no_assertions = "Assertion: EndAssertion:";

// With an empty argument this gives a file in which every section is empty.
std::string with_steps(std::string_view steps)
{
    return header + "Step: " + std::string(steps) + " EndStep: " + no_transitions + no_links + no_assertions;
}

// Supplies two steps so that FR: and TO: lists have positions 0 and 1 to name; any other position,
// such as 9 in step_out_of_range, lies outside the Step: section.
std::string with_transitions(std::string_view transitions)
{
    return header + "Step: NS: 0 1 1 NS: 1 1 3 EndStep: Transition: " + std::string(transitions) +
           " EndTransition: " + no_links + no_assertions;
}

// Steps and transitions stay empty, so link identifiers name nothing in the chart; the accepted
// cases show the reader keeps them anyway.
std::string with_links(std::string_view links)
{
    return header + no_steps + no_transitions + "Link: " + std::string(links) + " EndLinkTable: " + no_assertions;
}

// Each assertion is a quoted string with commas between them; a trailing comma is refused below.
std::string with_assertions(std::string_view assertions)
{
    return header + no_steps + no_transitions + no_links + "Assertion: " + std::string(assertions) + " EndAssertion:";
}

}

// Copies the sample under a per-process name because the reader writes its trace next to the file
// it reads; without the copy the trace would land in the data directory.
TEST(parse_gt, trace_interleaves_rules_and_unmatched_characters)
{
    const std::string path = testing::TempDir() + std::to_string(getpid()) + "_parse_gt_small.gt";
    // overwrite_existing matters because the next test copies to the same path, and copy_file
    // throws when the target already exists.
    std::filesystem::copy_file(data_dir + "/small.gt", path, std::filesystem::copy_options::overwrite_existing);
    const read_result r = read_file(path);
    ASSERT_NE(r.chart, nullptr) << r.errors;
    EXPECT_EQ(r.errors, "");
    // The whole trace must equal the stored one, so any change in which rules fire or which
    // characters go unmatched shows up here.
    EXPECT_EQ(slurp(path + ".log"), slurp(data_dir + "/small.gt.log.expected"));
}

// Checks that every table keeps the order of the file and that written numbers are kept as names,
// not used as indices.
TEST(parse_gt, builds_the_chart_in_file_order)
{
    const std::string path = testing::TempDir() + std::to_string(getpid()) + "_parse_gt_small.gt";
    std::filesystem::copy_file(data_dir + "/small.gt", path, std::filesystem::copy_options::overwrite_existing);
    const std::unique_ptr<tpen_fichier> c = read_file(path).chart;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->nom_module, "small");
    ASSERT_EQ(c->nbr_inputs(), 2);
    EXPECT_EQ(c->type_input(1), "event");
    EXPECT_EQ(c->nom_output(0), "lamp");
    ASSERT_EQ(c->nbr_etapes(), 2);
    // The first step is written with number 7: it sits at index 0 and keeps "7" only as its name.
    EXPECT_EQ(c->table_etapes[0].nom, "7");
    EXPECT_EQ(c->table_etapes[0].type, tpen_etape::IS);
    ASSERT_EQ(c->table_etapes[0].actions.size(), 1u);
    EXPECT_EQ(c->table_etapes[0].actions[0].condition, "a");
    EXPECT_EQ(c->table_etapes[1].y, 5);
    ASSERT_EQ(c->table_transitions.size(), 2u);
    // receptivite_transition takes a table index; index 1 is the second transition written.
    EXPECT_EQ(c->receptivite_transition(1), "b");
    // Post sets hold positions in the Step: section, so {1} is the second step and {0} the first,
    // the one named 7.
    EXPECT_EQ(c->table_transitions[0].post, std::set<int>{1});
    EXPECT_EQ(c->table_transitions[1].post, std::set<int>{0});
    ASSERT_EQ(c->table_liens.size(), 1u);
    EXPECT_EQ(c->table_liens[0].convergence(), 0);
    const auto& elems = c->table_liens[0].ma_liste_liens_elem();
    ASSERT_EQ(elems.size(), 2u);
    // Coordinates are kept as written: four numbers for one segment, six for two. Eight are
    // accepted below, while three and seven are refused.
    EXPECT_EQ(elems[0].my_line().my_coords(), (std::vector<long>{40, 40, 40, 20}));
    EXPECT_EQ(elems[1].my_line().my_coords(), (std::vector<long>{40, 40, 40, 60, 60, 60}));
    // The global assertion is expected in the form (a) and (b), each part in parentheses.
    EXPECT_EQ(c->assertion_globale(), "(a) and (b)");
}

// Empty sections are legal everywhere. A name that starts with a digit but holds letters, such as
// 1abc, reads as a word, while a name of digits only is a NUMBER and is refused (number_name
// below).
TEST(parse_gt, all_sections_empty_give_an_empty_chart)
{
    const read_result r = read_text("empty_sections", with_steps(""));
    ASSERT_NE(r.chart, nullptr) << r.errors;
    EXPECT_EQ(r.chart->nbr_etapes(), 0);
    EXPECT_EQ(r.chart->table_transitions.size(), 0u);
    EXPECT_EQ(r.chart->table_liens.size(), 0u);
    EXPECT_EQ(r.chart->nbr_assertions(), 0);
    const read_result bare = read_text("bare", "Name: 1abc Input: EndInput: Output: EndOutput: " + no_steps +
                                                   no_transitions + no_links + no_assertions);
    ASSERT_NE(bare.chart, nullptr) << bare.errors;
    EXPECT_EQ(bare.chart->nom_module, "1abc");
    EXPECT_EQ(bare.chart->nbr_inputs(), 0);
}

// Each case is a name, the full file text and a check run on the built chart; every case must also
// load with an empty error text, so nothing may be reported.
TEST(parse_gt, accepted_forms)
{
    struct accepted {
        const char* name;
        std::string text;
        std::function<void(const tpen_fichier&)> check;
    };
    // Cases: a quoted empty name; square and round brackets mixed in a step list; a comma before
    // the first transition (trailing or doubled commas are refused below); a position past the
    // steps, dropped silently; action and link indices kept though they name nothing; the largest
    // int with leading zeros; punctuation inside quotes; CRLF line ends with stray bytes around
    // the sections.
    const accepted cases[] = {
        {"empty_name", R"(Name: d Input: "" : bool EndInput: Output: EndOutput: )" + no_steps + no_transitions +
                           no_links + no_assertions,
         [](const tpen_fichier& c) { EXPECT_EQ(c.nom_input(0), ""); }},
        {"square_lists", with_transitions(R"(0 1 2 FR: [0,1] TO: (0,1] : "a")"),
         [](const tpen_fichier& c) { EXPECT_EQ(c.table_transitions[0].pre, (std::set<int>{0, 1})); }},
        {"leading_comma", with_transitions(R"(, 0 1 2 FR: (0) TO: (1) : "a", 1 1 4 FR: (1) TO: (0) : "b")"),
         [](const tpen_fichier& c) { EXPECT_EQ(c.table_transitions.size(), 2u); }},
        {"step_out_of_range", with_transitions(R"(0 1 2 FR: (0, 9) TO: (1) : "a")"),
         [](const tpen_fichier& c) { EXPECT_EQ(c.table_transitions[0].pre, std::set<int>{0}); }},
        {"action_index_kept", with_steps(R"(IS: 0 1 1 Action: 7 "P" : "a" 0 "N" : "" EndAction:)"),
         [](const tpen_fichier& c) {
             const auto& actions = c.table_etapes[0].actions;
             // Both actions are kept in file order, the second with an empty condition.
             ASSERT_EQ(actions.size(), 2u);
             // Output index 7 is kept although the header declares only output x.
             EXPECT_EQ(actions[0].ident_output, 7);
             // The "P" qualifier is stored as code 4; "N" is stored as 1, as the qualifier test
             // below checks.
             EXPECT_EQ(actions[0].qualificatif, 4);
             EXPECT_EQ(actions[1].condition, "");
         }},
        {"sublink_index_kept", with_links("BeginLink: Conv: IdentT: 99 Line: 1 2 3 4 5 6 7 8 EndLine: EndLink:"),
         [](const tpen_fichier& c) {
             // IdentT: marks a sub-link to a transition; 99 is kept although no such transition
             // exists, and all eight coordinates are kept.
             const auto& elem = c.table_liens[0].ma_liste_liens_elem()[0];
             EXPECT_EQ(elem.type_of_link(), lien_graphique_elem::to_transition);
             EXPECT_EQ(elem.ident(), 99);
             EXPECT_EQ(elem.my_line().my_coords().size(), 8u);
         }},
        {"largest_int", with_steps("IS: 2147483647 0000000000002147483647 1"),
         [](const tpen_fichier& c) {
             // 2147483647 is the largest 32-bit int; written with twelve leading zeros for x it
             // still reads as that value. One more, 2147483648, is refused as too large below.
             EXPECT_EQ(c.table_etapes[0].nom, "2147483647");
             EXPECT_EQ(c.table_etapes[0].x, 2147483647);
         }},
        {"string_set", with_assertions(R"("a or !(b) #$%&'()*+,./09:;<=>?AZ[\]_`az{}~", "b")"),
         [](const tpen_fichier& c) {
             // Characters inside the quotes, backslash included, come back unchanged. A minus sign
             // is not among them: minus_in_name below shows a quoted text holding one is not read
             // as a string.
             EXPECT_EQ(c.assertion_textuelle(0), R"(a or !(b) #$%&'()*+,./09:;<=>?AZ[\]_`az{}~)");
             EXPECT_EQ(c.nbr_assertions(), 2);
         }},
        {"crlf_and_noise", "Name: d\r\nInput: EndInput:\r\nOutput: EndOutput:\r\n@^|" + no_steps + no_transitions +
                               no_links + no_assertions + "\r\n\x01\xff",
         [](const tpen_fichier& c) { EXPECT_EQ(c.nom_module, "d"); }},
    };
    // SCOPED_TRACE tags any failure with the case name; the ASSERT stops the whole test at the
    // first case that does not load.
    for (const accepted& a : cases) {
        SCOPED_TRACE(a.name);
        // The first argument names the text; r.path is the file the reader used and appears in
        // every message.
        const read_result r = read_text(a.name, a.text);
        ASSERT_NE(r.chart, nullptr) << r.errors;
        EXPECT_EQ(r.errors, "");
        a.check(*r.chart);
    }
}

// Unimplemented qualifiers are accepted with a warning: the loader prints its own two-line notice,
// the reader adds path:line naming the action's line, and the action is stored with the code of N.
TEST(parse_gt, unknown_qualifier_warns_with_its_line_and_reads_as_N)
{
    for (const char* letter : {"S", "R", "L", "D", "SD", "DS", "SL"}) {
        SCOPED_TRACE(letter);
        const std::string action = std::string("IS: 0 1 1 Action: 0 \"N\" : \"a\"\n1 \"") + letter + "\" : \"b\" EndAction:";
        const read_result r = read_text("qualifier", with_steps(action));
        ASSERT_NE(r.chart, nullptr);
        // Although the chart loads, r.errors is not empty: the warning text is gathered there too.
        EXPECT_EQ(r.errors, std::string("type : ") + letter + " non encore implemente !\n remplace par : N\n" + r.path +
                                ":2: qualifier " + letter + " read as N\n");
        // Code 1 is N, the reading used in place of the unknown letter.
        EXPECT_EQ(r.chart->table_etapes[0].actions[1].qualificatif, 1);
    }
}

// Every refusal must leave a null chart and exactly this error text; cases cover each section
// missing or out of order, bad tokens inside lists, and numbers that do not fit.
TEST(parse_gt, rejected_files_name_the_fault)
{
    struct rejected {
        const char* name;
        std::string text;
        const char* error;  // the line before the location line and the loader's own
        std::string hint;   // the tokens as written, after the location line; none for a bad number
        int line = 1;       // in the location line and the hint's
    };
    // Link before Transition: the parser wants Transition: and reports Link: as unexpected, just
    // as when transitions are missing.
    const std::string links_before_transitions = header + no_steps + no_links + no_transitions + no_assertions;
    const rejected cases[] = {
        {"empty", "", "syntax error, unexpected $end, expecting NAME",
         R"(expected "Name:" before the end of the file)"},
        {"number_name", "Name: 12", "syntax error, unexpected NUMBER, expecting WORD",
         R"(expected a name before "12")"},
        {"quoted_name", R"(Name: "x")", "syntax error, unexpected STRING, expecting WORD",
         R"(expected a name before the quoted text "x")"},
        {"keyword_name", "Name: not", "syntax error, unexpected N_O_T, expecting WORD",
         R"(expected a name before "not")"},
        {"no_name", "Input: EndInput:", "syntax error, unexpected INPUT, expecting NAME",
         R"(expected "Name:" before "Input:")"},
        {"no_inputs", "Name: x Output: EndOutput:", "syntax error, unexpected OUTPUT, expecting INPUT",
         R"(expected "Input:" before "Output:")"},
        {"no_outputs", "Name: x Input: EndInput: " + no_steps, "syntax error, unexpected STEP, expecting OUTPUT",
         R"(expected "Output:" before "Step:")"},
        {"unquoted_input", "Name: x Input: a : bool EndInput:", "syntax error, unexpected WORD, expecting ENDINPUT or STRING",
         R"(expected "EndInput:" or a quoted name before "a")"},
        {"minus_in_name", R"(Name: x Input: "a-b" : bool EndInput:)", "syntax error, unexpected WORD, expecting ENDINPUT or STRING",
         R"(expected "EndInput:" or a quoted name before "a")"},
        {"upper_bool", R"(Name: x Input: "a" : BOOL EndInput:)", "syntax error, unexpected WORD, expecting BOOL or EVENT",
         R"(expected "bool" or "event" before "BOOL")"},
        {"no_steps", header + no_transitions, "syntax error, unexpected TRANSITION, expecting STEP",
         R"(expected "Step:" before "Transition:")"},
        {"no_transitions", header + no_steps + no_links + no_assertions, "syntax error, unexpected LINK, expecting TRANSITION",
         R"(expected "Transition:" before "Link:")"},
        {"out_of_order", links_before_transitions, "syntax error, unexpected LINK, expecting TRANSITION",
         R"(expected "Transition:" before "Link:")"},
        {"assertions_first", header + no_assertions + no_steps, "syntax error, unexpected ASSERTION, expecting STEP",
         R"(expected "Step:" before "Assertion:")"},
        {"no_links", header + no_steps + no_transitions + no_assertions, "syntax error, unexpected ASSERTION, expecting LINK",
         R"(expected "Link:" before "Assertion:")"},
        {"no_assertions", header + no_steps + no_transitions + no_links, "syntax error, unexpected $end, expecting ASSERTION",
         R"(expected "Assertion:" before the end of the file)"},
        {"trailing_word", with_steps("") + " x", "syntax error, unexpected WORD, expecting $end",
         R"(expected the end of the file before "x")"},
        {"spaced_keyword", with_steps("IS : 0 1 1"), "syntax error, unexpected WORD",
         R"(expected a step ("IS:", "NS:"...) or "EndStep:" before "IS")"},
        {"comma_between_actions", with_steps(R"(IS: 0 1 1 Action: 0 "N" : "a", 0 "N" : "b" EndAction:)"),
         "syntax error, unexpected VIRGULE, expecting ENDACTION or NUMBER",
         R"(expected "EndAction:" or an action before ",")"},
        {"no_comma_between_transitions", with_transitions(R"(0 1 1 FR: TO: : "a" 1 1 1 FR: TO: : "b")"),
         "syntax error, unexpected NUMBER, expecting VIRGULE or ENDTRANSITION",
         R"(expected "," or "EndTransition:" before "1")"},
        {"trailing_comma", with_transitions(R"(0 1 1 FR: TO: : "a",)"), "syntax error, unexpected ENDTRANSITION, expecting NUMBER",
         R"(expected a transition before "EndTransition:")"},
        {"double_comma", with_transitions(R"(0 1 1 FR: TO: : "a",, 1 1 1 FR: TO: : "b")"),
         "syntax error, unexpected VIRGULE, expecting NUMBER", R"(expected a transition before ",")"},
        {"empty_step_list", with_transitions(R"(0 1 1 FR: () TO: : "a")"),
         "syntax error, unexpected PARENTHESE_FERMANTE, expecting NUMBER", R"h(expected a number before ")")h"},
        {"operator_in_list", with_transitions(R"(0 1 1 FR: (0 or 1) TO: : "a")"),
         "syntax error, unexpected O_R, expecting VIRGULE or PARENTHESE_FERMANTE",
         R"h(expected "," or ")" before "or")h"},
        {"link_without_kind", with_links("BeginLink: IdentS: 0 Line: 1 2 3 4 EndLine: EndLink:"),
         "syntax error, unexpected IDENTS, expecting CONVERGENCE or DIVERGENCE",
         R"(expected "Conv:" or "Div:" before "IdentS:")"},
        {"link_without_sublink", with_links("BeginLink: Conv: EndLink:"),
         "syntax error, unexpected ENDLINK, expecting IDENTS or IDENTT",
         R"(expected "IdentS:" or "IdentT:" before "EndLink:")"},
        {"three_numbers", with_links("BeginLink: Div: IdentS: 0 Line: 1 2 3 EndLine: EndLink:"),
         "syntax error, unexpected ENDLIGNE, expecting NUMBER", R"(expected a number before "EndLine:")"},
        {"seven_numbers", with_links("BeginLink: Div: IdentS: 0 Line: 1 2 3 4 5 6 7 EndLine: EndLink:"),
         "syntax error, unexpected ENDLIGNE, expecting NUMBER", R"(expected a number before "EndLine:")"},
        {"trailing_assertion_comma", with_assertions(R"("a",)"), "syntax error, unexpected ENDASSERTION, expecting STRING",
         R"(expected a quoted assertion before "EndAssertion:")"},
        {"huge_step_number", with_steps("IS: 2147483648 1 1"), "number too large : 2147483648", {}},
        {"huge_coordinate", with_links("BeginLink: Div: IdentS: 0 Line: 1 2 3 4 99999999999999999999 6 EndLine: EndLink:"),
         "number too large : 99999999999999999999", {}},
        {"huge_output_index", with_steps(R"(IS: 0 1 1 Action: 4294967296 "N" : "a" EndAction:)"),
         "number too large : 4294967296", {}},
        {"error_on_line_4", "Name: x\nInput: EndInput:\n\nOutput: 5", "syntax error, unexpected NUMBER, expecting ENDOUTPUT or STRING",
         R"(expected "EndOutput:" or a quoted name before "5")",
         4},
        {"end_on_the_last_token_line", "Name: x\nInput:\n\n", "syntax error, unexpected $end, expecting ENDINPUT or STRING",
         R"(expected "EndInput:" or a quoted name before the end of the file)", 2},
        {"huge_number_on_line_2", "Name: x Input: EndInput: Output: EndOutput: Step:\nIS: 99999999999 1 1",
         "number too large : 99999999999", {}, 2},
    };
    // For each case the expected text is: the message, then path:line: with the message again,
    // then path:line: with the hint when there is one, then the loader's line naming the path.
    for (const rejected& c : cases) {
        SCOPED_TRACE(c.name);
        const read_result r = read_text(c.name, c.text);
        EXPECT_EQ(r.chart, nullptr);
        // Line defaults to 1 since most texts are single lines; error_on_line_4 counts the blank
        // line between Input and Output.
        const std::string at = r.path + ":" + std::to_string(c.line) + ": ";
        EXPECT_EQ(r.errors, std::string(c.error) + "\n" + at + c.error + "\n" + (c.hint.empty() ? "" : at + c.hint + "\n") +
                                "ERROR about loading file : " + r.path + "\n");
    }
}

TEST(parse_gt, syntax_hint_points_at_the_line_where_the_unfinished_element_starts)
{
    const std::string head = "Name: m\nInput: \"a\" : bool EndInput: Output: \"x\" : bool EndOutput:\n";
    const std::string steps = "Step: IS: 0 1 1 NS: 1 1 3 EndStep:\n";
    const std::string tail = "Link: EndLinkTable: Assertion: EndAssertion:\n";
    const struct {
        const char* name;
        std::string text;
        std::string hint;  // after "<file>:"
    } cases[] = {
        {"action_left_open", head + "Step:\nIS: 0 1 1 Action:\n0 \"N\" : \"a\"\nNS: 1 1 3\nEndStep:\n",
         R"(4: expected "EndAction:" or an action before "NS:" on line 6)"},
        {"transition_without_colon", head + steps + "Transition:\n0 1 2\nFR: (0) TO: (1) \"a\"\nEndTransition:\n" + tail,
         R"(5: expected ":" before the quoted text "a" on line 6)"},
        {"short_polyline", head + steps + "Transition: EndTransition:\nLink: BeginLink: Div:\nIdentS: 0 Line: 1 2\n3 EndLine:\n",
         R"(6: expected a number before "EndLine:" on line 7)"},
        {"missing_comma_on_the_next_line", head + steps + "Transition: 0 1 2 FR: (0) TO: (1) : \"a\"\n1 1 4\n",
         R"(4: expected "," or "EndTransition:" before "1" on line 5)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const read_result r = read_text(c.name, c.text);
        EXPECT_EQ(r.chart, nullptr);
        const std::string hint = r.path + ":" + c.hint + "\n";
        // Only the hint line and the loader line that must follow it are pinned; the parser
        // message before them is left free.
        EXPECT_NE(r.errors.find(hint + "ERROR about loading file : "), std::string::npos) << r.errors;
    }
}

TEST(parse_gt, binary_file_is_refused_and_its_bytes_logged)
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    const read_result r = read_text("binary", bytes);
    EXPECT_EQ(r.chart, nullptr);
    EXPECT_EQ(r.errors, "syntax error, unexpected N_O_T, expecting NAME\n" + r.path +
                            ":2: syntax error, unexpected N_O_T, expecting NAME\n" + r.path +
                            ":2: expected \"Name:\" before \"!\"\nERROR about loading file : " + r.path + "\n");
    std::string skipped = bytes.substr(0, 33);  // up to the space; tab and line feed separate tokens
    // Removes the three separators from the highest index down so each erase leaves the lower
    // indices in place: space at 32, line feed at 10, tab at 9.
    skipped.erase(32, 1);
    skipped.erase(10, 1);
    skipped.erase(9, 1);
    // The trace holds exactly the 30 unmatched bytes that precede the "!".
    EXPECT_EQ(slurp(r.path + ".log"), skipped);
}

// A path that does not exist and a directory both give only "FILE NOT FOUND !", yet the reader
// still creates the .log file beside the path.
TEST(parse_gt, missing_file_and_directory_are_not_found)
{
    // create_directories does not fail when the directory already exists.
    const std::string dir = testing::TempDir() + std::to_string(getpid()) + "_parse_gt_dir.gt";
    std::filesystem::create_directories(dir);
    const std::string missing = testing::TempDir() + std::to_string(getpid()) + "_parse_gt_missing.gt";
    // Removes anything left by an earlier run with the same process number, so the path really is
    // missing.
    std::filesystem::remove(missing);
    for (const std::string& path : {missing, dir}) {
        const read_result r = read_file(path);
        EXPECT_EQ(r.chart, nullptr);
        EXPECT_EQ(r.errors, "FILE NOT FOUND !\n");
        EXPECT_TRUE(std::filesystem::is_regular_file(path + ".log")) << path;
    }
}

// A quoted string of 1 << 20 = 1,048,576 characters must come back whole.
TEST(parse_gt, long_strings_and_long_lists)
{
    const std::string megabyte(1 << 20, 'a');
    const read_result big = read_text("megabyte", with_assertions("\"" + megabyte + "\""));
    ASSERT_NE(big.chart, nullptr) << big.errors;
    EXPECT_EQ(big.chart->assertion_textuelle(0), megabyte);

    // Far more steps than the parser stack can hold: lists must not deepen it.
    std::string steps;
    // 12,000 steps, each on its own line; the list must load however long it is, and the last step
    // keeps its written number as its name.
    for (int i = 0; i < 12000; ++i)
        steps += "NS: " + std::to_string(i) + " 1 " + std::to_string(2 * i) + "\n";
    const read_result many = read_text("many_steps", with_steps(steps));
    ASSERT_NE(many.chart, nullptr) << many.errors;
    EXPECT_EQ(many.chart->nbr_etapes(), 12000);
    EXPECT_EQ(many.chart->table_etapes.back().nom, "11999");
}

// A long word is read in time linear in its length (a scanner that rescans
// its token at each refill took 20 s for 64 MiB); beyond the limit the
// file is refused with the reason.
TEST(parse_gt, long_words_are_read_in_linear_time_or_refused)
{
    // 4 << 20 = 4,194,304 bytes of one word used as the module name; std::clock measures processor
    // time, which must stay under five seconds.
    const std::string four_mib(4 << 20, 'w');
    const std::clock_t start = std::clock();
    const read_result big = read_text("long_word", "Name: " + four_mib + " Input: EndInput: Output: EndOutput: " +
                                                       no_steps + no_transitions + no_links + no_assertions);
    EXPECT_LT(double(std::clock() - start) / CLOCKS_PER_SEC, 5.0);
    ASSERT_NE(big.chart, nullptr) << big.errors.substr(0, 200);

    // One byte past tq5::max_token_length, all digits: the refusal is about length, not about a
    // number too large, and the message gives the limit as 16777216 bytes.
    const read_result refused = read_text("too_long_word", "Name: " + std::string(tq5::max_token_length + 1, '7'));
    EXPECT_EQ(refused.chart, nullptr);
    EXPECT_EQ(refused.errors, "token too long (more than 16777216 bytes)\n" + refused.path +
                                  ":1: token too long (more than 16777216 bytes)\nERROR about loading file : " +
                                  refused.path + "\n");
}

// gt_debuger_law writes one trace line: the first number, then the second after a comma when it is
// 2 (left out when it is 1), then " --> " and the text unchanged, so a text starting with a space
// shows two spaces.
TEST(parse_gt, trace_line_layout)
{
    std::ostringstream log;
    gt_debuger_law(15, 2, "etape de type NS", log);
    gt_debuger_law(41, 1, " coordonnee", log);
    EXPECT_EQ(log.str(), "15,2 --> etape de type NS\n41 -->  coordonnee\n");
}
