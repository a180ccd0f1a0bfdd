/*
 * Drives the automaton's timer inputs from the activity runs of their latches. The constructor
 * links each timer-named input to its latch state variable and groups the timers by latch. After
 * each reaction, changed() starts or ends the runs of latches that flipped and refreshes only
 * their timers. advance() takes due dates from a min-heap, and before() writes changed values into
 * the next reaction. A heap entry counts only while its date equals its timer's due field, so
 * outdated entries are skipped as they surface; before() with init must come first.
 */
#include "timer_clock.h"

#include "automaton_names.h"
#include "duration.h"
#include "name_hash.h"

#include <algorithm>
#include <unordered_map>

timer_clock::timer_clock(const b_automaton& automaton)
    : runs_(static_cast<std::size_t>(automaton.nb_state_vars())),
      timer_of_input_(static_cast<std::size_t>(automaton.nb_inputs()), -1)
{
    // Keys view the automaton's own names; with duplicate names, emplace keeps the first index.
    std::unordered_map<std::string_view, int, tq5::name_hash, std::equal_to<>> latches;
    for (int k = 0; k < automaton.nb_state_vars(); ++k)
        latches.emplace(automaton.nom_state_var(k), k);
    // One slot more than latches: counts go at latch + 1 so that the prefix sum below yields each
    // latch's start offset.
    std::vector<std::size_t> count(runs_.size() + 1, 0);
    for (int i = 0; i < automaton.nb_inputs(); ++i) {
        const auto name = automaton_names::read_timer_name(automaton.nom_input(i), tq5::longest_duration_ms);
        // An input is taken as a timer only when its name reads as one and its latch names a state
        // variable.
        const auto latch = name ? latches.find(name->latch) : latches.end();
        if (latch == latches.end())  // the reader refuses a malformed timer name
            continue;
        timer_of_input_[static_cast<std::size_t>(i)] = static_cast<int>(timers_.size());
        timers_.push_back({latch->second, i, name->before, name->after});
        ++count[static_cast<std::size_t>(latch->second) + 1];
    }
    // Prefix sum, e.g. timer counts 2, 0, 1 for latches 0 to 2 give [0, 2, 2, 3]; the copy then
    // serves as each latch's insertion cursor.
    for (std::size_t v = 1; v < count.size(); ++v)
        count[v] += count[v - 1];
    of_latch_at_ = count;
    of_latch_.resize(timers_.size());
    for (std::size_t k = 0; k < timers_.size(); ++k)
        of_latch_[count[static_cast<std::size_t>(timers_[k].latch)]++] = k;
}

bool timer_clock::value_at(const timer& t, long long date) const
{
    const run& r = runs_[static_cast<std::size_t>(t.latch)];
    // True while a running run has lasted T1, or before a past run's hold ends; e.g. start 1000,
    // T1 500: true from 1500.
    return (r.active && r.start + t.before <= date) || t.hold > date;
}

// The value can change only where the running run reaches T1 or the hold
// ends; either is a change only when the other does not cover it.
long long timer_clock::next_change_after(const timer& t, long long date) const
{
    const run& r = runs_[static_cast<std::size_t>(t.latch)];
    // An inactive run never rises; `never` is -1, below any date.
    const long long rise = r.active ? r.start + t.before : never;
    long long due = never;
    // When the hold reaches the rise, the value is already true there, so the rise changes
    // nothing.
    if (rise > date && t.hold < rise)
        due = rise;
    // E.g. start 0, T1 500, hold 300, date 100: the result is 300 (false), and a later refresh
    // gives 500.
    if (t.hold > date && !(r.active && rise <= t.hold) && (due == never || t.hold < due))
        due = t.hold;
    return due;
}

void timer_clock::refresh(std::size_t k)
{
    timer& t = timers_[k];
    t.value = value_at(t, now_);
    const long long due = next_change_after(t, now_);
    // An unchanged due keeps its queued entry; other older entries become outdated.
    if (due != t.due && due != never)
        push(due, k);
    t.due = due;
    // The flag keeps each timer listed at most once; one that flips back stays listed and is
    // rewritten unchanged.
    if (t.value != t.presented && !t.dirty) {
        t.dirty = true;
        dirty_.push_back(k);
    }
}

