/*
 * Runs the compiler's checks on a chart and ties each note to the steps, transitions and actions
 * it is about. chart_problems maps each note's severity and subjects to the editor's own and
 * points the note at its first drawn subject; problems_on picks the notes that name one element.
 */
#include "chart_problems.h"

#include <algorithm>

namespace {

chart_problem::level level_of(compile_note::level l)
{
    switch (l) {
    case compile_note::error: return chart_problem::error;
    case compile_note::warning: return chart_problem::warning;
    // Hints leave the switch and come back as hint.
    case compile_note::hint: break;
    }
    return chart_problem::hint;
}

// Inputs, outputs and assertions have no place in the drawing.
element_ref drawn(const compile_subject& s)
{
    switch (s.what) {
    case compile_subject::step: return {element_ref::step, s.index};
    case compile_subject::transition: return {element_ref::transition, s.index};
    case compile_subject::action: return {element_ref::action, s.index, s.action_index};
    case compile_subject::input:
    case compile_subject::output:
    case compile_subject::assertion: break;
    }
    return {};
}

}  // namespace

std::vector<chart_problem> chart_problems(const tpen_fichier& chart, std::string_view file_name)
{
    const compiled_chart c = compile_chart(chart, file_name, compile_depth::checks);
    std::vector<chart_problem> problems;
    for (const compile_note& n : c.notes) {
        // `elements` and `where` start empty; a note about inputs, outputs or assertions alone
        // keeps them so.
        chart_problem p{level_of(n.severity), {}, n.text, {}, n.about};
        for (const compile_subject& s : n.about)
            if (const element_ref e = drawn(s); e.what != element_ref::none)
                p.elements.push_back(e);
        if (!p.elements.empty())
            p.where = p.elements.front();
        problems.push_back(std::move(p));
    }
    return problems;
}

std::vector<const chart_problem*> problems_on(const std::vector<chart_problem>& all, const element_ref& e)
{
    std::vector<const chart_problem*> out;
    for (const chart_problem& p : all)
        if (std::find(p.elements.begin(), p.elements.end(), e) != p.elements.end())
            out.push_back(&p);
    return out;
}
