// The joins between a chart and its automaton, made here once for the window
// and the batch runner: which automaton input each chart input writes, and
// which automaton outputs and which latch mark each chart step.
#pragma once

#include "b_automaton.h"
#include "tpen_fichier.h"

#include <string>
#include <utility>
#include <vector>

// A chart input with its place among the automaton's inputs (-1 when the
// automaton lacks it: such an input is never written into the vector).
struct chart_input {
    std::string name;
    bool event;
    int position;
};

// The chart's inputs in declaration order, each looked up once.
std::vector<chart_input> chart_inputs(const tpen_fichier& chart, const b_automaton& automaton);

// The automaton outputs that mark a step (-1: none): "EXPORTED_ZX<step>" is
// 1 while the step is active, "EXPORTED_RE<step>" while it is receptive.
struct step_outputs {
    int active = -1;
    int receptive = -1;
    int latch = -1;  // the step's latch (see step_latch)
};

// For each step of the chart, in the chart's order, the outputs named after it.
std::vector<step_outputs> chart_step_outputs(const tpen_fichier& chart, const b_automaton& automaton);

// The latch of step `step`: the one whose current-state name is one letter
// followed by the step's name (X0 for step 0); -1 when there is none.
int step_latch(const b_automaton& automaton, const std::string& step);

// An automaton read without its chart: its steps are those its
// "EXPORTED_ZX" outputs name, with those outputs, in output order.
std::vector<std::pair<std::string, int>> exported_steps(const b_automaton& automaton);
