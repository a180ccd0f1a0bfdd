// Reading an automaton file (a subset of BLIF) in one call.
#pragma once

#include "b_automaton.h"

#include <iosfwd>
#include <memory>
#include <string_view>

// Reads the automaton of `path` (a regular file or a pipe) in two passes,
// the second writing its trace to `log`. Null when the grammar refuses the
// file (the reason is on standard error and in an alert). Names the scanner
// would split, conflicts between the name lists, covers that are malformed,
// define an input or a signal defined already, and latches whose next state
// no cover defines end the program with status 1, the message said first.
// Every error is followed by the line "<file>:<line>: <what>".
std::unique_ptr<b_automaton> read_blif(std::string_view path, std::ostream& log);
// The same over an open stream, which must be able to go back to its start;
// `name` is the file's name in the line "<file>:<line>: <what>" that follows every error.
std::unique_ptr<b_automaton> read_blif(std::string_view name, std::istream& in, std::ostream& log);
