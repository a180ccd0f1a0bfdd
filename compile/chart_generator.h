// Synthetic charts with their automata, compiled by tq5-compile's back end:
// a loop through sequences, AND divergences and convergences and OR choices,
// events and levels, actions and assertions, laid out without overlaps.
// The same steps and seed give the same files.
#pragma once

#include <string>

struct generated_chart {
    std::string gt;    // the chart
    std::string blif;  // the chart compiled; empty if it did not compile
};

generated_chart generate_chart(int steps, unsigned seed);
