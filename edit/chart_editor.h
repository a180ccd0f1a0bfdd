// Editing a chart: the commands of the editor's keys, each one undoable,
// the selection and its moves along the links, and the compiler's checks
// after every change. No toolkit here: the window only calls these.
#pragma once

#include "chart_compiler.h"
#include "tpen_fichier.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a click or an arrow key selects. `index` is the element's place in
// the chart's table; for an action, `index` is its step and `action_index`
// its place in the step's list.
struct element_ref {
    enum kind { none, step, transition, action };
    kind what = none;
    int index = -1;
    int action_index = -1;
    friend bool operator==(const element_ref&, const element_ref&) = default;
};

// One line of the compiler's checks (a refusal, a warning or a hint), with
// the element it is about when it names one (`where.what == none` else).
struct chart_problem {
    enum level { error, warning, hint };
    level severity;
    element_ref where;
    std::string text;  // the compiler's own line, byte for byte
    // Every step, transition or action the line names (`where` is the
    // first), and every element it is about, inputs and outputs included.
    std::vector<element_ref> elements;
    std::vector<compile_subject> about;
};

// The editor's refusal of a command, for the panel: "step 3 has no
// transition to move down to", "a transition has no OR branch".
struct edit_result {
    bool done = true;
    std::string message;  // empty when done
};

// What Ctrl+S wrote.
struct save_result {
    bool gt_written = false;
    bool blif_written = false;
    std::string message;  // one line for the panel/status: what was written, or why not
};

class chart_editor {
public:
    // A new chart named after the base (file name without directory and
    // ".gt"), with one initial step 0 and nothing else.
    static tpen_fichier new_chart(std::string_view base);

    // `gt_path` is "<base>.gt": where Ctrl+S writes; "<base>.blif" beside it.
    chart_editor(tpen_fichier chart, std::string gt_path);
    ~chart_editor();
    chart_editor(const chart_editor&) = delete;
    chart_editor& operator=(const chart_editor&) = delete;

    // Opens `<base>[.gt]`: the chart read from the file, or a new chart when
    // the file does not exist. Throws std::runtime_error with the reader's
    // message when the file exists and the reader refuses it.
    static std::unique_ptr<chart_editor> open(std::string_view base_or_gt_path);

    const tpen_fichier& chart() const;
    const std::string& gt_path() const;
    std::string blif_path() const;

    // Selection. When the chart opens, its first step is selected.
    const element_ref& selection() const;
    void select(element_ref e);
    // Arrow keys: Down follows links forward (step -> its first transition
    // after -> that transition's first step), Up backward, Left/Right move
    // between the branches of a choice or a parallel block. Nothing moves
    // (and the result says why) when there is nowhere to go.
    edit_result move_down();
    edit_result move_up();
    edit_result move_left();
    edit_result move_right();

    // Keys on the selection (the table of keys). Each change is one undo step.
    edit_result add_sequence();    // Enter: step -> new transition + step (selects the transition);
                                   //        transition -> new step after it (selects the step)
    edit_result add_or_branch();   // o on a step
    edit_result add_and_branch();  // a on a transition
    // l then Enter: on a step, a new transition from it to `step_index`
    // (selected); on a transition, `step_index` becomes one more step before it.
    edit_result link_to(int step_index);
    edit_result set_receptivity(std::string_view text);          // e on a transition
    edit_result add_action(std::string_view output, int qualifier,  // e on a step: qualifier is
                           std::string_view condition);             // tpen_action::qualifier_N or _P
    edit_result remove_action(int step_index, int action_index);
    edit_result set_number(std::string_view number);  // n: step or transition number
    edit_result remove();                             // Delete
    edit_result toggle_initial();                     // i on a step
    // Dragging: the element's grid position; its links follow.
    edit_result move_element(element_ref e, int x, int y);
    // L: the whole chart laid out again from scratch.
    edit_result lay_out_all();

    // Names in a receptivity or condition text that the chart does not
    // declare (not inputs, outputs, step variables X<n> or operator words).
    std::vector<std::string> undeclared_names(std::string_view text) const;
    edit_result declare_input(std::string_view name, bool event);
    edit_result declare_output(std::string_view name);

    // Undo and redo every change, without limit. The selection comes back too.
    bool can_undo() const;
    bool can_redo() const;
    edit_result undo();
    edit_result redo();
    // Changed since it was opened or last saved.
    bool modified() const;

    // The compiler's checks on the chart as it stands, refreshed after every change.
    const std::vector<chart_problem>& problems() const;
    int error_count() const;
    // The problems about one element (for its red frame and tooltip).
    std::vector<const chart_problem*> problems_of(element_ref e) const;
    // The checks on the chart as it would stand with the text typed so far:
    // as the transition's receptivity, or as one more action of the step (an
    // output not declared yet counted as the output the form will offer to
    // declare; a qualifier not yet N or P read as N). Nothing changes: no
    // undo step, not modified, problems() as it was. A text the chart file
    // cannot hold gives the refusal, on the element.
    std::vector<chart_problem> problems_if_receptivity(int transition, std::string_view text) const;
    std::vector<chart_problem> problems_if_action(int step, std::string_view output, int qualifier,
                                                  std::string_view condition) const;

    // Ctrl+S: "<base>.gt" through a temporary file and a rename, the previous
    // file kept as "<base>.gt~"; then "<base>.blif" with the compiler when the
    // chart has no error.
    save_result save();

private:
    struct state;
    std::unique_ptr<state> s_;
};
