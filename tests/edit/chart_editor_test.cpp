// The editor's model: the commands of its keys on the selection, arrow
// moves, undo and redo, and what a change does to the drawing.
#include "chart_editor.h"
#include "chart_geometry.h"
#include "chart_layout.h"
#include "edit_fixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using ref = element_ref;
// The toggle example's two steps and two transitions. In it, T0 leads from step 0 to step 1 and T1
// leads back.
const ref step0{ref::step, 0}, step1{ref::step, 1}, tr0{ref::transition, 0}, tr1{ref::transition, 1};

// Gives a fresh editor on the toggle example with the given element already selected, so each case
// starts from the same chart and an empty undo history.
std::unique_ptr<chart_editor> toggle_editor(ref selected)
{
    auto e = std::make_unique<chart_editor>(read_chart(example("toggle")), "toggle.gt");
    e->select(selected);
    return e;
}

// The module name comes from the file name without its directory and ".gt". "2-way" becomes
// "_2_way": the dash turns into an underscore and the name gains a leading underscore before its
// digit.
TEST(chart_editor, new_chart_has_one_initial_step)
{
    const tpen_fichier c = chart_editor::new_chart("dir/lamp.gt");
    EXPECT_EQ(c.nom_module, "lamp");
    EXPECT_EQ(structure(c), "IS0 ");
    EXPECT_EQ(chart_editor::new_chart("2-way").nom_module, "_2_way");
}

// One key's command tried on the toggle example. It records the expected structure, the selection
// afterwards, and the refusal message if the command is refused.
struct command_case {
    const char* name;
    ref selected;
    std::function<edit_result(chart_editor&)> command;
    const char* structure;  // after; unchanged when refused
    ref selection;          // after
    const char* refusal;    // empty when done
};

// In the structure strings, as these cases read, IS and NS mark steps with and without the initial
// mark, and T<n>:<upstream>,><downstream>, lists a transition. For example, Enter on step 1 adds
// step 2 and transition 2 from step 1 to step 2, then selects the new transition. Deleting step 1
// removes T0 and T1 with it, leaving "IS0 ", and selects step 0.
const command_case command_cases[] = {
    {"Enter on a step", step1, [](chart_editor& e) { return e.add_sequence(); },
     "IS0 NS1 NS2 T0:0,>1, T1:1,>0, T2:1,>2, ", {ref::transition, 2}, ""},
    {"Enter on a transition", tr0, [](chart_editor& e) { return e.add_sequence(); },
     "IS0 NS1 NS2 T0:0,>1,2, T1:1,>0, ", {ref::step, 2}, ""},
    {"o on a step", step0, [](chart_editor& e) { return e.add_or_branch(); },
     "IS0 NS1 NS2 T0:0,>1, T1:1,>0, T2:0,>2, ", {ref::transition, 2}, ""},
    {"o on a transition", tr0, [](chart_editor& e) { return e.add_or_branch(); }, "", tr0,
     "a transition has no OR branch: select a step"},
    {"a on a transition", tr1, [](chart_editor& e) { return e.add_and_branch(); },
     "IS0 NS1 NS2 T0:0,>1, T1:1,>0,2, ", {ref::step, 2}, ""},
    {"a on a step", step0, [](chart_editor& e) { return e.add_and_branch(); }, "", step0,
     "a step has no AND branch: select a transition"},
    {"l on a step: a jump", step1, [](chart_editor& e) { return e.link_to(1); },
     "IS0 NS1 T0:0,>1, T1:1,>0, T2:1,>1, ", {ref::transition, 2}, ""},
    {"l on a transition: an AND convergence", tr1, [](chart_editor& e) { return e.link_to(0); },
     "IS0 NS1 T0:0,>1, T1:0,1,>0, ", tr1, ""},
    {"l to a step already before", tr1, [](chart_editor& e) { return e.link_to(1); }, "", tr1,
     "step 1 is before transition 1 already"},
    {"l to no step", step0, [](chart_editor& e) { return e.link_to(2); }, "", step0, "there is no step at place 2"},
    {"Delete a step takes its lone transitions", step1, [](chart_editor& e) { return e.remove(); }, "IS0 ", step0, ""},
    {"Delete a transition", tr0, [](chart_editor& e) { return e.remove(); }, "IS0 NS1 T1:1,>0, ", step0, ""},
    {"Delete an action", {ref::action, 1, 0}, [](chart_editor& e) { return e.remove(); }, "IS0 NS1 T0:0,>1, T1:1,>0, ",
     step1, ""},
    {"Delete nothing", {}, [](chart_editor& e) { return e.remove(); }, "", {}, "nothing is selected"},
    {"i on a step", step1, [](chart_editor& e) { return e.toggle_initial(); }, "IS0 IS1 T0:0,>1, T1:1,>0, ", step1, ""},
    {"i on a transition", tr0, [](chart_editor& e) { return e.toggle_initial(); }, "", tr0,
     "select a step to make it initial or not"},
    {"n on a step", step1, [](chart_editor& e) { return e.set_number("7"); }, "IS0 NS7 T0:0,>7, T1:7,>0, ", step1, ""},
    {"n to a number in use", step1, [](chart_editor& e) { return e.set_number("0"); }, "", step1,
     "step 0 exists already"},
    {"n with a leading zero", step1, [](chart_editor& e) { return e.set_number("07"); }, "", step1,
     "a step number is a whole number from 0, without leading zeros"},
    {"n on a transition", tr1, [](chart_editor& e) { return e.set_number("12"); }, "IS0 NS1 T0:0,>1, T12:1,>0, ", tr1,
     ""},
    {"n to a transition number in use", tr1, [](chart_editor& e) { return e.set_number("0"); }, "", tr1,
     "transition 0 exists already"},
    {"e with a byte the file cannot hold", tr0, [](chart_editor& e) { return e.set_receptivity("a | a"); }, "", tr0,
     "a chart file cannot hold \"|\" in a text (printable characters except \" - @ ^ |)"},
    {"e on a step for a receptivity", step0, [](chart_editor& e) { return e.set_receptivity("a"); }, "", step0,
     "select a transition to edit its receptivity"},
    {"an action on an undeclared output", step0, [](chart_editor& e) { return e.add_action("horn", 1, ""); }, "",
     step0, "\"horn\" is not an output of the chart: declare it first"},
    {"an action with another qualifier", step0, [](chart_editor& e) { return e.add_action("lamp", 3, ""); }, "",
     step0, "an action's qualifier is N or P"},
    {"dragging an action", step0, [](chart_editor& e) { return e.move_element({ref::action, 1, 0}, 5, 5); }, "", step0,
     "an action moves with its step"},
};

