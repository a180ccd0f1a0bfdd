// The joins between a chart and its automaton, made once at start-up for the
// window and the batch runner: which automaton input each chart input
// writes, which outputs and which latch mark each step, which step each
// latch stands for. Names are matched through hash tables, so a join is
// linear in the sizes of the two files.
#pragma once

#include "b_automaton.h"
#include "tpen_fichier.h"

#include <string>
#include <vector>

// A chart input with its place among the automaton's inputs (-1 when the
// automaton lacks it: such an input is never written into the vector).
struct chart_input {
    std::string name;
    bool event;
    int position;
};

// A step with the automaton signals that show it (-1: none): its
// "EXPORTED_ZX" output is 1 while it is active, its "EXPORTED_RE" output
// while it is receptive, and its latch is the one whose name without its
// first character is the step's name.
struct joined_step {
    std::string name;
    int active = -1;
    int receptive = -1;
    int latch = -1;
};

struct chart_join {
    // The chart's inputs in declaration order; without a chart, the automaton's, as levels.
    std::vector<chart_input> inputs;
    // Automaton inputs the chart does not declare: held at 0, since an
    // equation reading an unknown input cannot be evaluated.
    std::vector<int> held_at_zero;
    // The chart's steps in order; without a chart, those the "EXPORTED_ZX"
    // outputs name, in output order.
    std::vector<joined_step> steps;
    // By latch: the step it stands for, -1 for none.
    std::vector<int> latch_step;
    // The automaton outputs other than the EXPORTED_ ones, in output order.
    std::vector<int> shown_outputs;
};

// `chart` may be null: an automaton read without its chart.
chart_join join_chart(const tpen_fichier* chart, const b_automaton& automaton);
