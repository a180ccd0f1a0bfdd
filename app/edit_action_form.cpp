/*
 * A modal form lists one step's actions and adds or removes them through the chart_editor; the
 * helpers after it are shared with the rest of the editor. Each keystroke in the three fields asks
 * the editor what problems the chart would have with the typed action and passes them to the
 * caller's `typed` check, whose returned text becomes the red note. Add and Remove first call that
 * check with nullopt, so the shown problems are the chart's own again. They then offer
 * declarations for unknown names, make the change and run `changed`. The form lives on
 * edit_actions' stack, and its widgets' callbacks point at it only while the modal run lasts.
 */
#include "edit_action_form.h"

#include "edit_dialogs.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>

namespace {

struct action_form {
    // The window is constructed first, so it is the open group the widgets declared after it are
    // created in; edit_actions closes it with end().
    Fl_Window window{440, 350};
    Fl_Input output{10, 25, 200, 25, "output"};
    Fl_Input qualifier{220, 25, 60, 25, "qualifier"};
    Fl_Input condition{290, 25, 140, 25, "condition"};
    Fl_Return_Button add{330, 55, 100, 25, "Add"};
    Fl_Box note{10, 55, 310, 75};
    Fl_Hold_Browser list{10, 135, 420, 175};
    Fl_Button remove{10, 317, 100, 25, "Remove"};
    Fl_Button close{330, 317, 100, 25, "Close"};
    // These point at the caller's objects, which stay valid because edit_actions does not return
    // before the window is hidden.
    chart_editor* editor = nullptr;
    int step = 0;
    const std::function<void()>* changed = nullptr;
    const typed_check* typed = nullptr;
    // Owns the note's text, since label() keeps only the pointer.
    std::string note_text;

    void fill_list();
    void say(std::string text);
    void check_typed();
    void add_action();
    void remove_action();
};

void action_form::fill_list()
{
    list.clear();
    const tpen_fichier& chart = editor->chart();
    // The list's rows follow the step's action order, which remove_action relies on to turn a row
    // into an index.
    for (const tpen_action& a : chart.table_etapes[static_cast<std::size_t>(step)].actions)
        list.add(action_line(chart, a).c_str());
}

void action_form::say(std::string text)
{
    note_text = std::move(text);
    note.label(note_text.c_str());
    note.redraw();
}

// The action as typed so far, checked as if added.
void action_form::check_typed()
{
    const std::string name = output.value(), cond = condition.value();
    // The typed action would be added last, so its index is the present count: with two actions,
    // the typed one is action 2.
    const auto added = static_cast<int>(editor->chart().table_etapes[static_cast<std::size_t>(step)].actions.size());
    say((*typed)(editor->problems_if_action(step, name, qualifier_code(qualifier.value()), cond),
                 {element_ref::action, step, added}, undeclared_note(*editor, name + " " + cond)));
}

void action_form::add_action()
{
    (*typed)(std::nullopt, {}, "");
    const std::string name = output.value();
    const int code = qualifier_code(qualifier.value());
    if (code < 0) {
        say("the qualifier is N or P");
        qualifier.take_focus();
        return;
    }
    const std::string written = condition.value();
    // A blank or whitespace-only condition becomes "1", which action_line then shows with no " if
    // " part.
    const std::string cond = written.find_first_not_of(" \t") == std::string::npos ? "1" : written;
    const tpen_fichier& chart = editor->chart();
    bool declared = false;
    for (int k = 0; k < chart.nbr_outputs(); ++k)
        declared = declared || chart.nom_output(k) == name;
    // Only an output name that is neither empty nor already declared is offered, and only as an
    // output; a refusal is kept for the note.
    std::string refusal = declared || name.empty() ? "" : declare_names(*editor, {name}, true);
    // The condition's unknown names may be declared as inputs or as outputs.
    const std::string more = declare_names(*editor, editor->undeclared_names(cond), false);
    const edit_result r = editor->add_action(name, code, cond);
    (*changed)();
    if (!r.done) {
        say(r.message);
        return;
    }
    // A refusal from the condition's names takes the place of the output's refusal in the note.
    say(more.empty() ? refusal : more);
    fill_list();
    output.value("");
    // The fields are cleared for the next action, with the qualifier back at its default N.
    qualifier.value("N");
    condition.value("");
    output.take_focus();
}

void action_form::remove_action()
{
    (*typed)(std::nullopt, {}, "");
    const int chosen = list.value();
    // Hold-browser rows count from 1 and 0 means no row is chosen, hence the minus one below.
    if (chosen <= 0) {
        say("choose an action in the list first");
        return;
    }
    const edit_result r = editor->remove_action(step, chosen - 1);
    (*changed)();
    say(r.message);
    fill_list();
}

}

