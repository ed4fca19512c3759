// The left mouse button in the editing window, and the small-cell conversion.
#pragma once

#include <cstdint>

#include "screen/screen_output.h"

namespace tdx {

struct Editor;
enum class Next : std::uint8_t;

// The small cell under a pointer position (8 x 8 pixels a cell). The text cell
// in either type size is text_cell_from_pixel (screen/display_modes.h).
ScreenPos cell_from_pixel(const Editor& ed, int x, int y);

// A press seen by the main loop's poll.
Next handle_mouse_click(Editor& ed);
// Rows the window scrolls for each notch of the wheel.
constexpr int WHEEL_ROWS = 3;
// A wheel notch in the editing window (-1 up, +1 down): the window scrolls
// WHEEL_ROWS rows; the cursor stays on its text while that is in the window,
// else on the window's edge row.
Next wheel_scroll(Editor& ed, int notch);
// Waits until the left button is up (a key or a paste ends the wait too).
void wait_button_release(Editor& ed);

}  // namespace tdx
