// The selection (a highlighted inclusive range of the current document) and the
// clipboard commands.
#pragma once

#include <cstdint>
#include <string>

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

namespace tdx {

enum class Next : std::uint8_t;

void start_selection(Editor& ed);
void update_selection(Editor& ed);
void select_char_at_cursor(Editor& ed);
void cancel_selection(Editor& ed);
void delete_range(Editor& ed);

// The Edit commands and the keys that run them.
Next cmd_cut(Editor& ed);
Next cmd_copy(Editor& ed);
Next cmd_append(Editor& ed);
Next cmd_paste(Editor& ed);
Next cmd_clear_clipboard(Editor& ed);
Next cmd_toggle_select_mode(Editor& ed);
// Del while a range is highlighted.
Next delete_highlighted(Editor& ed);
// Text pasted through the terminal: inserted at the cursor as typed, in one block.
Next insert_pasted_text(Editor& ed, const std::string& text);

}  // namespace tdx
