/*
 * Turns chart positions and the view's scale s into pixel shapes. Link coordinates are given in
 * link units and become pixels by multiplying by s and then dividing by link_units_per_cell.
 * Steps, transitions, receptivities, numbers and action boxes are rectangles placed relative to an
 * element's centre. Text widths come from a fixed table of advance widths per font size, with the
 * size picked from the scale, so layout can be measured without a display. action_rows hands out
 * action rows in call order and must see a step's actions in the order they are drawn.
 */
#include "chart_geometry.h"

#include <algorithm>
#include <array>

// Multiplying before dividing keeps sub-cell precision; the division truncates toward zero, so
// negative coordinates round up rather than down.
long long link_pixels(long long units, long long s)
{
    return (units * s) / link_units_per_cell;
}

bool segment_has_arrow(long long xa, long long ya, long long xb, long long yb, int sens_of_link)
{
    // Only vertical segments (xa == xb) carry an arrow, and only when the segment runs the same
    // way as the link's sens; horizontal and zero-length segments never do.
    return xa == xb && ((ya < yb && sens_of_link == lien_graphique_elem::upstream) ||
                        (yb < ya && sens_of_link == lien_graphique_elem::downstream));
}

arrow_head link_arrow(long long x, long long ya, long long yb, long long s)
{
    const long long cell = link_units_per_cell;
    // The head sits at the midpoint of ya and yb in pixels, its top half a cell (s/2 pixels) above
    // it, spanning x minus 5 to x plus 5 link units across.
    return {link_pixels(x, s), ((ya + yb) * s - cell * s) / (2 * cell), (x * s - 5 * s) / cell, (x * s + 5 * s) / cell,
            ((ya + yb) * s) / (2 * cell)};
}

junction_bar link_bar(long long x, long long y, long long w, long long s)
{
    // The bar is centred on x, w link units wide and s/2 pixels tall.
    return {(x * s - (w * s) / 2) / link_units_per_cell, link_pixels(w, s), link_pixels(y, s), s / 2, s / 8};
}

