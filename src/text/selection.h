// The selection (a highlighted inclusive range of the current document) and the
// clipboard commands.
#pragma once

#include "text/text_arena.h"

namespace tdx {

struct Editor;

struct SelectionState {
    TextPos sel_start = NULL_POS;  // NULL_POS: nothing highlighted
    TextPos sel_end = NULL_POS;
    TextPos sel_anchor = NULL_POS;
    bool selecting = false;        // the range follows the cursor
    bool select_mode = false;      // movement keys extend without Shift
    bool has_range() const { return sel_start != NULL_POS; }
};

}  // namespace tdx
