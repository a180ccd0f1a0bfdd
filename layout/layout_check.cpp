// The geometric check behind the layout's promise: everything the view
// draws for a chart, as pixel rectangles at one scale, compared pairwise.
#include "chart_layout.h"

#include "chart_geometry.h"
#include "element_name.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace {

using pix = long long;

// part_name indexes its array by this enum's value, so a new part needs its name at the same
// position there.
enum class part { square, name, asterisk, condition, qualifier, output, bar, receptivity, number, line, double_bar };

const char* part_name(part p)
{
    static const char* const names[] = {"square", "name", "asterisk", "action condition", "qualifier", "output box",
                                        "bar", "receptivity", "number", "line", "double bar"};
    return names[static_cast<int>(p)];
}

// One rectangle the view paints. owner numbers steps first, then transitions, then links, so one
// int names the element, and owner_of and label split it back by comparing it with steps() and
// steps() + transitions().
struct drawn {
    pix x0, y0, x1, y1;  // [x0, x1) x [y0, y1) in pixels
    int owner;           // step s, steps + transition t, or steps + transitions + link k
    part what;
    int enters = -1;     // for a line: the element its sub-link ends at
};

// Draws one chart at one scale into all_, then compares what it drew. clashes appends to all_ on
// every call, so each sheet answers a single query, which is how chart_overlaps and
// chart_overlap_pairs use it.
class sheet {
public:
    sheet(const tpen_fichier& chart, int scale) : chart_(chart), s_(scale), size_(chart_text_size(scale)) {}
    std::vector<std::string> overlaps();
    std::vector<overlap_pair> overlap_pairs();

private:
    int steps() const { return chart_.nbr_etapes(); }
    int transitions() const { return static_cast<int>(chart_.table_transitions.size()); }
    void add(pix x0, pix y0, pix x1, pix y1, int owner, part what, int enters = -1)
    {
        all_.push_back({std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1), owner, what, enters});
    }
    // A text box is one scale tall and its measured width wide; nothing is added when the text
    // size for this scale is not positive or the text measures zero wide.
    void text(pix x0, pix y0, pix width, int owner, part what)
    {
        if (size_ > 0 && width > 0)
            add(x0, y0, x0 + width, y0 + s_, owner, what);
    }
    void add(pix cx, pix cy, const rect& r, int owner, part what)
    {
        add(cx + r.x, cy + r.y, cx + r.x + r.w, cy + r.y + r.h, owner, what);
    }
    // A stroke one pixel thick: the +1 turns the inclusive end point into an exclusive edge, so
    // (10, 5) to (10, 20) becomes [10, 11) x [5, 21).
    void line(pix xa, pix ya, pix xb, pix yb, int owner, int enters)
    {
        add(std::min(xa, xb), std::min(ya, yb), std::max(xa, xb) + 1, std::max(ya, yb) + 1, owner, part::line, enters);
    }
    pix width(const std::string& t) const { return chart_text_width(static_cast<int>(s_), t); }
    void draw_step(int i);
    void draw_transition(int t);
    void draw_link(int k);
    std::string label(const drawn& d) const;
    drawn_owner owner_of(const drawn& d) const;
    // Every clashing pair of drawn things: the band, then the two in drawing order.
    std::vector<std::tuple<pix, int, int>> clashes();

    const tpen_fichier& chart_;
    pix s_;
    int size_;
    std::vector<drawn> all_;
};

void sheet::draw_step(int i)
{
    const tpen_etape& e = chart_.table_etapes[static_cast<std::size_t>(i)];
    // Element positions are in cells, so a step at x = 3 drawn at scale 20 has its origin at pixel
    // 60.
    const pix s = s_, cx = e.x * s, cy = e.y * s;
    const rect square = step_square(s);
    add(cx, cy, square, i, part::square);
    text(cx + square.x + (square.w - width(e.nom)) / 2, cy + square.y, width(e.nom), i, part::name);
    if (e.type == tpen_etape::SES || e.type == tpen_etape::SEIS) {
        // Only SES and SEIS steps carry the asterisk; its box runs from the left stroke to
        // whichever of the cross and the right stroke reaches further right, plus that stroke's
        // own pixel.
        const asterisk_strokes a = step_asterisk(s);
        add(cx + a.stroke_left, cy + a.cross.y, cx + std::max(a.cross.x + a.cross.w, a.stroke_right) + 1,
            cy + a.cross.y + a.cross.h + 1, i, part::asterisk);
    }
    action_rows rows;
    for (const tpen_action& a : e.actions) {
        // An output index outside 0 to nbr_outputs() - 1 is drawn as "?", and that name's length
        // still sizes the output box.
        const std::string name = a.ident_output >= 0 && a.ident_output < chart_.nbr_outputs()
                                     ? chart_.table_outputs[static_cast<std::size_t>(a.ident_output)].nom()
                                     : "?";
        const action_boxes b = action_at(s, rows.next(a), name.size());
        if (has_condition(a))
            text(cx + b.condition.x, cy + b.condition.y, width(a.condition), i, part::condition);
        const rect q = b.qualifier, o = b.output;
        add(cx, cy, q, i, part::qualifier);
        const std::string qualifier = a.convert_qualificatif();
        text(cx + q.x + (q.w - width(qualifier)) / 2, cy + q.y, width(qualifier), i, part::qualifier);
        add(cx, cy, o, i, part::output);
        text(cx + o.x + (o.w - width(name)) / 2, cy + o.y, width(name), i, part::output);
    }
}

