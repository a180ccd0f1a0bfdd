/*
 * Works out where an arrow key takes the selection. Up and down follow the selected step's or
 * transition's post or pre set to the element there drawn furthest left. Left and right gather the
 * elements beside it, sort them by x and then by table place, and take its neighbour. An action
 * moves as its step does, and with nothing selected any arrow selects the first step. Every
 * refusal is a sentence that names the element through element_words.
 */
#include "chart_moves.h"

#include <algorithm>
#include <set>
#include <vector>

namespace {

std::size_t at(int k)
{
    return static_cast<std::size_t>(k);
}

// Ordered by x first, then by table place, so equal x goes to the lower place: (5, 7) sorts before
// (5, 9) and after (4, 12).
struct place {
    int x;
    int index;
    friend auto operator<=>(const place&, const place&) = default;
};

// The element of the set drawn furthest left; -1 for an empty set.
template <class Position> int leftmost(const std::set<int>& elements, Position x_of)
{
    std::vector<place> order;
    for (int e : elements)
        order.push_back({x_of(e), e});
    // min_element gives the smallest x, and the lowest place among equal x.
    return order.empty() ? -1 : std::min_element(order.begin(), order.end())->index;
}

int step_x(const tpen_fichier& chart, int s)
{
    return chart.table_etapes[at(s)].x;
}

int transition_x(const tpen_fichier& chart, int t)
{
    return chart.table_transitions[at(t)].x;
}

// The steps beside a step: after the same transition, before the same
// transition, or first after a transition of the same choice.
std::set<int> step_branches(const tpen_fichier& chart, int s)
{
    // The step itself is in the set so that beside can find it there.
    std::set<int> out{s};
    const tpen_etape& e = chart.table_etapes[at(s)];
    for (int t : e.pre) {
        const tpen_transition& tr = chart.table_transitions[at(t)];
        // Other steps after the same transition: the branches of a parallel block.
        out.insert(tr.post.begin(), tr.post.end());
        // For each step before the transition, the leftmost step after each transition leaving it:
        // the heads of a choice's branches.
        for (int p : tr.pre)
            for (int u : chart.table_etapes[at(p)].post)
                if (const int first = leftmost(chart.table_transitions[at(u)].post, [&](int v) { return step_x(chart, v); });
                    first >= 0)
                    out.insert(first);
    }
    for (int t : e.post) {
        const tpen_transition& tr = chart.table_transitions[at(t)];
        // Steps before the same transition: the branches that join into it.
        out.insert(tr.pre.begin(), tr.pre.end());
    }
    return out;
}

// The transitions beside a transition: leaving the same step, entering the
// same step, or first in a branch of the same parallel block.
std::set<int> transition_branches(const tpen_fichier& chart, int t)
{
    // The transition itself is in the set so that beside can find it there.
    std::set<int> out{t};
    const tpen_transition& tr = chart.table_transitions[at(t)];
    for (int p : tr.pre) {
        const tpen_etape& e = chart.table_etapes[at(p)];
        // Other transitions leaving the same step: the branches of a choice.
        out.insert(e.post.begin(), e.post.end());
        // For each transition entering the step, the leftmost transition after each step it leads
        // to: the first transition of each parallel branch.
        for (int u : e.pre)
            for (int r : chart.table_transitions[at(u)].post)
                if (const int first = leftmost(chart.table_etapes[at(r)].post, [&](int v) { return transition_x(chart, v); });
                    first >= 0)
                    out.insert(first);
    }
    for (int q : tr.post) {
        const tpen_etape& e = chart.table_etapes[at(q)];
        // Transitions entering the same step: branches that meet there.
        out.insert(e.pre.begin(), e.pre.end());
    }
    return out;
}

template <class Position>
int beside(const std::set<int>& branches, int from, bool right, Position x_of)
{
    std::vector<place> order;
    for (int e : branches)
        order.push_back({x_of(e), e});
    std::sort(order.begin(), order.end());
    // `from` is always in `branches`, since both builders put it there first, so `here` points at
    // a real entry.
    const auto here = std::find_if(order.begin(), order.end(), [&](const place& p) { return p.index == from; });
    if (right)
        return here + 1 < order.end() ? (here + 1)->index : -1;
    return here != order.begin() ? (here - 1)->index : -1;
}

move_target along(const tpen_fichier& chart, const element_ref& from, bool down)
{
    const char* const way = down ? " to move down to" : " to move up to";
    if (from.what == element_ref::step) {
        const tpen_etape& e = chart.table_etapes[at(from.index)];
        // Down follows the step's post set and up its pre set; of several transitions, the one
        // drawn furthest left is taken.
        const int t = leftmost(down ? e.post : e.pre, [&](int v) { return transition_x(chart, v); });
        if (t < 0)
            return {{}, element_words(chart, from) + " has no transition" + way};
        return {{element_ref::transition, t}, {}};
    }
    const tpen_transition& tr = chart.table_transitions[at(from.index)];
    const int s = leftmost(down ? tr.post : tr.pre, [&](int v) { return step_x(chart, v); });
    if (s < 0)
        return {{}, element_words(chart, from) + " has no step" + way};
    return {{element_ref::step, s}, {}};
}

move_target across(const tpen_fichier& chart, const element_ref& from, bool right)
{
    const bool step = from.what == element_ref::step;
    const int to = step ? beside(step_branches(chart, from.index), from.index, right, [&](int v) { return step_x(chart, v); })
                        : beside(transition_branches(chart, from.index), from.index, right,
                                 [&](int v) { return transition_x(chart, v); });
    if (to < 0)
        return {{}, element_words(chart, from) + " has no branch to the " + (right ? "right" : "left")};
    return {{step ? element_ref::step : element_ref::transition, to}, {}};
}

}  // namespace

// Steps are named by their nom and transitions by their numero, not by their place in the table.
std::string element_words(const tpen_fichier& chart, const element_ref& e)
{
    switch (e.what) {
    case element_ref::step: return "step " + chart.table_etapes[at(e.index)].nom;
    case element_ref::transition: return "transition " + std::to_string(chart.table_transitions[at(e.index)].numero);
    case element_ref::action: return "an action of step " + chart.table_etapes[at(e.index)].nom;
    case element_ref::none: break;
    }
    return "nothing";
}

move_target move_from(const tpen_fichier& chart, const element_ref& from, move_way way)
{
    // With nothing selected, any arrow starts at place 0 of the step table.
    if (from.what == element_ref::none) {
        if (chart.nbr_etapes() == 0)
            return {{}, "the chart has no step"};
        return {{element_ref::step, 0}, {}};
    }
    // An action's arrows are its step's.
    const element_ref here = from.what == element_ref::action ? element_ref{element_ref::step, from.index} : from;
    if (way == move_way::down || way == move_way::up)
        return along(chart, here, way == move_way::down);
    return across(chart, here, way == move_way::right);
}
