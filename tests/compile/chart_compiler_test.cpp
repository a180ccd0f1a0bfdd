// The chart compiler's back end: what it refuses, what it warns about, and
// automata that react as the chart says (read back with the simulator's reader).
#include "../automaton/blif_read.h"
#include "blif_names.h"
#include "chart_compiler.h"
#include "parse_gt.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <random>
#include <set>

namespace {

// Two steps numbered as their positions. Initial step 0 drives output 0 (lamp) under the condition
// "1"; transition 0 goes to step 1 on a, and transition 1 goes back on b. Tests edit this text
// with replaced, so each from string must occur in it: "\"a\"," matches only transition 0's
// receptivity, and "\"1\" EndAction:" only the action condition.
const std::string small_chart = R"(Name: small
Input: "a" : bool "b" : event EndInput:
Output: "lamp" : bool EndOutput:
Step:
IS: 0 2 1 Action: 0 "N" : "1" EndAction:
NS: 1 2 5
EndStep:
Transition:
0 2 3 FR: (0) TO: (1) : "a",
1 2 7 FR: (1) TO: (0) : "b"
EndTransition:
Link: EndLinkTable:
Assertion: EndAssertion:
)";

// The tag keeps several files of one test apart, such as one per name in
// signal_names_are_the_automaton_files_names.
std::string scratch(const std::string& tag)
{
    const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info();
    // The process number keeps apart the same test run from two checkouts at once.
    return (std::filesystem::temp_directory_path() /
            ("tq5_" + std::string(t->name()) + "_" + std::to_string(getpid()) + tag)).string();
}

// Reads `text` as a chart file and compiles it.
compiled_chart compiled(const std::string& text, const std::string& tag = "")
{
    // Binary mode writes the bytes as given, with no newline translation, so line ends in the text
    // reach the parser unchanged.
    const std::string path = scratch(tag + ".gt");
    std::ofstream(path, std::ios::binary) << text;
    // The parser's own messages on standard error are captured and thrown away; only the
    // compiler's errors and warnings are checked.
    testing::internal::CaptureStderr();
    const std::unique_ptr<tpen_fichier> chart = parse_gt_chart(path);
    testing::internal::GetCapturedStderr();
    // EXPECT rather than ASSERT lets the helper go on to return a value when the text fails to
    // parse.
    EXPECT_NE(chart, nullptr) << text;
    // Every message is prefixed with the name given here, c.gt, not the scratch path, so expected
    // messages do not depend on where the file was written.
    return chart ? compile_chart(*chart, "c.gt") : compiled_chart{};
}

// Only the first occurrence is replaced. A missing from fails the test and returns the text
// unchanged.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// One edit of small_chart: from is replaced by to, and error must appear somewhere in the single
// error line.
struct bad_chart {
    const char* from;
    const char* to;
    const char* error;  // part of the one error line
};

