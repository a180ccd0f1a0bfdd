// Where a chart's parts are drawn, for the view that draws them and for the
// layout that keeps room for them, so that the two cannot drift apart.
//
// Everything is in pixels at a scale s (pixels per grid cell), with the
// view's integer arithmetic. A step's or a transition's parts are relative
// to its centre, which the view adds; a link's parts come from its link
// units and are placed on the sheet already. At s = link_units_per_cell,
// pixels are link units, which is how the layout measures a part in grid
// terms.
#pragma once

#include "tpen_fichier.h"

#include <cstddef>
#include <string_view>

// Link polylines and double bars are written in these units per grid cell.
constexpr long link_units_per_cell = 20;

// A length in link units, in pixels at scale s.
long long link_pixels(long long units, long long s);

// Whether a sub-link's segment from (xa, ya) to (xb, yb), in link units,
// carries an arrow: it does when it is vertical and runs against the way
// the sub-link goes.
bool segment_has_arrow(long long xa, long long ya, long long xb, long long yb, int sens_of_link);

// The arrow head on such a segment, at x from ya to yb in link units, in
// pixels at scale s: it points up from the segment's middle.
struct arrow_head {
    long long tip_x, tip_y, left, right, wings_y;
};
arrow_head link_arrow(long long x, long long ya, long long yb, long long s);

// A link's junction bar, centred on (x, y) and w wide in link units, in
// pixels at scale s. A double bar (a link of more than two sub-links)
// reaches `overhang` beyond each end, as two lines `half_gap` above and
// below `y`.
struct junction_bar {
    long long left, length, y, overhang, half_gap;
};
junction_bar link_bar(long long x, long long y, long long w, long long s);

struct rect {
    long long x, y, w, h;  // left, top, width, height
};

// The size of the chart's texts at a scale; 0 when the scale is too small
// for any text.
int chart_text_size(int scale);

// The width in pixels of a text in the view's font (Times) at one of the
// sizes chart_text_size gives, from a table of advance widths measured once
// from the toolkit: the layout and its check need it without a display.
// A byte outside printable ASCII counts as the widest of the size; a size
// missing from the table takes the nearest larger one, or the largest.
long long text_width(int size, std::string_view text);

// The width of a chart text at a scale, in pixels; 0 when no text is drawn.
long long chart_text_width(int scale, std::string_view text);

rect step_square(long long s);

// The asterisk left of a source step: a cross, and a stroke along the
// step's centre line through it.
struct asterisk_strokes {
    rect cross;
    long long stroke_left, stroke_right;
};
asterisk_strokes step_asterisk(long long s);

rect transition_bar(long long s);
// The receptivity is written left-aligned in its box, the number (in
// brackets) right-aligned in its own.
rect receptivity_box(long long s);
rect number_box(long long s);

// The width of the box that names an action's output: three cells, or
// wider for a long name.
long long output_box_width(long long s, std::size_t name_bytes);

// Whether an action shows a condition (anything but the constant "1"),
// which takes a row of its own.
bool has_condition(const tpen_action& a);

// Hands out the rows of a step's actions in order, counted from the step's
// row: the first action sits beside the step, each next one below the
// previous, one row further down when its condition needs the row above it.
class action_rows {
public:
    int next(const tpen_action& a);

private:
    int last_ = -1;
};

// The boxes of an action on row `row`: its condition's text box on the row
// above (used only when it has a condition), its qualifier cell, and the box
// that names its output, widened for long names.
struct action_boxes {
    rect condition, qualifier, output;
};
action_boxes action_at(long long s, int row, std::size_t output_name_bytes);
