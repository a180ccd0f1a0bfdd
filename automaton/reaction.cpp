/*
 * Runs one automaton reaction over an int vector indexed by BDD variable. begin optionally loads
 * the initial state, set_input writes inputs, and end checks the assertion, then computes the next
 * vector and swaps it in.
 */
#include "reaction.h"

#include "message_sink.h"

// A loop or an empty model would only show at the first reaction; the user
// learns at once which signals are at fault.
static void warn_at_start(const b_automaton& automaton, const std::list<long>& loop)
{
    const Bddexpressionwood& forest = *automaton.wood_associee();
    std::string text;
    if (!loop.empty()) {
        text = "WARNING: combinational loop through the signals:";
        for (long i : loop)
            text += " " + forest.manager()->Name_var_by_index(i);
    } else if (forest.exp_number() == 0) {
        text = "WARNING: the model is empty: it defines no signal";
    } else {
        return;
    }
    tq5::report_error_alert(text);
}

// The vector holds the state variables' two halves, then inputs, then outputs: with 3 state
// variables and 2 inputs, inputs start at entry 6 and outputs at entry 8.
reaction::reaction(b_automaton& automaton)
    : automaton_(automaton), inputs_at_(2 * automaton.nb_state_vars()),
      outputs_at_(2 * automaton.nb_state_vars() + automaton.nb_inputs())
{
    // sort orders the equations once, and the loop list it returns feeds the start-up warning.
    warn_at_start(automaton_, automaton_.sort());
    const auto n = static_cast<std::size_t>(automaton_.wood_associee()->Nb_bdd_vars());
    current_.assign(n, 0);
    next_.assign(n, 0);
}

void reaction::begin(bool init)
{
    init_ = init;
    if (init)
        automaton_.etat_init(current_.data());
}

void reaction::set_input(int position, int value)
{
    if (position >= 0 && position < automaton_.nb_inputs())
        current_[static_cast<std::size_t>(inputs_at_ + position)] = value;
}

reaction::outcome reaction::end()
{
    if (automaton_.verifie_assertion(current_.data()) == 0) {
        // Stays set across further refused reactions after an initialisation, until one is
        // evaluated.
        initial_situation_ = initial_situation_ || init_;
        return refused;
    }
    if (automaton_.evaluation_etat_suivant(current_.data(), 1, next_.data()) != 1)
        return failed;
    // The old current becomes next's scratch buffer, so a reaction allocates nothing.
    current_.swap(next_);
    initial_situation_ = false;
    return evaluated;
}
