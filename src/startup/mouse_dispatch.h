// The left mouse button in the editing window, and the cell conversions and
// the held-button repeat that the editing window and the dialogs share.
#pragma once

#include <cstdint>
#include <functional>

#include "screen/screen_output.h"

namespace tdx {

struct Editor;
enum class Next : std::uint8_t;

// A held button repeats its action first after this many ticks, then every tick.
constexpr std::uint32_t REPEAT_FIRST_TICKS = 9;

// The small cell under a pointer position (8 x 8 pixels a cell).
ScreenPos cell_from_pixel(const Editor& ed, int x, int y);
// The text cell under a pointer position: text_cell_from_pixel (screen/display_modes.h).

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
// Runs `step` at once, then after REPEAT_FIRST_TICKS and every tick while the
// button stays down; a key ends it (the key counts as the release).
void hold_repeat(Editor& ed, const std::function<void()>& step);

}  // namespace tdx
