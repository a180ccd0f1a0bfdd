/*
 * Builds and runs the chart editor's window. It holds a sheet where the view draws the chart,
 * sliders to scroll it, a bar of commands, a status line, and a side panel showing the selection,
 * its commands, the chart's problems and its declared names. Keys reach the editor through a
 * process-wide event dispatcher that the constructor installs and the destructor removes. After
 * each edit, after() shows the editor's message and refresh(true) hands the new chart to the view,
 * refits the sliders and rebuilds the title, panel and name list. While a form is open, show_typed
 * puts the problems of the typed text in place of the chart's and refreshes without touching the
 * view. Labels are kept in string members because the widgets hold only pointers to them.
 */
#include "edit_window.h"

#include "OFL_feuille.h"
#include "edit_action_form.h"
#include "edit_dialogs.h"

#include "chart_problems.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Slider.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace {

constexpr int scales[10] = {2, 5, 8, 10, 15, 20, 25, 30, 40, 50};
// The sheet's place in the window; the vertical slider sits along its right edge and the
// horizontal one just below it.
constexpr int sheet_x = 0, sheet_y = 60, sheet_w = 650, sheet_h = 600;

// The window whose keys the dispatcher serves: there is one editor window.
edit_window* keyed = nullptr;

// Keys go to the editor before any widget of its window sees them, so that
// a button or list that has the focus never takes an arrow or Enter; a
// dialog in front takes its own.
int dispatch(int event, Fl_Window* w)
{
    edit_window* e = keyed;
    // Only keys in the editor's own window go to key(), and only with no modal dialog or grab in
    // front. When key() declines one, the toolkit handles it as usual.
    if (e != nullptr && w == &e->window() && (event == FL_KEYBOARD || event == FL_SHORTCUT) &&
        Fl::modal() == nullptr && Fl::grab() == nullptr && e->key(Fl::event_key(), Fl::event_text(), Fl::event_state()))
        return 1;
    return Fl::handle_(event, w);
}

void times(Fl_Widget* w, int size = 12)
{
    w->labelfont(FL_TIMES);
    w->labelsize(size);
}

Fl_Button* button(int x, int y, int w, int h, const char* label)
{
    auto* b = new Fl_Button(x, y, w, h, label);  // owned by the window
    times(b);
    // Buttons are left out of keyboard focus navigation, so focus never settles on them and keys
    // are not drawn away from the editor.
    b->clear_visible_focus();
    return b;
}

// The editor's window tells when its size changes, for the sliders to
// reach the chart's edges in the sheet's new size.
class resizing_window final : public Fl_Window {
public:
    using Fl_Window::Fl_Window;
    std::function<void()> resized;

    void resize(int x, int y, int w, int h) override
    {
        // Only a change of size calls back; moving the window alone does not.
        const bool changed = w != this->w() || h != this->h();
        Fl_Window::resize(x, y, w, h);
        if (changed && resized)
            resized();
    }
};

// Widgets that keep their size and their place from the group's top-left
// corner when the window grows.
Fl_Group* fixed_group(int x, int y, int w, int h)
{
    auto* g = new Fl_Group(x, y, w, h);  // owned by the window
    // With no resizable child, the group's widgets neither grow nor move as the window resizes.
    g->resizable(nullptr);
    return g;
}

std::string count_of(int n, const char* what)
{
    // 1 gives "1 error"; 0 and 3 give "0 errors" and "3 errors".
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

}

edit_window::edit_window(chart_editor& editor, std::string self)
    : editor_(editor), self_(std::move(self)), view_(editor.chart())
{
    build();
    // The dispatcher is installed once every widget it may reach exists; the destructor body
    // removes it before the members, and so the window, are destroyed.
    keyed = this;
    Fl::event_dispatch(dispatch);
}

edit_window::~edit_window()
{
    Fl::event_dispatch(nullptr);
    keyed = nullptr;
}

