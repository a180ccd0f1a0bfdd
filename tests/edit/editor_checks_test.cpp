// The editor's checks, files and the charts built with its keys: the
// compiler's lines on the elements they name, saving and opening, and the
// toggle chart built key by key.
#include "chart_compiler.h"
#include "chart_digest.h"
#include "chart_editor.h"
#include "chart_layout.h"
#include "chart_problems.h"
#include "edit_fixtures.h"
#include "gt_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

using ref = element_ref;

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

struct problem_case {
    const char* from;
    const char* to;
    chart_problem::level severity;
    std::vector<ref> elements;
};

const problem_case problem_cases[] = {
    {"TO: (0) : \"a\"", "TO: (0) : \"a and b\"", chart_problem::error, {{ref::transition, 1}}},
    {"0 \"N\" : \"1\"", "0 \"N\" : \"nope\"", chart_problem::error, {{ref::action, 1, 0}}},
    {"0 \"N\" : \"1\"", "3 \"N\" : \"1\"", chart_problem::error, {{ref::action, 1, 0}}},
    {"NS: 1 3 6", "NS: 0 3 6", chart_problem::error, {{ref::step, 0}, {ref::step, 1}}},
    {"1 3 8 FR: (1)", "0 3 8 FR: (1)", chart_problem::error, {{ref::transition, 0}, {ref::transition, 1}}},
    {"FR: (1) TO: (0)", "FR: (1) TO: (4)", chart_problem::error, {{ref::transition, 1}}},
    {"0 \"N\" : \"1\"", "0 \"S\" : \"1\"", chart_problem::warning, {{ref::action, 1, 0}}},
    {"TO: (0) : \"a\"", "TO: (0) : \"<2> a\"", chart_problem::warning, {{ref::transition, 1}}},
    {"0 3 4 FR: (0) TO: (1)", "0 3 4 FR: (1) TO: (1)", chart_problem::warning, {{ref::step, 1}}},
    {"FR: (1) TO: (0)", "FR: TO: (0)", chart_problem::warning, {{ref::step, 1}}},
    {"\"a\" : event", "\"X1\" : event", chart_problem::error, {}},
};

