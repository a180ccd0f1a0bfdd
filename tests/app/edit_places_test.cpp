/*
 * Checks where chart elements are drawn and hit. It covers the box of a step, an action or a
 * transition at several scales, references the chart does not hold, and which element lies under a
 * point. It then checks how the simulator program is found beside the editor and how a failed
 * start is reported. The geometry tests share one two-step chart built in memory.
 */
#include "edit_boxes.h"
#include "simulator_start.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// Step 0 at (3, 2) and step 1 at (3, 6) with an action on "lamp";
// transition 0 at (3, 4) with receptivity "a".
tpen_fichier toggle_like()
{
    // Positions are grid cells; the tests multiply them by the scale s to get pixels.
    tpen_fichier chart("t", {{"event", "a"}}, {{"bool", "lamp"}});
    chart.table_etapes.emplace_back(tpen_etape::IS, 0, 3, 2, std::vector<tpen_action>{});
    chart.table_etapes.emplace_back(tpen_etape::NS, 1, 3, 6,
                                    std::vector<tpen_action>{{0, tpen_action::qualifier_N, "1"}});
    chart.table_transitions.emplace_back(3, 4, 0);
    chart.table_transitions[0].receptivite = "a";
    return chart;
}

}

TEST(element_box, follows_the_drawing_geometry_at_each_scale)
{
    const tpen_fichier chart = toggle_like();
    // At s = 30, step 1's box starts at x = 90 - 15 = 75 and y = 180 - 15 = 165, and is one cell
    // wide. Integer division makes s / 2 come out at 5, 15 and 25.
    for (long long s : {10LL, 30LL, 50LL}) {
        const rect step = *element_box(chart, {element_ref::step, 1}, s);
        EXPECT_EQ(step.x, 3 * s - s / 2);
        EXPECT_EQ(step.y, 6 * s - s / 2);
        EXPECT_EQ(step.w, s);
        // An action is named by its step and its index in that step's list, so {action, 1, 0} is
        // step 1's only action.
        const rect action = *element_box(chart, {element_ref::action, 1, 0}, s);
        EXPECT_EQ(action.x, 3 * s + s);  // the qualifier cell, one cell right of the centre
        EXPECT_EQ(action.x + action.w, 3 * s + s + s / 2 + output_box_width(s, 4));
        const rect transition = *element_box(chart, {element_ref::transition, 0}, s);
        EXPECT_EQ(transition.x, 3 * s - (6 * s) / 4);  // from the number's box
        EXPECT_GE(transition.x + transition.w, 3 * s + 3 * s / 4 + chart_text_width(static_cast<int>(s), "a"));
    }
}

TEST(element_box, none_for_what_the_chart_does_not_hold)
{
    const tpen_fichier chart = toggle_like();
    // An empty reference, step indices past the end or negative, a second transition, an action of
    // step 0 (which has none) and a second action of step 1 must all give no box.
    for (const element_ref& e : {element_ref{}, element_ref{element_ref::step, 2}, element_ref{element_ref::step, -1},
                                 element_ref{element_ref::transition, 1}, element_ref{element_ref::action, 0, 0},
                                 element_ref{element_ref::action, 1, 1}})
        EXPECT_FALSE(element_box(chart, e, 30)) << e.what << " " << e.index << " " << e.action_index;
}

TEST(element_at, finds_what_lies_under_a_point)
{
    const tpen_fichier chart = toggle_like();
    struct probe {
        long long x, y;
        element_ref expected;
    };
    // At scale 30 step 0's centre is (90, 60) and its box starts at (75, 45), so (76, 46) is just
    // inside. (90, 90) lies in the gap above the transition bar at y = 120.
    const probe probes[] = {
        {90, 60, {element_ref::step, 0}},         // step 0's centre
        {76, 46, {element_ref::step, 0}},         // its top-left corner
        {90, 120, {element_ref::transition, 0}},  // the bar
        {120, 120, {element_ref::transition, 0}}, // the receptivity
        {50, 120, {element_ref::transition, 0}},  // the number
        {125, 180, {element_ref::action, 1, 0}},  // step 1's qualifier cell
        {200, 180, {element_ref::action, 1, 0}},  // its output box
        {90, 90, {}},                             // between step 0 and the transition
        {0, 0, {}},
    };
    for (const probe& p : probes)
        EXPECT_EQ(element_at(chart, p.x, p.y, 30), p.expected) << p.x << "," << p.y;
}

TEST(simulator_program, beside_the_editor_when_it_can_run_else_on_path)
{
    // A folder per process id keeps concurrent runs of this test apart.
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / ("edit_places_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string self = (dir / "tq5-edit").string();
    // With no tq5 file beside the editor's path, the bare name tq5 is expected.
    EXPECT_EQ(simulator_program(self), "tq5");
    std::ofstream(dir / "tq5") << "#!/bin/sh\n";
    EXPECT_EQ(simulator_program(self), "tq5") << "not executable";
    // Only once the file is executable is its full path returned; a folder named tq5 is not taken.
    std::filesystem::permissions(dir / "tq5", std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    EXPECT_EQ(simulator_program(self), (dir / "tq5").string());
    std::filesystem::create_directory(dir / "sub");
    std::filesystem::create_directory(dir / "sub" / "tq5");
    EXPECT_EQ(simulator_program((dir / "sub" / "tq5-edit").string()), "tq5") << "a folder named tq5";
    std::filesystem::remove_all(dir);
}

TEST(start_simulator, says_why_a_program_does_not_start)
{
    // An empty string means the program started. Otherwise the text names the program that could
    // not start.
    EXPECT_EQ(start_simulator("/bin/true", "x"), "");
    const std::string why = start_simulator("/nonexistent/tq5", "x");
    EXPECT_NE(why.find("cannot start /nonexistent/tq5"), std::string::npos) << why;
}
