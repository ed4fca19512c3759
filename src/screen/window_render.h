// Drawing rows and windows, and scrolling a window by one row.
#pragma once

#include "screen/window.h"

namespace tdx {

struct Editor;

void draw_row(Editor& ed, int n);
// The same row drawn a byte at a time through the text store: what draw_row
// does near the end mark, where a row and the bytes after it are not all text.
void draw_row_by_bytes(Editor& ed, int n);
// The cursor's row with the cursor highlight, and without it.
void draw_cursor_row(Editor& ed);
void draw_cursor_row_plain(Editor& ed);
void redraw_window(Editor& ed);
void repaint_window(Editor& ed);
void redraw_windows(Editor& ed);
void scroll_up_one_row(Editor& ed);
void scroll_down_one_row(Editor& ed);
void draw_window_scroll_bar(Editor& ed);
// The screen row of the current window's scroll box (as draw_window_scroll_bar draws it).
int window_scroll_thumb_row(const Editor& ed);
// The geometry of the current window.
WindowGeometry window_geometry(const Editor& ed);
// Screen row of window row n of the current window (split screen included); a
// large row for a document in large type.
int window_screen_row(const Editor& ed, int n);
// Rows below the window's first row that the current window is shifted by
// (the divider row when file 2 is current in a split screen; 0 otherwise).
int window_offset(const Editor& ed);

// The cursor's row: the last row whose start is at or before the cursor,
// searched up from the row below the window. 0: above the window; text_rows + 1:
// below it.
int find_cursor_row(const Editor& ed);
// Finds the cursor's row and cell; false when the cursor is outside the window.
bool locate_cursor(Editor& ed);
// The window column of a text column, scrolling the window sideways to show it.
int follow_column(Editor& ed, int text_column);

}  // namespace tdx
