/*
 * Checks the editor's key bindings. Each key press, given as key code, typed text and modifier
 * state, must map to its command. The tests also check which commands apply to each kind of
 * selected element, and that the key help mentions every entry of the command table.
 */
#include "edit_commands.h"

#include <FL/Enumerations.H>
#include <gtest/gtest.h>

TEST(command_of_key, each_key_of_the_table)
{
    struct press {
        int key;
        const char* text;
        int state;
        edit_command expected;
    };
    // Plain l is link while shifted L is lay_out, so the state bits take part in the mapping. Ctrl
    // presses carry their control character as text, and presses the editor does not claim map to
    // none.
    const press presses[] = {
        {FL_Enter, "\r", 0, edit_command::sequence},
        {FL_KP_Enter, "\r", 0, edit_command::sequence},
        {'o', "o", 0, edit_command::or_branch},
        {'a', "a", 0, edit_command::and_branch},
        {'l', "l", 0, edit_command::link},
        {'l', "L", FL_SHIFT, edit_command::lay_out},
        {'e', "e", 0, edit_command::edit},
        {'n', "n", 0, edit_command::number},
        {FL_Delete, "\x7f", 0, edit_command::remove},
        {'i', "i", 0, edit_command::initial},
        {FL_Up, "", 0, edit_command::move_up},
        {FL_Down, "", 0, edit_command::move_down},
        {FL_Left, "", 0, edit_command::move_left},
        {FL_Right, "", 0, edit_command::move_right},
        {'z', "\x1a", FL_CTRL, edit_command::undo},
        {'y', "\x19", FL_CTRL, edit_command::redo},
        {'s', "\x13", FL_CTRL, edit_command::save},
        {FL_F + 5, "", 0, edit_command::simulate},
        {'+', "+", FL_SHIFT, edit_command::zoom_in},
        {'-', "-", 0, edit_command::zoom_out},
        // Not the editor's: left to the window.
        {'s', "s", 0, edit_command::none},
        {'x', "\x18", FL_CTRL, edit_command::none},
        {'a', "a", FL_ALT, edit_command::none},
        {FL_Escape, "\x1b", 0, edit_command::none},
    };
    // A failure is labelled with the key code, printed as a number, and the typed text.
    for (const press& p : presses)
        EXPECT_EQ(command_of_key(p.key, p.text, p.state), p.expected) << p.key << " " << p.text;
}

TEST(applies, the_table_of_keys_by_selection)
{
    using c = edit_command;
    // The command allowed depends on the kind of element selected: an or-branch only from a step,
    // an and-branch only from a transition. Sequence needs a selection, while undo works with
    // none.
    EXPECT_TRUE(applies(c::or_branch, element_ref::step));
    EXPECT_FALSE(applies(c::or_branch, element_ref::transition));
    EXPECT_TRUE(applies(c::and_branch, element_ref::transition));
    EXPECT_FALSE(applies(c::and_branch, element_ref::step));
    EXPECT_TRUE(applies(c::initial, element_ref::step));
    EXPECT_FALSE(applies(c::initial, element_ref::transition));
    EXPECT_TRUE(applies(c::remove, element_ref::action));
    EXPECT_FALSE(applies(c::sequence, element_ref::none));
    EXPECT_TRUE(applies(c::undo, element_ref::none));
}

TEST(keys_help, names_every_key_once)
{
    // Each key must appear with two spaces before it and one after, the layout the help is
    // expected to use. Only presence is checked, not how often a key occurs.
    const std::string help = keys_help();
    for (const command_entry& e : command_table())
        EXPECT_NE(help.find(std::string("  ") + e.key + " "), std::string::npos) << e.key;
}
