// The clock of a timed automaton. Its timer inputs (automaton_names.h) are
// driven from the activity runs of their steps: a run of step n lasts from
// the date of the reaction that activated it to the date of the one that
// left it, and T1/Xn/T2 holds at date d when some run that lasted at least
// T1 (or still runs) has start + T1 <= d < end + T2. Dates are whole
// milliseconds. A timer changes only at a start + T1 or an end + T2, so the
// clock keeps each timer's next change in a queue: moving the date and
// following a reaction cost what changes, not what the automaton holds.
#pragma once

#include "b_automaton.h"
#include "reaction.h"
#include "stable_reaction.h"

#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

class timer_clock final : public state_follower {
public:
    explicit timer_clock(const b_automaton& automaton);

    bool empty() const { return timers_.empty(); }
    std::size_t size() const { return timers_.size(); }
    // The timer driving automaton input `position`; -1 for none.
    int of_input(int position) const { return timer_of_input_[static_cast<std::size_t>(position)]; }

    long long now() const { return now_; }
    // Moves the date forward to `date`, taking every change up to it.
    void advance(long long date);
    // The least date after now() at which a timer changes, as the runs stand.
    std::optional<long long> next_change();

    // Timer k's value for the next reaction, and the one the last reaction read.
    bool value(std::size_t k) const { return timers_[k].value; }
    bool presented(std::size_t k) const { return timers_[k].presented; }
    // Milliseconds until timer k changes, when it is counting.
    std::optional<long long> time_left(std::size_t k) const;

    // Before each reaction: an initialisation restarts every run at now()
    // from the initial latches; then the timers that changed are written.
    void before(reaction& r, bool init) override;
    // After a reaction at now() that changed these latches.
    void changed(std::span<const int> latches, std::span<const int> state) override;

private:
    static constexpr long long never = -1;

    struct timer {
        int latch;
        int input;
        long long before, after;
        long long hold = 0;    // the latest end + T2 of a run that lasted T1; 0: none since a restart
        long long due = never; // its next change
        bool value = false;
        bool presented = false;  // as written in the reaction's inputs
        bool dirty = false;      // to be written before the next reaction
    };
    struct run {
        bool active = false;
        long long start = 0;
    };

    bool value_at(const timer& t, long long date) const;
    long long next_change_after(const timer& t, long long date) const;
    void refresh(std::size_t k);
    void compact();
    void push(long long due, std::size_t k);
    void pop();

    std::vector<timer> timers_;
    std::vector<run> runs_;                   // by latch
    std::vector<std::size_t> of_latch_at_;    // timers of latch v: of_latch_[of_latch_at_[v] .. of_latch_at_[v + 1])
    std::vector<std::size_t> of_latch_;
    std::vector<int> timer_of_input_;
    std::vector<std::size_t> dirty_;
    using entry = std::pair<long long, std::size_t>;  // a due date and its timer
    // A heap on the least date; a vector of its own, so that an
    // initialisation empties it without giving its memory back.
    std::vector<entry> queue_;
    long long now_ = 0;
};