// The edits cover timers (T1/Xn, Xn/T2 or T1/Xn/T2; durations in ms, s, min or h with at most
// three decimals, a whole number of milliseconds and at most 1,000 hours), expressions,
// priorities, positions out of range, duplicate steps, transitions and signals, and signal names.
// X<n>, N<n>, T<n> and the EXPORTED_ prefix are refused because the automaton text uses them for
// its own signals, as the expected file further down shows.
const bad_chart bad_charts[] = {
    {"\"a\",", "\"  \",", "transition 0: receptivity \"  \" refused: the expression is empty (write 1"},
    {"\"a\",", "\"a / b\",", "transition 0: receptivity \"a / b\" refused: timer \"a/b\" is not T1/Xn, Xn/T2 or T1/Xn/T2"},
    {"\"a\",", "\"a and /X1\",", "receptivity \"a and /X1\" refused: \"/\" must stand between a duration and a step"},
    {"\"a\",", "\"X1/ \",", "refused: \"/\" must stand between a duration and a step variable"},
    {"\"a\",", "\"5/X1\",", "refused: duration \"5\" has no unit (ms, s, min or h)"},
    {"\"a\",", "\"X1/2sec\",", "refused: duration \"2sec\" has an unknown unit \"sec\""},
    {"\"a\",", "\"1.2345s/X1\",", "refused: duration \"1.2345s\" has more than three decimals"},
    {"\"a\",", "\"1.5ms/X1\",", "refused: duration \"1.5ms\" is not a whole number of milliseconds"},
    {"\"a\",", "\"1001h/X1\",", "refused: duration \"1001h\" is over 1,000 hours"},
    {"\"a\",", "\"5s/X7\",", "transition 0: receptivity \"5s/X7\" refused: step 7 is not in the chart"},
    {"\"a\",", "\"5s / a\",", "refused: delays apply to step variables (X<n>), and \"a\" is an input"},
    {"\"a\",", "\"1s/X1/2s/3s\",", "refused: timer \"1s/X1/2s/3s\" has more than two \"/\""},
    {"\"a\",", "\"1s/2s/X1\",", "refused: timer \"1s/2s/X1\" is not T1/Xn"},
    {"\"1\" EndAction:", "\"not 5s/lamp\" EndAction:", "condition \"not 5s/lamp\" refused: \"lamp\" is not a step variable"},
    {"Assertion: EndAssertion:", "Assertion: \"a or 2s/X0\" EndAssertion:", "assertion 1 \"a or 2s/X0\" refused: a timer"},
    {"\"a\",", "\"(a\",", "transition 0: receptivity \"(a\" refused: unequal numbers"},
    {"\"a\",", "\"a b\",", "transition 0: receptivity \"a b\" refused: syntax error"},
    {"\"a\",", "\"<0> a\",", "transition 0: receptivity \"<0> a\" refused: the priority <0>"},
    {"\"a\",", "\"<x> a\",", "transition 0: receptivity \"<x> a\" refused: the priority prefix"},
    {"\"a\",", "\"a and c\",", "transition 0: receptivity \"a and c\" refused: parsing error in expression: name \"c\""},
    {"\"a\",", "\"X7\",", "name \"X7\" not identificated"},
    {"\"a\",", "\"lamp\",", "name \"lamp\" not identificated"},
    {"\"1\" EndAction:", "\"a +\" EndAction:", "step 0, action on output \"lamp\": condition \"a +\" refused"},
    {"FR: (1) TO: (0)", "FR: (1) TO: (0, 5)", "transition 1: step position 5 after TO: is out of range"},
    {"FR: (0) TO: (1)", "FR: (0, 2) TO: (1)", "transition 0: step position 2 after FR: is out of range"},
    {"Action: 0 \"N\"", "Action: 3 \"N\"", "step 0: an action drives output 3, but the chart declares 1 outputs"},
    {"NS: 1 2 5", "NS: 0 2 5", "step 0 is written twice"},
    {"1 2 7 FR:", "0 2 7 FR:", "transition 0 is written twice"},
    {"\"b\" : event", "\"b\" : event \"a\" : bool", "input \"a\" is declared twice"},
    {"\"lamp\" : bool", "\"lamp\" : bool \"lamp\" : bool", "output 1 \"lamp\" is declared twice"},
    {"\"lamp\" : bool", "\"lamp\" : bool \"a\" : bool", "output 1 \"a\" is named like an input"},
    {"\"b\" : event", "\"b\" : event \"\" : bool", "input \"\": a signal name is"},
    {"\"b\" : event", "\"b\" : event \"b c\" : bool", "input \"b c\": a signal name is"},
    {"\"b\" : event", "\"b\" : event \"b.c\" : bool", "input \"b.c\": a signal name is"},
    {"\"b\" : event", "\"b\" : event \"b,c\" : bool", "input \"b,c\": a signal name is"},
    {"\"b\" : event", "\"b\" : event \"b[1]\" : bool", "input \"b[1]\": a signal name is"},
    {"\"b\" : event", "\"b\" : event \"b#\" : bool", "input \"b#\": a signal name is"},
    {"\"b\" : event", "\"b\" : event \"b\\c\" : bool", "input \"b\\c\": a signal name is"},
    {"\"b\" : event", "\"b\" : event \"1b\" : bool", "input \"1b\": a signal name is"},
    {"\"b\" : event", "\"b\" : event \"b$\" : bool", "input \"b$\": a signal name is"},
    {"\"b\" : event", "\"b\" : event \"X9\" : bool", "input \"X9\": the name is kept for the automaton's own signals"},
    {"\"lamp\" : bool", "\"N0\" : bool", "output 0 \"N0\": the name is kept"},
    {"\"lamp\" : bool", "\"T12\" : bool", "output 0 \"T12\": the name is kept"},
    {"\"lamp\" : bool", "\"EXPORTED_lamp\" : bool", "output 0 \"EXPORTED_lamp\": the name is kept"},
};

}  // namespace

