/*
 * Keeps the whole editing state behind one pointer: the chart, its .gt path, the selection, an
 * undo history, the history serial of the last save and the latest checks. Every editing command
 * runs through state::change, which applies it to the live chart. If the command refuses or
 * throws, change puts back the copy taken before; if it succeeds and the chart changed, change
 * records the change in the history and reruns the checks. Selection moves change only the
 * selection and are never recorded. The problems_if functions run a command on a copy and check
 * that copy, leaving the editor's state as it was.
 */
#include "chart_editor.h"

#include "chart_commands.h"
#include "chart_edits.h"
#include "chart_history.h"
#include "chart_layout.h"
#include "chart_moves.h"
#include "chart_names.h"
#include "chart_problems.h"
#include "chart_room.h"
#include "chart_saving.h"
#include "input_file.h"
#include "parse_gt.h"

#include <algorithm>
#include <functional>
#include <ostream>
#include <stdexcept>

struct chart_editor::state {
    tpen_fichier chart;
    std::string gt_path;
    element_ref selection;
    chart_history history;
    long saved = 0;  // the history's serial of the chart as last read or written
    std::vector<chart_problem> problems;

    // Replaces the whole list with a fresh run of the checks; it is run only after the chart
    // itself has changed.
    void recheck() { problems = chart_problems(chart, gt_path); }

    // One change: kept in the history when it changed the chart, undone
    // entirely when the command refused or failed on the way.
    edit_result change(const std::function<edit_result(tpen_fichier&, element_ref&)>& command)
    {
        // A full copy is taken first because a refusing command may leave the chart half changed,
        // and all of it must be put back.
        tpen_fichier before = chart;
        const element_ref selected = selection;
        edit_result r;
        try {
            r = command(chart, selection);
        } catch (const std::exception& failure) {
            // An exception becomes an ordinary refusal carrying its message, so it is rolled back
            // below like any other refusal and callers only ever see an edit_result.
            r = {false, failure.what()};
        }
        if (!r.done) {
            chart = std::move(before);
            selection = selected;
            return r;
        }
        // A command that succeeds but leaves the chart equal to before gets no undo step and no
        // recheck, so modified() and problems() stay as they were.
        if (!(chart == before)) {
            // Both selections are recorded so that undo and redo bring back where the user was,
            // not only the chart.
            history.record(before, chart, selected, selection);
            recheck();
        }
        return r;
    }

    edit_result move(move_way way)
    {
        // Moves do not go through change, so they never make an undo step or mark the chart
        // modified.
        const move_target t = move_from(chart, selection, way);
        if (t.to.what == element_ref::none)
            return {false, t.refusal};
        selection = t.to;
        return {};
    }
};

tpen_fichier chart_editor::new_chart(std::string_view base)
{
    // Starts with empty transition and link tables; the single step is initial (IS), has number 0
    // and no actions, and lay_out_chart gives it its place.
    tpen_fichier chart(module_name_of(base), {}, {});
    chart.table_etapes.emplace_back(tpen_etape::IS, 0, 0, 0, std::vector<tpen_action>{});
    lay_out_chart(chart);
    return chart;
}

chart_editor::chart_editor(tpen_fichier chart, std::string gt_path) : s_(std::make_unique<state>())
{
    // Rebuilds the side tables when their sizes disagree with the chart, because the edits index
    // them in step with the main tables.
    complete_tables(chart);
    s_->chart = std::move(chart);
    s_->gt_path = std::move(gt_path);
    // A chart with no step keeps the empty selection.
    if (s_->chart.nbr_etapes() > 0)
        s_->selection = {element_ref::step, 0};
    s_->recheck();
}

chart_editor::~chart_editor() = default;

