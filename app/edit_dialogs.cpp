/*
 * Builds the editor's small modal windows on the stack and runs each in a local event loop until
 * it is hidden. The buttons report the answer by writing into a field of the struct that holds the
 * widgets, and the function reads that field after run_modal returns. Closing a window by its
 * close box leaves the field at its starting value, which is the cancelling answer.
 */
#include "edit_dialogs.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>

#include <array>
#include <memory>

void run_modal(Fl_Window& window)
{
    // While the window is modal, other windows get no events; Fl::wait runs this window's
    // callbacks until one of them hides it.
    window.set_modal();
    window.show();
    while (window.shown())
        Fl::wait();
}

namespace {

void hide_window(Fl_Widget* w, void*)
{
    // Hides the widget's window, or the widget itself when it is a top-level window and so has
    // none; this is why it also serves as a window callback.
    w->window() != nullptr ? w->window()->hide() : w->hide();
}

struct text_box {
    Fl_Window window{420, 160};
    Fl_Input input{10, 30, 400, 25};
    Fl_Box note{10, 58, 400, 70};
    Fl_Return_Button keep{240, 130, 80, 24, "Keep"};
    Fl_Button cancel{330, 130, 80, 24, "Cancel"};
    // Points at the caller's note function, which outlives the window because ask_text blocks
    // until the window is hidden.
    const std::function<std::string(std::string_view)>* note_of = nullptr;
    std::string note_text;
    bool kept = false;
};

void show_note(Fl_Widget*, void* data)
{
    text_box& b = *static_cast<text_box*>(data);
    // The note is rebuilt from the whole text on each change; note_text owns the string the label
    // points to.
    b.note_text = (*b.note_of)(b.input.value());
    b.note.label(b.note_text.c_str());
    b.note.redraw();
}

}

std::optional<std::string> ask_text(const std::string& title, const char* label, std::string_view start,
                                    const std::function<std::string(std::string_view)>& note)
{
    text_box b;
    b.window.end();
    b.window.copy_label(title.c_str());
    b.input.label(label);
    b.input.align(FL_ALIGN_TOP_LEFT);
    b.input.value(std::string(start).c_str());
    b.input.when(FL_WHEN_CHANGED);
    b.note_of = &note;
    b.input.callback(show_note, &b);
    b.note.align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    b.note.labelcolor(FL_RED);
    b.keep.callback([](Fl_Widget* w, void* kept) {
        *static_cast<bool*>(kept) = true;
        w->window()->hide();
    }, &b.kept);
    b.cancel.callback(hide_window);
    b.window.callback(hide_window);
    // Called once before showing, so the note matches the starting text.
    show_note(nullptr, &b);
    b.input.take_focus();
    run_modal(b.window);
    if (!b.kept)
        return std::nullopt;
    // The text is copied out before `b` and its input are destroyed.
    return std::string(b.input.value());
}

namespace {

struct offer_box {
    Fl_Window window{440, 100};
    Fl_Box question{10, 10, 420, 40};
    // The '&' underlines the letter of the button's shortcut.
    Fl_Button event{10, 60, 100, 28, "&event input"};
    Fl_Button level{115, 60, 100, 28, "&level input"};
    Fl_Button output{220, 60, 100, 28, "&output"};
    Fl_Button leave{325, 60, 105, 28, "leave it"};
    declaration chosen = declaration::leave;
};


}

declaration offer_declaration(std::string_view name, bool output_only)
{
    offer_box b;
    b.window.end();
    const std::string title = "declare " + std::string(name);
    b.window.copy_label(title.c_str());
    const std::string question = "\"" + std::string(name) + "\" is not declared: declare it as";
    b.question.copy_label(question.c_str());
    b.question.align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    b.event.shortcut('e');
    b.level.shortcut('l');
    b.output.shortcut('o');
    b.leave.shortcut(FL_Escape);
    // Deactivated buttons take no events, shortcuts included, so only o and Escape answer.
    if (output_only) {
        b.event.deactivate();
        b.level.deactivate();
    }
    // Each button gets a pointer to its own pair, so one callback serves all four; the array lives
    // until run_modal returns.
    std::array<std::pair<offer_box*, declaration>, 4> answers{
        {{&b, declaration::event_input}, {&b, declaration::level_input}, {&b, declaration::output}, {&b, declaration::leave}}};
    const auto pick = [](Fl_Widget* w, void* data) {
        auto* answer = static_cast<std::pair<offer_box*, declaration>*>(data);
        answer->first->chosen = answer->second;
        w->window()->hide();
    };
    b.event.callback(pick, &answers[0]);
    b.level.callback(pick, &answers[1]);
    b.output.callback(pick, &answers[2]);
    b.leave.callback(pick, &answers[3]);
    // The close box only hides the window, leaving `chosen` at leave.
    b.window.callback(hide_window);
    run_modal(b.window);
    return b.chosen;
}

closing ask_before_closing(std::string_view file)
{
    const std::string text = std::string(file) + " has changes not saved. Save them before closing?";
    // fl_choice gives the index of the button pressed, and Escape gives 0, which is Cancel.
    switch (fl_choice("%s", "Cancel", "Save", "Close without saving", text.c_str())) {
    case 1: return closing::save;
    case 2: return closing::discard;
    default: return closing::cancel;
    }
}
