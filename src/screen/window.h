// Window geometry and the cursor's place in the window.
#pragma once

#include <array>
#include <string>
#include <cstdint>

#include "screen/row_layout.h"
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
    std::array<RowCheckpoints, 2> row_checkpoints;  // for each document
    RowStartMemo row_start_memo;
};

struct StatusState {
    bool status_refresh_pending = false;
    std::uint8_t last_kbd_flags = 0xFF;  // lock bits at the last refresh; 0xFF forces the next one
    std::uint8_t hbar_thumb_col = 0;     // 0 = none drawn
    std::uint8_t known_kbd_flags = 0;    // the lock bits last read from the platform
    // The Size and Free field as last made, and the two numbers it shows.
    bool size_free_valid = false;
    std::array<std::uint64_t, 2> size_free_for{};
    std::string size_free_text;
};

// Where a window lies on the screen. Pure data of the layout, the split and the
// window's number, so that each window of a split screen (in either type size)
// is placed by the same rules.
struct WindowGeometry {
    int first_row = 1;     // row of window row 1: a screen row, or a large row in large type
    int rows = 23;         // text rows of the window
    bool large = false;    // drawn with large cells on the graphics screen
    int first_col = 1;     // column of the first text cell (screen column 1, large column 0)
    int cell_top = 1;      // the small-cell rows the window covers: its left margin
    int cell_bottom = 23;  //   and its scroll bar (column 79) span these
    int status_row = 24;   // the row of the window's status line
};

// The geometry of window `window` (1 or 2) for a screen layout and split state.
// `large_type` is the window's document being in large type.
WindowGeometry compute_window_geometry(ScreenLayout layout, bool split, int window, int current_doc,
                                       bool large_type);

}  // namespace tdx
