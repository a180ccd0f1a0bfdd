/*
 * Computes the pixel box of each chart element from the shapes chart_geometry gives at the origin,
 * shifted by the element's position times the scale. element_box checks an element's indexes
 * against the chart before measuring it. element_at tries every step, every action of each step
 * and every transition, keeping the smallest box that holds the point.
 */
#include "edit_boxes.h"

#include <algorithm>

namespace {

std::size_t at(int k)
{
    return static_cast<std::size_t>(k);
}

rect shifted(const rect& r, long long dx, long long dy)
{
    return {r.x + dx, r.y + dy, r.w, r.h};
}

rect step_box(const tpen_etape& e, long long s)
{
    // A step at (3, 2) at scale 10 has its square moved by (30, 20).
    return shifted(step_square(s), e.x * s, e.y * s);
}

// From the number's box to the end of the receptivity's text, at least
// past the bar.
rect transition_box(const tpen_transition& t, long long s)
{
    const rect number = number_box(s), bar = transition_bar(s), text = receptivity_box(s);
    // The text counts for at least half the scale, so an empty receptivity still gives some width:
    // 5 pixels at scale 10.
    const long long text_end = text.x + std::max(chart_text_width(static_cast<int>(s), t.receptivite), s / 2);
    const long long right = std::max(bar.x + bar.w, text_end);
    return shifted({number.x, number.y, right - number.x, number.h}, t.x * s, t.y * s);
}

rect action_box(const tpen_fichier& chart, const tpen_etape& e, int action, long long s)
{
    action_rows rows;
    int row = 0;
    // An action's row depends on the actions before it, so action_rows is fed every action from
    // the first up to this one; the last row it returns is this action's.
    for (int k = 0; k <= action; ++k)
        row = rows.next(e.actions[at(k)]);
    const tpen_action& a = e.actions[at(action)];
    const action_boxes b = action_at(s, row, chart.nom_output(a.ident_output).size());
    // The box runs from the qualifier cell's left edge to the output box's right edge, with the
    // qualifier's height.
    return shifted({b.qualifier.x, b.qualifier.y, b.output.x + b.output.w - b.qualifier.x, b.qualifier.h}, e.x * s,
                   e.y * s);
}

bool inside(const rect& r, long long x, long long y)
{
    // Half-open: a point on the right or bottom edge is outside.
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

}

std::optional<rect> element_box(const tpen_fichier& chart, const element_ref& e, long long s)
{
    switch (e.what) {
    case element_ref::step:
        if (e.index >= 0 && e.index < chart.nbr_etapes())
            return step_box(chart.table_etapes[at(e.index)], s);
        break;
    case element_ref::transition:
        if (e.index >= 0 && e.index < static_cast<int>(chart.table_transitions.size()))
            return transition_box(chart.table_transitions[at(e.index)], s);
        break;
    case element_ref::action:
        if (e.index >= 0 && e.index < chart.nbr_etapes() && e.action_index >= 0 &&
            e.action_index < static_cast<int>(chart.table_etapes[at(e.index)].actions.size()))
            return action_box(chart, chart.table_etapes[at(e.index)], e.action_index, s);
        break;
    case element_ref::none: break;
    }
    return std::nullopt;
}

element_ref element_at(const tpen_fichier& chart, long long x, long long y, long long s)
{
    element_ref found;
    long long smallest = -1;
    const auto consider = [&](const element_ref& e) {
        const std::optional<rect> r = element_box(chart, e, s);
        // The strict comparison keeps the first of two equal boxes. The order tried is each step
        // followed by its actions, then the transitions.
        if (r && inside(*r, x, y) && (smallest < 0 || r->w * r->h < smallest)) {
            smallest = r->w * r->h;
            found = e;
        }
    };
    for (int k = 0; k < chart.nbr_etapes(); ++k) {
        consider({element_ref::step, k});
        for (int a = 0; a < static_cast<int>(chart.table_etapes[at(k)].actions.size()); ++a)
            consider({element_ref::action, k, a});
    }
    for (int t = 0; t < static_cast<int>(chart.table_transitions.size()); ++t)
        consider({element_ref::transition, t});
    // With nothing under the point, this is a default-constructed element_ref.
    return found;
}