// A refused chart yields no automaton text and exactly one error; on a count mismatch the last
// error is printed.
TEST(chart_compiler, refuses_each_bad_chart_with_one_line_naming_the_file_and_the_element)
{
    for (const bad_chart& bad : bad_charts) {
        SCOPED_TRACE(bad.to);
        const compiled_chart c = compiled(replaced(small_chart, bad.from, bad.to));
        EXPECT_FALSE(c.ok);
        EXPECT_TRUE(c.blif.empty());
        ASSERT_EQ(c.errors.size(), 1u) << (c.errors.empty() ? "" : c.errors.back());
        EXPECT_TRUE(c.errors[0].starts_with("c.gt: ")) << c.errors[0];
        EXPECT_NE(c.errors[0].find(bad.error), std::string::npos) << c.errors[0];
    }
}

// One input per distinct atom, whatever its spelling; an action condition
// reads the steps after the reaction, its timers before it.
TEST(chart_compiler, timers_are_inputs_and_conditions_read_the_situation_reached)
{
    // Spacing does not matter: "2s / X0" and "2s/X0" are one atom and one input. A timer input is
    // named @t<first duration in ms>@X<step>@<second duration in ms>: 2s gives @t2000@X0@0, and
    // both 0.5min/X1/1.5s and 30000ms/X1/1.500s give @t30000@X1@1500.
    std::string text = replaced(small_chart, "\"a\",", "\"a and 2s / X0\",");
    // The b at the end of transition 1's line is the only "b" followed by a newline; the input's
    // "b" is followed by " : event".
    text = replaced(text, "\"b\"\n", "\"2s/X0 or 0.5min/X1/1.5s\"\n");
    text = replaced(text, "\"1\" EndAction:", "\"X1 and not 30000ms/X1/1.500s\" EndAction:");
    const compiled_chart c = compiled(text);
    ASSERT_TRUE(c.ok) << (c.errors.empty() ? "" : c.errors[0]);
    EXPECT_NE(c.blif.find(".inputs a b @t2000@X0@0 @t30000@X1@1500\n"), std::string::npos) << c.blif;
    // Step 0's action reads N0 and N1, the step values after the reaction, but reads the timer as
    // an input: row 101 means N0 = 1, timer = 0, N1 = 1.
    EXPECT_NE(c.blif.find(".names N0 @t30000@X1@1500 N1 lamp\n101 1\n"), std::string::npos) << c.blif;
    // Receptivities read X0, the step before the reaction, so T0 is X0 and a and the timer.
    EXPECT_NE(c.blif.find(".names X0 a @t2000@X0@0 T0\n111 1\n"), std::string::npos) << c.blif;
}

TEST(chart_compiler, a_deep_receptivity_is_refused_with_its_first_80_characters)
{
    // 10,000 opening parentheses, then a, then 10,000 closing ones: the message quotes the first
    // 80 characters, adds ..., and names the 100-level nesting limit.
    const std::string deep = std::string(10000, '(') + "a" + std::string(10000, ')');
    const compiled_chart c = compiled(replaced(small_chart, "\"a\",", "\"" + deep + "\","));
    EXPECT_FALSE(c.ok);
    ASSERT_EQ(c.errors.size(), 1u);
    EXPECT_EQ(c.errors[0], "c.gt: transition 0: receptivity \"" + std::string(80, '(') +
                               "...\" refused: parsing error in expression: nested more than 100 levels");
}

