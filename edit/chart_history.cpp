/*
 * Keeps each change as a pair of patches on two stacks: record pushes onto the done stack and
 * empties the undone one, while undo and redo apply an entry's patch and move the entry across to
 * the other stack.
 */
#include "chart_history.h"

void chart_history::record(const tpen_fichier& before, const tpen_fichier& after, element_ref selection_before,
                           element_ref selection_after)
{
    undone_.clear();
    // Serials start at 1 and only grow, so a current() of 0 means no change is applied, and no two
    // recorded changes share a serial.
    done_.push_back({chart_patch::between(after, before), chart_patch::between(before, after), selection_before,
                     selection_after, ++serials_});
}

bool chart_history::undo(tpen_fichier& chart, element_ref& selection)
{
    if (done_.empty())
        return false;
    done_.back().back.apply(chart);
    selection = done_.back().before;
    undone_.push_back(std::move(done_.back()));
    done_.pop_back();
    return true;
}

bool chart_history::redo(tpen_fichier& chart, element_ref& selection)
{
    if (undone_.empty())
        return false;
    undone_.back().forth.apply(chart);
    selection = undone_.back().after;
    done_.push_back(std::move(undone_.back()));
    undone_.pop_back();
    return true;
}
