// Synthetic charts with their automata, compiled by tq5-compile's back end:
// a loop through sequences, AND divergences and convergences and OR choices,
// events and levels, actions and assertions, laid out without overlaps.
// Timer atoms (`2s/X4`, `X9/250ms`, `1s/X3/1.5s`), when asked for, go on a
// share of the receptivities and action conditions where they delay a
// transition or an action but never stop the loop for good.
// The same steps, seed and number of timers give the same files; without
// timers the files are those of the charts generated before timers existed.
#pragma once

#include <string>

class tpen_fichier;

struct generated_chart {
    std::string gt;    // the chart
    std::string blif;  // the chart compiled; empty if it did not compile
};

// The most distinct timer atoms a chart of that many steps can hold.
long long most_timers(int steps);

// `timers` distinct timer atoms, at most most_timers(steps).
generated_chart generate_chart(int steps, unsigned seed, int timers = 0);

// Several independent graphs, each with its initial step, of `steps` steps
// in all: sequences, AND blocks, OR choices whose divergences carry long
// receptivities (30 to 70 characters), self-loops, and a loop back into
// every level of each graph. Nothing is placed (every element at (0, 0),
// no links): the chart is tq5-layout's to draw. The same steps and seed
// give the same files.
generated_chart generate_multi_graph_chart(int steps, unsigned seed);

// `chart` written as a chart file and compiled as tq5-compile compiles it.
generated_chart written_and_compiled(const tpen_fichier& chart);
