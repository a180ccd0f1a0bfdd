/*
 * Carries out chart edits for a selection (an element_ref): each command checks the selection's
 * kind and its arguments, and either refuses with a reason or changes the chart's tables and
 * succeeds. Commands that add, remove or move steps and transitions end in `placed`, so the layout
 * gives new elements a place and every step-transition pair a link; edits to texts, numbers and
 * the initial flag leave geometry alone. A transition lives in both table_transitions and
 * table_transitions_lues, and every change to its number, receptivity or position writes both. The
 * selection is passed by reference and is moved onto the new element, or computed before a removal
 * while the old indices still hold.
 */
#include "chart_commands.h"

#include "chart_edits.h"
#include "chart_layout.h"
#include "chart_moves.h"
#include "chart_placing.h"
#include "chart_room.h"
#include "gt_writer.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace {

// Turns a table index into a subscript; nothing here checks its range, so callers pass indices
// they have validated or taken from the chart.
std::size_t at(int k)
{
    return static_cast<std::size_t>(k);
}

// A failed result carrying the reason shown to the user; the chart is left as it was in every
// refusal below.
edit_result refused(std::string why)
{
    return {false, std::move(why)};
}

const edit_result done{};

// New elements get their place and every step-transition pair its link.
edit_result placed(tpen_fichier& chart)
{
    lay_out_chart(chart);
    return done;
}

// Places the new transition below the step, then joins the step before it; returns the
// transition's index.
int new_transition_after(tpen_fichier& chart, int step)
{
    const grid_place p = place_after_step(chart, step);
    const int t = add_transition(chart, p.x, p.y);
    join_before(chart, step, t);
    return t;
}

int new_step_after(tpen_fichier& chart, int transition)
{
    const grid_place p = place_after_transition(chart, transition);
    const int s = add_step(chart, p.x, p.y);
    join_after(chart, transition, s);
    return s;
}

// Adds a transition and then a step after it; the selection lands on the new transition, not on
// the step.
edit_result sequence_after_step(tpen_fichier& chart, element_ref& selection)
{
    const int t = new_transition_after(chart, selection.index);
    new_step_after(chart, t);
    selection = {element_ref::transition, t};
    return placed(chart);
}

edit_result step_after_transition(tpen_fichier& chart, element_ref& selection)
{
    selection = {element_ref::step, new_step_after(chart, selection.index)};
    return placed(chart);
}

// Called only once writable_string has refused the whole text; finds the first character refused
// on its own. A printable one is quoted as is, any other as its byte value: a tab, if refused,
// shows as "byte 9".
edit_result text_refusal(std::string_view text)
{
    const auto bad = std::find_if(text.begin(), text.end(), [](char c) { return !writable_string(std::string_view(&c, 1)); });
    const std::string shown = *bad >= ' ' && *bad <= '~' ? std::string(1, *bad) : "byte " + std::to_string(static_cast<unsigned char>(*bad));
    return refused("a chart file cannot hold \"" + shown + "\" in a text (printable characters except \" - @ ^ |)");
}

// Trims spaces and tabs only; a text of blanks alone gives an empty string, e.g. "  o1 \t" gives
// "o1".
std::string blank_trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// The first output with exactly that name, or -1 when none has it.
int output_index(const tpen_fichier& chart, std::string_view name)
{
    for (int o = 0; o < chart.nbr_outputs(); ++o)
        if (chart.table_outputs[at(o)].nom() == name)
            return o;
    return -1;
}

// A number as the chart file writes one: digits, no leading zero.
template <class Number> bool read_number(std::string_view text, Number& value)
{
    // A lone "0" passes; "07" and "" do not.
    if (text.empty() || (text.size() > 1 && text[0] == '0'))
        return false;
    // The whole text must be consumed, so "12a" fails; a sign such as "-3" is rejected by the test
    // on value, and anything above int's largest value is refused even when read into a long.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= 0 &&
           value <= std::numeric_limits<int>::max();
}

// Step names are strings, so the number is rewritten by to_string before comparing; renaming a
// step to its own number succeeds without change.
edit_result step_number(tpen_fichier& chart, int s, std::string_view number)
{
    long value = 0;
    if (!read_number(number, value))
        return refused("a step number is a whole number from 0, without leading zeros");
    const std::string name = std::to_string(value);
    if (chart.table_etapes[at(s)].nom == name)
        return done;
    if (chart.ident_etape(name) >= 0)
        return refused("step " + name + " exists already");
    chart.table_etapes[at(s)].nom = name;
    return done;
}

// The scan below also meets this transition, but an equal number on it has already returned
// success.
edit_result transition_number(tpen_fichier& chart, int t, std::string_view number)
{
    int value = 0;
    if (!read_number(number, value))
        return refused("a transition number is a whole number from 0, without leading zeros");
    if (chart.table_transitions[at(t)].numero == value)
        return done;
    for (const tpen_transition& other : chart.table_transitions)
        if (other.numero == value)
            return refused("transition " + std::to_string(value) + " exists already");
    chart.table_transitions[at(t)].numero = value;
    chart.table_transitions_lues[at(t)].ident = value;
    return done;
}

