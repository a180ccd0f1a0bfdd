// The text form of a chart: what the reader reads back as the same model.
#pragma once

#include "tpen_fichier.h"

#include <string>
#include <string_view>

// The chart as a `.gt` file: one step, transition or link a line. Throws
// std::invalid_argument, naming the element, when a value cannot be written
// so that the reader gives it back unchanged (a text holding a byte the
// reader's strings refuse, a negative coordinate or index, a qualifier other
// than N or P, a step name that is not a number, a polyline of fewer than two
// points or with an odd count, a module name that is not a plain word).
std::string write_gt(const tpen_fichier& chart);

// Whether the reader gives `text` back from a quoted string: printable ASCII
// except the quote, '-', '@', '^' and '|'.
bool writable_string(std::string_view text);