// The compiler's signal names are the automaton file's names, among the
// strings a chart file can hold: a name it takes reads back as that input.
TEST(chart_compiler, signal_names_are_the_automaton_files_names)
{
    // Each name is added as an extra bool input. The compiler must accept exactly the names
    // blif::is_name accepts; accepted ones are written out and read back with blif_read, and the
    // inputs found must be a, b and the name.
    const std::string names[] = {"c", "Z", "_", "x9", "a_b_C", "_9z", "9", "9c", "c.d", "c$", "c[0]", "c d"};
    for (std::size_t k = 0; k < std::size(names); ++k) {
        const std::string& name = names[k];
        const std::string tag = "_" + std::to_string(k);
        const compiled_chart c =
            compiled(replaced(small_chart, "\"b\" : event", "\"b\" : event \"" + name + "\" : bool"), tag);
        EXPECT_EQ(c.ok, blif::is_name(name)) << name;
        if (!c.ok)
            continue;
        const std::string path = scratch(tag + ".blif");
        std::ofstream(path, std::ios::binary) << c.blif;
        // The reader's messages on standard error are captured and discarded.
        testing::internal::CaptureStderr();
        blif_read r(path);
        testing::internal::GetCapturedStderr();
        ASSERT_NE(r.automaton(), nullptr) << name;
        std::set<std::string> inputs;
        for (int i = 0; i < r.automaton()->nb_inputs(); ++i)
            inputs.insert(r.automaton()->nom_input(i));
        EXPECT_EQ(inputs, (std::set<std::string>{"a", "b", name})) << name;
    }
}

// The whole automaton text is fixed. Step 0 is an IS step, so its latch starts at 1 and step 1's
// at 0. N0 over X0 T0 T1 has the row 10-, active with transition 0 not firing, and the row --1,
// transition 1 entering it fires.
TEST(chart_compiler, the_small_chart_compiles_like_the_bundled_examples)
{
    const compiled_chart c = compiled(small_chart);
    ASSERT_TRUE(c.ok);
    EXPECT_TRUE(c.errors.empty());
    EXPECT_TRUE(c.warnings.empty());
    EXPECT_EQ(c.blif, R"(# Chart small compiled by tq5-compile: 2 steps, 2 transitions.
.model small
.inputs a b
.outputs EXPORTED_ZX0 EXPORTED_ZX1 lamp
.latch N0 X0 1
.latch N1 X1 0

# transitions: T<t> fires when its upstream steps are active and its receptivity holds
.names X0 a T0
11 1
.names X1 b T1
11 1
# steps: active after the reaction unless a transition leaving fires, or when one entering fires
.names X0 T0 T1 N0
10- 1
--1 1
.names X1 T1 T0 N1
10- 1
--1 1
# exported activity: the steps active after the reaction
.names N0 EXPORTED_ZX0
1 1
.names N1 EXPORTED_ZX1
1 1
# actions: N while the step is active, P when it has just become active
.names N0 lamp
1 1
.end
)");
}

