// A chart turned into the synchronous automaton tq5 simulates: one latch per
// step, one firing signal per transition, every enabled transition whose
// receptivity holds fires in the same reaction. The text written is the BLIF
// dialect the simulator reads; covers stay linear in the size of the BDDs of
// the chart's expressions.
#pragma once

#include "tpen_fichier.h"

#include <string>
#include <string_view>
#include <vector>

struct compiled_chart {
    bool ok = false;
    std::string blif;                   // when ok
    std::vector<std::string> errors;    // one line each, naming the file and the element
    std::vector<std::string> warnings;  // one line each; the automaton is written all the same
};

// `file_name` only names the chart in the diagnostic lines.
compiled_chart compile_chart(const tpen_fichier& chart, std::string_view file_name);