void edit_window::build()
{
    // The new window is the current group, so widgets created with new after it become its
    // children until window_->end().
    auto window = std::make_unique<resizing_window>(1000, 700);
    window->resized = [this] {
        fit_sliders();
        sheet_->redraw();
    };
    window_ = std::move(window);
    vslider_ = new Fl_Slider(FL_VERT_NICE_SLIDER, 650, 60, 20, 600, "");
    hslider_ = new Fl_Slider(FL_HOR_NICE_SLIDER, 0, 660, 650, 20, "");
    for (Fl_Slider* s : {vslider_, hslider_}) {
        s->step(1);
        s->value(0);
        s->clear_visible_focus();
    }
    vslider_->callback([](Fl_Widget* w, void* e) {
        auto& self = *static_cast<edit_window*>(e);
        // The view keeps the slider's value as its offset, and the sheet is redrawn with it.
        self.view_.xforms_vslide(static_cast<int>(static_cast<Fl_Slider*>(w)->value()));
        self.sheet_->redraw();
    }, this);
    hslider_->callback([](Fl_Widget* w, void* e) {
        auto& self = *static_cast<edit_window*>(e);
        self.view_.xforms_hslide(static_cast<int>(static_cast<Fl_Slider*>(w)->value()));
        self.sheet_->redraw();
    }, this);
    const auto command_button = [this](int x, int y, int w, edit_command c) {
        const command_entry& entry = entry_of(c);
        Fl_Button* b = button(x, y, w, 22, entry.label);
        const std::string tip = std::string(entry.key) + ": " + entry.help;
        b->copy_tooltip(tip.c_str());
        b->callback([](Fl_Widget* w, void* e) {
            static_cast<edit_window*>(e)->perform(static_cast<edit_command>(w->argument()));
        }, this);
        // The command travels in the button's argument, so one callback serves every command
        // button.
        b->argument(static_cast<long>(c));
        buttons_[c] = b;
    };
    Fl_Group* bar = fixed_group(0, 0, 1000, 50);
    command_button(50, 20, 20, edit_command::zoom_out);
    // The 20-pixel zoom buttons show "-" and "+" instead of the table's labels.
    buttons_[edit_command::zoom_out]->label("-");
    command_button(80, 20, 20, edit_command::zoom_in);
    buttons_[edit_command::zoom_in]->label("+");
    int x = 120;
    for (edit_command c : {edit_command::undo, edit_command::redo, edit_command::lay_out, edit_command::save,
                           edit_command::simulate}) {
        command_button(x, 20, 70, c);
        // Five buttons from x 120, each 75 apart, leave x at 495, so About sits at 515.
        x += 75;
    }
    Fl_Button* about = button(x + 20, 20, 60, 22, "About");
    about->callback([](Fl_Widget*, void* e) { static_cast<edit_window*>(e)->about(); }, this);
    Fl_Button* quit = button(920, 20, 60, 22, "Quit");
    quit->callback([](Fl_Widget*, void* e) { static_cast<edit_window*>(e)->close(); }, this);
    bar->end();
    build_panel();
    status_ = new Fl_Box(0, 680, 1000, 20);
    status_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    times(status_);
    window_->end();
    sheet_ = static_cast<OFL_feuille*>(view_.fl_add_visugrafcet(window_.get(), sheet_x, sheet_y, sheet_w, sheet_h, 30));
    // The sheet's hooks lead back here, to draw the selection frames and to handle pointer events.
    sheet_->over = [this] { draw_frames(); };
    sheet_->pointer = [this](int event) { return pointer(event); };
    // The close box and Escape both call close(), which ignores Escape.
    window_->callback([](Fl_Widget*, void* e) { static_cast<edit_window*>(e)->close(); }, this);
}

