#include "reaction.h"

reaction::reaction(b_automaton& automaton)
    : automaton_(automaton), inputs_at_(2 * automaton.nb_state_vars()),
      outputs_at_(2 * automaton.nb_state_vars() + automaton.nb_inputs())
{
    automaton_.sort();
    const auto n = static_cast<std::size_t>(automaton_.wood_associee()->Nb_bdd_vars());
    current_.assign(n, 0);
    next_.assign(n, 0);
}

void reaction::begin(bool init)
{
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
    if (automaton_.verifie_assertion(current_.data()) == 0)
        return refused;
    if (automaton_.evaluation_etat_suivant(current_.data(), 1, next_.data()) != 1)
        return failed;
    current_.swap(next_);
    return evaluated;
}