void sheet::draw_transition(int t)
{
    const tpen_transition& tr = chart_.table_transitions[static_cast<std::size_t>(t)];
    const int owner = steps() + t;
    const pix s = s_, cx = tr.x * s, cy = tr.y * s;
    add(cx, cy, transition_bar(s), owner, part::bar);
    const rect r = receptivity_box(s), n = number_box(s);
    text(cx + r.x, cy + r.y, width(tr.receptivite), owner, part::receptivity);
    // The number is right-aligned: its left edge is the box's right edge less the text width.
    const std::string number = "(" + std::to_string(tr.numero) + ")";
    text(cx + n.x + n.w - width(number), cy + n.y, width(number), owner, part::number);
}

void sheet::draw_link(int k)
{
    const lien_graphique& l = chart_.table_liens[static_cast<std::size_t>(k)];
    const int owner = steps() + transitions() + k;
    const pix s = s_;
    for (const lien_graphique_elem& e : l.ma_liste_liens_elem()) {
        const std::vector<long>& c = e.my_line().my_coords();
        // enters uses owner numbering, so a sub-link into transition t is exempt only against
        // owner steps() + t.
        const int enters = e.type_of_link() == lien_graphique_elem::to_step ? e.ident() : steps() + e.ident();
        // Coordinates come as x, y pairs; each two neighbouring points make one segment, and a
        // trailing odd value is ignored.
        const std::size_t points = c.size() / 2;
        for (std::size_t i = 1; i < points; ++i) {
            const pix xa = c[2 * i - 2], ya = c[2 * i - 1], xb = c[2 * i], yb = c[2 * i + 1];
            pix end_y = link_pixels(yb, s);
            // The last segment into a step is pulled back by half a scale toward its start: at
            // scale 20, a segment running down to pixel 200 stops at 190.
            if (i == points - 1 && e.type_of_link() == lien_graphique_elem::to_step)
                end_y += link_pixels(ya, s) < end_y ? -(s / 2) : s / 2;
            line(link_pixels(xa, s), link_pixels(ya, s), link_pixels(xb, s), end_y, owner, enters);
            if (segment_has_arrow(xa, ya, xb, yb, e.sens_of_link())) {
                const arrow_head a = link_arrow(xa, ya, yb, s);
                line(a.left, a.tip_y, a.right, a.wings_y, owner, enters);
            }
        }
    }
    const junction_bar b = link_bar(l.mon_x(), l.mon_y(), l.ma_largeur(), s);
    // More than two sub-links meet at a double bar, a box reaching overhang past both ends and
    // half_gap above and below; two or fewer get a single line, drawn only when it has length.
    if (l.nombre_sousliens() > 2)
        add(b.left - b.overhang, b.y - b.half_gap, b.left + b.length + b.overhang + 1, b.y + b.half_gap + 1, owner,
            part::double_bar);
    else if (b.length > 0)
        line(b.left, b.y, b.left + b.length, b.y, owner, -1);
}

std::string sheet::label(const drawn& d) const
{
    const std::string who = d.owner < steps() + transitions() ? element_name(chart_, d.owner)
                                                              : "link " + std::to_string(d.owner - steps() - transitions());
    return who + " " + part_name(d.what);
}

