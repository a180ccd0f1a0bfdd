// Where the arrow keys take the selection: along the links, and across the
// branches of a choice or a parallel block. Branches are ordered left to
// right as drawn, then by their place in the table.
#pragma once

#include "chart_editor.h"

#include <string>

struct move_target {
    element_ref to;       // none when there is nowhere to go
    std::string refusal;  // why, then
};

enum class move_way { down, up, left, right };

move_target move_from(const tpen_fichier& chart, const element_ref& from, move_way way);

// "step 3", "transition 5", "an action of step 3": how the editor's
// messages name an element.
std::string element_words(const tpen_fichier& chart, const element_ref& e);
