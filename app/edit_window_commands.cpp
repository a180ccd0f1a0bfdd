// What the editor's keys, buttons and menu do.
#include "edit_action_form.h"
#include "edit_dialogs.h"
#include "edit_window.h"
#include "simulator_start.h"

#include "OFL_feuille.h"
#include "command_line.h"

#include <FL/Fl.H>
#include <FL/Fl_Slider.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>

#include <algorithm>
#include <utility>

namespace {

// The four arrow commands. While a link is pending, they and the sequence command are the only
// keys that still act, so the selection can walk to the target step.
bool is_move(edit_command c)
{
    return c == edit_command::move_up || c == edit_command::move_down || c == edit_command::move_left ||
           c == edit_command::move_right;
}

// Why a key did nothing: what it works on.
std::string where_it_applies(edit_command c)
{
    // The text is built from the command table entry. Both flags give "a step or a transition",
    // one flag names its kind, and neither gives "an element". For example, an entry flagged only
    // on_step ends in "works on a step".
    const command_entry& e = entry_of(c);
    const char* on = e.on_step && e.on_transition ? "a step or a transition"
                     : e.on_step                  ? "a step"
                     : e.on_transition            ? "a transition"
                                                  : "an element";
    return std::string(e.key) + " (" + e.label + ") works on " + on;
}

}

// Returns 1 for every key the window used, including Escape with no link pending and the four
// scrolling keys. It returns 0 only when the command table maps the key to no command.
int edit_window::key(int event_key, std::string_view text, int state)
{
    if (event_key == FL_Escape) {
        if (link_from_) {
            // Choosing a target moves the selection, so cancelling puts it back on the element the
            // link started from.
            editor_.select(*std::exchange(link_from_, std::nullopt));
            say("link cancelled");
            refresh(false);
            show_selection();
        }
        return 1;
    }
    // A page is the sheet's height less one scale unit, so one cell of the old view stays in
    // sight. For example, a 600-pixel sheet at scale 20 scrolls by 580.
    const double page = sheet_->h() - view_.scale();
    switch (event_key) {
    case FL_Page_Up: scroll_to(vslider_, vslider_->value() - page); return 1;
    case FL_Page_Down: scroll_to(vslider_, vslider_->value() + page); return 1;
    case FL_Home: scroll_to(vslider_, vslider_->minimum()); return 1;
    case FL_End: scroll_to(vslider_, vslider_->maximum()); return 1;
    default: break;
    }
    const edit_command c = command_of_key(event_key, text, state);
    if (c == edit_command::none)
        return 0;
    // During a link, any command other than an arrow or sequence is swallowed, so nothing changes
    // the chart before the target is confirmed.
    if (link_from_) {
        if (is_move(c))
            perform(c);
        else if (c == edit_command::sequence)
            finish_link();
        return 1;
    }
    perform(c);
    return 1;
}

void edit_window::perform(edit_command c)
{
    // The check against the selected kind comes first, so each handler below only runs on a
    // selection of a kind it works on. A refused command only explains itself in the status.
    const element_ref::kind selected = editor_.selection().what;
    if (!applies(c, selected)) {
        say(where_it_applies(c));
        return;
    }
    switch (c) {
    case edit_command::sequence: after(editor_.add_sequence()); break;
    case edit_command::or_branch: after(editor_.add_or_branch()); break;
    case edit_command::and_branch: after(editor_.add_and_branch()); break;
    case edit_command::link: start_link(); break;
    case edit_command::edit: edit_selection(); break;
    case edit_command::number: renumber(); break;
    case edit_command::remove: remove_selection(); break;
    case edit_command::initial: after(editor_.toggle_initial()); break;
    case edit_command::undo: after(editor_.undo()); break;
    case edit_command::redo: after(editor_.redo()); break;
    case edit_command::lay_out: after(editor_.lay_out_all()); break;
    case edit_command::save: save(); break;
    case edit_command::simulate: simulate(); break;
    case edit_command::zoom_in: zoom(1); break;
    case edit_command::zoom_out: zoom(-1); break;
    case edit_command::move_up:
    case edit_command::move_down:
    case edit_command::move_left:
    case edit_command::move_right: {
        // The arrows move the selection, not the chart, so the refresh is for the selection only
        // and the view scrolls to follow it.
        const edit_result r = c == edit_command::move_up     ? editor_.move_up()
                              : c == edit_command::move_down ? editor_.move_down()
                              : c == edit_command::move_left ? editor_.move_left()
                                                             : editor_.move_right();
        say(r.message);
        refresh(false);
        show_selection();
        break;
    }
    case edit_command::none: break;
    }
}

