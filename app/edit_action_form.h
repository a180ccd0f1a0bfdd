// The form that edits a step's actions: the output's name, Tab to the
// qualifier (N or P) and the condition, Enter adds the action, Escape
// closes. The step's actions are listed below; Remove takes the chosen one
// out.
#pragma once

#include "chart_editor.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Names the chart does not declare are offered for declaration first.
// `changed` runs after every change the form makes to the chart.
void edit_actions(chart_editor& editor, int step, const std::function<void()>& changed);

// The declarations offered for `names` (inputs, or an output when
// `output_only`), each one undoable; the last refusal, "" when none.
std::string declare_names(chart_editor& editor, const std::vector<std::string>& names, bool output_only);

// The action's line in the form's list: "N lamp" or "P horn if a and b".
std::string action_line(const tpen_fichier& chart, const tpen_action& a);

// "N" and "P" (either case) give the qualifier's code, anything else -1.
int qualifier_code(std::string_view text);
