/*
 * Runs one simulation. The constructor joins chart and automaton and lists the inputs to write
 * before each reaction. prepare builds the reaction engine lazily. go copies the inputs as set,
 * reacts through react_until_stable with the clock as follower when timed, keeps what was given
 * and clears events. Readers turn latch states into step values through the join, and the chart's
 * timers into clock values by name; chart_conditions is built on first use.
 */
#include "simulation.h"

#include "automaton_names.h"
#include "name_hash.h"

#include <unordered_map>

// presented_ starts with one entry per chart input, in the same order as inputs_, so go can copy
// by index; the held-at-zero entries follow as levels at 0.
simulation::simulation(b_automaton& automaton, const tpen_fichier* chart)
    : automaton_(automaton), chart_(chart), join_(join_chart(chart, automaton)), inputs_(join_.inputs.size(), 0),
      clock_(automaton)
{
    for (const chart_input& in : join_.inputs)
        presented_.push_back({in.position, 0, in.event});
    for (int position : join_.held_at_zero)
        presented_.push_back({position, 0, false});
}

void simulation::prepare()
{
    // The engine is built once; later calls do nothing.
    if (engine_)
        return;
    engine_.emplace(automaton_);
    for (const joined_step& step : join_.steps)
        active_entry_.push_back(engine_->output_entry(step.active));
}

// A trace of thousands of steps reads them all at every reaction: one
// look at the vector each.
const std::vector<int>& simulation::active_steps()
{
    prepare();
    active_.clear();
    // After an initialisation the outputs are unknown, so steps are read from their latches
    // through step_active; otherwise the active outputs are read straight from the vector.
    if (engine_->initial_situation()) {
        for (std::size_t s = 0; s < join_.steps.size(); ++s)
            if (step_active(s))
                active_.push_back(static_cast<int>(s));
        return active_;
    }
    const int* vector = engine_->current();
    for (std::size_t s = 0; s < active_entry_.size(); ++s)
        if (active_entry_[s] >= 0 && vector[active_entry_[s]] == 1)
            active_.push_back(static_cast<int>(s));
    return active_;
}

const settled& simulation::go(bool init, int limit)
{
    prepare();
    // Only the first inputs_.size() entries are copied; the held-at-zero ones keep 0.
    for (std::size_t k = 0; k < inputs_.size(); ++k)
        presented_[k].value = inputs_[k];
    react_until_stable(*engine_, init, presented_, limit, settled_, clock_.empty() ? nullptr : &clock_);
    given_.assign(inputs_.begin(), inputs_.end());
    // Events go back to 0 for the next go. When more than one reaction ran, the last one saw an
    // event as 0, since only the first is given it: an event at 1 over three reactions leaves
    // given_ at 0.
    for (std::size_t k = 0; k < inputs_.size(); ++k)
        if (join_.inputs[k].event) {
            inputs_[k] = 0;
            if (settled_.reactions > 1)
                given_[k] = 0;
        }
    return settled_;
}

std::string_view simulation::latch_step_name(int k) const
{
    const int step = join_.latch_step[static_cast<std::size_t>(k)];
    return step >= 0 ? std::string_view(join_.steps[static_cast<std::size_t>(step)].name)
                     : automaton_names::latch_step(automaton_.nom_state_var(k));
}


// Each step's activity from the latches standing for it; unknown (2) for a
// step none stands for.
void simulation::step_values(std::span<const int> state, std::vector<int>& steps) const
{
    // Steps that no latch stands for stay at 2; when two latches stand for one step, the later one
    // wins.
    steps.assign(join_.steps.size(), 2);
    for (std::size_t v = 0; v < state.size() && v < join_.latch_step.size(); ++v)
        if (join_.latch_step[v] >= 0)
            steps[static_cast<std::size_t>(join_.latch_step[v])] = state[v];
}

const std::vector<bool>& simulation::firable()
{
    prepare();
    // The situation reached serves as the steps, with the inputs as set now and the clock's
    // current timer values.
    step_values(engine_->state(), steps_after_);
    chart_conditions& c = conditions();
    return c.firable(inputs_, steps_after_, timer_values(false));
}

const std::vector<std::vector<bool>>& simulation::actions_on()
{
    // settled_.before is the state the last reaction started from; the timers are those presented
    // to that reaction.
    step_values(settled_.before, steps_before_);
    step_values(engine_->state(), steps_after_);
    chart_conditions& c = conditions();
    return c.actions_on(given_, steps_before_, steps_after_, timer_values(true));
}

// The chart's timers are the clock's by name: an automaton from another
// compiler may lack one, which then reads unknown.
chart_conditions& simulation::conditions()
{
    // Dereferences chart_, so it is reached only with a chart.
    if (conditions_)
        return *conditions_;
    conditions_ = std::make_unique<chart_conditions>(*chart_);
    std::unordered_map<std::string_view, int, tq5::name_hash, std::equal_to<>> inputs;
    for (int i = 0; i < automaton_.nb_inputs(); ++i)
        inputs.emplace(automaton_.nom_input(i), i);
    for (const std::string& name : conditions_->timer_names()) {
        const auto found = inputs.find(name);
        // condition_timer_ runs parallel to timer_names(); -1 where the automaton has no input of
        // that name.
        condition_timer_.push_back(found == inputs.end() ? -1 : clock_.of_input(found->second));
    }
    return *conditions_;
}

const std::vector<int>& simulation::timer_values(bool presented)
{
    timer_values_.clear();
    for (int k : condition_timer_)
        timer_values_.push_back(k < 0 ? 2 : presented ? clock_.presented(static_cast<std::size_t>(k)) : clock_.value(static_cast<std::size_t>(k)));
    return timer_values_;
}

std::optional<long long> simulation::time_left(std::span<const int> timers)
{
    std::optional<long long> least;
    // Keeps the least known time: timers with 300 and 120 left give 120; gives nullopt when none
    // is known.
    for (int t : timers) {
        const int k = condition_timer_[static_cast<std::size_t>(t)];
        const std::optional<long long> left = k < 0 ? std::nullopt : clock_.time_left(static_cast<std::size_t>(k));
        if (left && (!least || *left < *least))
            least = left;
    }
    return least;
}

std::optional<long long> simulation::receptivity_time_left(std::size_t t)
{
    return time_left(conditions().receptivity_timers(t));
}

std::optional<long long> simulation::action_time_left(std::size_t s, std::size_t a)
{
    return time_left(conditions().action_timers(s, a));
}
