/*
 * Keeps one table of the editor's commands, giving each command's key name, label and help and
 * whether it applies to a selected step, transition or action, or to no selection. command_of_key
 * maps a key press to a command. entry_of and applies read the table, and keys_help lays it out as
 * text. The key cases in plain_key, typed and the Ctrl switch are written apart from the table's
 * key names, so changing a key means changing both.
 */
#include "edit_commands.h"

#include <FL/Enumerations.H>

#include <algorithm>
#include <array>

namespace {

using c = edit_command;

// The four flags of each entry are in the order step, transition, action, nothing; undo applies
// whatever is selected, while initial applies only to a step.
constexpr std::array<command_entry, 19> table{{
    {c::sequence, "Enter", "Sequence", "step: add a transition and a step after it; transition: add a step after it",
     true, true, false, false},
    {c::or_branch, "o", "OR branch", "step: add a transition and a step beside the others leaving it", true, false,
     false, false},
    {c::and_branch, "a", "AND branch", "transition: add a step after it beside the others", false, true, false, false},
    {c::link, "l", "Link",
     "then a step (arrows or a click, Enter; Escape cancels): a transition to it, or one more step before",
     true, true, false, false},
    {c::edit, "e", "Edit", "step: its actions; transition: its receptivity", true, true, true, false},
    {c::number, "n", "Number", "change the step's or the transition's number", true, true, false, false},
    {c::remove, "Delete", "Delete", "remove it (a step with the transitions left without a step)", true, true, true,
     false},
    {c::initial, "i", "Initial", "step: make it initial or not", true, false, false, false},
    {c::undo, "Ctrl+Z", "Undo", "undo the last change", true, true, true, true},
    {c::redo, "Ctrl+Y", "Redo", "redo what was undone", true, true, true, true},
    {c::lay_out, "L", "Lay out", "lay the whole chart out again", true, true, true, true},
    {c::save, "Ctrl+S", "Save", "write <base>.gt, and <base>.blif when the chart has no error", true, true, true, true},
    {c::simulate, "F5", "Simulate", "save and start tq5 on the chart", true, true, true, true},
    {c::zoom_in, "+", "Zoom in", "larger scale", true, true, true, true},
    {c::zoom_out, "-", "Zoom out", "smaller scale", true, true, true, true},
    {c::move_up, "Up", "Up", "select backward along the links", true, true, true, true},
    {c::move_down, "Down", "Down", "select forward along the links", true, true, true, true},
    {c::move_left, "Left", "Left", "select the branch on the left", true, true, true, true},
    {c::move_right, "Right", "Right", "select the branch on the right", true, true, true, true},
}};

// Keys recognised by their key code, whatever text they type: both Enter keys, Delete, F5 and the
// four arrows.
edit_command plain_key(int key)
{
    switch (key) {
    case FL_Enter:
    case FL_KP_Enter: return c::sequence;
    case FL_Delete: return c::remove;
    case FL_F + 5: return c::simulate;
    case FL_Up: return c::move_up;
    case FL_Down: return c::move_down;
    case FL_Left: return c::move_left;
    case FL_Right: return c::move_right;
    default: return c::none;
    }
}

// Keys recognised by the text typed, which tells 'l' (link) from 'L' (Shift+l, lay out).
edit_command typed(char t)
{
    switch (t) {
    case 'o': return c::or_branch;
    case 'a': return c::and_branch;
    case 'l': return c::link;
    case 'e': return c::edit;
    case 'n': return c::number;
    case 'i': return c::initial;
    case 'L': return c::lay_out;
    case '+': return c::zoom_in;
    case '-': return c::zoom_out;
    default: return c::none;
    }
}

}

std::span<const command_entry> command_table()
{
    return table;
}

const command_entry& entry_of(edit_command command)
{
    // Precondition: the command is in the table, which holds every command except `none`.
    return *std::find_if(table.begin(), table.end(), [&](const command_entry& e) { return e.command == command; });
}

bool applies(edit_command command, element_ref::kind selected)
{
    const command_entry& e = entry_of(command);
    switch (selected) {
    case element_ref::step: return e.on_step;
    case element_ref::transition: return e.on_transition;
    case element_ref::action: return e.on_action;
    case element_ref::none: return e.on_nothing;
    }
    return false;
}

edit_command command_of_key(int key, std::string_view text, int state)
{
    // Alt or Meta with any key is left to the window's other widgets.
    if ((state & (FL_ALT | FL_META)) != 0)
        return c::none;
    // With Ctrl only z, y and s mean anything; FLTK gives a letter's key code in lower case, so
    // Shift does not change which one matches.
    if ((state & FL_CTRL) != 0) {
        switch (key) {
        case 'z': return c::undo;
        case 'y': return c::redo;
        case 's': return c::save;
        default: return c::none;
        }
    }
    if (const edit_command k = plain_key(key); k != c::none)
        return k;
    // Text of more than one character, or none, gives none.
    return text.size() == 1 ? typed(text[0]) : c::none;
}

std::string keys_help()
{
    std::string out;
    for (const command_entry& e : table) {
        std::string key = e.key;
        // Key names are padded to eight columns so the help texts line up: "Enter" gains three
        // spaces.
        key.resize(std::max<std::size_t>(key.size(), 8), ' ');
        out.append("  ").append(key).append(e.help).append("\n");
    }
    out.append("  Page Up, Page Down, Home, End, the wheel: scroll\n");
    out.append("  a click selects, a drag moves, a right click opens the commands\n");
    return out;
}
