// Moving the cursor for the movement keys and clicks, keeping the window and its
// sideways scroll in step with it.
#pragma once

#include <cstdint>

#include "screen/window_render.h"

namespace tdx {

struct Editor;

void move_cursor(Editor& ed, std::uint8_t scan_code);
void keep_cursor_visible(Editor& ed);
void place_at_column(Editor& ed, int row, int window_column);
void bring_cursor_row_to_top(Editor& ed);

}  // namespace tdx