TEST(chart_editor, commands_on_the_selection)
{
    for (const command_case& c : command_cases) {
        const auto held = toggle_editor(c.selected);
        chart_editor& e = *held;
        const std::string before = structure(e.chart());
        const edit_result r = c.command(e);
        // A command is done exactly when no refusal is expected. A refused command must leave the
        // structure as it was, so an empty expected structure is compared with the structure
        // before.
        EXPECT_EQ(r.done, *c.refusal == '\0') << c.name;
        EXPECT_EQ(r.message, c.refusal) << c.name;
        EXPECT_EQ(structure(e.chart()), *c.structure ? c.structure : before) << c.name;
        EXPECT_EQ(e.selection(), c.selection) << c.name;
        // Each editor starts with no history, so undo is possible exactly when this one command
        // changed the chart.
        EXPECT_EQ(e.can_undo(), r.done) << c.name;
        // Every change, and every refusal, must leave the drawing consistent with the chart's
        // links.
        EXPECT_TRUE(every_pair_drawn(e.chart())) << c.name;
    }
}

TEST(chart_editor, new_elements_take_the_next_free_numbers)
{
    chart_editor e(read_chart(example("toggle")), "toggle.gt");
    e.select(step1);
    ASSERT_TRUE(e.set_number("5").done);
    e.select(tr1);
    ASSERT_TRUE(e.set_number("8").done);
    e.select(step0);
    ASSERT_TRUE(e.add_sequence().done);
    // New numbers are one above the highest in use, not the lowest gap. Numbers 1 are free again,
    // yet the new step is 6 (after 5) and the new transition is 9 (after 8).
    EXPECT_EQ(structure(e.chart()), "IS0 NS5 NS6 T0:0,>5, T8:5,>0, T9:0,>6, ");
}