bool clash(const drawn& a, const drawn& b)
{
    // Nothing clashes with its own element or link, and lines are never compared with lines here.
    if (a.owner == b.owner || (a.what == part::line && b.what == part::line))
        return false;
    // A line may overlap the element it ends at.
    if ((a.what == part::line && a.enters == b.owner) || (b.what == part::line && b.enters == a.owner))
        return false;
    // Half-open boxes clash only when they share area: [0, 10) and [10, 20) touch but do not
    // clash.
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// Boxes are bucketed by bands one cell high and by columns one cell wide;
// lines never meet lines, and a line is only put beside the boxes of its
// own column when vertical, of its bands otherwise, so a long line costs
// no more than a short one. A pair is reported once, at the band where
// both have begun, in the order of a walk band by band.
drawn_owner sheet::owner_of(const drawn& d) const
{
    if (d.owner < steps())
        return {drawn_owner::step, d.owner};
    if (d.owner < steps() + transitions())
        return {drawn_owner::transition, d.owner - steps()};
    return {drawn_owner::link, d.owner - steps() - transitions()};
}

std::vector<std::string> sheet::overlaps()
{
    std::vector<std::string> text;
    for (const auto& [b, i, j] : clashes())
        text.push_back("scale " + std::to_string(s_) + ": " + label(all_[static_cast<std::size_t>(i)]) + " overlaps " +
                       label(all_[static_cast<std::size_t>(j)]));
    return text;
}

std::vector<overlap_pair> sheet::overlap_pairs()
{
    std::vector<overlap_pair> pairs;
    for (const auto& [b, i, j] : clashes())
        pairs.push_back({owner_of(all_[static_cast<std::size_t>(i)]), owner_of(all_[static_cast<std::size_t>(j)])});
    return pairs;
}

std::vector<std::tuple<pix, int, int>> sheet::clashes()
{
    // The drawing order of steps, then transitions, then links fixes the indices in all_, and with
    // them the order in which pairs are reported.
    for (int i = 0; i < steps(); ++i)
        draw_step(i);
    for (int t = 0; t < transitions(); ++t)
        draw_transition(t);
    for (int k = 0; k < chart_.nbr_liens(); ++k)
        draw_link(k);
    // Floor division, negatives included: at scale 20, pixels -1 and -20 fall in cell -1, and
    // pixel -21 in cell -2.
    const auto cell_of = [this](pix v) { return v >= 0 ? v / s_ : -((-v + s_ - 1) / s_); };
    std::map<pix, std::vector<int>> bands, columns;
    std::vector<int> lines;
    for (int i = 0; i < static_cast<int>(all_.size()); ++i) {
        const drawn& d = all_[static_cast<std::size_t>(i)];
        if (d.what == part::line) {
            lines.push_back(i);
            continue;
        }
        // y1 - 1 because edges are exclusive: a box [0, 20) at scale 20 sits in band 0 only.
        for (pix b = cell_of(d.y0); b <= cell_of(d.y1 - 1); ++b)
            bands[b].push_back(i);
        for (pix c = cell_of(d.x0); c <= cell_of(d.x1 - 1); ++c)
            columns[c].push_back(i);
    }
    std::vector<std::tuple<pix, int, int>> found;  // band, then the two in drawing order
    const auto look = [&](int i, int j, pix b) {
        const drawn &p = all_[static_cast<std::size_t>(i)], &q = all_[static_cast<std::size_t>(j)];
        // A pair that shares several bands is reported only in the band of the later of their two
        // tops: tops at 5 and 30 at scale 20 are reported in band 1.
        if (cell_of(std::max(p.y0, q.y0)) == b && clash(p, q))
            found.emplace_back(b, std::min(i, j), std::max(i, j));
    };
    for (const auto& [b, members] : bands)
        for (std::size_t i = 0; i < members.size(); ++i)
            for (std::size_t j = i + 1; j < members.size(); ++j)
                look(members[i], members[j], b);
    // Columns are sorted by top for the search below; tallest is the greatest height of any box,
    // so a box that begins more than tallest above a line ends before the line starts.
    pix tallest = 0;
    for (auto& [c, members] : columns) {
        std::sort(members.begin(), members.end(), [this](int i, int j) {
            return all_[static_cast<std::size_t>(i)].y0 < all_[static_cast<std::size_t>(j)].y0;
        });
        for (int k : members)
            tallest = std::max(tallest, all_[static_cast<std::size_t>(k)].y1 - all_[static_cast<std::size_t>(k)].y0);
    }
    for (int l : lines) {
        const drawn& d = all_[static_cast<std::size_t>(l)];
        // Anything wider than one pixel, level or slanted, is matched through the bands it spans;
        // only upright lines are matched by column.
        if (d.x1 - d.x0 > 1) {
            for (pix b = cell_of(d.y0); b <= cell_of(d.y1 - 1); ++b)
                if (const auto it = bands.find(b); it != bands.end())
                    for (int k : it->second)
                        look(k, l, b);
            continue;
        }
        const auto it = columns.find(cell_of(d.x0));
        if (it == columns.end())
            continue;
        const std::vector<int>& members = it->second;
        // With tallest 40, a line that starts at y = 100 is checked against boxes beginning at 60
        // or later.
        auto k = std::lower_bound(members.begin(), members.end(), d.y0 - tallest,
                                  [this](int m, pix y) { return all_[static_cast<std::size_t>(m)].y0 < y; });
        // Boxes beginning at or below the line's exclusive bottom cannot meet it, and the band
        // passed here always passes look's band test.
        for (; k != members.end() && all_[static_cast<std::size_t>(*k)].y0 < d.y1; ++k)
            look(*k, l, cell_of(std::max(d.y0, all_[static_cast<std::size_t>(*k)].y0)));
    }
    // Sorting the tuples orders the pairs by band, then by drawing index.
    std::sort(found.begin(), found.end());
    return found;
}

}

std::vector<std::string> chart_overlaps(const tpen_fichier& chart, int scale)
{
    // Each call draws the chart afresh at the given scale.
    return sheet(chart, scale).overlaps();
}

std::vector<overlap_pair> chart_overlap_pairs(const tpen_fichier& chart, int scale)
{
    return sheet(chart, scale).overlap_pairs();
}
