// Reactions from one set of inputs until the situation is stable: GO, the
// window's "GO until stable" and tq5-run --stable all go through here.
#pragma once

#include "reaction.h"

#include <span>
#include <vector>

// An input written before each reaction. An event is presented to the first
// reaction only (events last one reaction); levels keep their value.
struct reaction_input {
    int position;  // among the automaton's inputs; negative: ignored
    int value;
    bool event;
};

struct settled {
    reaction::outcome outcome = reaction::evaluated;  // of the last reaction performed
    int reactions = 0;                                 // reactions performed, the last included
    bool stable = false;                               // the last one left every state variable as it was
    std::vector<int> changing;  // the state variables it changed, when not stable
    std::vector<int> before;    // the state variables' entries before it
};

// Inputs that follow the state, as timers follow their steps: told before
// each reaction (after an initialisation has put the initial state in
// place) and of the state variables each evaluated reaction changed.
class state_follower {
public:
    virtual void before(reaction& r, bool init) = 0;
    virtual void changed(std::span<const int> variables, std::span<const int> state) = 0;

protected:
    ~state_follower() = default;
};

// Performs reactions until one leaves the state unchanged, at most `limit`
// of them (at least one); stops at once on a refused or failed reaction.
// `init` makes the first one an initialisation. `result` is rewritten in
// place, so that its vectors are allocated once for a whole run.
void react_until_stable(reaction& r, bool init, std::span<const reaction_input> inputs, int limit, settled& result,
                        state_follower* follower = nullptr);