std::unique_ptr<chart_editor> chart_editor::open(std::string_view base_or_gt_path)
{
    std::string gt_path(base_or_gt_path);
    // "lamp" becomes "lamp.gt", while "lamp.gt" is kept as it is.
    if (!gt_path.ends_with(".gt"))
        gt_path += ".gt";
    tq5::input_file in(gt_path);
    if (in.what() == tq5::input_file::kind::missing)
        return std::make_unique<chart_editor>(new_chart(gt_path), gt_path);
    if (in.what() == tq5::input_file::kind::refused)
        throw std::runtime_error(gt_path + " " + in.refusal());
    // The editor has no use for the reader's trace.
    std::ostream nowhere(nullptr);
    std::string where;
    std::unique_ptr<tpen_fichier> chart = read_gt_chart(in.stream(), nowhere, gt_path, &where);
    if (!chart)
        throw std::runtime_error(where.empty() ? "ERROR about loading file : " + gt_path : where);
    return std::make_unique<chart_editor>(std::move(*chart), gt_path);
}

const tpen_fichier& chart_editor::chart() const
{
    return s_->chart;
}

const std::string& chart_editor::gt_path() const
{
    return s_->gt_path;
}

std::string chart_editor::blif_path() const
{
    // Drops the last three characters, the ".gt" that open always adds, so "lamp.gt" gives
    // "lamp.blif".
    return s_->gt_path.substr(0, s_->gt_path.size() - 3) + ".blif";
}

const element_ref& chart_editor::selection() const
{
    return s_->selection;
}

void chart_editor::select(element_ref e)
{
    // An element the chart does not have clears the selection instead of keeping the old one.
    s_->selection = exists(s_->chart, e) ? e : element_ref{};
}

edit_result chart_editor::move_down()
{
    return s_->move(move_way::down);
}

edit_result chart_editor::move_up()
{
    return s_->move(move_way::up);
}

edit_result chart_editor::move_left()
{
    return s_->move(move_way::left);
}

edit_result chart_editor::move_right()
{
    return s_->move(move_way::right);
}

edit_result chart_editor::add_sequence()
{
    return s_->change(::add_sequence);
}

edit_result chart_editor::add_or_branch()
{
    return s_->change(::add_or_branch);
}

edit_result chart_editor::add_and_branch()
{
    return s_->change(::add_and_branch);
}

edit_result chart_editor::link_to(int step_index)
{
    return s_->change([step_index](tpen_fichier& c, element_ref& e) { return ::link_to(c, e, step_index); });
}

edit_result chart_editor::set_receptivity(std::string_view text)
{
    // make_room runs inside the same change, so the new text and the room made for it form one
    // undo step, and a throw from make_room undoes the text as well.
    return s_->change([text](tpen_fichier& c, element_ref& e) {
        const tpen_fichier before = c;
        const edit_result r = ::set_receptivity(c, e, text);
        if (r.done)
            make_room(c, before, e);
        return r;
    });
}

edit_result chart_editor::add_action(std::string_view output, int qualifier, std::string_view condition)
{
    return s_->change([=](tpen_fichier& c, element_ref& e) {
        const tpen_fichier before = c;
        const edit_result r = ::add_action(c, e, output, qualifier, condition);
        if (r.done)
            make_room(c, before, {element_ref::step, e.index});
        return r;
    });
}

edit_result chart_editor::remove_action(int step_index, int action_index)
{
    return s_->change([=](tpen_fichier& c, element_ref& e) { return ::remove_action(c, e, step_index, action_index); });
}

edit_result chart_editor::set_number(std::string_view number)
{
    return s_->change([number](tpen_fichier& c, element_ref& e) { return ::set_number(c, e, number); });
}

edit_result chart_editor::remove()
{
    return s_->change([](tpen_fichier& c, element_ref& e) { return ::remove(c, e); });
}

edit_result chart_editor::toggle_initial()
{
    return s_->change([](tpen_fichier& c, element_ref& e) { return ::toggle_initial(c, e); });
}

edit_result chart_editor::move_element(element_ref moved, int x, int y)
{
    // Dragging acts on the given element and leaves the selection untouched.
    return s_->change([=](tpen_fichier& c, element_ref&) { return ::move_element(c, moved, x, y); });
}

