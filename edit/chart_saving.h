// Ctrl+S: the chart file, kept safe, then its automaton when it compiles.
#pragma once

#include "chart_editor.h"

#include <string>

// Writes `gt_path` through a temporary file renamed over it, the file it
// replaces kept as `gt_path` + "~"; then, when the chart compiles, its
// automaton at `blif_path` with the digest of the chart text written.
save_result save_chart(const tpen_fichier& chart, const std::string& gt_path, const std::string& blif_path);