// The lines are the compiler's own, in its order; each sits on the elements it names.
TEST(editor_checks, the_compiler_lines_on_their_elements)
{
    for (const problem_case& c : problem_cases) {
        const tpen_fichier chart = read_chart(replaced(example("toggle"), c.from, c.to));
        const chart_editor e(chart, "dir/toggle.gt");
        const compiled_chart compiled = compile_chart(chart, "dir/toggle.gt");
        std::vector<std::string> lines;
        for (const chart_problem& p : e.problems())
            lines.push_back(p.text);
        std::vector<std::string> expected = compiled.warnings;
        expected.insert(expected.end(), compiled.errors.begin(), compiled.errors.end());
        std::sort(lines.begin(), lines.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(lines, expected) << c.to;
        EXPECT_EQ(e.error_count(), static_cast<int>(compiled.errors.size())) << c.to;
        const auto first = std::find_if(e.problems().begin(), e.problems().end(),
                                        [&](const chart_problem& p) { return p.severity == c.severity; });
        ASSERT_NE(first, e.problems().end()) << c.to;
        EXPECT_EQ(first->elements, c.elements) << c.to;
        for (const ref& r : c.elements) {
            const std::vector<const chart_problem*> on = e.problems_of(r);
            EXPECT_NE(std::find(on.begin(), on.end(), &*first), on.end()) << c.to;
        }
    }
}

TEST(editor_checks, problems_follow_every_change)
{
    chart_editor e(read_chart(example("toggle")), "toggle.gt");
    EXPECT_TRUE(e.problems().empty());
    e.select({ref::transition, 0});
    ASSERT_TRUE(e.set_receptivity("a and misspelt").done);
    EXPECT_EQ(e.error_count(), 1);
    ASSERT_EQ(e.problems_of({ref::transition, 0}).size(), 1u);
    EXPECT_EQ(e.problems_of({ref::transition, 0})[0]->text,
              "toggle.gt: transition 0: receptivity \"a and misspelt\" refused: "
              "parsing error in expression: name \"misspelt\" not identificated ...");
    e.undo();
    EXPECT_EQ(e.error_count(), 0);
}

// What is being typed: each case is a text as the receptivity of transition
// 0 (output empty) or as a new action of step 1, and the elements the
// errors fall on; the chart, its history and its problems stay as they were.
struct typed_case {
    const char* output;
    const char* text;
    int qualifier;
    std::vector<ref> errors;
    const char* first_error;  // the start of the first error's line, "" for none
};

const typed_case typed_cases[] = {
    {"", "a and misspelt", 0, {{ref::transition, 0}}, "toggle.gt: transition 0: receptivity \"a and misspelt\" refused"},
    {"", "not a", 0, {}, ""},
    {"", "a\"", 0, {{ref::transition, 0}}, "a chart file cannot hold \"\"\""},
    {"lamp", "misspelt", tpen_action::qualifier_N, {{ref::action, 1, 1}}, "toggle.gt: step 1"},
    {"lamp", "", tpen_action::qualifier_P, {}, ""},
    {"horn", "", -1, {}, ""},  // not declared yet: the form offers it at Enter
    {"a", "", tpen_action::qualifier_N, {{ref::step, 1}}, "\"a\" is not an output of the chart"},
    {" ", "misspelt", tpen_action::qualifier_N, {}, ""},  // no output yet: no action to check
};

TEST(editor_checks, problems_as_the_user_types)
{
    chart_editor e(read_chart(example("toggle")), "toggle.gt");
    const tpen_fichier before = e.chart();
    for (const typed_case& c : typed_cases) {
        const bool receptivity = std::string_view(c.output).empty();
        const std::vector<chart_problem> typed = receptivity ? e.problems_if_receptivity(0, c.text)
                                                             : e.problems_if_action(1, c.output, c.qualifier, c.text);
        std::vector<ref> errors;
        for (const chart_problem& p : typed)
            if (p.severity == chart_problem::error)
                errors.push_back(p.where);
        EXPECT_EQ(errors, c.errors) << c.output << " / " << c.text;
        if (!c.errors.empty()) {
            EXPECT_EQ(problems_on(typed, c.errors.front()).size(), 1u) << c.text;
            EXPECT_EQ(typed.front().text.rfind(c.first_error, 0), 0u) << typed.front().text;
        }
        EXPECT_TRUE(e.chart() == before) << c.text;
        EXPECT_TRUE(e.problems().empty()) << c.text;
        EXPECT_FALSE(e.modified()) << c.text;
        EXPECT_FALSE(e.can_undo()) << c.text;
    }
    // On a chart with an error already, the typed text that mends it leaves none.
    e.select({ref::transition, 0});
    ASSERT_TRUE(e.set_receptivity("misspelt").done);
    EXPECT_EQ(e.error_count(), 1);
    EXPECT_TRUE(e.problems_if_receptivity(0, "a").empty());
    EXPECT_EQ(e.error_count(), 1);
}

TEST(editor_checks, save_writes_the_chart_its_backup_and_its_automaton)
{
    const std::string dir = scratch_dir();
    const std::string base = dir + "/lamp";
    std::unique_ptr<chart_editor> e = chart_editor::open(base);
    EXPECT_EQ(e->gt_path(), base + ".gt");
    EXPECT_EQ(e->blif_path(), base + ".blif");
    EXPECT_EQ(structure(e->chart()), "IS0 ");
    EXPECT_EQ(e->chart().nom_module, "lamp");
    save_result r = e->save();
    EXPECT_TRUE(r.gt_written && r.blif_written) << r.message;
    EXPECT_EQ(r.message, "wrote " + base + ".gt and " + base + ".blif");
    const std::string first = file_text(base + ".gt");
    EXPECT_EQ(first, write_gt(e->chart()));
    EXPECT_EQ(file_text(base + ".blif"), digest_line(first) + compile_chart(e->chart(), base + ".gt").blif);
    EXPECT_FALSE(std::filesystem::exists(base + ".gt~"));

    ASSERT_TRUE(e->add_sequence().done);
    ASSERT_TRUE(e->set_receptivity("go").done);  // not an input: an error
    r = e->save();
    EXPECT_TRUE(r.gt_written);
    EXPECT_FALSE(r.blif_written);
    EXPECT_EQ(r.message, "wrote " + base + ".gt; " + base + ".blif not written: the chart has 1 error");
    EXPECT_EQ(file_text(base + ".gt~"), first);
    EXPECT_EQ(file_text(base + ".gt"), write_gt(e->chart()));
    // The automaton of the chart as it was stays: its digest tells it from the new chart's.
    EXPECT_EQ(file_text(base + ".blif").rfind(digest_line(first), 0), 0u);
}

TEST(editor_checks, a_chart_the_reader_refuses_does_not_open)
{
    const std::string dir = scratch_dir();
    std::ofstream(dir + "/bad.gt") << "Name: bad\nInput: EndInput:\nOutput: EndOutput:\nStep:\nIS: 0 1 1\nEndStep:\nFooBar\n";
    try {
        testing::internal::CaptureStderr();
        chart_editor::open(dir + "/bad.gt");
        testing::internal::GetCapturedStderr();
        ADD_FAILURE() << "opened";
    } catch (const std::runtime_error& refused) {
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::string(refused.what()).rfind(dir + "/bad.gt:7: ", 0), 0u) << refused.what();
    }
    std::filesystem::create_directory(dir + "/dir.gt");
    EXPECT_EQ(structure(chart_editor::open(dir + "/dir")->chart()), "IS0 ");
}