// Where the selection goes when a step leaves: a step before it, else the
// first step.
element_ref after_step_removal(const tpen_fichier& chart, int gone)
{
    // The first step upstream of the removed step, through its incoming transitions; indices above
    // the removed one drop by one once it is gone, e.g. removing step 3 turns step 5 into 4.
    for (int t : chart.table_etapes[at(gone)].pre)
        for (int p : chart.table_transitions[at(t)].pre)
            if (p != gone)
                return {element_ref::step, p > gone ? p - 1 : p};
    // Otherwise the first step that remains, and nothing when the removed step was the last.
    if (chart.nbr_etapes() > 1)
        return {element_ref::step, 0};
    return {};
}

// Removing a transition shifts no step index, so an upstream step, else a downstream one, else
// step 0, is taken as it stands.
element_ref after_transition_removal(const tpen_fichier& chart, int gone)
{
    const tpen_transition& t = chart.table_transitions[at(gone)];
    if (!t.pre.empty())
        return {element_ref::step, *t.pre.begin()};
    if (!t.post.empty())
        return {element_ref::step, *t.post.begin()};
    return chart.nbr_etapes() > 0 ? element_ref{element_ref::step, 0} : element_ref{};
}

// Swaps the initial and non-initial variant of each pair of step types; -1 marks a type with no
// such variant.
int toggled_type(int type)
{
    switch (type) {
    case tpen_etape::IS: return tpen_etape::NS;
    case tpen_etape::NS: return tpen_etape::IS;
    case tpen_etape::ES: return tpen_etape::EIS;
    case tpen_etape::EIS: return tpen_etape::ES;
    case tpen_etape::SES: return tpen_etape::SEIS;
    case tpen_etape::SEIS: return tpen_etape::SES;
    default: return -1;
    }
}

}  // namespace

// An empty selection always counts as existing; an action needs its step index and its place among
// that step's actions both in range.
bool exists(const tpen_fichier& chart, const element_ref& e)
{
    switch (e.what) {
    case element_ref::none: return true;
    case element_ref::step: return e.index >= 0 && e.index < chart.nbr_etapes();
    case element_ref::transition: return e.index >= 0 && at(e.index) < chart.table_transitions.size();
    case element_ref::action:
        return e.index >= 0 && e.index < chart.nbr_etapes() && e.action_index >= 0 &&
               at(e.action_index) < chart.table_etapes[at(e.index)].actions.size();
    }
    return false;
}

// From a step this adds a transition and a step; from a transition, the step alone.
edit_result add_sequence(tpen_fichier& chart, element_ref& selection)
{
    if (selection.what == element_ref::step)
        return sequence_after_step(chart, selection);
    if (selection.what == element_ref::transition)
        return step_after_transition(chart, selection);
    return refused(selection.what == element_ref::none ? "nothing is selected" : "an action has no sequence: select its step");
}

// Another transition after a step that already has one makes the step an OR divergence.
edit_result add_or_branch(tpen_fichier& chart, element_ref& selection)
{
    if (selection.what != element_ref::step)
        return refused(selection.what == element_ref::transition ? "a transition has no OR branch: select a step"
                                                                 : "select a step for an OR branch");
    return sequence_after_step(chart, selection);
}

// Another step after a transition that already has one makes it an AND divergence.
edit_result add_and_branch(tpen_fichier& chart, element_ref& selection)
{
    if (selection.what != element_ref::transition)
        return refused(selection.what == element_ref::step ? "a step has no AND branch: select a transition"
                                                           : "select a transition for an AND branch");
    return step_after_transition(chart, selection);
}

// From a step, a new transition goes from it to the target step; from a transition, the target
// step is joined before it, refusing one joined already, and the transition is recentred under its
// join.
edit_result link_to(tpen_fichier& chart, element_ref& selection, int step_index)
{
    if (step_index < 0 || step_index >= chart.nbr_etapes())
        return refused("there is no step at place " + std::to_string(step_index));
    if (selection.what == element_ref::step) {
        const int t = new_transition_after(chart, selection.index);
        join_after(chart, t, step_index);
        selection = {element_ref::transition, t};
        return placed(chart);
    }
    if (selection.what != element_ref::transition)
        return refused("select a step or a transition to link from");
    if (chart.table_transitions[at(selection.index)].pre.count(step_index) != 0)
        return refused("step " + chart.table_etapes[at(step_index)].nom + " is before " +
                       element_words(chart, selection) + " already");
    join_before(chart, step_index, selection.index);
    centre_under_join(chart, selection.index);
    return placed(chart);
}

// Only writability is checked here; the text is stored unparsed, trimmed of nothing.
edit_result set_receptivity(tpen_fichier& chart, const element_ref& selection, std::string_view text)
{
    if (selection.what != element_ref::transition)
        return refused("select a transition to edit its receptivity");
    if (!writable_string(text))
        return text_refusal(text);
    chart.table_transitions[at(selection.index)].receptivite = text;
    chart.table_transitions_lues[at(selection.index)].receptivite = text;
    return done;
}

