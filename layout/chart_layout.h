// Placement and link routing for charts written without their drawing.
//
// Steps and transitions at grid position (0, 0) get a place; every FR/TO
// pair that no sub-link covers gets its link. Nothing else in the chart
// changes. The layout runs without a display: it reserves room for texts
// with text_width_bound, so that at every scale from 20 to 50 no text or
// box overlaps another element.
#pragma once

#include "tpen_fichier.h"

#include <cstddef>
#include <string>
#include <vector>

struct layout_result {
    int placed_steps = 0;
    int placed_transitions = 0;
    int added_links = 0;
};

layout_result lay_out_chart(tpen_fichier& chart);

// Puts every step and transition back at (0, 0) and drops every link, so
// that the next layout starts from scratch.
void forget_geometry(tpen_fichier& chart);

// The widest a text of this many bytes can be at the view's font size for
// the scale, in pixels: a fixed width per byte.
long long text_width_bound(int scale, std::size_t bytes);

// The scales the layout keeps free of overlaps.
constexpr int layout_scale_min = 20, layout_scale_max = 50;

// Every pair of drawn things that overlap at the scale (element boxes,
// action boxes, text extents from text_width_bound, link lines and bars),
// one line each; empty when the drawing is clean. Lines may cross lines,
// and a sub-link may enter its own element.
std::vector<std::string> chart_overlaps(const tpen_fichier& chart, int scale);
