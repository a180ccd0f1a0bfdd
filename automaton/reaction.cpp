#include "reaction.h"

#include "message_sink.h"

#include <iostream>

int input_position(const b_automaton& automaton, const std::string& name)
{
    int found = -1;
    for (int j = 0; j < automaton.nb_inputs(); ++j)
        if (automaton.nom_input(j) == name)
            found = j;
    return found;
}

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
    std::cerr << text << '\n';
    tq5::report_alert(text);
}

reaction::reaction(b_automaton& automaton)
    : automaton_(automaton), inputs_at_(2 * automaton.nb_state_vars()),
      outputs_at_(2 * automaton.nb_state_vars() + automaton.nb_inputs())
{
    warn_at_start(automaton_, automaton_.sort());
    const auto n = static_cast<std::size_t>(automaton_.wood_associee()->Nb_bdd_vars());
    current_.assign(n, 0);
    next_.assign(n, 0);
}

int step_latch(const b_automaton& automaton, const std::string& step)
{
    for (int k = 0; k < automaton.nb_state_vars(); ++k) {
        const std::string name = automaton.nom_state_var(k);
        if (name.size() == step.size() + 1 && name.compare(1, std::string::npos, step) == 0)
            return k;
    }
    return -1;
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
        initial_situation_ = initial_situation_ || init_;
        return refused;
    }
    if (automaton_.evaluation_etat_suivant(current_.data(), 1, next_.data()) != 1)
        return failed;
    current_.swap(next_);
    initial_situation_ = false;
    return evaluated;
}
