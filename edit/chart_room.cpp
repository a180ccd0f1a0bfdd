#include "chart_room.h"

#include "chart_edits.h"
#include "chart_layout.h"

#include <algorithm>
#include <optional>

namespace {

// The view's scales that the layout keeps free of overlaps.
constexpr int checked_scales[] = {20, 25, 30, 40, 50};
// Far more cells than any text needs: a bound on the work, not a limit met.
constexpr int most_moves = 400;

struct push {
    drawn_owner what;
    int dx = 0, dy = 0;
};

std::vector<overlap_pair> overlaps_at_view_scales(const tpen_fichier& chart)
{
    std::vector<overlap_pair> all;
    for (int s : checked_scales) {
        const std::vector<overlap_pair> at = chart_overlap_pairs(chart, s);
        all.insert(all.end(), at.begin(), at.end());
    }
    return all;
}

std::pair<int, int> grid_of(const tpen_fichier& chart, const drawn_owner& o)
{
    const auto k = static_cast<std::size_t>(o.index);
    if (o.what == drawn_owner::step)
        return {chart.table_etapes[k].x, chart.table_etapes[k].y};
    return {chart.table_transitions[k].x, chart.table_transitions[k].y};
}

// What `pusher` meeting `other` moves: `other`, right or down away from
// it; a link is dropped, to be drawn again;
// nothing for what lies left of or above the pusher, nor for the grown
// element itself.
std::optional<push> away(const tpen_fichier& chart, const drawn_owner& pusher, const drawn_owner& other,
                         const drawn_owner& grown)
{
    if (other == grown)
        return std::nullopt;
    if (other.what == drawn_owner::link)
        return push{other};
    const auto [px, py] = grid_of(chart, pusher);
    const auto [ox, oy] = grid_of(chart, other);
    if (ox > px)
        return push{other, 1, 0};
    // In the pusher's column, two cells below it at least, as the layout
    // spaces a column, so that the link between them has room.
    if (ox == px && oy < py + 2)
        return push{other, 0, py + 2 - oy};
    if (oy > py)
        return push{other, 0, 1};
    return std::nullopt;
}

// The steps and transitions a link joins.
std::vector<drawn_owner> joined(const tpen_fichier& chart, int link)
{
    std::vector<drawn_owner> ends;
    for (const lien_graphique_elem& e : chart.table_liens[static_cast<std::size_t>(link)].ma_liste_liens_elem())
        ends.push_back({e.type_of_link() == lien_graphique_elem::to_step ? drawn_owner::step : drawn_owner::transition,
                        e.ident()});
    return ends;
}

// A moved element pushes what it meets, and so does a link drawn to it:
// what the link now runs through moves away from the element.
std::optional<push> next_push(const tpen_fichier& chart, const std::vector<drawn_owner>& pushers, const drawn_owner& grown)
{
    const auto pushing = [&](const drawn_owner& o) { return std::find(pushers.begin(), pushers.end(), o) != pushers.end(); };
    const auto from = [&](const drawn_owner& a, const drawn_owner& b) -> std::optional<push> {
        if (pushing(a))
            return away(chart, a, b, grown);
        if (a.what != drawn_owner::link || b.what == drawn_owner::link || pushing(b))
            return std::nullopt;
        for (const drawn_owner& end : joined(chart, a.index))
            if (pushing(end))
                if (const std::optional<push> m = away(chart, end, b, grown))
                    return m;
        return std::nullopt;
    };
    for (const overlap_pair& p : overlaps_at_view_scales(chart)) {
        if (const std::optional<push> m = from(p.first, p.second))
            return m;
        if (const std::optional<push> m = from(p.second, p.first))
            return m;
    }
    return std::nullopt;
}

void apply(tpen_fichier& chart, const push& m)
{
    const auto k = static_cast<std::size_t>(m.what.index);
    switch (m.what.what) {
    case drawn_owner::link: chart.table_liens.erase(chart.table_liens.begin() + m.what.index); break;
    case drawn_owner::step:
        chart.table_etapes[k].x += m.dx;
        chart.table_etapes[k].y += m.dy;
        drop_step_links(chart, m.what.index);
        break;
    case drawn_owner::transition:
        chart.table_transitions[k].x += m.dx;
        chart.table_transitions[k].y += m.dy;
        drop_transition_links(chart, m.what.index);
        break;
    }
}

}  // namespace

void centre_under_join(tpen_fichier& chart, int transition)
{
    // The layout may replace the chart's tables: take the transition after it.
    lay_out_chart(chart);
    const tpen_transition& t = chart.table_transitions[static_cast<std::size_t>(transition)];
    if (t.pre.size() < 2)
        return;
    const auto [lo, hi] = std::minmax_element(t.pre.begin(), t.pre.end(), [&](int a, int b) {
        return chart.table_etapes[static_cast<std::size_t>(a)].x < chart.table_etapes[static_cast<std::size_t>(b)].x;
    });
    const int centre =
        (chart.table_etapes[static_cast<std::size_t>(*lo)].x + chart.table_etapes[static_cast<std::size_t>(*hi)].x) / 2;
    if (centre == t.x)
        return;
    tpen_fichier centred = chart;
    centred.table_transitions[static_cast<std::size_t>(transition)].x = centre;
    drop_transition_links(centred, transition);
    lay_out_chart(centred);
    if (overlaps_at_view_scales(centred).size() <= overlaps_at_view_scales(chart).size())
        chart = std::move(centred);
}

void make_room(tpen_fichier& chart, const tpen_fichier& before, const element_ref& grown)
{
    const drawn_owner g{grown.what == element_ref::transition ? drawn_owner::transition : drawn_owner::step, grown.index};
    const auto meetings = [&g](const tpen_fichier& c) {
        const std::vector<overlap_pair> all = overlaps_at_view_scales(c);
        return std::count_if(all.begin(), all.end(), [&g](const overlap_pair& p) { return p.first == g || p.second == g; });
    };
    // What the user left overlapping, the change does not make worse: it stays.
    const auto now = meetings(chart);
    if (now == 0 || now <= meetings(before))
        return;
    std::vector<drawn_owner> pushers{g};
    // The links drawn again may meet what moved: a few more rounds.
    for (int round = 0, moves = 0; round < 4 && moves < most_moves; ++round) {
        bool changed = false;
        for (; moves < most_moves; ++moves) {
            const std::optional<push> m = next_push(chart, pushers, g);
            if (!m)
                break;
            apply(chart, *m);
            changed = true;
            if (m->what.what != drawn_owner::link && std::find(pushers.begin(), pushers.end(), m->what) == pushers.end())
                pushers.push_back(m->what);
        }
        if (!changed)
            return;
        lay_out_chart(chart);
    }
}
