// One simulation of a chart with its automaton, as every front end drives
// it: the window and tq5-run set the inputs, ask for GO, GO until stable or
// an initialisation, and read the situation reached. The automaton, the
// joins and the chart's own conditions live here, so the front ends keep
// only their widgets, peers, stimuli and traces.
#pragma once

#include "chart_conditions.h"
#include "chart_join.h"
#include "reaction.h"
#include "stable_reaction.h"
#include "timer_clock.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class simulation {
public:
    // `chart` may be null: an automaton read without its chart. Both outlive the simulation.
    simulation(b_automaton& automaton, const tpen_fichier* chart);
    simulation(const simulation&) = delete;
    simulation& operator=(const simulation&) = delete;

    const chart_join& join() const { return join_; }
    const b_automaton& automaton() const { return automaton_; }

    // Orders the automaton's equations, which writes the order's dumps on
    // standard error; the first reaction does it when nothing did before.
    void prepare();

    // Input k of join().inputs for the next reaction (0, 1, or 2 unknown).
    // An event is presented to that reaction only and is 0 again after it;
    // a level keeps its value until set again.
    void set_input(std::size_t k, int value) { inputs_[k] = value; }
    int input(std::size_t k) const { return inputs_[k]; }

    // Performs reactions from the inputs as set: GO with `limit` 1, GO until
    // stable with stable_limit(); `init` makes the first one an
    // initialisation. The answer stays valid until the next call.
    const settled& go(bool init, int limit);
    int stable_limit() const { return 2 * (static_cast<int>(join_.steps.size()) + 1); }
    const settled& last() const { return settled_; }

    // The situation reached. After an initialisation the assertion refused,
    // the outputs are unknown and the steps shown are the initial ones.
    bool step_active(std::size_t s) const
    {
        const joined_step& step = join_.steps[s];
        return engine().initial_situation() ? engine().latch_active(step.latch) : engine().output_active(step.active);
    }
    // The steps active, in join().steps order; rewritten by the next call.
    const std::vector<int>& active_steps();
    bool step_receptive(std::size_t s) const { return engine().output_active(join_.steps[s].receptive); }
    bool output_on(int i) const { return engine().output_active(i); }
    // The step latch k stands for, by name: the chart's step, or the latch's
    // name without its first character when no step of the chart has it.
    std::string_view latch_step_name(int k) const;

    // The chart's own reading of its texts; only with a chart. Built at the
    // first use, so that a run that never colours a chart never parses them.
    chart_conditions& conditions();
    // By transition, for the inputs as set now and the situation reached.
    const std::vector<bool>& firable();
    // By step, then action, for the last reaction performed: the inputs it
    // was given and the situations before and after it.
    const std::vector<std::vector<bool>>& actions_on();

    const reaction& engine() const { return *engine_; }

    // Time. Every reaction has a date in whole milliseconds; reaction 0 is
    // at date 0. An automaton whose inputs include timers (see
    // automaton_names.h) is timed: its timers change only at dates the clock
    // computes, and go() reacts at now().
    bool timed() const { return !clock_.empty(); }
    long long now() const { return clock_.now(); }
    // Moves the clock to `date` (not before now()) without reacting: timers
    // read at the next reaction are those of `date`.
    void advance(long long date) { clock_.advance(date); }
    // The least date after now() at which a timer changes, as the steps stand.
    std::optional<long long> next_timer_change() { return clock_.next_change(); }
    // Milliseconds until a counting timer of transition t's receptivity, or
    // of action a of step s, changes (the nearest when several count); only
    // with a chart.
    std::optional<long long> receptivity_time_left(std::size_t t);
    std::optional<long long> action_time_left(std::size_t s, std::size_t a);

private:
    void step_values(std::span<const int> state, std::vector<int>& steps) const;
    const std::vector<int>& timer_values(bool presented);
    std::optional<long long> time_left(std::span<const int> timers);

    b_automaton& automaton_;
    const tpen_fichier* chart_;
    chart_join join_;
    std::optional<reaction> engine_;
    std::unique_ptr<chart_conditions> conditions_;
    std::vector<int> inputs_;
    std::vector<reaction_input> presented_;
    std::vector<int> given_;  // the inputs the last reaction was given
    settled settled_;
    std::vector<int> steps_before_, steps_after_;
    std::vector<int> active_entry_;  // by step: where its EXPORTED_ZX output lies in the vector, -1: none
    std::vector<int> active_;
    timer_clock clock_;
    std::vector<int> condition_timer_;  // by timer of the chart's conditions: the clock's, -1: none
    std::vector<int> timer_values_;
};
