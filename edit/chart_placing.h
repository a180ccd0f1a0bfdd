// Where a new step or transition is drawn: under the element it follows,
// moved right past whatever is drawn there already, so that a new branch
// goes beside the others. An element that follows one not yet placed stays
// at (0, 0) for the layout to place with the rest.
#pragma once

#include "tpen_fichier.h"

struct grid_place {
    int x = 0, y = 0;
};

// For a transition after the step.
grid_place place_after_step(const tpen_fichier& chart, int step);
// For a step after the transition.
grid_place place_after_transition(const tpen_fichier& chart, int transition);