TEST(chart_editor, actions_and_receptivities)
{
    const auto held = toggle_editor(step0);
    chart_editor& e = *held;
    // The spaces around " lamp " are dropped. A blank condition is stored as "1", as the first
    // action compared below shows.
    ASSERT_TRUE(e.add_action(" lamp ", tpen_action::qualifier_P, " ").done);
    ASSERT_TRUE(e.add_action("lamp", tpen_action::qualifier_N, "a").done);
    const tpen_fichier& c = e.chart();
    ASSERT_EQ(c.table_etapes[0].actions.size(), 2u);
    EXPECT_EQ(c.table_etapes[0].actions[0], tpen_action(0, tpen_action::qualifier_P, "1"));
    EXPECT_EQ(c.table_etapes[0].actions[1], tpen_action(0, tpen_action::qualifier_N, "a"));
    // The qualifiers as written follow the actions in file order.
    EXPECT_EQ(c.table_qualificatifs_ecrits, (std::vector<std::string>{"P", "N", "N"}));
    // Removing step 0's first action removes its "P" from the written qualifiers. The list keeps
    // following the actions in file order.
    ASSERT_TRUE(e.remove_action(0, 0).done);
    EXPECT_EQ(c.table_qualificatifs_ecrits, (std::vector<std::string>{"N", "N"}));
    e.select(tr1);
    ASSERT_TRUE(e.set_receptivity("not a").done);
    EXPECT_EQ(c.table_transitions[1].receptivite, "not a");
    // The receptivity is written both to table_transitions and to table_transitions_lues, and the
    // two must stay equal.
    EXPECT_EQ(c.table_transitions_lues[1].receptivite, "not a");
    // Index 5 is past step 0's single remaining action, so the removal is refused.
    EXPECT_FALSE(e.remove_action(0, 5).done);
}

// The keys are pressed in order from the selection `from`. Only the last key's message is
// compared, which is empty when that key moved the selection.
struct move_case {
    const char* chart;
    ref from;
    std::vector<edit_result (chart_editor::*)()> keys;
    ref to;
    const char* refusal;  // of the last key; empty when it moved
};

using E = chart_editor;
// From step 0 of toggle, down follows T0 to step 1 and up follows the looping T1 back to step 1.
// With nothing selected, down selects step 0, and an action moves as its step does.
const move_case move_cases[] = {
    {"toggle", step0, {&E::move_down}, tr0, ""},
    {"toggle", step0, {&E::move_down, &E::move_down}, step1, ""},
    {"toggle", step0, {&E::move_up}, tr1, ""},
    {"toggle", step0, {&E::move_up, &E::move_up}, step1, ""},
    {"toggle", step0, {&E::move_left}, step0, "step 0 has no branch to the left"},
    {"toggle", tr0, {&E::move_right}, tr0, "transition 0 has no branch to the right"},
    {"toggle", {ref::action, 1, 0}, {&E::move_down}, tr1, ""},
    {"toggle", {}, {&E::move_down}, step0, ""},
    {"parallel", step0, {&E::move_down, &E::move_down}, step1, ""},
    {"parallel", step0, {&E::move_down, &E::move_down, &E::move_right}, {ref::step, 2}, ""},
    {"parallel", {ref::step, 2}, {&E::move_right}, {ref::step, 2}, "step 2 has no branch to the right"},
    {"parallel", {ref::step, 2}, {&E::move_down, &E::move_left}, tr1, ""},
    {"parallel", {ref::step, 4}, {&E::move_left}, {ref::step, 3}, ""},
    {"parallel", {ref::transition, 3}, {&E::move_up}, {ref::step, 3}, ""},
    {"choice", step0, {&E::move_down, &E::move_right}, tr1, ""},
    {"choice", step0, {&E::move_down, &E::move_right, &E::move_down, &E::move_left}, step1, ""},
    {"choice", {ref::transition, 3}, {&E::move_left}, {ref::transition, 2}, ""},
    {"choice", {ref::step, 2}, {&E::move_down, &E::move_down, &E::move_down}, {ref::transition, 0}, ""},
};

TEST(chart_editor, arrows_follow_the_links_and_cross_the_branches)
{
    for (const move_case& m : move_cases) {
        chart_editor e(read_chart(example(m.chart)), std::string(m.chart) + ".gt");
        e.select(m.from);
        edit_result r;
        for (auto key : m.keys)
            r = (e.*key)();
        const std::string name = std::string(m.chart) + " from " + std::to_string(m.from.what) + "/" +
                                 std::to_string(m.from.index) + ", " + std::to_string(m.keys.size()) + " keys";
        EXPECT_EQ(e.selection(), m.to) << name;
        EXPECT_EQ(r.message, m.refusal) << name;
        // Arrow moves change only the selection, so they leave nothing to undo.
        EXPECT_FALSE(e.can_undo()) << name;
    }
}

