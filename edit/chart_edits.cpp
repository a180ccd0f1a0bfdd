/*
 * Makes low-level edits to the chart while keeping its parallel tables in step. Those tables are
 * the steps with their sets of transitions before and after, the transitions, their as-read copies
 * (one per transition, index for index), the written qualifiers (one per action, ordered by step
 * and then action) and the graphic links, which name elements by table index. Adding appends to
 * every table concerned. Removing erases the element everywhere and lowers by one each index above
 * it, in sets, lists and links. Links touching a transition whose steps change are dropped, not
 * adjusted. The functions index the side tables directly, so they rely on the sizes that
 * complete_tables establishes.
 */
#include "chart_edits.h"

#include <algorithm>
#include <charconv>
#include <numeric>

namespace {

using link_elem = lien_graphique_elem;

// Callers pass indexes already in range.
std::size_t at(int k)
{
    return static_cast<std::size_t>(k);
}

std::size_t action_count(const tpen_fichier& chart)
{
    // This sum is the length the written qualifiers table must have.
    return std::accumulate(chart.table_etapes.begin(), chart.table_etapes.end(), std::size_t(0),
                           [](std::size_t n, const tpen_etape& e) { return n + e.actions.size(); });
}

// The place in the qualifiers as written of a step's first action.
std::size_t first_qualifier(const tpen_fichier& chart, int step)
{
    // For steps with 2, 0 and 3 actions, step 2's first qualifier is at place 2.
    std::size_t k = 0;
    for (int s = 0; s < step; ++s)
        k += chart.table_etapes[at(s)].actions.size();
    return k;
}

void drop_links_where(tpen_fichier& chart, int type, int ident)
{
    // Removes any whole link that names the element anywhere in its list.
    std::erase_if(chart.table_liens, [&](const lien_graphique& l) {
        const auto& elems = l.ma_liste_liens_elem();
        return std::any_of(elems.begin(), elems.end(),
                           [&](const link_elem& e) { return e.type_of_link() == type && e.ident() == ident; });
    });
}

// After the element of that type at `gone` left its table, the links name
// the ones after it by their new places.
void renumber_links(tpen_fichier& chart, int type, int gone)
{
    for (lien_graphique& l : chart.table_liens) {
        std::vector<link_elem> elems;
        for (const link_elem& e : l.ma_liste_liens_elem()) {
            // When transition 2 goes, elements naming transitions 3 and 4 become 2 and 3; elements
            // of other types are unchanged, and those naming `gone` itself are expected to be
            // dropped already.
            const int ident = e.type_of_link() == type && e.ident() > gone ? e.ident() - 1 : e.ident();
            elems.emplace_back(e.type_of_link(), e.sens_of_link(), ident, e.my_line());
        }
        l = lien_graphique(l.convergence(), std::move(elems));
    }
}

std::set<int> renumbered(const std::set<int>& places, int gone)
{
    std::set<int> out;
    // With places {1,3,4} and `gone` 3, the result is {1,3}: 3 is dropped and 4 moves down.
    for (int p : places)
        if (p != gone)
            out.insert(p > gone ? p - 1 : p);
    return out;
}

void renumber_list(std::vector<int>& list, int gone)
{
    // Every occurrence of `gone` is removed before the shift.
    std::erase(list, gone);
    for (int& p : list)
        p = p > gone ? p - 1 : p;
}

}  // namespace

void complete_tables(tpen_fichier& chart)
{
    // The table is rebuilt only when its count differs; one of the right length is kept as read.
    // Rebuilt entries take their steps from the sets, in ascending order.
    if (chart.table_transitions_lues.size() != chart.table_transitions.size()) {
        chart.table_transitions_lues.clear();
        for (const tpen_transition& t : chart.table_transitions)
            chart.table_transitions_lues.emplace_back(t.numero, t.x, t.y, std::vector<int>(t.pre.begin(), t.pre.end()),
                                                      std::vector<int>(t.post.begin(), t.post.end()), t.receptivite);
    }
    if (chart.table_qualificatifs_ecrits.size() != action_count(chart)) {
        chart.table_qualificatifs_ecrits.clear();
        for (const tpen_etape& e : chart.table_etapes)
            for (const tpen_action& a : e.actions)
                chart.table_qualificatifs_ecrits.push_back(a.convert_qualificatif());
    }
}

long next_step_number(const tpen_fichier& chart)
{
    long highest = -1;
    for (const tpen_etape& e : chart.table_etapes) {
        long number = 0;
        // Names are strings: a name that starts with a number counts by that number ("12a" counts
        // as 12), and names that do not start with one are skipped. For names "0", "3" and "x" the
        // result is 4, and a chart with no steps gives 0.
        if (std::from_chars(e.nom.data(), e.nom.data() + e.nom.size(), number).ec == std::errc())
            highest = std::max(highest, number);
    }
    return highest + 1;
}

int next_transition_number(const tpen_fichier& chart)
{
    int highest = -1;
    for (const tpen_transition& t : chart.table_transitions)
        highest = std::max(highest, t.numero);
    return highest + 1;
}

int add_step(tpen_fichier& chart, int x, int y)
{
    // The new step is not initial and has no actions or links; the returned value is its index.
    chart.table_etapes.emplace_back(tpen_etape::NS, next_step_number(chart), x, y, std::vector<tpen_action>{});
    return chart.nbr_etapes() - 1;
}

