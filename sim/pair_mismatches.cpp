/*
 * Lists in plain sentences what a chart and its automaton fail to share, reading the join already
 * made between them. The lines come in a fixed order: steps without an active output, active
 * outputs naming no chart step, latches standing for no step, automaton inputs held at zero, then
 * chart inputs the automaton lacks. mismatch_summary wraps these lines in a heading and a hint,
 * and gives an empty string when there are none.
 */
#include "pair_mismatches.h"

#include "automaton_names.h"
#include "name_hash.h"

#include <unordered_set>

std::vector<std::string> pair_mismatches(const tpen_fichier& chart, const b_automaton& automaton, const chart_join& join,
                                         std::string_view chart_file, std::string_view automaton_file)
{
    namespace names = automaton_names;
    const std::string gt(chart_file), blif(automaton_file);
    std::vector<std::string> lines;
    for (const joined_step& step : join.steps)
        if (step.active < 0)
            lines.push_back("step " + step.name + " of " + gt + " has no output " + names::active_output(step.name) +
                            " in " + blif + ": it is never shown active");
    // The chart's own step names are needed because, with a chart, join.steps holds only the
    // chart's steps, so an active output naming any other step never appears in the join.
    std::unordered_set<std::string_view, tq5::name_hash, std::equal_to<>> steps;
    for (const tpen_etape& e : chart.table_etapes)
        steps.insert(e.nom);
    // marked_step gives a name only for outputs bearing the active prefix; every other output is
    // skipped here.
    for (int i = 0; i < automaton.nb_outputs(); ++i)
        if (const auto step = names::marked_step(automaton.nom_output(i), names::active_prefix); step && !steps.contains(*step))
            lines.push_back("output " + automaton.nom_output(i) + " of " + blif + " names no step of " + gt);
    for (std::size_t k = 0; k < join.latch_step.size(); ++k)
        if (join.latch_step[k] < 0)
            lines.push_back("latch " + automaton.nom_state_var(static_cast<int>(k)) + " of " + blif +
                            " stands for no step of " + gt);
    for (int position : join.held_at_zero)
        lines.push_back("input " + automaton.nom_input(position) + " of " + blif + " is not an input of " + gt +
                        ": it is held at 0");
    for (const chart_input& in : join.inputs)
        if (in.position < 0)
            lines.push_back("input " + in.name + " of " + gt + " is not an input of " + blif + ": its ticks change nothing");
    return lines;
}

std::string mismatch_summary(const std::vector<std::string>& mismatches, std::string_view chart_file,
                             std::string_view automaton_file)
{
    // An empty string lets a caller tell "nothing to report" by emptiness alone.
    if (mismatches.empty())
        return "";
    const std::string gt(chart_file), blif(automaton_file);
    std::string text = gt + " and " + blif + " do not match:\n";
    for (const std::string& line : mismatches)
        text += "  - " + line + "\n";
    // The hint is the last line and has no trailing newline.
    return text + "were " + gt + " and " + blif + " made from the same chart? compile it again with tq5-compile";
}
