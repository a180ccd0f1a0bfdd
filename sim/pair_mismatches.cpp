#include "pair_mismatches.h"

#include "chart_join.h"

#include <set>

namespace {

std::set<std::string> chart_input_names(const tpen_fichier& chart)
{
    std::set<std::string> names;
    for (int i = 0; i < chart.nbr_inputs(); ++i)
        names.insert(chart.nom_input(i));
    return names;
}

}

std::vector<std::string> pair_mismatches(const tpen_fichier& chart, const b_automaton& automaton,
                                         std::string_view chart_file, std::string_view automaton_file)
{
    const std::string gt(chart_file), blif(automaton_file);
    std::vector<std::string> lines;
    std::set<std::string> steps;
    for (const tpen_etape& e : chart.table_etapes)
        steps.insert(e.nom);
    const std::vector<step_outputs> marks = chart_step_outputs(chart, automaton);
    for (std::size_t i = 0; i < marks.size(); ++i)
        if (marks[i].active < 0) {
            const std::string& step = chart.table_etapes[i].nom;
            lines.push_back("step " + step + " of " + gt + " has no output EXPORTED_ZX" + step + " in " + blif +
                            ": it is never shown active");
        }
    for (const auto& [step, output] : exported_steps(automaton))
        if (!steps.contains(step))
            lines.push_back("output " + automaton.nom_output(output) + " of " + blif + " names no step of " + gt);
    for (int i = 0; i < automaton.nb_state_vars(); ++i)
        if (const std::string name = automaton.nom_state_var(i); !steps.contains(name.substr(1)))
            lines.push_back("latch " + name + " of " + blif + " stands for no step of " + gt);
    for (int position : inputs_missing_from_chart(chart, automaton))
        lines.push_back("input " + automaton.nom_input(position) + " of " + blif + " is not an input of " + gt +
                        ": it is held at 0");
    for (const chart_input& in : chart_inputs(chart, automaton))
        if (in.position < 0)
            lines.push_back("input " + in.name + " of " + gt + " is not an input of " + blif + ": its ticks change nothing");
    return lines;
}

std::string mismatch_summary(const std::vector<std::string>& mismatches, std::string_view chart_file,
                             std::string_view automaton_file)
{
    if (mismatches.empty())
        return "";
    const std::string gt(chart_file), blif(automaton_file);
    std::string text = gt + " and " + blif + " do not match:\n";
    for (const std::string& line : mismatches)
        text += "  - " + line + "\n";
    return text + "were " + gt + " and " + blif + " made from the same chart? compile it again with tq5-compile";
}

std::vector<int> inputs_missing_from_chart(const tpen_fichier& chart, const b_automaton& automaton)
{
    const std::set<std::string> chart_inputs = chart_input_names(chart);
    std::vector<int> missing;
    for (int j = 0; j < automaton.nb_inputs(); ++j)
        if (!chart_inputs.contains(automaton.nom_input(j)))
            missing.push_back(j);
    return missing;
}
