// Whether a chart and an automaton belong together: what one has and the
// other lacks, in plain words. The window shows it in one alert, tq5-run on
// standard error; both go on with what matches.
#pragma once

#include "b_automaton.h"
#include "tpen_fichier.h"

#include <string>
#include <string_view>
#include <vector>

// One line per mismatch: a chart step without its EXPORTED_ZX output, an
// EXPORTED_ZX output or a latch without its chart step, an input of one
// file that the other lacks.
std::vector<std::string> pair_mismatches(const tpen_fichier& chart, const b_automaton& automaton,
                                         std::string_view chart_file, std::string_view automaton_file);

// The lines with a heading and the hint to compile again; empty without mismatches.
std::string mismatch_summary(const std::vector<std::string>& mismatches, std::string_view chart_file,
                             std::string_view automaton_file);

// Positions of the automaton inputs that the chart does not declare: they
// are held at 0, since an equation reading an unknown input cannot be evaluated.
std::vector<int> inputs_missing_from_chart(const tpen_fichier& chart, const b_automaton& automaton);
