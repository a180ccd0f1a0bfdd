// Reading an automaton file (a subset of BLIF) in one call.
#pragma once

#include "b_automaton.h"

#include <iosfwd>
#include <memory>
#include <string_view>

// Reads the automaton of `path` in two passes, the second writing its trace to
// `log`. Null when the grammar refuses the file (the reason is on standard
// error and in an alert). Conflicts between the name lists and malformed
// covers end the program with status 1, the message said first.
std::unique_ptr<b_automaton> read_blif(std::string_view path, std::ostream& log);