// Every change, one after the other; undoing them one by one gives back
// each chart and selection on the way, and redoing them the same forwards.
TEST(chart_editor, undo_and_redo_every_change)
{
    chart_editor e(read_chart(example("toggle")), "toggle.gt");
    const std::vector<std::function<edit_result()>> changes = {
        [&] { return e.add_sequence(); },
        [&] { return e.add_sequence(); },
        [&] { return e.set_number("9"); },
        [&] { return e.toggle_initial(); },
        [&] { return e.declare_output("horn"); },
        [&] { return e.declare_input("b", false); },
        [&] { return e.add_action("horn", tpen_action::qualifier_P, "b"); },
        [&] { return e.move_up(); },
        [&] { return e.set_receptivity("b and not a"); },
        [&] { return e.add_and_branch(); },
        [&] { return e.link_to(0); },
        [&] { return e.move_element({ref::step, 0}, 20, 30); },
        [&] { return e.remove_action(1, 0); },
        [&] { return e.lay_out_all(); },
        [&] { e.select(step1); return e.remove(); },
    };
    // The chart and selection before any change. Each later entry is the state after one change,
    // so undo must walk back through these states and redo forward through them.
    std::vector<std::pair<tpen_fichier, ref>> states{{e.chart(), e.selection()}};
    for (const auto& change : changes) {
        ASSERT_TRUE(change().done) << states.size();
        // A state is recorded only when the chart actually changed. The move_up succeeds without
        // changing it, so 15 changes give 1 + 14 = 15 states.
        if (e.can_undo() && !(e.chart() == states.back().first))
            states.emplace_back(e.chart(), e.selection());
    }
    ASSERT_EQ(states.size(), changes.size());  // the arrow move is no change
    for (std::size_t k = states.size() - 1; k > 0; --k) {
        ASSERT_TRUE(e.undo().done);
        EXPECT_EQ(e.chart(), states[k - 1].first) << k;
    }
    // Only the chart is checked on each undo step. The selection is checked once, after undoing
    // back to the start.
    EXPECT_EQ(e.selection(), states[0].second);
    EXPECT_FALSE(e.undo().done);
    // Undoing every change returns to the chart as opened, which counts as unmodified.
    EXPECT_FALSE(e.modified());
    for (std::size_t k = 1; k < states.size(); ++k) {
        ASSERT_TRUE(e.redo().done);
        EXPECT_EQ(e.chart(), states[k].first) << k;
        EXPECT_EQ(e.selection(), states[k].second) << k;
    }
    EXPECT_EQ(e.redo().message, "nothing to redo");
}

TEST(chart_editor, modified_since_opened_or_saved)
{
    const std::string dir = scratch_dir();
    chart_editor e(read_chart(example("toggle")), dir + "/toggle.gt");
    EXPECT_FALSE(e.modified());
    // An arrow move alone does not mark the chart modified.
    e.move_down();
    EXPECT_FALSE(e.modified());
    ASSERT_TRUE(e.add_sequence().done);
    EXPECT_TRUE(e.modified());
    ASSERT_TRUE(e.save().gt_written);
    EXPECT_FALSE(e.modified());
    e.undo();
    EXPECT_TRUE(e.modified());
    e.redo();
    // Redoing back to the saved chart counts as unmodified again: modified compares against the
    // saved state rather than counting changes.
    EXPECT_FALSE(e.modified());
    e.undo();
    e.select(step1);
    ASSERT_TRUE(e.toggle_initial().done);  // the saved chart cannot be redone any more
    EXPECT_TRUE(e.modified());
}

TEST(chart_editor, dragged_elements_keep_their_links)
{
    for (const ref moved : {step1, tr1}) {
        const auto held = toggle_editor(step0);
        chart_editor& e = *held;
        // Dragging to cell (12, 9): every link line ending at the moved element must end at 12 and
        // 9 times link_units_per_cell, its last two coordinates.
        ASSERT_TRUE(e.move_element(moved, 12, 9).done);
        const tpen_fichier& c = e.chart();
        EXPECT_TRUE(every_pair_drawn(c));
        const int type = moved.what == ref::step ? lien_graphique_elem::to_step : lien_graphique_elem::to_transition;
        for (const lien_graphique& l : c.table_liens)
            for (const lien_graphique_elem& sub : l.ma_liste_liens_elem())
                if (sub.type_of_link() == type && sub.ident() == moved.index) {
                    const std::vector<long>& line = sub.my_line().my_coords();
                    EXPECT_EQ(line[line.size() - 2], 12 * link_units_per_cell);
                    EXPECT_EQ(line.back(), 9 * link_units_per_cell);
                }
        // Cells (0, 0) and (-1, 4) are refused as targets.
        EXPECT_FALSE(e.move_element(moved, 0, 0).done);
        EXPECT_FALSE(e.move_element(moved, -1, 4).done);
    }
}

