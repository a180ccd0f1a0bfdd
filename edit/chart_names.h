// The names a chart's texts use and the name a new chart takes.
#pragma once

#include "tpen_fichier.h"

#include <string>
#include <string_view>
#include <vector>

// The names in an expression that could be declared as inputs or outputs
// and are not, each once, in the order written: not operator words,
// numbers, durations, step variables or the automaton's own names.
std::vector<std::string> undeclared_in(const tpen_fichier& chart, std::string_view text);

// The chart's module name for a file's base: its last component without
// ".gt", made a plain word (letters, digits and "_") that the writer takes.
std::string module_name_of(std::string_view base);
