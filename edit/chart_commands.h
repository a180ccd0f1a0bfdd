// The editor's commands on a chart and its selection, each one change.
// A command that refuses says why and may leave the chart half changed:
// the editor then puts back the chart it had before.
#pragma once

#include "chart_editor.h"

#include <string_view>

edit_result add_sequence(tpen_fichier& chart, element_ref& selection);
edit_result add_or_branch(tpen_fichier& chart, element_ref& selection);
edit_result add_and_branch(tpen_fichier& chart, element_ref& selection);
edit_result link_to(tpen_fichier& chart, element_ref& selection, int step_index);
edit_result set_receptivity(tpen_fichier& chart, const element_ref& selection, std::string_view text);
edit_result add_action(tpen_fichier& chart, const element_ref& selection, std::string_view output, int qualifier,
                       std::string_view condition);
edit_result remove_action(tpen_fichier& chart, element_ref& selection, int step_index, int action_index);
edit_result set_number(tpen_fichier& chart, const element_ref& selection, std::string_view number);
edit_result remove(tpen_fichier& chart, element_ref& selection);
edit_result toggle_initial(tpen_fichier& chart, const element_ref& selection);
edit_result move_element(tpen_fichier& chart, const element_ref& e, int x, int y);
edit_result lay_out_all(tpen_fichier& chart);
edit_result declare_signal(tpen_fichier& chart, std::string_view name, const char* type, bool input);

// Whether `e` names an element of the chart.
bool exists(const tpen_fichier& chart, const element_ref& e);
