/*
 * Picks the grid cell for an element drawn after a step or transition: below it, and below a
 * step's actions too, then moved right one branch column at a time until no step or transition
 * lies close.
 */
#include "chart_placing.h"

#include "chart_geometry.h"

#include <cstdlib>

namespace {

// Columns of branches side by side, as the layout draws them.
constexpr int branch_gap = 6;

bool taken(const tpen_fichier& chart, int x, int y)
{
    // Close means fewer than branch_gap columns apart and at most one row apart: with an element
    // at (10, 4), (15, 5) is taken and (16, 5) is free.
    const auto near = [&](int ex, int ey) { return std::abs(ex - x) < branch_gap && std::abs(ey - y) <= 1; };
    for (const tpen_etape& e : chart.table_etapes)
        if (near(e.x, e.y))
            return true;
    for (const tpen_transition& t : chart.table_transitions)
        if (near(t.x, t.y))
            return true;
    return false;
}

grid_place free_place(const tpen_fichier& chart, int x, int y)
{
    while (taken(chart, x, y))
        x += branch_gap;
    return {x, y};
}

// The row of a step's last action, counted from the step's row.
int last_action_row(const tpen_etape& e)
{
    action_rows rows;
    int row = 0;
    for (const tpen_action& a : e.actions)
        row = rows.next(a);
    return row;
}

}  // namespace

grid_place place_after_step(const tpen_fichier& chart, int step)
{
    const tpen_etape& e = chart.table_etapes[static_cast<std::size_t>(step)];
    // A step at (0, 0) counts as not yet placed, and what follows it stays there too.
    if (e.x == 0 && e.y == 0)
        return {};
    return free_place(chart, e.x, e.y + last_action_row(e) + 2);
}

grid_place place_after_transition(const tpen_fichier& chart, int transition)
{
    const tpen_transition& t = chart.table_transitions[static_cast<std::size_t>(transition)];
    if (t.x == 0 && t.y == 0)
        return {};
    return free_place(chart, t.x, t.y + 2);
}
