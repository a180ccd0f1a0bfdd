// Synthetic charts with the automaton a chart compiler would make of them:
// a loop through sequences, AND divergences and convergences and OR choices,
// events and levels, actions and assertions, laid out without overlaps.
// The same steps and seed give the same files.
#pragma once

#include <string>

struct generated_chart {
    std::string gt;    // the chart
    std::string blif;  // one latch per step, EXPORTED_ZX<step>, one cover per equation
};

generated_chart generate_chart(int steps, unsigned seed);
