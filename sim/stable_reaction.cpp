#include "stable_reaction.h"

settled react_until_stable(reaction& r, bool init, std::span<const reaction_input> inputs, int limit)
{
    settled result{reaction::evaluated, 0, false, {}, {}};
    std::vector<int>& before = result.before;
    do {
        const bool first = result.reactions == 0;
        r.begin(first && init);
        for (const reaction_input& in : inputs)
            r.set_input(in.position, in.event && !first ? 0 : in.value);
        before.assign(r.state().begin(), r.state().end());
        result.outcome = r.end();
        ++result.reactions;
        if (result.outcome != reaction::evaluated)
            return result;
        result.changing.clear();
        const std::span<const int> after = r.state();
        for (std::size_t i = 0; i < after.size(); ++i)
            if (after[i] != before[i])
                result.changing.push_back(static_cast<int>(i));
        result.stable = result.changing.empty();
    } while (!result.stable && result.reactions < limit);
    return result;
}

std::string state_step_name(const b_automaton& automaton, int state_variable)
{
    const std::string name = automaton.nom_state_var(state_variable);
    return name.starts_with('X') ? name.substr(1) : name;
}
