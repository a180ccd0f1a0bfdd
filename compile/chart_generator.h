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

struct generated_chart {
    std::string gt;    // the chart
    std::string blif;  // the chart compiled; empty if it did not compile
};

// The most distinct timer atoms a chart of that many steps can hold.
long long most_timers(int steps);

// `timers` distinct timer atoms, at most most_timers(steps).
generated_chart generate_chart(int steps, unsigned seed, int timers = 0);
