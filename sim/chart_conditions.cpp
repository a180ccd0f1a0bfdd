#include "chart_conditions.h"

#include "automaton_names.h"
#include "chart_expression.h"
#include "parse_exp_bdd.h"

chart_conditions::chart_conditions(const tpen_fichier& chart) : manager_(std::make_unique<bddpp_manager>())
{
    const auto variable = [this](const std::string& name) {
        const long known = manager_->Index_var_by_name(name);
        if (known >= 0)
            return known;
        manager_->New_var_last(name);
        return manager_->variable_count() - 1;
    };
    for (int i = 0; i < chart.nbr_inputs(); ++i)
        input_variable_.push_back(variable(chart.nom_input(i)));
    for (const tpen_etape& e : chart.table_etapes)
        step_variable_.push_back(variable(automaton_names::step_variable(e.nom)));
    const auto read = [this](const std::string& text, bool empty_is_true, const std::string& what,
                             const char* consequence) -> std::optional<bdd> {
        const chart_expression e = parse_chart_expression(*manager_, text, empty_is_true);
        if (e.ok)
            return e.function;
        refusals_.push_back(what + " \"" + expression_excerpt(text) + "\" refused (" + e.error + "): " + consequence);
        return std::nullopt;
    };
    for (const tpen_transition& t : chart.table_transitions) {
        upstream_.push_back(t.pre);
        receptivities_.push_back(read(t.receptivite, false, "transition " + std::to_string(t.numero) + ": receptivity",
                                      "it is never shown firable"));
    }
    for (const tpen_etape& e : chart.table_etapes) {
        pulse_.emplace_back();
        conditions_.emplace_back();
        for (const tpen_action& a : e.actions) {
            pulse_.back().push_back(a.qualificatif == tpen_action::qualifier_P);
            conditions_.back().push_back(read(a.condition, true,
                                              "step " + e.nom + ", action on " + chart.nom_output(a.ident_output) +
                                                  ": condition",
                                              "it is never shown on"));
        }
    }
}

void chart_conditions::set_literals(std::span<const int> inputs, std::span<const int> steps)
{
    literals_.assign(static_cast<std::size_t>(manager_->variable_count()), 2);
    for (std::size_t k = 0; k < input_variable_.size() && k < inputs.size(); ++k)
        literals_[static_cast<std::size_t>(input_variable_[k])] = inputs[k];
    for (std::size_t k = 0; k < step_variable_.size() && k < steps.size(); ++k)
        literals_[static_cast<std::size_t>(step_variable_[k])] = steps[k];
}

bool chart_conditions::holds(const std::optional<bdd>& f) const
{
    return f && manager_->Bdd_eval_for_literal(*f, literals_) == 1;
}

const std::vector<bool>& chart_conditions::firable(std::span<const int> inputs, std::span<const int> steps)
{
    set_literals(inputs, steps);
    firable_.resize(receptivities_.size());
    for (std::size_t t = 0; t < receptivities_.size(); ++t) {
        bool ready = holds(receptivities_[t]);
        for (int s : upstream_[t])
            ready = ready && s >= 0 && static_cast<std::size_t>(s) < steps.size() && steps[static_cast<std::size_t>(s)] == 1;
        firable_[t] = ready;
    }
    return firable_;
}

const std::vector<std::vector<bool>>& chart_conditions::actions_on(std::span<const int> inputs,
                                                                   std::span<const int> before, std::span<const int> after)
{
    set_literals(inputs, before);
    actions_on_.resize(conditions_.size());
    for (std::size_t s = 0; s < conditions_.size(); ++s) {
        const bool active = s < after.size() && after[s] == 1;
        const bool entered = active && s < before.size() && before[s] == 0;
        actions_on_[s].resize(conditions_[s].size());
        for (std::size_t a = 0; a < conditions_[s].size(); ++a)
            actions_on_[s][a] = active && (!pulse_[s][a] || entered) && holds(conditions_[s][a]);
    }
    return actions_on_;
}
