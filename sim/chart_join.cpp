#include "chart_join.h"

#include <string_view>
#include <unordered_map>

namespace {

constexpr std::string_view active_prefix = "EXPORTED_ZX";
constexpr std::string_view receptive_prefix = "EXPORTED_RE";

// Position of `name` among the automaton's inputs (the last one when several match), or -1.
int input_position(const b_automaton& automaton, const std::string& name)
{
    int found = -1;
    for (int j = 0; j < automaton.nb_inputs(); ++j)
        if (automaton.nom_input(j) == name)
            found = j;
    return found;
}

}

std::vector<chart_input> chart_inputs(const tpen_fichier& chart, const b_automaton& automaton)
{
    std::vector<chart_input> inputs;
    for (int i = 0; i < chart.nbr_inputs(); ++i) {
        const std::string name = chart.nom_input(i);
        inputs.push_back({name, chart.type_input(i) == "event", input_position(automaton, name)});
    }
    return inputs;
}

std::vector<step_outputs> chart_step_outputs(const tpen_fichier& chart, const b_automaton& automaton)
{
    std::unordered_map<std::string, step_outputs> by_step;
    for (int i = 0; i < automaton.nb_outputs(); ++i) {
        const std::string name = automaton.nom_output(i);
        if (name.starts_with(active_prefix))
            by_step[name.substr(active_prefix.size())].active = i;
        else if (name.starts_with(receptive_prefix))
            by_step[name.substr(receptive_prefix.size())].receptive = i;
    }
    std::vector<step_outputs> marks;
    marks.reserve(chart.table_etapes.size());
    for (const tpen_etape& e : chart.table_etapes) {
        const auto found = by_step.find(e.nom);
        marks.push_back(found == by_step.end() ? step_outputs{} : found->second);
        marks.back().latch = step_latch(automaton, e.nom);
    }
    return marks;
}

int step_latch(const b_automaton& automaton, const std::string& step)
{
    for (int k = 0; k < automaton.nb_state_vars(); ++k) {
        const std::string name = automaton.nom_state_var(k);
        if (name.size() == step.size() + 1 && name.compare(1, std::string::npos, step) == 0)
            return k;
    }
    return -1;
}

std::vector<std::pair<std::string, int>> exported_steps(const b_automaton& automaton)
{
    std::vector<std::pair<std::string, int>> steps;
    for (int i = 0; i < automaton.nb_outputs(); ++i) {
        const std::string name = automaton.nom_output(i);
        if (name.starts_with(active_prefix))
            steps.emplace_back(name.substr(active_prefix.size()), i);
    }
    return steps;
}
