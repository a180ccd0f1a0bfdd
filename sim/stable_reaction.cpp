/*
 * Repeats reactions from fixed inputs until one leaves the state unchanged. Each pass begins a
 * reaction, lets the follower set its timers, writes the inputs, snapshots the state, ends the
 * reaction, and compares the states with note_changes. The result and its vectors are rewritten in
 * place.
 */
#include "stable_reaction.h"

#include <algorithm>

// A reaction changes few of many latches: blocks that compare equal are passed at once.
static void note_changes(std::span<const int> before, std::span<const int> after, std::vector<int>& changing)
{
    changing.clear();
    // With 130 latches the blocks are 0–63, 64–127 and 128–129; only a block that differs is
    // scanned entry by entry, so changing comes out ascending.
    constexpr std::size_t block = 64;
    for (std::size_t b = 0; b < after.size(); b += block) {
        const std::size_t end = std::min(b + block, after.size());
        if (std::equal(after.begin() + static_cast<std::ptrdiff_t>(b), after.begin() + static_cast<std::ptrdiff_t>(end),
                       before.begin() + static_cast<std::ptrdiff_t>(b)))
            continue;
        for (std::size_t i = b; i < end; ++i)
            if (after[i] != before[i])
                changing.push_back(static_cast<int>(i));
    }
}

void react_until_stable(reaction& r, bool init, std::span<const reaction_input> inputs, int limit, settled& result,
                        state_follower* follower)
{
    result.outcome = reaction::evaluated;
    result.reactions = 0;
    result.stable = false;
    result.changing.clear();
    std::vector<int>& before = result.before;
    do {
        // Only the first reaction can be an initialisation.
        const bool first = result.reactions == 0;
        r.begin(first && init);
        // Told after begin, so that an initialisation's initial state is in place before the
        // timers read it.
        if (follower != nullptr)
            follower->before(r, first && init);
        for (const reaction_input& in : inputs)
            r.set_input(in.position, in.event && !first ? 0 : in.value);
        // Taken after the inputs are written and before end, so it holds the state the reaction
        // starts from.
        before.assign(r.state().begin(), r.state().end());
        result.outcome = r.end();
        ++result.reactions;
        // A refused or failed reaction stops the loop at once; outcome records which.
        if (result.outcome != reaction::evaluated)
            return;
        note_changes(before, r.state(), result.changing);
        if (follower != nullptr && !result.changing.empty())
            follower->changed(result.changing, r.state());
        result.stable = result.changing.empty();
    } while (!result.stable && result.reactions < limit);
}
