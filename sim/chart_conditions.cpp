/*
 * Turns a chart's receptivities and action conditions into functions evaluated over input, step
 * and timer values. The constructor gives every input, step and timer name one variable in a
 * shared BDD manager. It reads each text into a BDD, or keeps the parsed tree when building
 * exceeds a node budget. Texts that fail to parse are recorded in refusals_ and never hold.
 * firable and actions_on fill literals_, then evaluate each text, with 2 standing for unknown.
 */
#include "chart_conditions.h"

#include "automaton_names.h"
#include "chart_expression.h"
#include "parse_exp_bdd.h"

chart_conditions::chart_conditions(const tpen_fichier& chart) : manager_(std::make_unique<bddpp_manager>())
{
    // A name seen before keeps its variable; a new one is appended, and its index is the count
    // minus one.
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
    for (const tpen_transition& t : chart.table_transitions) {
        upstream_.push_back(t.pre);
        // Texts are pushed in chart order, so index t matches transition t and [s][a] matches step
        // s's action a.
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

// The function is built with a budget of nodes in proportion to the text,
// so that a text whose function is exponential in the declaration order
// (pairs of inputs declared apart) cannot stall the window.
chart_conditions::condition chart_conditions::read(const std::string& text, bool empty_is_true, const std::string& what,
                                                   const char* consequence)
{
    chart_expression e = parse_chart_tree(*manager_, text, empty_is_true);
    if (!e.ok) {
        refusals_.push_back(what + " \"" + expression_excerpt(text) + "\" refused (" + e.error + "): " + consequence);
        return {};
    }
    // For a 10-node tree, the budget allows 64 + 40 = 104 nodes beyond those the manager already
    // holds.
    const long budget = 64 + 4 * static_cast<long>(e.tree.nodes.size());
    manager_->set_node_limit(manager_->node_count() + budget);
    condition c;
    for (const std::string& name : e.timers) {
        const auto v = static_cast<std::size_t>(manager_->Index_var_by_name(name));
        if (v >= timer_of_variable_.size())
            timer_of_variable_.resize(v + 1, -1);
        // A timer gets a stable index the first time any text uses it; timer_variable_ maps the
        // index back so set_literals can place the timer's value.
        if (timer_of_variable_[v] < 0) {
            timer_of_variable_[v] = static_cast<int>(timer_names_.size());
            timer_names_.push_back(name);
            timer_variable_.push_back(static_cast<long>(v));
        }
        c.timers.push_back(timer_of_variable_[v]);
    }
    try {
        std::vector<bdd> values;
        // Each node is built from values already computed for its operands, so values.back()
        // belongs to the root.
        for (long place = 0; place <= e.tree.root(); ++place)
            values.push_back(function_of(*manager_, e.tree, place, values));
        c.function = values.back();
    } catch (const bdd_node_limit&) {
        // When the budget runs out, the text is kept as a tree and evaluated node by node instead.
        c.tree = std::move(e.tree);
    }
    manager_->set_node_limit(-1);
    return c;
}

void chart_conditions::set_literals(std::span<const int> inputs, std::span<const int> steps, std::span<const int> timers)
{
    // Every variable starts unknown (2), and values beyond the shorter of each pair of lengths
    // stay unknown.
    literals_.assign(static_cast<std::size_t>(manager_->variable_count()), 2);
    for (std::size_t k = 0; k < input_variable_.size() && k < inputs.size(); ++k)
        literals_[static_cast<std::size_t>(input_variable_[k])] = inputs[k];
    for (std::size_t k = 0; k < step_variable_.size() && k < steps.size(); ++k)
        literals_[static_cast<std::size_t>(step_variable_[k])] = steps[k];
    for (std::size_t k = 0; k < timer_variable_.size() && k < timers.size(); ++k)
        literals_[static_cast<std::size_t>(timer_variable_[k])] = timers[k];
}

bool chart_conditions::holds(const condition& c)
{
    if (c.function)
        return manager_->Bdd_eval_for_literal(*c.function, literals_) == 1;
    // A refused text has neither a function nor a tree, so it never holds.
    return c.tree && tree_value(*c.tree) == 1;
}

// Operands come before their operators in the tree: one pass in order.
int chart_conditions::tree_value(const expression_tree& tree)
{
    using kind = expression_tree::kind;
    tree_values_.resize(tree.nodes.size());
    const auto value = [this](long place) { return tree_values_[static_cast<std::size_t>(place)]; };
    for (std::size_t k = 0; k < tree.nodes.size(); ++k) {
        const expression_tree::node& n = tree.nodes[k];
        const int a = n.left >= 0 ? value(n.left) : 0, b = n.right >= 0 ? value(n.right) : 0;
        int v = 2;
        switch (n.op) {
        case kind::zero: v = 0; break;
        case kind::one: v = 1; break;
        case kind::variable: v = literals_[static_cast<std::size_t>(n.variable)]; break;
        case kind::negation: v = a == 2 ? 2 : 1 - a; break;
        // In this three-valued logic, 0 and 2 give 0 because a false operand decides the result,
        // while 1 and 2 give 2.
        case kind::conjunction: v = a == 0 || b == 0 ? 0 : a == 1 && b == 1 ? 1 : 2; break;
        case kind::disjunction: v = a == 1 || b == 1 ? 1 : a == 0 && b == 0 ? 0 : 2; break;
        case kind::exclusion: v = a == 2 || b == 2 ? 2 : a ^ b; break;
        case kind::equivalence: v = a == 2 || b == 2 ? 2 : 1 - (a ^ b); break;
        }
        tree_values_[k] = v;
    }
    // An empty tree counts as unknown, which holds treats as false.
    return tree_values_.empty() ? 2 : tree_values_.back();
}

const std::vector<bool>& chart_conditions::firable(std::span<const int> inputs, std::span<const int> steps,
                                                   std::span<const int> timers)
{
    set_literals(inputs, steps, timers);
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
                                                                   std::span<const int> before, std::span<const int> after,
                                                                   std::span<const int> timers)
{
    // Conditions are evaluated on step activity after the firing.
    set_literals(inputs, after, timers);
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