// Saving an example unchanged gives the same model and the same automaton,
// and a chart the editor wrote comes back byte for byte.
TEST(editor_checks, examples_saved_unchanged)
{
    const std::string dir = scratch_dir();
    for (const auto& entry : std::filesystem::directory_iterator(TQ5_EXAMPLES_DIR)) {
        if (entry.path().extension() != ".gt")
            continue;
        const std::string copy = dir + "/" + entry.path().filename().string();
        std::filesystem::copy_file(entry.path(), copy);
        std::unique_ptr<chart_editor> e = chart_editor::open(copy);
        const tpen_fichier original = e->chart();
        const save_result r = e->save();
        ASSERT_TRUE(r.gt_written) << r.message;
        const std::string written = file_text(copy);
        const tpen_fichier back = read_chart(written);
        EXPECT_EQ(back, original) << copy;
        EXPECT_EQ(compile_chart(back, copy).blif, compile_chart(original, copy).blif) << copy;
        EXPECT_TRUE(r.blif_written) << r.message;
        ASSERT_TRUE(chart_editor::open(copy)->save().gt_written);
        EXPECT_EQ(file_text(copy), written) << copy;
    }
}

// The keys of the toggle chart, from a chart with its two signals and its
// initial step alone.
const char* const toggle_start = R"(Name: toggle
Input: "a" : event EndInput:
Output: "lamp" : bool EndOutput:
Step:
IS: 0 3 2
EndStep:
Transition:
EndTransition:
Link:
EndLinkTable:
Assertion: EndAssertion:
)";

void build_toggle(chart_editor& e)
{
    ASSERT_TRUE(e.add_sequence().done);                   // Enter
    ASSERT_TRUE(e.set_receptivity("a").done);             // e a Enter
    ASSERT_TRUE(e.move_down().done);                      // Down to step 1
    ASSERT_TRUE(e.link_to(0).done);                       // l Up Up Enter
    ASSERT_TRUE(e.set_receptivity("a").done);             // e a Enter
    ASSERT_TRUE(e.move_up().done);                        // Up to step 1
    ASSERT_TRUE(e.add_action("lamp", tpen_action::qualifier_N, "").done);  // e lamp Tab N Tab Enter
}