void edit_window::build_panel()
{
    Fl_Group* panel = fixed_group(675, 55, 320, 600);
    selection_label_ = new Fl_Box(680, 60, 310, 22);
    selection_label_->box(FL_DOWN_BOX);
    selection_label_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    times(selection_label_, 14);
    const edit_command on_selection[] = {edit_command::sequence, edit_command::or_branch, edit_command::and_branch,
                                         edit_command::link,     edit_command::edit,      edit_command::number,
                                         edit_command::remove,   edit_command::initial};
    for (std::size_t k = 0; k < std::size(on_selection); ++k) {
        const edit_command c = on_selection[k];
        const command_entry& entry = entry_of(c);
        const std::string label = std::string(entry.label) + "  (" + entry.key + ")";
        // Two columns of four: command k goes to column k % 2 and row k / 2, so the sixth (k = 5,
        // Number) sits at (837, 138).
        Fl_Button* b = button(680 + static_cast<int>(k % 2) * 157, 88 + static_cast<int>(k / 2) * 25, 153, 22, "");
        b->copy_label(label.c_str());
        b->copy_tooltip(entry.help);
        b->argument(static_cast<long>(c));
        b->callback([](Fl_Widget* w, void* e) {
            static_cast<edit_window*>(e)->perform(static_cast<edit_command>(w->argument()));
        }, this);
        buttons_[c] = b;
    }
    problems_text_ = std::make_unique<Fl_Text_Buffer>();
    problems_ = new Fl_Text_Display(680, 210, 310, 180, "Problems");
    problems_->buffer(problems_text_.get());
    problems_->wrap_mode(Fl_Text_Display::WRAP_AT_BOUNDS, 0);
    problems_->align(FL_ALIGN_TOP_LEFT);
    problems_->textfont(FL_TIMES);
    problems_->textsize(12);
    problems_->clear_visible_focus();
    times(problems_);
    io_list_ = new Fl_Browser(680, 415, 310, 210, "Inputs and outputs");
    io_list_->align(FL_ALIGN_TOP_LEFT);
    io_list_->clear_visible_focus();
    io_list_->textfont(FL_TIMES);
    times(io_list_);
    Fl_Button* declare = button(680, 630, 153, 22, "Declare a name...");
    declare->callback([](Fl_Widget*, void* e) { static_cast<edit_window*>(e)->declare(); }, this);
    panel->end();
}

void edit_window::run()
{
    // The first refresh gives the view the chart and fills the panel before the window shows.
    refresh(true);
    window_->show();
    // Runs until close() hides the window.
    while (window_->shown())
        Fl::wait();
}

std::string edit_window::file_name() const
{
    return std::filesystem::path(editor_.gt_path()).filename().string();
}

void edit_window::refresh(bool changed)
{
    if (changed) {
        // Only a real change of the chart goes to the view and the sliders and rebuilds the name
        // list. show_typed passes false, so typing redraws only the title, the panel and the
        // sheet.
        view_.change_chart(editor_.chart());
        fit_sliders();
    }
    update_title();
    update_panel();
    if (changed)
        update_inputs_outputs();
    sheet_->redraw();
}

void edit_window::update_title()
{
    // Errors are counted in the shown problems, so while a form is open the title follows the
    // typed text: "tq5-edit: crossing.gt * (2 errors)".
    title_ = "tq5-edit: " + file_name() + (editor_.modified() ? " *" : "") + " (" +
             count_of(static_cast<int>(std::count_if(shown_problems().begin(), shown_problems().end(),
                                                     [](const chart_problem& p) { return p.severity == chart_problem::error; })),
                      "error") + ")";
    window_->label(title_.c_str());
}

namespace {

std::string selection_words(const tpen_fichier& chart, const element_ref& e)
{
    // The element's indexes are used unchecked, so they must be valid in the chart.
    const auto at = [](int k) { return static_cast<std::size_t>(k); };
    switch (e.what) {
    case element_ref::step: return "step " + chart.table_etapes[at(e.index)].nom;
    case element_ref::transition: {
        const tpen_transition& t = chart.table_transitions[at(e.index)];
        return "transition " + std::to_string(t.numero) + ": " + t.receptivite;
    }
    case element_ref::action:
        return "step " + chart.table_etapes[at(e.index)].nom + ", action " +
               action_line(chart, chart.table_etapes[at(e.index)].actions[at(e.action_index)]);
    case element_ref::none: break;
    }
    return "nothing selected";
}

}

