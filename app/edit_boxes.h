// Where each element of a chart lies on the sheet, in pixels at a scale
// with the sheet's top-left corner at (0, 0): for the editor's frames, its
// clicks and its tooltips. The view draws the same places (chart_geometry).
#pragma once

#include "chart_editor.h"
#include "chart_geometry.h"

#include <optional>

// The box an element's frame surrounds: a step's square, a transition's
// number, bar and receptivity, an action's qualifier cell and output box.
// Null for an element the chart does not hold.
std::optional<rect> element_box(const tpen_fichier& chart, const element_ref& e, long long scale);

// The element under the point; of several, the smallest box.
element_ref element_at(const tpen_fichier& chart, long long x, long long y, long long scale);
