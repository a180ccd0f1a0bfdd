// Texts that grow push away what they now overlap, and only that: the
// drawing stays free of overlaps at the view's scales the layout keeps clean.
#include "chart_editor.h"
#include "chart_layout.h"
#include "edit_fixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using ref = element_ref;

// Looks up the step table when the element is a step and the transition table otherwise; the index
// must be valid for the table it selects.
std::pair<int, int> grid_of(const tpen_fichier& c, const ref& e)
{
    const auto k = static_cast<std::size_t>(e.index);
    return e.what == ref::step ? std::pair{c.table_etapes[k].x, c.table_etapes[k].y}
                               : std::pair{c.table_transitions[k].x, c.table_transitions[k].y};
}

// Gathers overlap messages at scales 20, 25, 30, 40 and 50, so a chart counts as clean only if
// chart_overlaps reports nothing at any of them.
std::vector<std::string> overlaps(const tpen_fichier& c)
{
    std::vector<std::string> all;
    for (int s : {20, 25, 30, 40, 50}) {
        const std::vector<std::string> at = chart_overlaps(c, s);
        all.insert(all.end(), at.begin(), at.end());
    }
    return all;
}

// Declares out0 to out(n-1), the output names the actions case uses later; a failed assertion here
// returns from this helper, not from the test.
void declare_outputs(chart_editor& e, int n)
{
    for (int k = 0; k < n; ++k)
        ASSERT_TRUE(e.declare_output("out" + std::to_string(k)).done);
}

// One scenario: the chart it builds, the single edit applied, and the grid positions that edit
// must keep or change.
struct room_case {
    const char* name;
    std::function<void(chart_editor&)> build;   // leaves the element to change selected
    std::function<edit_result(chart_editor&)> change;
    // The change must leave stay elements exactly where they were and give each move element a new
    // grid position.
    std::vector<ref> stay, move;
};

const room_case room_cases[] = {
    {"a long receptivity beside an OR branch",
     [](chart_editor& e) {
         e.add_sequence();
         e.select({ref::step, 0});
         e.add_or_branch();
         e.select({ref::transition, 0});
     },
     [](chart_editor& e) { return e.set_receptivity("first_input and not second_input or third_input and fourth"); },
     {{ref::step, 0}, {ref::transition, 0}, {ref::step, 1}},
     {{ref::transition, 1}}},
    {"four actions above the next transition",
     [](chart_editor& e) {
         declare_outputs(e, 4);
         e.add_sequence();
         e.move_down();
         e.add_sequence();
         e.set_receptivity("go");
         e.select({ref::step, 1});
         // Three actions now, so the fourth one added by change is what makes the step's text
         // grow.
         for (int k = 0; k < 3; ++k)
             e.add_action("out" + std::to_string(k), tpen_action::qualifier_N, "");
     },
     [](chart_editor& e) { return e.add_action("out3", tpen_action::qualifier_N, ""); },
     {{ref::step, 0}, {ref::transition, 0}, {ref::step, 1}},
     {{ref::transition, 1}}},
    {"a short receptivity moves nothing",
     [](chart_editor& e) {
         e.add_sequence();
         e.select({ref::step, 0});
         e.add_or_branch();
         e.select({ref::transition, 0});
     },
     [](chart_editor& e) { return e.set_receptivity("go"); },
     {{ref::step, 0}, {ref::transition, 0}, {ref::step, 1}, {ref::transition, 1}, {ref::step, 2}},
     {}},
};

TEST(make_room, grown_texts_push_away_what_they_overlap)
{
    for (const room_case& c : room_cases) {
        chart_editor e(chart_editor::new_chart("room"), "room.gt");
        c.build(e);
        // The chart must be clean before the change, so any overlap found afterwards comes from
        // that change alone.
        ASSERT_TRUE(overlaps(e.chart()).empty()) << c.name << ": " << overlaps(e.chart()).front();
        // Kept to compare positions afterwards and to check that undo restores this exact chart.
        const tpen_fichier before = e.chart();
        ASSERT_TRUE(c.change(e).done) << c.name;
        const std::vector<std::string> left = overlaps(e.chart());
        EXPECT_TRUE(left.empty()) << c.name << ": " << left.front();
        for (const ref& r : c.stay)
            EXPECT_EQ(grid_of(e.chart(), r), grid_of(before, r)) << c.name << ": " << r.what << r.index;
        for (const ref& r : c.move)
            EXPECT_NE(grid_of(e.chart(), r), grid_of(before, r)) << c.name << ": " << r.what << r.index;
        EXPECT_TRUE(every_pair_drawn(e.chart())) << c.name;
        // One change, undone at once.
        ASSERT_TRUE(e.undo().done);
        EXPECT_TRUE(e.chart() == before) << c.name;
    }
}

// An overlap the user made by a drag is theirs: a text that does not meet
// more than before moves nothing.
TEST(make_room, an_overlap_left_by_the_user_stays)
{
    chart_editor e(chart_editor::new_chart("room"), "room.gt");
    e.add_sequence();
    e.select({ref::step, 0});
    e.add_or_branch();
    // Records transition 1's place before the long receptivity pushes it aside.
    const std::pair<int, int> beside = grid_of(e.chart(), {ref::transition, 1});
    e.select({ref::transition, 0});
    ASSERT_TRUE(e.set_receptivity("first_input and not second_input or third_input").done);
    ASSERT_NE(grid_of(e.chart(), {ref::transition, 1}), beside);
    // Dragging it back to its old place recreates the overlap, this time by the user's hand.
    ASSERT_TRUE(e.move_element({ref::transition, 1}, beside.first, beside.second).done);
    ASSERT_FALSE(overlaps(e.chart()).empty());
    // The shorter text overlaps no more than the longer one did, so transition 1 keeps its place
    // and the overlap stays.
    ASSERT_TRUE(e.set_receptivity("first_input and not second_input").done);
    EXPECT_EQ(grid_of(e.chart(), {ref::transition, 1}), beside);
    EXPECT_FALSE(overlaps(e.chart()).empty());
}

}  // namespace
