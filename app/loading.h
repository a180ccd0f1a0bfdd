// Loading a chart and its automaton as start-up does. A failure is reported
// through the message sink (a box in the window, standard error without one)
// and ends the program with status 1.
#pragma once

#include "read_blif.h"
#include "tpen_fichier.h"

#include <memory>
#include <string>
#include <string_view>

// Reads `chart_file`, its reader's trace going beside it; `text`, when
// given, receives the bytes read.
std::unique_ptr<tpen_fichier> load_chart(const std::string& chart_file, std::string* text = nullptr);

// Compiles `chart` (read from `chart_file`, whose bytes were `chart_text`) into `automaton_file`, as
// tq5-compile would, when the automaton is missing or records the digest of
// another text of the chart, and says so in one line on standard error. An
// automaton that records no digest (written by hand or by another compiler)
// is never overwritten; one older than the chart by 2 s or more is named in
// one line. A chart that does not compile ends the program with its errors.
void refresh_automaton(const tpen_fichier& chart, std::string_view chart_text, const std::string& chart_file,
                       const std::string& automaton_file);

// Reads `automaton_file`, its reader's trace going to `log_file` (created
// even when the automaton is missing; elsewhere when it is a pipe, see log_path).
std::unique_ptr<b_automaton> load_automaton(const std::string& automaton_file, const std::string& log_file);