// Entries whose timer was rescheduled stay in the queue until they come up;
// a chart whose steps keep changing would pile them up without bound.
void timer_clock::compact()
{
    // Rebuilds only past twice the timers plus 1024 entries, e.g. 1224 for 100 timers.
    if (queue_.size() <= 2 * timers_.size() + 1024)
        return;
    queue_.clear();
    for (std::size_t k = 0; k < timers_.size(); ++k)
        if (timers_[k].due != never)
            queue_.emplace_back(timers_[k].due, k);
    // greater<> makes a min-heap: the front holds the least date.
    std::make_heap(queue_.begin(), queue_.end(), std::greater<>());
}

void timer_clock::push(long long due, std::size_t k)
{
    queue_.emplace_back(due, k);
    std::push_heap(queue_.begin(), queue_.end(), std::greater<>());
}

void timer_clock::pop()
{
    std::pop_heap(queue_.begin(), queue_.end(), std::greater<>());
    queue_.pop_back();
}

void timer_clock::advance(long long date)
{
    // The date never goes back.
    now_ = std::max(now_, date);
    // refresh only schedules dates after now_, so the loop ends.
    while (!queue_.empty() && queue_.front().first <= now_) {
        const auto [due, k] = queue_.front();
        pop();
        if (timers_[k].due == due)
            refresh(k);
    }
}

std::optional<long long> timer_clock::next_change()
{
    // Every due comes from next_change_after, so the live front lies after now().
    while (!queue_.empty() && timers_[queue_.front().second].due != queue_.front().first)
        pop();
    if (queue_.empty())
        return std::nullopt;
    return queue_.front().first;
}

std::optional<long long> timer_clock::time_left(std::size_t k) const
{
    if (timers_[k].due == never)
        return std::nullopt;
    // E.g. due 2500 at now 2000 gives 500.
    return timers_[k].due - now_;
}

void timer_clock::before(reaction& r, bool init)
{
    if (init) {
        const std::span<const int> state = r.state();
        for (std::size_t v = 0; v < runs_.size(); ++v)
            runs_[v] = {state[v] == 1, now_};
        // Every due is reset to never, so each refresh pushes a fresh entry.
        queue_.clear();
        // The initial state leaves every input unknown: each timer is written.
        for (std::size_t k = 0; k < timers_.size(); ++k) {
            // A hold of 0 is past for every date from 0 on.
            timers_[k].hold = 0;
            timers_[k].due = never;
            refresh(k);
            if (!timers_[k].dirty) {
                timers_[k].dirty = true;
                dirty_.push_back(k);
            }
        }
    }
    for (std::size_t k : dirty_) {
        timer& t = timers_[k];
        r.set_input(t.input, t.value ? 1 : 0);
        t.presented = t.value;
        t.dirty = false;
    }
    dirty_.clear();
}

void timer_clock::changed(std::span<const int> latches, std::span<const int> state)
{
    for (int v : latches) {
        run& r = runs_[static_cast<std::size_t>(v)];
        const bool active = state[static_cast<std::size_t>(v)] == 1;
        if (active == r.active)
            continue;
        const std::span<const std::size_t> timers(of_latch_.data() + of_latch_at_[static_cast<std::size_t>(v)],
                                                  of_latch_.data() + of_latch_at_[static_cast<std::size_t>(v) + 1]);
        // A run ending after at least T1 holds until now + T2, never shortening a later hold; e.g.
        // start 1000, T1 500, end 2000, T2 300: hold 2300.
        if (!active)
            for (std::size_t k : timers)
                if (now_ - r.start >= timers_[k].before && timers_[k].after > 0)
                    timers_[k].hold = std::max(timers_[k].hold, now_ + timers_[k].after);
        r = {active, active ? now_ : r.start};
        for (std::size_t k : timers)
            refresh(k);
    }
    // Once per reaction, after all refreshes.
    compact();
}
