// Placement and link routing for charts written without their drawing.
//
// Steps and transitions at grid position (0, 0) get a place; every FR/TO
// pair that no sub-link covers gets its link. Nothing else in the chart
// changes. The layout runs without a display: it reserves room for texts
// with the font widths of chart_text_width, so that at every scale from
// 20 to 50 no text or box overlaps another element, and it routes links so
// that no line meets another unless both join a common step or transition.
#pragma once

#include "tpen_fichier.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

// The largest coordinate, in grid units, that the layout keeps or writes:
// link polylines go to twenty times as much. Far beyond any drawing, and
// small enough that no sum the layout makes can wrap.
constexpr int coordinate_bound = 1'000'000;

// A chart the layout leaves as it was: an element holds a coordinate outside
// 0 to coordinate_bound, or would need one to be placed or linked. The
// message names the element by its number (a link by its place in the table).
struct layout_refusal : std::runtime_error {
    enum kind { step, transition, link };
    layout_refusal(kind k, int index_in_table, const std::string& message)
        : std::runtime_error(message), element(k), index(index_in_table)
    {
    }
    kind element;
    int index;  // in the chart's table of that kind
};

struct layout_result {
    int placed_steps = 0;
    int placed_transitions = 0;
    int added_links = 0;
};

// Throws layout_refusal, with the chart unchanged, for a coordinate it cannot keep.
layout_result lay_out_chart(tpen_fichier& chart);

// Puts every step and transition back at (0, 0) and drops every link, so
// that the next layout starts from scratch.
void forget_geometry(tpen_fichier& chart);

// The scales the layout keeps free of overlaps.
constexpr int layout_scale_min = 20, layout_scale_max = 50;

// Every pair of drawn things that overlap at the scale (element boxes,
// action boxes, text extents from chart_text_width, link lines and bars),
// one line each; empty when the drawing is clean. Lines may cross lines,
// and a sub-link may enter its own element.
std::vector<std::string> chart_overlaps(const tpen_fichier& chart, int scale);

// The same pairs, as what they belong to: a step or a transition, or a link,
// each by its place in the chart's table.
struct drawn_owner {
    enum kind { step, transition, link };
    kind what;
    int index;
    friend bool operator==(const drawn_owner&, const drawn_owner&) = default;
};
struct overlap_pair {
    drawn_owner first, second;
};
std::vector<overlap_pair> chart_overlap_pairs(const tpen_fichier& chart, int scale);

// What a reader could misread in a chart's lines: two links that meet
// though they join no common step or transition (a level line crossing an
// upright one strictly inside both is a crossing, anything else a meeting),
// or a link through a step's square or a transition's bar that it does not
// join. One line of text each, with the elements named.
struct line_fault {
    enum kind { meeting, crossing, through };
    kind what;
    std::string text;
    int link = -1, other_link = -1;  // in the chart's table; other_link -1 for a line through an element
};
std::vector<line_fault> chart_line_faults(const tpen_fichier& chart);

// Whether the chart's steps, transitions and FR/TO pairs can be drawn with
// no two links crossing, every line entering an element from above and
// leaving it below. In such a chart a crossing is a fault like any meeting;
// in one that is not, a level line crossing an upright one away from where
// either bends or joins is the best a drawing can do.
bool chart_is_planar(const tpen_fichier& chart);
