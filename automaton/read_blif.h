// Reading an automaton file (a subset of BLIF) in one call.
#pragma once

#include "b_automaton.h"

#include <iosfwd>
#include <memory>
#include <string_view>

// Why no automaton came out of a file. Either way the reason is on standard
// error already; every reason but latch lists of unequal length is raised as
// an alert too, followed by the line "<file>:<line>: <what>".
enum class blif_error {
    none,
    // The grammar refused the file.
    syntax,
    // The file reads, but would not compute what it says: names the scanner
    // would split, conflicts between the name lists, latch lists of unequal
    // length, covers that are malformed, define an input or a signal defined
    // already, latches whose next state no cover defines.
    refused,
};

struct blif_reading {
    std::unique_ptr<b_automaton> automaton;  // null unless error is none
    blif_error error = blif_error::none;
};

// Reads the automaton of `path` (a regular file or a pipe) in two passes,
// the second writing its trace to `log`.
blif_reading read_blif(std::string_view path, std::ostream& log);
// The same over an open stream, which must be able to go back to its start;
// `name` is the file's name in the line "<file>:<line>: <what>" that follows every error.
blif_reading read_blif(std::string_view name, std::istream& in, std::ostream& log);
