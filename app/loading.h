// Loading a chart and its automaton as start-up does. A failure is reported
// through the message sink (a box in the window, standard error without one)
// and ends the program with status 1.
#pragma once

#include "read_blif.h"
#include "tpen_fichier.h"

#include <memory>
#include <string>

// Reads `chart_file`, its reader's trace going beside it.
std::unique_ptr<tpen_fichier> load_chart(const std::string& chart_file);

// Reads `automaton_file`, its reader's trace going to `log_file` (created
// even when the automaton is missing; elsewhere when it is a pipe, see log_path).
std::unique_ptr<b_automaton> load_automaton(const std::string& automaton_file, const std::string& log_file);
