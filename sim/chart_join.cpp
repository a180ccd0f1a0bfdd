/*
 * Builds the join between a chart and its automaton by name. join_inputs fills the input list and
 * the automaton inputs held at zero, then join_steps attaches each step's active and receptive
 * outputs and its latch, and maps every latch back to a step. The two functions write different
 * fields of the join, and each matches names through a local hash table of positions. Without a
 * chart, inputs and steps come from the automaton alone. Timer inputs are never joined, since the
 * clock sets them.
 */
#include "chart_join.h"

#include "automaton_names.h"
#include "name_hash.h"

#include <string_view>
#include <unordered_map>

namespace {

namespace names = automaton_names;

// Names to positions; a name given twice means its last position.
using name_index = std::unordered_map<std::string_view, int, tq5::name_hash, std::equal_to<>>;

// operator[] overwrites, so a repeated name keeps its last position: names a, b, a give a → 2.
template <class Name> name_index index_of(int count, Name name)
{
    name_index index;
    index.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        index[name(i)] = i;
    return index;
}

// Gives -1 for a name not in the index, the join's mark for "none".
int find(const name_index& index, std::string_view name)
{
    const auto found = index.find(name);
    return found == index.end() ? -1 : found->second;
}

void join_inputs(const tpen_fichier* chart, const b_automaton& a, chart_join& j)
{
    // The clock drives the timers: they are no one's to set.
    const auto timer = [&a](int i) { return names::is_timer_form(a.nom_input(i)); };
    // Without a chart, each non-timer automaton input becomes a level at its own position, and
    // nothing is held at zero.
    if (chart == nullptr) {
        for (int i = 0; i < a.nb_inputs(); ++i)
            if (!timer(i))
                j.inputs.push_back({a.nom_input(i), false, i});
        return;
    }
    const name_index automaton_inputs = index_of(a.nb_inputs(), [&](int i) -> std::string_view { return a.nom_input(i); });
    for (int i = 0; i < chart->nbr_inputs(); ++i) {
        const gt_declaration_variables& d = chart->table_inputs[static_cast<std::size_t>(i)];
        // An input is an event only when its declared type is exactly "event"; its position is -1
        // when the automaton has no input of that name.
        j.inputs.push_back({d.nom(), d.typev() == "event", find(automaton_inputs, d.nom())});
    }
    const name_index chart_inputs = index_of(chart->nbr_inputs(), [&](int i) -> std::string_view {
        return chart->table_inputs[static_cast<std::size_t>(i)].nom();
    });
    // An automaton input the chart does not declare, other than a timer, is listed to be held at
    // 0.
    for (int i = 0; i < a.nb_inputs(); ++i)
        if (find(chart_inputs, a.nom_input(i)) < 0 && !timer(i))
            j.held_at_zero.push_back(i);
}

// Names keep the first position given to them here, as a search from the front would.
template <class Name> name_index first_index_of(int count, Name name)
{
    // emplace leaves an existing entry alone, so names a, b, a give a → 0.
    name_index index;
    index.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        index.emplace(name(i), i);
    return index;
}

void join_steps(const tpen_fichier* chart, const b_automaton& a, chart_join& j)
{
    // Both marks of a step are gathered under the step's name, since its active and receptive
    // outputs may come in any order, and either may be missing.
    std::unordered_map<std::string_view, joined_step, tq5::name_hash, std::equal_to<>> marks;
    for (int i = 0; i < a.nb_outputs(); ++i) {
        const std::string& name = a.nom_output(i);
        if (const auto step = names::marked_step(name, names::active_prefix)) {
            marks[*step].active = i;
            // Only without a chart do the active outputs create the steps, in output order; with a
            // chart, the steps come from its table after this loop.
            if (chart == nullptr)
                j.steps.push_back({std::string(*step)});
        } else if (const auto r = names::marked_step(name, names::receptive_prefix)) {
            marks[*r].receptive = i;
        } else if (!names::is_exported(name)) {
            j.shown_outputs.push_back(i);
        }
    }
    if (chart != nullptr)
        for (const tpen_etape& e : chart->table_etapes)
            j.steps.push_back({e.nom});
    // Indexed by the step name each latch stands for; when two latches name the same step, the
    // first one is kept.
    const name_index latches = first_index_of(a.nb_state_vars(), [&](int k) { return names::latch_step(a.nom_state_var(k)); });
    for (joined_step& step : j.steps) {
        if (const auto found = marks.find(step.name); found != marks.end()) {
            step.active = found->second.active;
            step.receptive = found->second.receptive;
        }
        // A step with no marks keeps the -1 defaults of joined_step.
        step.latch = find(latches, step.name);
    }
    // Built only once j.steps is complete, because its views point into the steps' names.
    const name_index steps = first_index_of(static_cast<int>(j.steps.size()),
                                            [&](int s) -> std::string_view { return j.steps[static_cast<std::size_t>(s)].name; });
    j.latch_step.reserve(static_cast<std::size_t>(a.nb_state_vars()));
    // Each latch gets the step of its name, or -1 when no step has that name.
    for (int k = 0; k < a.nb_state_vars(); ++k)
        j.latch_step.push_back(find(steps, names::latch_step(a.nom_state_var(k))));
}

}

chart_join join_chart(const tpen_fichier* chart, const b_automaton& automaton)
{
    chart_join j;
    join_inputs(chart, automaton, j);
    join_steps(chart, automaton, j);
    return j;
}
