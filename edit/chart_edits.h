// Changes to a chart's structure that keep all its tables in step: the sets
// of steps before and after each transition, the step lists as the file
// will write them, the qualifiers as written, and the links. A link whose
// ends change is dropped; the layout then draws the pairs it joined again.
#pragma once

#include "tpen_fichier.h"

#include <string>

// Gives a chart built in memory the tables a chart read from a file has
// (the step lists as written, the qualifiers as written), from its sets
// and actions; a chart that has them is left as it is.
void complete_tables(tpen_fichier& chart);

// The numbers new elements take: one past the largest, 0 for the first.
long next_step_number(const tpen_fichier& chart);
int next_transition_number(const tpen_fichier& chart);

// Each returns the new element's place in its table.
int add_step(tpen_fichier& chart, int x, int y);
int add_transition(tpen_fichier& chart, int x, int y);

// `step` before (upstream of) `transition`, or after it.
void join_before(tpen_fichier& chart, int step, int transition);
void join_after(tpen_fichier& chart, int transition, int step);

// Removes the element, renumbering the places of those after it; a step
// takes with it the transitions whose only step before, or only step after,
// it was.
void remove_step(tpen_fichier& chart, int step);
void remove_transition(tpen_fichier& chart, int transition);

void add_step_action(tpen_fichier& chart, int step, const tpen_action& action);
void remove_step_action(tpen_fichier& chart, int step, int action);

// Drops every link drawn to the step, or to the transition.
void drop_step_links(tpen_fichier& chart, int step);
void drop_transition_links(tpen_fichier& chart, int transition);