std::string undeclared_note(const chart_editor& editor, std::string_view text)
{
    std::string note;
    for (const std::string& n : editor.undeclared_names(text))
        note.append(note.empty() ? "not declared: " : ", ").append(n);
    return note;
}

std::string action_line(const tpen_fichier& chart, const tpen_action& a)
{
    std::string line = a.convert_qualificatif() + " " + chart.nom_output(a.ident_output);
    if (a.condition != "1")
        line.append(" if ").append(a.condition);
    return line;
}

int qualifier_code(std::string_view text)
{
    // Only the single letters N and P are accepted; "NP" or "" give -1.
    if (text == "N" || text == "n")
        return tpen_action::qualifier_N;
    if (text == "P" || text == "p")
        return tpen_action::qualifier_P;
    return -1;
}

std::string declare_names(chart_editor& editor, const std::vector<std::string>& names, bool output_only)
{
    std::string refusal;
    for (const std::string& name : names) {
        edit_result r;
        // offer_declaration shows a modal question for each name in turn.
        switch (offer_declaration(name, output_only)) {
        case declaration::event_input: r = editor.declare_input(name, true); break;
        case declaration::level_input: r = editor.declare_input(name, false); break;
        case declaration::output: r = editor.declare_output(name); break;
        case declaration::leave: break;
        }
        // After a leave, `r` is still default-constructed. A later success does not clear an
        // earlier refusal, so the last failure is the one returned.
        if (!r.done)
            refusal = r.message;
    }
    return refusal;
}

void edit_actions(chart_editor& editor, int step, const std::function<void()>& changed, const typed_check& typed)
{
    action_form f;
    f.window.end();
    f.editor = &editor;
    f.step = step;
    f.changed = &changed;
    f.typed = &typed;
    const std::string title = "step " + editor.chart().table_etapes[static_cast<std::size_t>(step)].nom + ": actions";
    f.window.copy_label(title.c_str());
    // Each change in any of the three fields reruns check_typed, so the note follows every
    // keystroke.
    for (Fl_Input* in : {&f.output, &f.qualifier, &f.condition}) {
        in->align(FL_ALIGN_TOP_LEFT);
        in->when(FL_WHEN_CHANGED);
        in->callback([](Fl_Widget*, void* form) { static_cast<action_form*>(form)->check_typed(); }, &f);
    }
    f.qualifier.value("N");
    // One character only, matching the single letter qualifier_code takes.
    f.qualifier.maximum_size(1);
    f.note.align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    f.note.labelcolor(FL_RED);
    f.add.callback([](Fl_Widget*, void* form) { static_cast<action_form*>(form)->add_action(); }, &f);
    f.remove.callback([](Fl_Widget*, void* form) { static_cast<action_form*>(form)->remove_action(); }, &f);
    // Close hides the window, which ends run_modal; the window's own callback, run on Escape or
    // the close box, does the same.
    f.close.callback([](Fl_Widget* w, void*) { w->window()->hide(); });
    f.window.callback([](Fl_Widget* w, void*) { w->hide(); });
    f.fill_list();
    f.output.take_focus();
    run_modal(f.window);
}
