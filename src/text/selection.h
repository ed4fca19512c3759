// The selection (a highlighted inclusive range of the current document) and the
// clipboard commands.
#pragma once

#include <cstdint>
#include <string>

#include "editor/text_arena.h"

namespace tdx {

struct Editor;

struct SelectionState {
    TextPos sel_start = NULL_POS;  // NULL_POS: nothing highlighted
    TextPos sel_end = NULL_POS;
    TextPos sel_anchor = NULL_POS;
    bool selecting = false;        // the range follows the cursor
    bool select_mode = false;      // movement keys extend without Shift
    bool has_range() const { return sel_start != NULL_POS; }
    // Nothing highlighted any more; a selection in progress and select mode keep their state.
    void clear_range() { sel_start = sel_end = NULL_POS; }
    // Nothing highlighted, no selection in progress, select mode off; nothing redrawn.
    void clear() {
        clear_range();
        selecting = false;
        select_mode = false;
    }
};

}  // namespace tdx

namespace tdx {

enum class Next : std::uint8_t;

void start_selection(Editor& ed);
void update_selection(Editor& ed);
void select_char_at_cursor(Editor& ed);
void cancel_selection(Editor& ed);
void delete_range(Editor& ed);

// A movement key with Shift held or in select mode: starts a selection anchored
// at the cursor unless a range is highlighted, moves, and updates the highlight.
void extend_selection_by_key(Editor& ed, std::uint8_t scan_code);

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

// Window placement for commands that move the cursor out of sight (Paste, a
// deleted range above the window, Find and Change): the start of the display
// row that holds position p, and a re-laid window whose row `row` (1 = first)
// is the cursor's row, or as near to it as the start of the text allows.
TextPos display_row_start(Editor& ed, TextPos p);
void place_cursor_row(Editor& ed, int row);
// Recomputes the window's row table from its first row, without drawing.
void relayout_from_first_row(Editor& ed);
// The cursor lies at or after the start of the row below the window.
bool cursor_below_window(const Editor& ed);

}  // namespace tdx
