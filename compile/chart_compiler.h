// A chart turned into the synchronous automaton tq5 simulates: one latch per
// step, one firing signal per transition, every enabled transition whose
// receptivity holds fires in the same reaction. The text written is the BLIF
// dialect the simulator reads. Its size stays linear in the chart's text
// whatever the order of the declarations: an expression goes through its
// BDD while that stays small, else through its operators, and a long OR
// through a tree of small covers.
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
