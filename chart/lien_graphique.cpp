/*
 * Derives a link's place from its sub-links' polylines. The constructor marks each sub-link
 * upstream or downstream from the link's kind. mon_x and ma_largeur use the spread of the
 * sub-links' first x values, and mon_y uses the first y of a transition sub-link.
 */
#include "lien_graphique.h"

lien_graphique::lien_graphique(int convergence, std::vector<lien_graphique_elem> elems)
    : convergence_(convergence), elems_(std::move(elems))
{
    // A convergence leaves its steps and enters its transition; a divergence the reverse.
    for (lien_graphique_elem& e : elems_) {
        const bool step = e.type_of_link() == lien_graphique_elem::to_step;
        // With convergence 1 a step sub-link is upstream and a transition one downstream;
        // otherwise the reverse. The sens each element was built with is replaced.
        e.place(step == (convergence_ == 1) ? lien_graphique_elem::upstream : lien_graphique_elem::downstream);
    }
}

namespace {

constexpr long search_low = 1L << 30;

long first_x(const lien_graphique_elem& e)
{
    const std::vector<long>& c = e.my_line().my_coords();
    // An empty polyline counts as x 0.
    return c.empty() ? 0 : c[0];
}

// Smallest first x (searched from 2^30) and largest (searched from 0).
void first_x_range(const std::vector<lien_graphique_elem>& elems, long& low, long& high)
{
    low = search_low;
    high = 0;
    for (const lien_graphique_elem& e : elems) {
        const long x = first_x(e);
        if (x < low)
            low = x;
        if (x > high)
            high = x;
    }
}

}

long lien_graphique::mon_x() const
{
    if (elems_.empty())
        return 1L << 29;
    long low, high;
    first_x_range(elems_, low, high);
    // The centre of the first x values: 40 and 100 give 70.
    return (low + high) / 2;
}

long lien_graphique::ma_largeur() const
{
    if (elems_.empty())
        return 0;
    long low, high;
    first_x_range(elems_, low, high);
    // The width is the spread of the first x values: 40 and 100 give 60.
    return low == search_low && high == 0 ? 0 : high - low;
}

long lien_graphique::mon_y() const
{
    long y = 0;
    for (const lien_graphique_elem& e : elems_) {
        if (e.type_of_link() != lien_graphique_elem::to_transition)
            continue;
        const std::vector<long>& c = e.my_line().my_coords();
        // The last transition sub-link decides; a polyline of fewer than two numbers gives 0.
        y = c.size() < 2 ? 0 : c[1];
    }
    return y;
}
