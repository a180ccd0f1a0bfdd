// The lines of a drawn chart, checked as a reader sees them: two links that
// meet read as one unless they join a common step or transition, and a line
// through a step or a transition reads as entering it. Everything here is in
// link units, so that the answer holds at every scale.
#include "chart_layout.h"

#include "chart_geometry.h"
#include "element_name.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>

namespace {

constexpr long cell = link_units_per_cell;

struct segment {
    long x0, y0, x1, y1;  // x0 <= x1 and y0 <= y1: segments are level or upright
    int link;
    bool junction = false;  // a double bar, where sub-links join
};

struct element_box {
    long x0, y0, x1, y1;
    int element;  // a step, or steps + a transition
};

// A length in link units as grid units, in decimals when it needs them.
std::string grid(long v)
{
    std::string text = std::to_string(v / cell);
    if (const long rest = (v < 0 ? -v : v) % cell; rest != 0) {
        text = (v < 0 && v / cell == 0 ? "-" : "") + text + "." + std::to_string(100 + rest * 100 / cell).substr(1);
        if (text.back() == '0')
            text.pop_back();
    }
    return text;
}

class line_sheet {
public:
    explicit line_sheet(const tpen_fichier& chart) : chart_(chart) {}
    std::vector<line_fault> faults();

private:
    int steps() const { return chart_.nbr_etapes(); }
    int transitions() const { return static_cast<int>(chart_.table_transitions.size()); }
    std::string link_name(int k) const;
    void add(long xa, long ya, long xb, long yb, int link, bool junction = false);
    void draw_link(int k);
    void draw_elements();
    bool related(int a, int b) const;
    void meet(const segment& a, const segment& b);
    void level_meetings(std::map<long, std::vector<segment>>& lines, bool level);
    void crossing_meetings();
    void through_elements();

    const tpen_fichier& chart_;
    std::vector<std::vector<int>> joins_;  // by link: the elements it joins, sorted
    std::vector<element_box> junctions_;  // by link: where its sub-links join
    std::map<long, std::vector<segment>> level_, upright_;  // by y, by x
    std::vector<segment> slanted_;
    std::vector<element_box> elements_;
    std::vector<line_fault> found_;
};

std::string line_sheet::link_name(int k) const
{
    std::string name = "link " + std::to_string(k) + " (";
    const std::vector<int>& j = joins_[static_cast<std::size_t>(k)];
    for (std::size_t i = 0; i < j.size(); ++i)
        name += (i > 0 ? ", " : "") + element_name(chart_, j[i]);
    return name + ")";
}

void line_sheet::add(long xa, long ya, long xb, long yb, int link, bool junction)
{
    if (xa == xb && ya == yb)
        return;
    const segment s{std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb), link, junction};
    if (ya == yb)
        level_[ya].push_back(s);
    else if (xa == xb)
        upright_[xa].push_back(s);
    else
        slanted_.push_back({xa, ya, xb, yb, link});
}

// A sub-link into a step stops at the square's edge, as the view draws it;
// a junction of more than two sub-links is a double bar, reaching half a
// cell beyond its ends.
void line_sheet::draw_link(int k)
{
    const lien_graphique& l = chart_.table_liens[static_cast<std::size_t>(k)];
    std::vector<int>& joins = joins_[static_cast<std::size_t>(k)];
    for (const lien_graphique_elem& e : l.ma_liste_liens_elem()) {
        const bool to_step = e.type_of_link() == lien_graphique_elem::to_step;
        joins.push_back(to_step ? e.ident() : steps() + e.ident());
        const std::vector<long>& c = e.my_line().my_coords();
        for (std::size_t i = 2; i + 1 < c.size(); i += 2) {
            long yb = c[i + 1];
            if (i + 2 >= c.size() && to_step && c[i] == c[i - 2])
                yb += c[i - 1] < yb ? -cell / 2 : cell / 2;
            add(c[i - 2], c[i - 1], c[i], yb, k);
        }
    }
    std::sort(joins.begin(), joins.end());
    joins.erase(std::unique(joins.begin(), joins.end()), joins.end());
    const junction_bar b = link_bar(l.mon_x(), l.mon_y(), l.ma_largeur(), cell);
    if (l.nombre_sousliens() > 2) {
        for (const long y : {b.y - b.half_gap, b.y + b.half_gap})
            add(b.left - b.overhang, y, b.left + b.length + b.overhang, y, k, true);
        junctions_[static_cast<std::size_t>(k)] = {b.left - b.overhang, b.y - b.half_gap, b.left + b.length + b.overhang,
                                                   b.y + b.half_gap, k};
    } else {
        add(b.left, b.y, b.left + b.length, b.y, k);
        junctions_[static_cast<std::size_t>(k)] = {b.left, b.y, b.left + b.length, b.y, k};
    }
}