// An action selection carries its step's index, so a new action goes on the same step either way.
// Checks run in order: output, qualifier, condition.
edit_result add_action(tpen_fichier& chart, const element_ref& selection, std::string_view output, int qualifier,
                       std::string_view condition)
{
    if (selection.what != element_ref::step && selection.what != element_ref::action)
        return refused("select a step to add an action");
    const int o = output_index(chart, blank_trimmed(output));
    if (o < 0)
        return refused("\"" + blank_trimmed(output) + "\" is not an output of the chart: declare it first");
    if (qualifier != tpen_action::qualifier_N && qualifier != tpen_action::qualifier_P)
        return refused("an action's qualifier is N or P");
    if (!writable_string(condition))
        return text_refusal(condition);
    // A blank condition is "always", written as the chart format writes it.
    const std::string when = blank_trimmed(condition).empty() ? "1" : std::string(condition);
    add_step_action(chart, selection.index, tpen_action(o, qualifier, when));
    return done;
}

// The selection falls back to the step whenever an action of that step was selected, not only the
// removed one.
edit_result remove_action(tpen_fichier& chart, element_ref& selection, int step_index, int action_index)
{
    if (!exists(chart, {element_ref::action, step_index, action_index}))
        return refused("there is no such action");
    remove_step_action(chart, step_index, action_index);
    if (selection.what == element_ref::action && selection.index == step_index)
        selection = {element_ref::step, step_index};
    return done;
}

edit_result set_number(tpen_fichier& chart, const element_ref& selection, std::string_view number)
{
    if (selection.what == element_ref::step)
        return step_number(chart, selection.index, blank_trimmed(number));
    if (selection.what == element_ref::transition)
        return transition_number(chart, selection.index, blank_trimmed(number));
    return refused("select a step or a transition to number it");
}

// The next selection is worked out before removal, while indices still refer to the chart as it
// was; an action's removal returns before any layout.
edit_result remove(tpen_fichier& chart, element_ref& selection)
{
    const element_ref gone = selection;
    switch (gone.what) {
    case element_ref::none: return refused("nothing is selected");
    case element_ref::action: return remove_action(chart, selection, gone.index, gone.action_index);
    case element_ref::step:
        selection = after_step_removal(chart, gone.index);
        remove_step(chart, gone.index);
        break;
    case element_ref::transition:
        selection = after_transition_removal(chart, gone.index);
        remove_transition(chart, gone.index);
        break;
    }
    return placed(chart);
}

edit_result toggle_initial(tpen_fichier& chart, const element_ref& selection)
{
    if (selection.what != element_ref::step)
        return refused("select a step to make it initial or not");
    tpen_etape& e = chart.table_etapes[at(selection.index)];
    const int type = toggled_type(e.type);
    if (type < 0)
        return refused("a macro-step or its expansion's steps cannot be initial");
    e.type = type;
    return done;
}

// The moved element's links are dropped so that the layout draws them anew from its new place.
edit_result move_element(tpen_fichier& chart, const element_ref& e, int x, int y)
{
    if (e.what != element_ref::step && e.what != element_ref::transition)
        return refused(e.what == element_ref::action ? "an action moves with its step" : "nothing to move");
    if (!exists(chart, e))
        return refused("there is no such element");
    if (x < 0 || y < 0 || x > coordinate_bound || y > coordinate_bound || (x == 0 && y == 0))
        return refused("an element is drawn from (0, 1) or (1, 0) to (" + std::to_string(coordinate_bound) + ", " +
                       std::to_string(coordinate_bound) + ")");
    if (e.what == element_ref::step) {
        chart.table_etapes[at(e.index)].x = x;
        chart.table_etapes[at(e.index)].y = y;
        drop_step_links(chart, e.index);
    } else {
        chart.table_transitions[at(e.index)].x = chart.table_transitions_lues[at(e.index)].x = x;
        chart.table_transitions[at(e.index)].y = chart.table_transitions_lues[at(e.index)].y = y;
        drop_transition_links(chart, e.index);
    }
    return placed(chart);
}

// Every element loses its place, then the whole chart is laid out from scratch.
edit_result lay_out_all(tpen_fichier& chart)
{
    forget_geometry(chart);
    return placed(chart);
}

// A name may be declared only once across inputs and outputs together; the type is stored as
// passed, without a check.
edit_result declare_signal(tpen_fichier& chart, std::string_view name, const char* type, bool input)
{
    const std::string plain = blank_trimmed(name);
    if (plain.empty())
        return refused("a signal needs a name");
    if (!writable_string(plain))
        return text_refusal(plain);
    for (const auto* table : {&chart.table_inputs, &chart.table_outputs})
        for (const gt_declaration_variables& d : *table)
            if (d.nom() == plain)
                return refused("\"" + plain + "\" is declared already");
    (input ? chart.table_inputs : chart.table_outputs).emplace_back(type, plain);
    return done;
}