TEST(chart_editor, a_new_element_is_placed_and_the_drawing_kept)
{
    const auto held = toggle_editor(step1);
    chart_editor& e = *held;
    const tpen_fichier before = e.chart();
    ASSERT_TRUE(e.add_sequence().done);
    const tpen_fichier& c = e.chart();
    // Adding a sequence after step 1 must keep every existing step where it was. It gives the new
    // step 2 and transition 2 a position other than (0, 0) without overlapping anything at the
    // smallest layout scale.
    for (std::size_t s = 0; s < before.table_etapes.size(); ++s)
        EXPECT_EQ(std::pair(c.table_etapes[s].x, c.table_etapes[s].y),
                  std::pair(before.table_etapes[s].x, before.table_etapes[s].y));
    EXPECT_NE(std::pair(c.table_etapes[2].x, c.table_etapes[2].y), std::pair(0, 0));
    EXPECT_NE(std::pair(c.table_transitions[2].x, c.table_transitions[2].y), std::pair(0, 0));
    EXPECT_EQ(c.table_liens[0], before.table_liens[0]);  // transition 0's links do not change
    EXPECT_TRUE(every_pair_drawn(c));
    EXPECT_TRUE(chart_overlaps(c, layout_scale_min).empty());
}

TEST(chart_editor, L_lays_the_chart_out_from_scratch)
{
    for (const char* name : {"toggle", "parallel", "sorting"}) {
        chart_editor e(read_chart(example(name)), "x.gt");
        // The expected chart is the same chart with its geometry forgotten and laid out again, so
        // L must equal a layout from scratch and not a touch-up of the old one.
        tpen_fichier expected = e.chart();
        forget_geometry(expected);
        lay_out_chart(expected);
        ASSERT_TRUE(e.lay_out_all().done);
        EXPECT_EQ(e.chart(), expected) << name;
    }
}

struct names_case {
    const char* text;
    std::vector<std::string> undeclared;
};

TEST(chart_editor, undeclared_names_are_offered)
{
    const auto held = toggle_editor(step0);
    chart_editor& e = *held;
    // Names already declared, step variables, timers, numbers and keywords in any case are not
    // offered. A repeated undeclared name is offered once, in order of first appearance, and a
    // priority prefix is skipped.
    const names_case cases[] = {
        {"a and b", {"b"}},
        {"not lamp or X1 or 5s/X1 or X7", {}},
        {"door_open AND NOT door_open xor 1 or T3 or N2 or EXPORTED_ZX1", {"door_open"}},
        {"<2> c + (d . c)", {"c", "d"}},
        {"e.f or g", {"g"}},
    };
    for (const names_case& c : cases)
        EXPECT_EQ(e.undeclared_names(c.text), c.undeclared) << c.text;
}

TEST(chart_editor, declaring_inputs_and_outputs)
{
    const auto held = toggle_editor(step0);
    chart_editor& e = *held;
    // true declares an event input and false a bool input, as the checks below show. The new
    // inputs go after the chart's existing input, so "b" lands at index 1 and "c" last.
    ASSERT_TRUE(e.declare_input("b", true).done);
    ASSERT_TRUE(e.declare_input("c", false).done);
    ASSERT_TRUE(e.declare_output("horn").done);
    EXPECT_EQ(e.chart().table_inputs.back(), gt_declaration_variables("bool", "c"));
    EXPECT_EQ(e.chart().table_inputs[1], gt_declaration_variables("event", "b"));
    EXPECT_EQ(e.chart().table_outputs.back(), gt_declaration_variables("bool", "horn"));
    // "a" is already an input of the chart, so declaring it as an output is refused as a
    // duplicate.
    EXPECT_EQ(e.declare_output("a").message, "\"a\" is declared already");
    EXPECT_EQ(e.declare_input("", true).message, "a signal needs a name");
}

}  // namespace
