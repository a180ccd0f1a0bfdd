// Whether a chart and an automaton belong together: what one has and the
// other lacks, in plain words. The window shows it in one alert, tq5-run on
// standard error; both go on with what matches.
#pragma once

#include "chart_join.h"

#include <string>
#include <string_view>
#include <vector>

// One line per mismatch: a chart step without its EXPORTED_ZX output, an
// EXPORTED_ZX output or a latch without its chart step, an input of one
// file that the other lacks. `join` is the join of these two.
std::vector<std::string> pair_mismatches(const tpen_fichier& chart, const b_automaton& automaton, const chart_join& join,
                                         std::string_view chart_file, std::string_view automaton_file);

// The lines with a heading and the hint to compile again; empty without mismatches.
std::string mismatch_summary(const std::vector<std::string>& mismatches, std::string_view chart_file,
                             std::string_view automaton_file);
