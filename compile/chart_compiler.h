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

// What a diagnostic line is about, so that an editor can show the line on
// the element it names without reading the line's words.
struct compile_subject {
    enum kind { step, transition, action, input, output, assertion };
    kind what = step;
    int index = -1;   // place in the chart's table of that kind; an action's step
    int action_index = -1;  // an action's place in its step's list
    friend bool operator==(const compile_subject&, const compile_subject&) = default;
};

struct compile_note {
    enum level { error, warning, hint };
    level severity = error;
    std::string text;                    // the line as in `errors` or `warnings`
    std::vector<compile_subject> about;  // empty when the line is about the chart as a whole
};

struct compiled_chart {
    bool ok = false;
    std::string blif;                   // when ok
    std::vector<std::string> errors;    // one line each, naming the file and the element
    std::vector<std::string> warnings;  // one line each; the automaton is written all the same
    std::vector<compile_note> notes;    // every line above, in the order made
};

// How far to go: an editor checking the chart after every change needs the
// lines without the automaton.
enum class compile_depth { automaton, checks };

// `file_name` only names the chart in the diagnostic lines.
compiled_chart compile_chart(const tpen_fichier& chart, std::string_view file_name,
                             compile_depth depth = compile_depth::automaton);
