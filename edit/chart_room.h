// Room for texts that grew: a longer receptivity, one more action. The
// elements they now overlap move away, right when they lie right of the
// grown element, down when under it, a cell at a time and on from each
// moved element to those it meets in turn; the links of what moved are
// drawn again. The rest of the chart stays where the user put it.
#pragma once

#include "chart_editor.h"

// `grown` is a step or a transition of the chart, `before` the chart
// before its texts changed; nothing moves unless they meet more there.
void make_room(tpen_fichier& chart, const tpen_fichier& before, const element_ref& grown);

// A transition after steps of several columns (an AND convergence) goes
// under the middle of its double bar, unless it overlaps more there; the
// chart comes back laid out either way.
void centre_under_join(tpen_fichier& chart, int transition);