int add_transition(tpen_fichier& chart, int x, int y)
{
    tpen_transition t(x, y, next_transition_number(chart));
    // A new transition's receptivity is "1", and both transition tables grow together so their
    // indexes stay matched.
    t.receptivite = "1";
    chart.table_transitions_lues.emplace_back(t.numero, x, y, std::vector<int>{}, std::vector<int>{}, t.receptivite);
    chart.table_transitions.push_back(std::move(t));
    return static_cast<int>(chart.table_transitions.size()) - 1;
}

void join_before(tpen_fichier& chart, int step, int transition)
{
    tpen_transition& t = chart.table_transitions[at(transition)];
    // Joining twice does nothing, so the as-read list gets no duplicates. A new join drops the
    // transition's links so they get drawn again.
    if (!t.pre.insert(step).second)
        return;
    chart.table_etapes[at(step)].post.insert(transition);
    chart.table_transitions_lues[at(transition)].liste_etapes_p.push_back(step);
    drop_transition_links(chart, transition);
}

void join_after(tpen_fichier& chart, int transition, int step)
{
    tpen_transition& t = chart.table_transitions[at(transition)];
    if (!t.post.insert(step).second)
        return;
    chart.table_etapes[at(step)].pre.insert(transition);
    chart.table_transitions_lues[at(transition)].liste_etapes_s.push_back(step);
    drop_transition_links(chart, transition);
}

void remove_transition(tpen_fichier& chart, int transition)
{
    drop_transition_links(chart, transition);
    renumber_links(chart, link_elem::to_transition, transition);
    chart.table_transitions.erase(chart.table_transitions.begin() + transition);
    chart.table_transitions_lues.erase(chart.table_transitions_lues.begin() + transition);
    for (tpen_etape& e : chart.table_etapes) {
        e.pre = renumbered(e.pre, transition);
        e.post = renumbered(e.post, transition);
    }
}

void remove_step(tpen_fichier& chart, int step)
{
    // Orphans are the transitions that would lose their only step before or after. They are
    // gathered by their current indexes before anything is erased.
    const tpen_etape& gone = chart.table_etapes[at(step)];
    std::vector<int> orphans;
    for (int t : gone.post)
        if (chart.table_transitions[at(t)].pre.size() == 1)
            orphans.push_back(t);
    for (int t : gone.pre)
        if (chart.table_transitions[at(t)].post.size() == 1)
            orphans.push_back(t);
    std::sort(orphans.begin(), orphans.end());
    // A transition both before and after the step would be gathered twice.
    orphans.erase(std::unique(orphans.begin(), orphans.end()), orphans.end());
    // The links of the transitions that keep other steps are drawn again.
    for (int t : gone.pre)
        drop_transition_links(chart, t);
    for (int t : gone.post)
        drop_transition_links(chart, t);
    // Must run before the step is erased, since it reads `gone`. With steps holding 2 and 3
    // actions, removing step 1 erases places 2 to 4.
    const std::size_t first = first_qualifier(chart, step);
    chart.table_qualificatifs_ecrits.erase(chart.table_qualificatifs_ecrits.begin() + static_cast<std::ptrdiff_t>(first),
                                           chart.table_qualificatifs_ecrits.begin() +
                                               static_cast<std::ptrdiff_t>(first + gone.actions.size()));
    drop_step_links(chart, step);
    renumber_links(chart, link_elem::to_step, step);
    chart.table_etapes.erase(chart.table_etapes.begin() + step);
    // Each transition forgets the step and shifts the higher step indexes, in its sets and in both
    // as-read lists.
    for (std::size_t k = 0; k < chart.table_transitions.size(); ++k) {
        tpen_transition& t = chart.table_transitions[k];
        t.pre = renumbered(t.pre, step);
        t.post = renumbered(t.post, step);
        renumber_list(chart.table_transitions_lues[k].liste_etapes_p, step);
        renumber_list(chart.table_transitions_lues[k].liste_etapes_s, step);
    }
    // Highest first, so that removing one orphan does not shift the indexes of those still to
    // remove.
    for (auto t = orphans.rbegin(); t != orphans.rend(); ++t)
        remove_transition(chart, *t);
}

void add_step_action(tpen_fichier& chart, int step, const tpen_action& action)
{
    tpen_etape& e = chart.table_etapes[at(step)];
    // The qualifier goes at the end of the step's block: with step 0 holding 2 actions and step 1
    // holding 1, a new action of step 1 takes place 3.
    const std::size_t place = first_qualifier(chart, step) + e.actions.size();
    e.actions.push_back(action);
    chart.table_qualificatifs_ecrits.insert(chart.table_qualificatifs_ecrits.begin() + static_cast<std::ptrdiff_t>(place),
                                            action.convert_qualificatif());
}

void remove_step_action(tpen_fichier& chart, int step, int action)
{
    tpen_etape& e = chart.table_etapes[at(step)];
    const std::size_t place = first_qualifier(chart, step) + at(action);
    e.actions.erase(e.actions.begin() + action);
    chart.table_qualificatifs_ecrits.erase(chart.table_qualificatifs_ecrits.begin() + static_cast<std::ptrdiff_t>(place));
}

void drop_step_links(tpen_fichier& chart, int step)
{
    drop_links_where(chart, link_elem::to_step, step);
}

void drop_transition_links(tpen_fichier& chart, int transition)
{
    drop_links_where(chart, link_elem::to_transition, transition);
}