// The parallel example's structure, with the keys: Enter, a, then a
// sequence in each branch, a loop back and a second step before it.
TEST(editor_checks, parallel_built_with_the_keys)
{
    chart_editor e(read_chart(toggle_start), "parallel.gt");
    ASSERT_TRUE(e.add_sequence().done);    // Enter: transition 0, step 1
    ASSERT_TRUE(e.add_and_branch().done);  // a: step 2
    e.select({ref::step, 1});
    ASSERT_TRUE(e.add_sequence().done);  // transition 1, step 3
    e.select({ref::step, 2});
    ASSERT_TRUE(e.add_sequence().done);  // transition 2, step 4
    e.select({ref::step, 3});
    ASSERT_TRUE(e.link_to(0).done);  // transition 3 back to step 0
    ASSERT_TRUE(e.link_to(4).done);  // step 4 before it too
    EXPECT_EQ(structure(e.chart()), structure(read_chart(example("parallel"))));
    // Under the middle of the double bar that joins steps 3 and 4.
    EXPECT_EQ(e.chart().table_transitions[3].x, (e.chart().table_etapes[3].x + e.chart().table_etapes[4].x) / 2);
    EXPECT_NE(e.chart().table_etapes[3].x, e.chart().table_etapes[4].x);
    EXPECT_TRUE(every_pair_drawn(e.chart()));
    EXPECT_TRUE(chart_overlaps(e.chart(), layout_scale_min).empty());
    EXPECT_TRUE(chart_line_faults(e.chart()).empty());
}

std::string run_trace(const std::string& base, const std::string& stimuli)
{
    const std::string command = std::string(TQ5_RUN) + " " + base + " --stimuli " + stimuli + " 2>/dev/null";
    std::unique_ptr<FILE, decltype(&pclose)> run(popen(command.c_str(), "r"), &pclose);
    std::string out;
    char buffer[4096];
    while (run && std::fgets(buffer, sizeof buffer, run.get()) != nullptr)
        out += buffer;
    return out;
}

TEST(editor_checks, toggle_built_with_the_keys_reacts_as_the_example)
{
    const std::string dir = scratch_dir();
    std::filesystem::create_directories(dir + "/built");
    std::filesystem::create_directories(dir + "/example");
    std::ofstream(dir + "/built/toggle.gt") << toggle_start;
    std::unique_ptr<chart_editor> e = chart_editor::open(dir + "/built/toggle");
    const tpen_fichier start = e->chart();
    build_toggle(*e);
    EXPECT_EQ(structure(e->chart()), "IS0 NS1 T0:0,>1, T1:1,>0, ");
    EXPECT_TRUE(e->problems().empty());
    EXPECT_TRUE(chart_overlaps(e->chart(), layout_scale_min).empty());
    EXPECT_TRUE(chart_line_faults(e->chart()).empty());
    const save_result r = e->save();
    ASSERT_TRUE(r.blif_written) << r.message;
    std::filesystem::copy_file(std::string(TQ5_EXAMPLES_DIR) + "/toggle.gt", dir + "/example/toggle.gt");
    std::filesystem::copy_file(std::string(TQ5_EXAMPLES_DIR) + "/toggle.blif", dir + "/example/toggle.blif");

    std::mt19937 random(28);
    std::ofstream stimuli(dir + "/stimuli");
    for (int k = 0; k < 200; ++k)
        stimuli << (random() % 2 ? "a\n" : "\n");
    stimuli.close();
    const std::string built = run_trace(dir + "/built/toggle", dir + "/stimuli");
    EXPECT_EQ(built, run_trace(dir + "/example/toggle", dir + "/stimuli"));
    EXPECT_GT(std::count(built.begin(), built.end(), '\n'), 200);

    while (e->can_undo())
        ASSERT_TRUE(e->undo().done);
    EXPECT_EQ(e->chart(), start);
    ASSERT_TRUE(e->save().gt_written);
    EXPECT_EQ(file_text(dir + "/built/toggle.gt"), write_gt(start));
}

}  // namespace