// The edits add output horn and turn step 0 into an EIS step numbered 4, with an S action on lamp
// and a priority on the horn action. They add a step 2 that nothing enters or leaves, and renumber
// the transitions 7 and 8, with a spaced priority and a constant receptivity. Messages use the
// written numbers (4, 7), not positions.
TEST(chart_compiler, warns_and_still_compiles)
{
    std::string chart = small_chart;
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"\"lamp\" : bool", "\"lamp\" : bool \"horn\" : bool"},
             {"IS: 0 2 1 Action: 0 \"N\" : \"1\"", "EIS: 4 2 1 Action: 0 \"S\" : \"a\" 1 \"N\" : \"<3> a\""},
             {"NS: 1 2 5", "NS: 1 2 5\nNS: 2 2 9"},
             {"0 2 3 FR: (0) TO: (1) : \"a\"", "7 2 3 FR: (0) TO: (1) : \" <2> a \""},
             {"1 2 7 FR: (1) TO: (0) : \"b\"", "8 2 7 FR: (1) TO: (0) : \"1\""}})
        chart = replaced(chart, from, to);
    const compiled_chart c = compiled(chart);
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.warnings, (std::vector<std::string>{
        "c.gt: warning: transition 7: priority <2> ignored: all firable transitions fire together",
        "c.gt: warning: step 4, action on output \"lamp\": qualifier \"S\" is compiled as N",
        "c.gt: warning: step 4, action on output \"horn\": priority <3> ignored",
        "c.gt: warning: macro-steps, their expansions and encapsulated steps compile as ordinary steps "
        "(initial for EIS and SEIS): their hierarchy is not compiled",
        "c.gt: warning: step 2 cannot be reached from an initial step",
        "c.gt: warning: step 2 can never be left: no transition leaves it"}));
    // EIS compiles as an initial step, so its latch starts at 1.
    EXPECT_NE(c.blif.find(".latch N4 X4 1\n"), std::string::npos) << "EIS is initial";
    // The priority <2> and the spaces around it are dropped, leaving a alone.
    EXPECT_NE(c.blif.find(".names X4 a T7\n11 1\n"), std::string::npos) << c.blif;
    // The S action is compiled as N: lamp holds while step 4 is active after the reaction and a
    // holds.
    EXPECT_NE(c.blif.find(".names N4 a lamp\n11 1\n"), std::string::npos) << c.blif;
}

namespace {

// Runs the compiled automaton: reaction 0 initialises, then one reaction per
// entry of `inputs` (input name -> 0/1); returns the EXPORTED_ZX and output
// values after each reaction, as a string of 0 and 1 in `watched` order.
std::vector<std::string> run(const std::string& blif, const std::vector<std::map<std::string, int>>& inputs,
                             const std::vector<std::string>& watched)
{
    // Standard error is captured for the whole run, reader and evaluation, and released before the
    // checks.
    testing::internal::CaptureStderr();
    const std::string path = scratch(".blif");
    std::ofstream(path, std::ios::binary) << blif;
    blif_read r(path);
    std::vector<std::string> trace;
    // If the reader fails, the trace stays empty and the check on r.code below reports it with the
    // text.
    if (r.code == 0) {
        b_automaton& a = *r.automaton();
        a.sort();
        bddpp_manager& m = *a.wood_associee()->manager();
        // Both state vectors have one slot per BDD variable; each signal's slot is found through
        // the manager by name.
        std::vector<int> current(static_cast<std::size_t>(a.wood_associee()->Nb_bdd_vars())), next(current.size());
        a.etat_init(current.data());
        for (const auto& reaction : inputs) {
            // Every input is written at each reaction; one missing from the map reads 0, so {}
            // means all inputs low.
            for (int i = 0; i < a.nb_inputs(); ++i) {
                const auto given = reaction.find(a.nom_input(i));
                current[static_cast<std::size_t>(m.Index_var_by_name(a.nom_input(i)))] =
                    given == reaction.end() ? 0 : given->second;
            }
            // Any result other than 1 ends the trace early, which then fails the caller's
            // comparison by its length.
            if (a.evaluation_etat_suivant(current.data(), 0, next.data()) != 1)
                break;
            std::string values;
            for (const std::string& w : watched)
                values += static_cast<char>('0' + next[static_cast<std::size_t>(m.Index_var_by_name(w))]);
            trace.push_back(values);
            // The state reached starts the next reaction; its input slots are overwritten at the
            // top of the loop.
            current = next;
        }
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.code, 0) << blif;
    return trace;
}

}  // namespace

