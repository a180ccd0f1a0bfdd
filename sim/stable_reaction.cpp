#include "stable_reaction.h"

void react_until_stable(reaction& r, bool init, std::span<const reaction_input> inputs, int limit, settled& result)
{
    result.outcome = reaction::evaluated;
    result.reactions = 0;
    result.stable = false;
    result.changing.clear();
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
            return;
        result.changing.clear();
        const std::span<const int> after = r.state();
        for (std::size_t i = 0; i < after.size(); ++i)
            if (after[i] != before[i])
                result.changing.push_back(static_cast<int>(i));
        result.stable = result.changing.empty();
    } while (!result.stable && result.reactions < limit);
}