void edit_window::update_panel()
{
    const element_ref& e = editor_.selection();
    // While a link is being made, the label shows where it starts as well as the present
    // selection.
    selection_text_ = link_from_ ? "link from " + selection_words(editor_.chart(), *link_from_) + " to " +
                                       selection_words(editor_.chart(), e)
                                 : selection_words(editor_.chart(), e);
    selection_label_->label(selection_text_.c_str());
    selection_label_->redraw();
    for (auto& [c, b] : buttons_) {
        // During a link every button is off; otherwise a button is on only when its command
        // applies to the selection.
        if (applies(c, e.what) && !link_from_)
            b->activate();
        else
            b->deactivate();
    }
    // Undo and redo also need something to undo or redo.
    if (!editor_.can_undo())
        buttons_[edit_command::undo]->deactivate();
    if (!editor_.can_redo())
        buttons_[edit_command::redo]->deactivate();
    std::string text;
    // Problems on the selection come first, then those on no element, with one blank line between
    // the two groups when the first has lines.
    for (const chart_problem* p : problems_on(shown_problems(), e))
        text.append(p->text).append("\n");
    bool header = false;
    for (const chart_problem& p : shown_problems()) {
        if (p.where.what != element_ref::none)
            continue;
        if (!header && !text.empty())
            text.append("\n");
        header = true;
        text.append(p.text).append("\n");
    }
    problems_text_->text(text.c_str());
}

const std::vector<chart_problem>& edit_window::shown_problems() const
{
    // typed_ holds a value only while a form is checking typed text.
    return typed_ ? *typed_ : editor_.problems();
}

std::string edit_window::show_typed(std::optional<std::vector<chart_problem>> problems, element_ref on, std::string note)
{
    typed_ = std::move(problems);
    // An action refused by the editor is reported on its step, so the step's problems are gathered
    // too.
    std::vector<element_ref> about{on};
    if (on.what == element_ref::action)  // the refusal of an action falls on its step
        about.push_back({element_ref::step, on.index});
    for (const element_ref& e : about)
        for (const chart_problem* p : typed_ ? problems_on(*typed_, e) : std::vector<const chart_problem*>{})
            if (note.find(p->text) == std::string::npos)
                note.append(note.empty() ? "" : "\n").append(p->text);
    refresh(false);
    // Fl::flush draws the refreshed widgets at once instead of at the next wait.
    Fl::flush();
    return note;
}

void edit_window::update_inputs_outputs()
{
    io_list_->clear();
    const tpen_fichier& chart = editor_.chart();
    for (int k = 0; k < chart.nbr_inputs(); ++k) {
        // An input of any type other than "event" is listed as a level input.
        const std::string line = chart.nom_input(k) + "\t" + (chart.type_input(k) == "event" ? "event input" : "level input");
        io_list_->add(line.c_str());
    }
    for (int k = 0; k < chart.nbr_outputs(); ++k)
        io_list_->add((chart.nom_output(k) + "\toutput").c_str());
}

void edit_window::say(std::string text)
{
    // status_text_ owns the string the status label points to.
    status_text_ = std::move(text);
    status_->label(status_text_.c_str());
    status_->redraw();
}

void edit_window::after(const edit_result& r)
{
    say(r.message);
    // Every edit result is refreshed as a change, whether or not the editor changed the chart.
    refresh(true);
    show_selection();
}

void edit_window::close()
{
    // The window's callback also runs on Escape, and the editor keeps its window open then.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape)
        return;
    if (editor_.modified()) {
        switch (ask_before_closing(file_name())) {
        case closing::cancel: return;
        case closing::save:
            save();
            // Still modified after save() means the save did not succeed, so the window stays
            // open.
            if (editor_.modified())
                return;
            break;
        case closing::discard: break;
        }
    }
    window_->hide();
}
