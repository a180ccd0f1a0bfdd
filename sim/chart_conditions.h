// Which transitions of a chart can fire and which of its actions are on,
// read from the chart's own texts: the receptivities and action conditions
// are parsed once, as the compiler parses them, over the chart's inputs and
// its step variables X<n> and its timers. The window colours the chart with
// these.
#pragma once

#include "bddpp.h"
#include "expression_tree.h"
#include "tpen_fichier.h"

#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

class chart_conditions {
public:
    explicit chart_conditions(const tpen_fichier& chart);
    chart_conditions(const chart_conditions&) = delete;
    chart_conditions& operator=(const chart_conditions&) = delete;

    // One line per text that could not be read, naming its transition or
    // action: such a transition is never firable, such an action never on.
    const std::vector<std::string>& refusals() const { return refusals_; }

    // The timers the texts hold, each once, by their automaton input's name.
    const std::vector<std::string>& timer_names() const { return timer_names_; }
    // The timers a text holds, as places in timer_names().
    std::span<const int> receptivity_timers(std::size_t t) const { return receptivities_[t].timers; }
    std::span<const int> action_timers(std::size_t s, std::size_t a) const { return conditions_[s][a].timers; }

    // Entries are 0, 1 or 2 (unknown): `inputs` one per chart input in
    // declaration order, `steps` one per chart step, `timers` one per
    // timer_names(). Only a certain 1 counts.

    // The answers below are kept in the object and rewritten by the next
    // call, so that a reaction allocates nothing.

    // By transition: every upstream step active and the receptivity true.
    const std::vector<bool>& firable(std::span<const int> inputs, std::span<const int> steps, std::span<const int> timers);

    // By step, then action, after a reaction given `inputs` and `timers`
    // that took the steps from `before` to `after`: the step active after it
    // and the condition true for its inputs, its timers and the steps after
    // it (a condition reads the situation reached); a P action only when its
    // step has just become active.
    const std::vector<std::vector<bool>>& actions_on(std::span<const int> inputs, std::span<const int> before,
                                                     std::span<const int> after, std::span<const int> timers);

private:
    // A text read: its function, or, when the function would be too large
    // in the manager's variable order, the operators as written, read by a
    // three-valued walk that may answer unknown where the function would
    // not (never for certain inputs). Neither: the text was refused.
    struct condition {
        std::optional<bdd> function;
        std::optional<expression_tree> tree;
        std::vector<int> timers;  // places in timer_names_
    };

    condition read(const std::string& text, bool empty_is_true, const std::string& what, const char* consequence);
    void set_literals(std::span<const int> inputs, std::span<const int> steps, std::span<const int> timers);
    bool holds(const condition& c);
    int tree_value(const expression_tree& tree);

    std::vector<std::set<int>> upstream_;           // by transition
    std::vector<std::vector<bool>> pulse_;          // by step, then action: a P action
    std::unique_ptr<bddpp_manager> manager_;        // outlives the functions below
    std::vector<long> input_variable_, step_variable_, timer_variable_;
    std::vector<std::string> timer_names_;
    std::vector<int> timer_of_variable_;  // by manager variable: its place in timer_names_, -1: none
    std::vector<condition> receptivities_;
    std::vector<std::vector<condition>> conditions_;
    std::vector<std::string> refusals_;
    std::vector<int> literals_;  // by manager variable: the values being read
    std::vector<int> tree_values_;  // by tree node, during a walk
    std::vector<bool> firable_;
    std::vector<std::vector<bool>> actions_on_;
};
