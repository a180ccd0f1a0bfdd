#include "chart_geometry.h"

#include <algorithm>

long long link_pixels(long long units, long long s)
{
    return (units * s) / link_units_per_cell;
}

bool segment_has_arrow(long long xa, long long ya, long long xb, long long yb, int sens_of_link)
{
    return xa == xb && ((ya < yb && sens_of_link == lien_graphique_elem::upstream) ||
                        (yb < ya && sens_of_link == lien_graphique_elem::downstream));
}

arrow_head link_arrow(long long x, long long ya, long long yb, long long s)
{
    const long long cell = link_units_per_cell;
    return {link_pixels(x, s), ((ya + yb) * s - cell * s) / (2 * cell), (x * s - 5 * s) / cell, (x * s + 5 * s) / cell,
            ((ya + yb) * s) / (2 * cell)};
}

junction_bar link_bar(long long x, long long y, long long w, long long s)
{
    return {(x * s - (w * s) / 2) / link_units_per_cell, link_pixels(w, s), link_pixels(y, s), s / 2, s / 8};
}

int chart_text_size(int scale)
{
    if (scale <= 10)
        return 0;
    if (scale <= 15)
        return 7;
    if (scale <= 20)
        return 9;
    if (scale <= 30)
        return 12;
    if (scale <= 40)
        return 14;
    return 18;
}

rect step_square(long long s)
{
    return {-s / 2, -s / 2, s, s};
}

asterisk_strokes step_asterisk(long long s)
{
    const long long left = -(3 * s) / 2;
    return {{left, -s / 4, s / 4, 2 * (s / 4)}, left + s / 4 - (3 * s) / 8, -s - s / 8};
}

rect transition_bar(long long s)
{
    return {-s / 3, -s / 12, (2 * s) / 3, s / 6};
}

rect receptivity_box(long long s)
{
    return {3 * s / 4, -s / 2, 4 * s, s};
}

rect number_box(long long s)
{
    return {-(6 * s) / 4, -s / 2, s, s};
}

bool has_condition(const tpen_action& a)
{
    return a.condition != "1";
}

int action_rows::next(const tpen_action& a)
{
    last_ = last_ < 0 ? 0 : last_ + (has_condition(a) ? 2 : 1);
    return last_;
}

long long output_box_width(long long s, std::size_t name_bytes)
{
    return std::max((2 * s * static_cast<long long>(name_bytes)) / 5, 3 * s);
}

// The action column starts one cell right of the step's centre; the output
// box follows the qualifier cell, half a cell wide.
action_boxes action_at(long long s, int row, std::size_t output_name_bytes)
{
    const auto top = [s](long long r) { return r * s - s / 2; };
    return {{s, top(row - 1), s / 2, s},
            {s, top(row), s / 2, s},
            {s + s / 2, top(row), output_box_width(s, output_name_bytes), s}};
}
