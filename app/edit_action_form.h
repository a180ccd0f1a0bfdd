// The form that edits a step's actions: the output's name, Tab to the
// qualifier (N or P) and the condition, Enter adds the action, Escape
// closes. The step's actions are listed below; Remove takes the chosen one
// out.
#pragma once

#include "chart_editor.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Shows, while the user types, the chart's problems as they would be with
// the typed text (nullopt: as they are), and returns the form's note: the
// lines about the element, after the given note.
using typed_check = std::function<std::string(std::optional<std::vector<chart_problem>>, element_ref, std::string)>;

// Names the chart does not declare are offered for declaration first.
// `changed` runs after every change the form makes to the chart; `typed`
// on every key typed in its fields.
void edit_actions(chart_editor& editor, int step, const std::function<void()>& changed, const typed_check& typed);

// What a typed text's note starts with: the names it uses that the chart
// does not declare ("not declared: x, y"), "" when none.
std::string undeclared_note(const chart_editor& editor, std::string_view text);

// The declarations offered for `names` (inputs, or an output when
// `output_only`), each one undoable; the last refusal, "" when none.
std::string declare_names(chart_editor& editor, const std::vector<std::string>& names, bool output_only);

// The action's line in the form's list: "N lamp" or "P horn if a and b".
std::string action_line(const tpen_fichier& chart, const tpen_action& a);

// "N" and "P" (either case) give the qualifier's code, anything else -1.
int qualifier_code(std::string_view text);