void edit_window::start_link()
{
    // The source is remembered here. The selection then roams freely, and finish_link restores it
    // before linking.
    link_from_ = editor_.selection();
    say("link: choose a step with the arrows or a click, then Enter; Escape cancels");
    refresh(false);
}

void edit_window::finish_link()
{
    const element_ref chosen = editor_.selection();
    // Only a step can be the target. On refusal the link stays pending, so another element can be
    // chosen.
    if (chosen.what != element_ref::step) {
        say("link: choose a step, not a transition or an action");
        return;
    }
    // The source is selected again before link_to, and the target is passed by its step index.
    editor_.select(*std::exchange(link_from_, std::nullopt));
    after(editor_.link_to(chosen.index));
}

void edit_window::edit_selection()
{
    const element_ref e = editor_.selection();
    // Steps and actions share the action form. Its first callback redraws the chart after each
    // change it applies, and its second previews problems while text is typed. After the call, the
    // chart's own problems are shown again.
    if (e.what == element_ref::step || e.what == element_ref::action) {
        edit_actions(editor_, e.index, [this] { refresh(true); },
                     [this](std::optional<std::vector<chart_problem>> problems, element_ref on, std::string note) {
                         return show_typed(std::move(problems), on, std::move(note));
                     });
        show_typed(std::nullopt, {}, "");
        show_selection();
        return;
    }
    const tpen_transition& t = editor_.chart().table_transitions[static_cast<std::size_t>(e.index)];
    const std::optional<std::string> text =
        ask_text("transition " + std::to_string(t.numero) + ": receptivity", "receptivity", t.receptivite,
                 [this, e](std::string_view typed) {
                     // Each typed text is previewed with the problems the chart would have with
                     // that receptivity, plus the note about names it does not declare.
                     return show_typed(editor_.problems_if_receptivity(e.index, typed), e, undeclared_note(editor_, typed));
                 });
    show_typed(std::nullopt, {}, "");
    if (!text)
        return;
    // Undeclared names in the accepted text are declared before the receptivity is set. When the
    // set succeeds, a refusal from declaring replaces the editor's message so it is not lost.
    const std::string refusal = declare_names(editor_, editor_.undeclared_names(*text), false);
    edit_result r = editor_.set_receptivity(*text);
    if (r.done && !refusal.empty())
        r.message = refusal;
    after(r);
}

void edit_window::renumber()
{
    const element_ref e = editor_.selection();
    const tpen_fichier& chart = editor_.chart();
    const auto at = static_cast<std::size_t>(e.index);
    const bool step = e.what == element_ref::step;
    // A step's number is its name string and a transition's is its numero; either becomes the
    // dialog's initial text. The checker returns an empty note, so nothing is previewed.
    const std::string now = step ? chart.table_etapes[at].nom : std::to_string(chart.table_transitions[at].numero);
    const std::optional<std::string> text = ask_text((step ? "step " : "transition ") + now + ": number", "number", now,
                                                     [](std::string_view) { return std::string(); });
    if (text)
        after(editor_.set_number(*text));
}

void edit_window::remove_selection()
{
    const element_ref e = editor_.selection();
    // An action is removed by its step index and its place in that step. Steps and transitions go
    // through remove() on the selection.
    after(e.what == element_ref::action ? editor_.remove_action(e.index, e.action_index) : editor_.remove());
}

void edit_window::save()
{
    const save_result r = editor_.save();
    say(r.message);
    refresh(false);
}

// The simulator runs the chart as saved; a chart with errors has no
// automaton to run.
void edit_window::simulate()
{
    // The chart is saved first because the simulator reads the saved files. The error count is
    // checked after saving, so a chart with errors is still written but not run.
    save();
    if (editor_.error_count() > 0) {
        say("not simulated: the chart has errors (see the red frames)");
        return;
    }
    // Three characters are cut from the end of the path, so one ending in "pump.gt" gives one
    // ending in "pump". start_simulator returns an empty string when it started the program,
    // otherwise the reason it did not.
    std::string base = editor_.gt_path();
    base.resize(base.size() - 3);
    const std::string why = start_simulator(simulator_program(self_), base);
    say(why.empty() ? "started tq5 " + base : why);
}

void edit_window::declare()
{
    // A cancelled or empty name does nothing. Otherwise declare_names reports its outcome in the
    // status and the chart is refreshed as changed.
    const std::optional<std::string> name =
        ask_text("declare a name", "name of a new input or output", "", [](std::string_view) { return std::string(); });
    if (!name || name->empty())
        return;
    say(declare_names(editor_, {*name}, false));
    refresh(true);
}

void edit_window::about()
{
    const std::string text = std::string("tq5-edit ") + tq5_version +
                             ": draw a GRAFCET chart, see its errors as you type, simulate it with F5.\n\nKeys:\n" +
                             keys_help();
    fl_message("%s", text.c_str());
}
