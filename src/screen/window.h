// Window geometry and the cursor's place in the window.
#pragma once

#include <cstdint>

#include "screen/screen_output.h"

namespace tdx {

struct Editor;

struct WindowState {
    std::uint8_t wrap_width = 77;     // W: the most columns a row may fill
    ScreenPos cursor_cell{1, 0};      // row 1..text_rows, window column
    std::uint8_t wanted_column = 0;   // the column kept on vertical moves
    ScreenPos prev_cursor_cell{1, 0}; // the cursor cell before the last move
    bool split_screen = false;
    bool suppress_cursor = false;     // full redraws draw no cursor highlight
};

struct StatusState {
    bool status_refresh_pending = false;
    std::uint8_t last_kbd_flags = 0xFF;  // 0xFF forces the next refresh
    std::uint8_t hbar_thumb_col = 0;     // 0 = none drawn
};

}  // namespace tdx