edit_result chart_editor::lay_out_all()
{
    return s_->change([](tpen_fichier& c, element_ref&) { return ::lay_out_all(c); });
}

std::vector<std::string> chart_editor::undeclared_names(std::string_view text) const
{
    return undeclared_in(s_->chart, text);
}

edit_result chart_editor::declare_input(std::string_view name, bool event)
{
    // Inputs are declared with type "event" or "bool"; outputs are always "bool".
    return s_->change([=](tpen_fichier& c, element_ref&) { return declare_signal(c, name, event ? "event" : "bool", true); });
}

edit_result chart_editor::declare_output(std::string_view name)
{
    return s_->change([=](tpen_fichier& c, element_ref&) { return declare_signal(c, name, "bool", false); });
}

bool chart_editor::can_undo() const
{
    return s_->history.can_undo();
}

bool chart_editor::can_redo() const
{
    return s_->history.can_redo();
}

edit_result chart_editor::undo()
{
    // The history puts back both chart and selection; the checks then follow the restored chart.
    if (!s_->history.undo(s_->chart, s_->selection))
        return {false, "nothing to undo"};
    s_->recheck();
    return {};
}

edit_result chart_editor::redo()
{
    if (!s_->history.redo(s_->chart, s_->selection))
        return {false, "nothing to redo"};
    s_->recheck();
    return {};
}

bool chart_editor::modified() const
{
    // `saved` starts at 0 and is updated only by a save that wrote the .gt file.
    return s_->history.current() != s_->saved;
}

const std::vector<chart_problem>& chart_editor::problems() const
{
    return s_->problems;
}

int chart_editor::error_count() const
{
    // Only errors are counted, not warnings or hints.
    return static_cast<int>(std::count_if(s_->problems.begin(), s_->problems.end(),
                                          [](const chart_problem& p) { return p.severity == chart_problem::error; }));
}

std::vector<const chart_problem*> chart_editor::problems_of(element_ref e) const
{
    return problems_on(s_->problems, e);
}

namespace {

// The checks on a copy changed by `command`, or its refusal on `on`.
std::vector<chart_problem> problems_if(const tpen_fichier& chart, const std::string& file, const element_ref& on,
                                       const std::function<edit_result(tpen_fichier&)>& command)
{
    // The command works on a copy, so the editor's chart, history and problems stay untouched.
    tpen_fichier trial = chart;
    const edit_result r = command(trial);
    if (!r.done)
        return {chart_problem{chart_problem::error, on, r.message, {on}, {}}};
    return chart_problems(trial, file);
}

}  // namespace

std::vector<chart_problem> chart_editor::problems_if_receptivity(int transition, std::string_view text) const
{
    const element_ref t{element_ref::transition, transition};
    return problems_if(s_->chart, s_->gt_path, t,
                       [&](tpen_fichier& c) { return ::set_receptivity(c, t, text); });
}

std::vector<chart_problem> chart_editor::problems_if_action(int step, std::string_view output, int qualifier,
                                                            std::string_view condition) const
{
    const element_ref s{element_ref::step, step};
    return problems_if(s_->chart, s_->gt_path, s, [&](tpen_fichier& c) {
        // An output made only of spaces and tabs means no action has been typed yet.
        if (output.find_first_not_of(" \t") == std::string_view::npos)
            return edit_result{};  // no action yet: the chart as it stands
        declare_signal(c, output, "bool", false);  // refused when declared already
        // Any qualifier other than N or P is read as N, so half-filled forms still get checked.
        const bool known = qualifier == tpen_action::qualifier_N || qualifier == tpen_action::qualifier_P;
        return ::add_action(c, s, output, known ? qualifier : tpen_action::qualifier_N, condition);
    });
}

save_result chart_editor::save()
{
    save_result r = save_chart(s_->chart, s_->gt_path, blif_path());
    // `saved` moves only when the .gt file was written; a failed .blif write leaves modified()
    // unaffected.
    if (r.gt_written)
        s_->saved = s_->history.current();
    return r;
}