int chart_text_size(int scale)
{
    // A size of 0 means no text is drawn; text_width returns 0 for it.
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

namespace {

// Advance widths of ' ' to '~' in Times (drawn as DejaVu Serif through Xft)
// at each size the view draws chart texts with, as the toolkit measured them
// under Xvfb; tests/layout measures them again and fails if they drift.
struct font_widths {
    int size;
    // One advance per printable ASCII byte, indexed by the byte minus ' ', which makes 95 entries.
    std::array<unsigned char, 95> advance;
};

constexpr font_widths times_widths[] = {
    {7,
     {
          2, 3, 3, 6, 4, 7, 6, 2, 3, 3, 4, 6, 2, 2, 2, 2,
          4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 2, 2, 6, 6, 6, 4,
          7, 5, 5, 5, 6, 5, 5, 6, 6, 3, 3, 5, 5, 7, 6, 6,
          5, 6, 5, 5, 5, 6, 5, 7, 5, 5, 5, 3, 2, 3, 6, 4,
          4, 4, 4, 4, 4, 4, 3, 4, 5, 2, 2, 4, 2, 7, 5, 4,
          4, 4, 3, 4, 3, 5, 4, 6, 4, 4, 4, 4, 2, 4, 6}},
    {9,
     {
          3, 4, 4, 8, 6, 9, 8, 2, 4, 4, 5, 8, 3, 3, 3, 3,
          6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 3, 3, 8, 8, 8, 5,
          9, 7, 7, 7, 7, 7, 6, 7, 8, 4, 4, 7, 6, 9, 8, 7,
          6, 7, 7, 6, 6, 8, 7, 9, 6, 6, 6, 4, 3, 4, 8, 5,
          5, 5, 6, 5, 6, 5, 3, 6, 6, 3, 3, 5, 3, 9, 6, 5,
          6, 6, 4, 5, 4, 6, 5, 8, 5, 5, 5, 6, 3, 6, 8}},
    {12,
     {
          4, 5, 6, 10, 8, 11, 11, 3, 5, 5, 6, 10, 4, 4, 4, 4,
          8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 4, 4, 10, 10, 10, 6,
          12, 9, 9, 9, 10, 9, 8, 10, 10, 5, 5, 9, 8, 12, 11, 10,
          8, 10, 9, 8, 8, 10, 9, 12, 9, 8, 8, 5, 4, 5, 10, 6,
          6, 7, 8, 7, 8, 7, 4, 8, 8, 4, 4, 7, 4, 11, 8, 7,
          8, 8, 6, 6, 5, 8, 7, 10, 7, 7, 6, 8, 4, 8, 10}},
    {14,
     {
          4, 6, 6, 12, 9, 13, 12, 4, 5, 5, 7, 12, 4, 5, 4, 5,
          9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 5, 5, 12, 12, 12, 8,
          14, 10, 10, 11, 11, 10, 10, 11, 12, 6, 6, 10, 9, 14, 12, 11,
          9, 11, 11, 10, 9, 12, 10, 14, 10, 9, 10, 5, 5, 5, 12, 7,
          7, 8, 9, 8, 9, 8, 5, 9, 9, 4, 4, 8, 4, 13, 9, 8,
          9, 9, 7, 7, 6, 9, 8, 12, 8, 8, 7, 9, 5, 9, 12}},
    {18,
     {
          6, 7, 8, 15, 11, 17, 16, 5, 7, 7, 9, 15, 6, 6, 6, 6,
          11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 6, 6, 15, 15, 15, 10,
          18, 13, 13, 14, 14, 13, 12, 14, 16, 7, 7, 13, 12, 18, 16, 15,
          12, 15, 14, 12, 12, 15, 13, 19, 13, 12, 13, 7, 6, 7, 15, 9,
          9, 11, 12, 10, 12, 11, 7, 12, 12, 6, 6, 11, 6, 17, 12, 11,
          12, 12, 9, 9, 7, 12, 10, 15, 10, 10, 9, 11, 6, 11, 15}},
};

}

long long text_width(int size, std::string_view text)
{
    if (size <= 0)
        return 0;
    // Picks the smallest table size at or above the one asked for, starting from the last entry,
    // which is the largest. A size of 10 gives the 12 table, and any size above 18 gives the 18
    // table.
    const font_widths* f = &times_widths[std::size(times_widths) - 1];
    for (const font_widths& w : times_widths)
        if (w.size >= size && w.size < f->size)
            f = &w;
    // Bytes outside ' ' to '~' are counted one by one at the widest advance, so each byte of a
    // multibyte character over-estimates rather than under-estimates.
    const unsigned char widest = *std::max_element(f->advance.begin(), f->advance.end());
    long long width = 0;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        width += b >= ' ' && b <= '~' ? f->advance[b - ' '] : widest;
    }
    return width;
}

long long chart_text_width(int scale, std::string_view text)
{
    return text_width(chart_text_size(scale), text);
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
    // The first call returns row 0. Each later action advances by 2 if it has a condition, leaving
    // row-1 free for the condition box that action_at places above it. Actions without, with and
    // without a condition get rows 0, 2 and 3.
    last_ = last_ < 0 ? 0 : last_ + (has_condition(a) ? 2 : 1);
    return last_;
}

long long output_box_width(long long s, std::size_t name_bytes)
{
    // The width grows by 2s/5 per byte with a minimum of 3s. At s = 30, a 10-byte name gives 120
    // and a 5-byte name gives 90.
    return std::max((2 * s * static_cast<long long>(name_bytes)) / 5, 3 * s);
}

// The action column starts one cell right of the step's centre; the output
// box follows the qualifier cell, half a cell wide.
action_boxes action_at(long long s, int row, std::size_t output_name_bytes)
{
    // Row r is s tall and centred on r*s, so row 0 is centred on the step's centre line.
    const auto top = [s](long long r) { return r * s - s / 2; };
    return {{s, top(row - 1), s / 2, s},
            {s, top(row), s / 2, s},
            {s + s / 2, top(row), output_box_width(s, output_name_bytes), s}};
}