void line_sheet::draw_elements()
{
    const auto box = [this](long x, long y, const rect& r, int e) {
        elements_.push_back({cell * x + r.x, cell * y + r.y, cell * x + r.x + r.w, cell * y + r.y + r.h, e});
    };
    for (int s = 0; s < steps(); ++s)
        box(chart_.table_etapes[static_cast<std::size_t>(s)].x, chart_.table_etapes[static_cast<std::size_t>(s)].y,
            step_square(cell), s);
    for (int t = 0; t < transitions(); ++t)
        box(chart_.table_transitions[static_cast<std::size_t>(t)].x, chart_.table_transitions[static_cast<std::size_t>(t)].y,
            transition_bar(cell), steps() + t);
}

bool line_sheet::related(int a, int b) const
{
    if (a == b)
        return true;
    const std::vector<int>&p = joins_[static_cast<std::size_t>(a)], &q = joins_[static_cast<std::size_t>(b)];
    for (auto i = p.begin(), j = q.begin(); i != p.end() && j != q.end();) {
        if (*i == *j)
            return true;
        *i < *j ? ++i : ++j;
    }
    return false;
}

// Two segments of unrelated links that share a point: a crossing when a level
// one and an upright one cross strictly inside both, so away from where
// either bends, neither is a double bar and the point lies half a cell or
// more from both links' junctions; a meeting otherwise.
void line_sheet::meet(const segment& a, const segment& b)
{
    if (related(a.link, b.link))
        return;
    const segment& level = a.y0 == a.y1 ? a : b;
    const segment& upright = a.y0 == a.y1 ? b : a;
    bool crossing = !a.junction && !b.junction && level.y0 == level.y1 && upright.x0 == upright.x1 && level.x0 < upright.x0 &&
                          upright.x0 < level.x1 && upright.y0 < level.y0 && level.y0 < upright.y1;
    const long x = std::max(a.x0, b.x0), y = std::max(a.y0, b.y0);
    const auto clear_of = [x, y](const element_box& j) {
        return std::max({j.x0 - x, x - j.x1, j.y0 - y, y - j.y1}) >= cell / 2;
    };
    crossing = crossing && clear_of(junctions_[static_cast<std::size_t>(a.link)]) &&
               clear_of(junctions_[static_cast<std::size_t>(b.link)]);
    const std::string where = " at (" + grid(x) + ", " + grid(y) + ")";
    found_.push_back({crossing ? line_fault::crossing : line_fault::meeting,
                      link_name(a.link) + (crossing ? " crosses " : " meets ") + link_name(b.link) + where, a.link, b.link});
}

// Lines along one level (or one upright): those that overlap or touch meet.
void line_sheet::level_meetings(std::map<long, std::vector<segment>>& lines, bool level)
{
    const auto lo = [level](const segment& s) { return level ? s.x0 : s.y0; };
    const auto hi = [level](const segment& s) { return level ? s.x1 : s.y1; };
    for (auto& [at, row] : lines) {
        std::sort(row.begin(), row.end(), [&](const segment& p, const segment& q) { return lo(p) < lo(q); });
        for (std::size_t i = 0; i < row.size(); ++i)
            for (std::size_t j = i + 1; j < row.size() && lo(row[j]) <= hi(row[i]); ++j)
                meet(row[i], row[j]);
    }
}

