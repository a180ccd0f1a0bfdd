// The compiler's checks on a chart, each line on the elements it names.
#pragma once

#include "chart_editor.h"

#include <string_view>
#include <vector>

// `file_name` names the chart in the lines, as tq5-compile names it.
std::vector<chart_problem> chart_problems(const tpen_fichier& chart, std::string_view file_name);

// The lines of `all` about the element.
std::vector<const chart_problem*> problems_on(const std::vector<chart_problem>& all, const element_ref& e);
