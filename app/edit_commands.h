// The editor's commands: one table gives the keys, the panel's buttons, the
// right-click menu and the help, so that the four always agree.
#pragma once

#include "chart_editor.h"

#include <span>
#include <string>
#include <string_view>

enum class edit_command {
    sequence,
    or_branch,
    and_branch,
    link,
    edit,
    number,
    remove,
    initial,
    undo,
    redo,
    lay_out,
    save,
    simulate,
    zoom_in,
    zoom_out,
    move_up,
    move_down,
    move_left,
    move_right,
    none
};

struct command_entry {
    edit_command command;
    const char* key;    // as the help names it
    const char* label;  // button and menu text
    const char* help;   // what it does, for the About box and -h
    bool on_step, on_transition, on_action, on_nothing;
};

std::span<const command_entry> command_table();
const command_entry& entry_of(edit_command c);

// Whether the command means anything with this selection.
bool applies(edit_command c, element_ref::kind selected);

// The command of a key press: the toolkit's key code, the text it typed and
// its modifier state (FL_CTRL...). Keys that are none of the editor's give
// `none` and are left to the window's other widgets.
edit_command command_of_key(int key, std::string_view text, int state);

// The keys, one line each, for the About box and the usage text.
std::string keys_help();
