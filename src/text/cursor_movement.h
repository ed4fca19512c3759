// Moving the cursor for the movement keys and clicks, keeping the window and its
// sideways scroll in step with it.
#pragma once

#include <cstdint>

namespace tdx {

struct Editor;

void move_cursor(Editor& ed, std::uint8_t scan_code);
// Finds the cursor's row and cell; false when the cursor is outside the window.
bool locate_cursor(Editor& ed);
void keep_cursor_visible(Editor& ed);
int follow_column(Editor& ed, int text_column);
void place_at_column(Editor& ed, int row, int window_column);
void bring_cursor_row_to_top(Editor& ed);

}  // namespace tdx
