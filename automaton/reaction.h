// One reaction of the automaton as the simulator performs it. The window and
// the batch runner both react through this class, so they cannot disagree.
#pragma once

#include "b_automaton.h"

#include <span>
#include <string>
#include <vector>

class reaction {
public:
    enum outcome { evaluated, refused, failed };

    // Orders the automaton's equations (which writes the order's dumps to standard error).
    explicit reaction(b_automaton& automaton);

    // Starts a reaction; an initialisation puts the automaton in its initial state first.
    void begin(bool init);
    // Writes automaton input `position`; a negative position is an input the automaton lacks: ignored.
    void set_input(int position, int value);
    // Checks the assertion (0 refuses; 1 and 2 evaluate), then computes the next state.
    // Evaluated: the new vector is current. Refused: the state stays, with the new inputs.
    // Failed: the evaluation could not be made; the automaton has said why.
    outcome end();

    const int* current() const { return current_.data(); }
    // The state variables' entries of the current vector.
    std::span<const int> state() const
    {
        return std::span<const int>(current_.data(), static_cast<std::size_t>(automaton_.nb_state_vars()));
    }
    // True after an initialisation the assertion refused, until a reaction is
    // evaluated: the outputs are then unknown, and the situation to show is
    // the initial one, the steps whose latches start at 1.
    bool initial_situation() const { return initial_situation_; }
    // Whether latch k (its current-state variable) is at 1.
    bool latch_active(int k) const
    {
        return k >= 0 && k < automaton_.nb_state_vars() && current_[static_cast<std::size_t>(k)] == 1;
    }
    // Where automaton output i lies in current(); -1 for no output.
    int output_entry(int i) const { return i >= 0 && i < automaton_.nb_outputs() ? outputs_at_ + i : -1; }
    // Whether automaton output i is active: its entry is exactly 1.
    bool output_active(int i) const
    {
        return i >= 0 && i < automaton_.nb_outputs() && current_[static_cast<std::size_t>(outputs_at_ + i)] == 1;
    }

private:
    b_automaton& automaton_;
    std::vector<int> current_, next_;
    int inputs_at_, outputs_at_;
    bool init_ = false;
    bool initial_situation_ = false;
};