// Each level line against the upright ones in its span, found by their x
// and then by where they begin, no further back than the tallest of them.
void line_sheet::crossing_meetings()
{
    std::map<long, long> tallest;
    for (auto& [x, column] : upright_) {
        std::sort(column.begin(), column.end(), [](const segment& p, const segment& q) { return p.y0 < q.y0; });
        for (const segment& s : column)
            tallest[x] = std::max(tallest[x], s.y1 - s.y0);
    }
    for (const auto& [y, row] : level_)
        for (const segment& h : row)
            for (auto c = upright_.lower_bound(h.x0); c != upright_.end() && c->first <= h.x1; ++c) {
                const long reach = y - tallest[c->first];
                auto v = std::lower_bound(c->second.begin(), c->second.end(), reach,
                                          [](const segment& s, long r) { return s.y0 < r; });
                for (; v != c->second.end() && v->y0 <= y; ++v)
                    if (v->y1 >= y)
                        meet(h, *v);
            }
    // Slanted lines come only from charts drawn by hand: few, compared with every line.
    std::vector<segment> all;
    for (const auto* lines : {&level_, &upright_})
        for (const auto& [at, group] : *lines)
            all.insert(all.end(), group.begin(), group.end());
    const auto side = [](long ax, long ay, long bx, long by, long px, long py) {
        const long long d = static_cast<long long>(bx - ax) * (py - ay) - static_cast<long long>(by - ay) * (px - ax);
        return d > 0 ? 1 : d < 0 ? -1 : 0;
    };
    const auto within = [](long a, long b, long v) { return std::min(a, b) <= v && v <= std::max(a, b); };
    const auto touch = [&](const segment& p, const segment& q) {
        const int d1 = side(p.x0, p.y0, p.x1, p.y1, q.x0, q.y0), d2 = side(p.x0, p.y0, p.x1, p.y1, q.x1, q.y1);
        const int d3 = side(q.x0, q.y0, q.x1, q.y1, p.x0, p.y0), d4 = side(q.x0, q.y0, q.x1, q.y1, p.x1, p.y1);
        if (d1 * d2 < 0 && d3 * d4 < 0)
            return true;
        const auto on = [&](const segment& s, long x, long y) { return within(s.x0, s.x1, x) && within(s.y0, s.y1, y); };
        return (d1 == 0 && on(p, q.x0, q.y0)) || (d2 == 0 && on(p, q.x1, q.y1)) || (d3 == 0 && on(q, p.x0, p.y0)) ||
               (d4 == 0 && on(q, p.x1, p.y1));
    };
    for (std::size_t i = 0; i < slanted_.size(); ++i) {
        for (const segment& s : all)
            if (touch(slanted_[i], s) && !related(slanted_[i].link, s.link))
                found_.push_back({line_fault::meeting, link_name(slanted_[i].link) + " meets " + link_name(s.link), slanted_[i].link, s.link});
        for (std::size_t j = i + 1; j < slanted_.size(); ++j)
            if (touch(slanted_[i], slanted_[j]) && !related(slanted_[i].link, slanted_[j].link))
                found_.push_back({line_fault::meeting, link_name(slanted_[i].link) + " meets " + link_name(slanted_[j].link),
                                  slanted_[i].link, slanted_[j].link});
    }
}

// Elements by the x of their left edge, each list by top; no element is
// wider than a cell nor taller, so a segment looks no further than a cell back.
void line_sheet::through_elements()
{
    std::map<long, std::vector<element_box>> by_x;
    for (const element_box& e : elements_)
        by_x[e.x0].push_back(e);
    for (auto& [x, column] : by_x)
        std::sort(column.begin(), column.end(), [](const element_box& p, const element_box& q) { return p.y0 < q.y0; });
    const auto through = [&](long x0, long y0, long x1, long y1, int link) {
        for (auto c = by_x.lower_bound(x0 - cell); c != by_x.end() && c->first <= x1; ++c) {
            auto e = std::lower_bound(c->second.begin(), c->second.end(), y0 - cell,
                                      [](const element_box& b, long y) { return b.y0 < y; });
            for (; e != c->second.end() && e->y0 <= y1; ++e)
                if (e->x0 <= x1 && x0 <= e->x1 && e->y0 <= y1 && y0 <= e->y1 &&
                    !std::binary_search(joins_[static_cast<std::size_t>(link)].begin(),
                                        joins_[static_cast<std::size_t>(link)].end(), e->element))
                    found_.push_back({line_fault::through, link_name(link) + " passes through " + element_name(chart_, e->element) +
                                                               " at (" + grid(std::max(x0, e->x0)) + ", " +
                                                               grid(std::max(y0, e->y0)) + ")", link, -1});
        }
    };
    for (const auto* lines : {&level_, &upright_})
        for (const auto& [at, group] : *lines)
            for (const segment& s : group)
                through(s.x0, s.y0, s.x1, s.y1, s.link);
    for (const segment& s : slanted_)
        through(std::min(s.x0, s.x1), std::min(s.y0, s.y1), std::max(s.x0, s.x1), std::max(s.y0, s.y1), s.link);
}

std::vector<line_fault> line_sheet::faults()
{
    joins_.resize(chart_.table_liens.size());
    junctions_.resize(chart_.table_liens.size());
    for (int k = 0; k < chart_.nbr_liens(); ++k)
        draw_link(k);
    draw_elements();
    level_meetings(level_, true);
    level_meetings(upright_, false);
    crossing_meetings();
    through_elements();
    // A line along another meets it where both end too: one report is enough.
    std::vector<line_fault> unique;
    std::set<std::string> seen;
    for (line_fault& f : found_)
        if (seen.insert(f.text).second)
            unique.push_back(std::move(f));
    return unique;
}

}

std::vector<line_fault> chart_line_faults(const tpen_fichier& chart)
{
    return line_sheet(chart).faults();
}