// Steps named 1, 2, 0, 7 at positions 0 to 3: lists written as step
// numbers reach steps the positions leave out, and the compiler says so.
TEST(chart_compiler, steps_that_stick_are_named_with_the_likely_cause)
{
    // Step numbers 1, 2, 0, 7 sit at positions 0, 1, 2, 3.
    const std::string steps = "IS: 1 2 1\nNS: 2 2 5\nNS: 0 2 9\nNS: 7 2 13\n";
    // In numbers_for_positions the lists, read as positions, link 1 to 2, 2 to 0 and 3 to itself,
    // so nothing leaves position 0 and steps 2, 0 and 7 are unreached. Read as numbers, they link
    // step 1 to 2 and 2 to 0, reaching 2 and 0, which the hint names. In
    // dead_ends_but_not_the_initial_step, transitions with empty FR: lists enter steps nothing
    // leaves, and the initial step is not reported.
    const struct {
        const char* name;
        std::string steps, transitions;
        std::vector<std::string> warnings;
    } cases[] = {
        {"numbers_for_positions", steps, R"(0 2 3 FR: (1) TO: (2) : "a", 1 2 7 FR: (2) TO: (0) : "b", 2 2 7 FR: (3) TO: (3) : "a")",
         {"c.gt: warning: steps 2, 0, 7 can never be reached from an initial step",
          "c.gt: hint: the FR: and TO: lists hold positions in the Step: section (the first step is 0), not step "
          "numbers; read as step numbers, they would reach steps 2, 0"}},
        {"unreached_whatever_the_reading", steps, R"(0 2 3 FR: (0) TO: (1) : "a", 1 2 7 FR: (1) TO: (0) : "b", 2 2 7 FR: (2, 3) TO: (3, 2) : "a")",
         {"c.gt: warning: steps 0, 7 can never be reached from an initial step"}},
        {"dead_ends_but_not_the_initial_step", steps, R"(0 2 3 FR: TO: (1) : "a", 1 2 7 FR: TO: (2, 3) : "b")",
         {"c.gt: warning: steps 2, 0, 7 can never be left: no transition leaves them"}},
        {"one_dead_end", "IS: 0 2 1\nNS: 1 2 5\n", R"(0 2 3 FR: (0) TO: (1) : "a")",
         {"c.gt: warning: step 1 can never be left: no transition leaves it"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Two bool inputs and no outputs; only the steps and transitions change between cases.
        const std::string text = "Name: s\nInput: \"a\" : bool \"b\" : bool EndInput: Output: EndOutput:\nStep:\n" +
                                 k.steps + "EndStep:\nTransition: " + k.transitions +
                                 "\nEndTransition:\nLink: EndLinkTable: Assertion: EndAssertion:\n";
        const compiled_chart c = compiled(text);
        ASSERT_TRUE(c.ok) << (c.errors.empty() ? "" : c.errors[0]);
        EXPECT_EQ(c.warnings, k.warnings);
    }
}

TEST(chart_compiler, pulse_actions_last_one_reaction_after_the_step_becomes_active)
{
    // Step 1 is entered by a, stays while nothing happens, is left and
    // re-entered at once by b, and left for step 0 by c; lamp is on in step 0
    // (an empty condition) and in step 1 unless c.
    const std::string chart = R"(Name: pulse
Input: "a" : bool "b" : bool "c" : bool EndInput:
Output: "beep" : bool "lamp" : bool "quiet" : bool EndOutput:
Step:
IS: 0 2 1 Action: 1 "N" : "" 2 "N" : "0" EndAction:
NS: 1 2 5 Action: 0 "P" : "1" 1 "N" : "not c" EndAction:
EndStep:
Transition:
0 2 3 FR: (0) TO: (1) : "a",
1 2 7 FR: (1) TO: (1) : "b",
2 2 7 FR: (1) TO: (0) : "c"
EndTransition:
Link: EndLinkTable:
Assertion: EndAssertion:
)";
    const compiled_chart c = compiled(chart);
    ASSERT_TRUE(c.ok);
    // Output quiet's condition is "0", so it gets a .names with no rows, a constant 0, just before
    // .end.
    EXPECT_NE(c.blif.find(".names quiet\n.end"), std::string::npos) << "a condition 0 drives nothing";
    // Watched: EXPORTED_ZX0 EXPORTED_ZX1 beep lamp.
    EXPECT_EQ(run(c.blif, {{}, {{"a", 1}}, {}, {{"b", 1}}, {{"c", 1}}, {{"a", 1}, {"c", 1}}},
                  {"EXPORTED_ZX0", "EXPORTED_ZX1", "beep", "lamp"}),
              (std::vector<std::string>{"1001", "0111", "0101", "0101", "1001", "0110"}));
}

namespace {

// Twenty pairs of inputs, one expression per pair, joined by one operator.
struct wide_function {
    const char* name;
    const char* pair;  // over a and b
    // Text placed between consecutive pairs.
    const char* join;
    // Computes the expected value from the twenty (a, b) values.
    bool (*value)(const std::vector<std::pair<int, int>>& pairs);
};

// Parity toggles for each pair where a xor not b holds, that is, where a equals b.
const wide_function wide_functions[] = {
    {"or of ands", "a and b", " or ",
     [](const std::vector<std::pair<int, int>>& p) {
         return std::any_of(p.begin(), p.end(), [](auto ab) { return ab.first && ab.second; });
     }},
    {"parity", "(a xor not b)", " xor ",
     [](const std::vector<std::pair<int, int>>& p) {
         bool odd = false;
         for (const auto& [a, b] : p)
             odd = odd != (a != !b);
         return odd;
     }},
};

}  // namespace

TEST(chart_compiler, wide_expressions_compile_fast_into_small_files_that_compute_them)
{
    // Declared pair by pair, or all a then all b: an order in which the BDD
    // of the OR of ANDs has 2^20 paths and about 2^21 nodes.
    for (const bool interleaved : {true, false})
    for (const wide_function& w : wide_functions) {
        SCOPED_TRACE(std::string(w.name) + (interleaved ? ", pair by pair" : ", a then b"));
        // A source transition enters step 1 whenever the function holds; step 1
        // is left at once, so its activity after each reaction is the function.
        // Initial step 0 is never left: its action on o is the function too.
        std::string inputs, b_inputs, text;
        // Builds inputs a1 to a20 with b1 to b20 either interleaved or appended after, and the
        // expression with the pairs joined by the operator.
        for (int k = 1; k <= 20; ++k) {
            const std::string a = "a" + std::to_string(k), b = "b" + std::to_string(k);
            inputs += " \"" + a + "\" : bool";
            (interleaved ? inputs : b_inputs) += " \"" + b + "\" : bool";
            // replaced changes only the first a and then the first b: "a and b" becomes "a1 and
            // b", then "a1 and b1"; the a inside and comes after the first a.
            text += (k == 1 ? "" : w.join) + replaced(replaced(w.pair, "a", a), "b", b);
        }
        inputs += b_inputs;
        // Step 0 is initial, with an action on o whose condition is the expression. Transition 0
        // has an empty FR: list and enters step 1 when the expression holds. Transition 1 leaves
        // step 1 on "1" into an empty TO: list.
        const std::string chart = "Name: wide\nInput:" + inputs + " EndInput:\nOutput: \"o\" : bool EndOutput:\n"
                                  "Step:\nIS: 0 2 1 Action: 0 \"N\" : \"" + text + "\" EndAction:\nNS: 1 2 5\n"
                                  "EndStep:\nTransition:\n0 2 3 FR: TO: (1) : \"" + text + "\",\n"
                                  "1 2 7 FR: (1) TO: : \"1\"\nEndTransition:\nLink: EndLinkTable:\nAssertion: EndAssertion:\n";
        const auto start = std::chrono::steady_clock::now();
        const compiled_chart c = compiled(chart);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_TRUE(c.ok);
        // Half a second for compilation and under 5,000 bytes of automaton text.
        EXPECT_LT(seconds, 0.5);
        EXPECT_LT(c.blif.size(), 5000u) << c.blif;
        // A fixed seed makes the 300 reactions the same on every run.
        std::mt19937 rng(3);
        std::vector<std::map<std::string, int>> reactions;
        std::vector<std::string> expected;
        for (int r = 0; r < 300; ++r) {
            std::map<std::string, int> in;
            std::vector<std::pair<int, int>> pairs;
            for (int k = 1; k <= 20; ++k) {
                // a is 1 half the time and b one time in 16, so each a and b holds with chance
                // 1/32, and the OR of twenty holds with chance 1 - (31/32)^20, about 0.47.
                pairs.emplace_back(rng() % 2, rng() % 16 == 0);
                in["a" + std::to_string(k)] = pairs.back().first;
                in["b" + std::to_string(k)] = pairs.back().second;
            }
            reactions.push_back(in);
            // Both watched values, step 1's activity and o, must equal the function.
            expected.push_back(w.value(pairs) ? "11" : "00");
        }
        EXPECT_EQ(run(c.blif, reactions, {"EXPORTED_ZX1", "o"}), expected);
        // Both outcomes must occur, so a constant automaton cannot pass.
        EXPECT_NE(std::count(expected.begin(), expected.end(), "11"), 0);
        EXPECT_NE(std::count(expected.begin(), expected.end(), "00"), 0);
    }
}

TEST(chart_compiler, a_step_entered_by_thousands_of_transitions_stays_linear_and_behaves)
{
    // A chain of 2,000 steps where every step may also skip to the last one:
    // the last step is entered by 2,000 transitions.
    constexpr int steps = 2000;
    std::string chart = "Name: jumps\nInput: \"go\" : bool \"skip\" : bool EndInput:\nOutput: EndOutput:\nStep:\n";
    // Step s sits at position s and is written with number s; only step 0 is initial.
    for (int s = 0; s < steps; ++s)
        chart += (s == 0 ? "IS: " : "NS: ") + std::to_string(s) + " 2 " + std::to_string(4 * s + 1) + "\n";
    chart += "EndStep:\nTransition:\n";
    // Transition 2s goes from s to s+1 on go; transition 2s+1 jumps to the last step on skip and
    // not go, so go wins when both are set. Position 1999 is entered by 1,999 jumps and by the go
    // from 1998: 2,000 entries.
    for (int s = 0; s + 1 < steps; ++s)
        chart += std::to_string(2 * s) + " 2 3 FR: (" + std::to_string(s) + ") TO: (" + std::to_string(s + 1) +
                 ") : \"go\",\n" + std::to_string(2 * s + 1) + " 2 3 FR: (" + std::to_string(s) + ") TO: (" +
                 std::to_string(steps - 1) + ") : \"skip and not go\",\n";
    // Transition 4000 returns from the last step to step 0 on go; skip has no transition from the
    // last step.
    chart += std::to_string(2 * steps) + " 2 3 FR: (" + std::to_string(steps - 1) + ") TO: (0) : \"go\"\n"
             "EndTransition:\nLink: EndLinkTable:\nAssertion: EndAssertion:\n";
    const compiled_chart c = compiled(chart);
    ASSERT_TRUE(c.ok);
    // The text must stay below a million bytes.
    EXPECT_LT(c.blif.size(), 1'000'000u);
    // A row of 2,000 dashes would appear if the last step's next-state cover had one column per
    // entering transition.
    EXPECT_EQ(c.blif.find(std::string(steps, '-')), std::string::npos) << "no cover row spans the 2,000 entries";
    const std::string last = "EXPORTED_ZX" + std::to_string(steps - 1);
    // Watched: steps 0, 1, 2 and the last. Reaction 0 initialises.
    EXPECT_EQ(run(c.blif, {{}, {{"go", 1}}, {{"go", 1}}, {{"skip", 1}}, {{"go", 1}}, {{"skip", 1}}, {{"go", 1}, {"skip", 1}}},
                  {"EXPORTED_ZX0", "EXPORTED_ZX1", "EXPORTED_ZX2", last}),
              (std::vector<std::string>{"1000", "0100", "0010", "0001", "1000", "0001", "1000"}));
}
