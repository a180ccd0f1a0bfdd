// The editor's undo and redo: every change as the patches that undo and
// redo it, with the selection before and after.
#pragma once

#include "chart_editor.h"
#include "chart_patch.h"

#include <vector>

struct history_entry {
    chart_patch back, forth;
    element_ref before, after;
    long serial;  // names the chart this change leads to
};

class chart_history {
public:
    // A change from `before` to `after`; clears what could be redone.
    void record(const tpen_fichier& before, const tpen_fichier& after, element_ref selection_before,
                element_ref selection_after);
    // Each applies the entry to the chart and gives the selection to restore;
    // false when there is nothing to undo or redo.
    bool undo(tpen_fichier& chart, element_ref& selection);
    bool redo(tpen_fichier& chart, element_ref& selection);
    bool can_undo() const { return !done_.empty(); }
    bool can_redo() const { return !undone_.empty(); }
    // Names the chart as it stands: equal serials, equal charts.
    long current() const { return done_.empty() ? 0 : done_.back().serial; }

private:
    std::vector<history_entry> done_, undone_;
    long serials_ = 0;
};
