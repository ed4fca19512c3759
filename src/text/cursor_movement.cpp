// Cursor movement: the movement keys, finding the cursor's cell, keeping the
// cursor inside the window (by rows and sideways) and placing it at a wanted
// column. Rows are display rows of the row table, not lines.
#include "text/cursor_movement.h"

#include <algorithm>

#include "screen/row_layout.h"
#include "screen/screen_output.h"
#include "screen/window_render.h"
#include "editor/editor.h"
#include "platform/keys.h"
#include "text/selection.h"

namespace tdx {

namespace {

constexpr std::uint8_t FIRST_NON_BLANK = 0x21;

ScreenPos cell(int row, int col) { return ScreenPos{std::uint8_t(row), std::uint8_t(col)}; }

void place_cursor_row_at(Editor& ed, int row) { place_row_in_window(ed, ed.doc().cursor, row); }

void go_to_row_end(Editor& ed, int row) {
    const int col = follow_column(ed, std::max(row_last_column(ed, row), 0));
    ed.window.wanted_column = std::uint8_t(col);
    place_at_column(ed, row, col);
}

void move_right(Editor& ed) {
    Document& d = ed.doc();
    if (d.cursor >= d.text_end) return;
    d.cursor += TextPos(ed.text.char_length(d.cursor));
    update_selection(ed);
    keep_cursor_visible(ed);
}

void move_left(Editor& ed) {
    Document& d = ed.doc();
    WindowState& w = ed.window;
    if (w.cursor_cell.col < w.wanted_column) {
        // The highlight stood right of the real position: it comes back first.
        w.wanted_column = w.cursor_cell.col;
        return;
    }
    if (d.cursor <= d.text_start) return;
    d.cursor -= TextPos(ed.text.char_length_before(d.text_start, d.cursor));
    if (d.cursor < d.row_start[1]) bring_cursor_row_to_top(ed);
    locate_cursor(ed);
}

void move_down(Editor& ed) {
    const int r = ed.window.cursor_cell.row;
    const int n = text_rows(ed);
    if (r >= last_text_row(ed)) return;
    int row = r + 1;
    if (r >= n) {
        scroll_up_one_row(ed);
        row = n;
    }
    place_at_column(ed, row, ed.window.wanted_column);
}

void move_up(Editor& ed) {
    const int r = ed.window.cursor_cell.row;
    int row = r - 1;
    if (r <= 1) {
        scroll_down_one_row(ed);
        row = 1;
    }
    place_at_column(ed, row, ed.window.wanted_column);
}

void page_down(Editor& ed) {
    Document& d = ed.doc();
    const int n = text_rows(ed);
    const int r = ed.window.cursor_cell.row;
    if (d.row_start[n] >= d.text_end) {
        place_at_column(ed, last_text_row(ed), ed.window.wanted_column);
        return;
    }
    // The old last row becomes the first.
    d.row_start[0] = d.row_start[1] = d.row_start[n - 1];
    compute_next_row_start(ed, 0);
    redraw_windows(ed);
    ed.window.prev_cursor_cell = cell(1, 0);
    place_at_column(ed, std::min(r, last_text_row(ed)), ed.window.wanted_column);
}

void page_up(Editor& ed) {
    const int n = text_rows(ed);
    const int r = ed.window.cursor_cell.row;
    if (!scroll_back_rows(ed, n - 1)) {
        place_at_column(ed, 1, ed.window.wanted_column);
        return;
    }
    redraw_windows(ed);
    ed.window.prev_cursor_cell = cell(n, 0);
    place_at_column(ed, std::min(r, last_text_row(ed)), ed.window.wanted_column);
}

void text_home(Editor& ed) {
    Document& d = ed.doc();
    if (d.row_start[1] != d.text_start) {
        reset_window_to_text_start(ed);
        redraw_windows(ed);
        ed.window.prev_cursor_cell = cell(text_rows(ed), 0);
    }
    follow_column(ed, 0);
    ed.window.wanted_column = 0;
    place_at_column(ed, 1, 0);
}

void text_end(Editor& ed) {
    Document& d = ed.doc();
    const int n = text_rows(ed);
    if (last_text_row(ed) > n) {
        // The last n - 1 rows of the text fill rows 1 to n - 1; row n stays empty.
        d.row_start[1] = d.text_end + 1;
        scroll_back_rows(ed, n - 1);
        redraw_windows(ed);
        ed.window.prev_cursor_cell = cell(1, 0);
    }
    go_to_row_end(ed, std::clamp(last_text_row(ed), 1, n));
}

void word_left(Editor& ed) {
    Document& d = ed.doc();
    const TextPos first = d.text_start;
    if (d.cursor <= first) return;
    TextPos p = d.cursor;
    auto blank = [&](TextPos q) { return ed.text.byte_at(q) < FIRST_NON_BLANK; };
    while (p > first && !blank(p - 1)) --p;
    while (p > first && blank(p - 1)) --p;
    while (p > first && !blank(p - 1)) --p;
    d.cursor = p;
    if (d.cursor < d.row_start[1]) bring_cursor_row_to_top(ed);
    locate_cursor(ed);
}

void word_right(Editor& ed) {
    Document& d = ed.doc();
    if (d.cursor >= d.text_end) return;
    TextPos p = d.cursor;
    auto blank = [&](TextPos q) { return ed.text.byte_at(q) < FIRST_NON_BLANK; };
    while (p < d.text_end && !blank(p)) ++p;
    while (p < d.text_end && blank(p)) ++p;
    d.cursor = p;
    update_selection(ed);
    keep_cursor_visible(ed);
}

// Ctrl+PgDn: the window moves one width to the left.
void sideways_left(Editor& ed) {
    Document& d = ed.doc();
    if (d.hscroll == 0) return;
    d.hscroll = std::uint16_t(std::max(0, int(d.hscroll) - d.last_view_column));
    redraw_windows(ed);
    place_at_column(ed, ed.window.cursor_cell.row, ed.window.wanted_column);
}

// Ctrl+PgUp: the window moves one width to the right, when the row goes on there.
void sideways_right(Editor& ed) {
    Document& d = ed.doc();
    const int r = ed.window.cursor_cell.row;
    if (row_last_column(ed, r) - int(d.hscroll) < d.last_view_column) return;
    d.hscroll = std::uint16_t(d.hscroll + d.last_view_column);
    redraw_windows(ed);
    const int col = ed.window.cursor_cell.col;
    ed.window.wanted_column = std::uint8_t(col);
    place_at_column(ed, r, col);
}

}  // namespace

void keep_cursor_visible(Editor& ed) {
    const int n = text_rows(ed);
    for (int scrolled = 0;; ++scrolled) {
        const int r = find_cursor_row(ed);
        if (r >= 1 && r <= n) break;
        if (scrolled > n + 1) return;  // a table that cannot hold the cursor: nothing more to do
        if (r == 0) {
            // Above the window: stepping back row by row ends with the cursor's
            // row as row 1; that row is found directly.
            place_cursor_row_at(ed, 1);
            redraw_window(ed);
        } else if (scrolled < n) {
            scroll_up_one_row(ed);
        } else {
            // Far below: the cursor's row goes to the last row at once, where
            // the single-row scrolls would have brought it.
            place_cursor_row_at(ed, n);
            redraw_window(ed);
        }
    }
    locate_cursor(ed);
}

void place_at_column(Editor& ed, int row, int window_column) {
    Document& d = ed.doc();
    row = std::clamp(row, 1, text_rows(ed));
    const int last = row_display_width(ed, row);
    if (last < d.hscroll) {
        // The whole row lies left of the window: the cursor goes to its last
        // character and nothing scrolls.
        ed.window.cursor_cell = cell(row, window_column);
    } else {
        const int t = std::min({window_column + int(d.hscroll), 255, last});
        ed.window.cursor_cell = cell(row, follow_column(ed, t));
    }
    pos_from_cell(ed);
}

void bring_cursor_row_to_top(Editor& ed) {
    if (ed.doc().cursor >= ed.doc().row_start[1]) return;
    place_cursor_row_at(ed, 1);
    update_selection(ed);
    redraw_windows(ed);
}

void move_cursor(Editor& ed, std::uint8_t scan_code) {
    switch (scan_code) {
    case scan::RIGHT: move_right(ed); break;
    case scan::LEFT: move_left(ed); break;
    case scan::DOWN: move_down(ed); break;
    case scan::UP: move_up(ed); break;
    case scan::HOME:
        follow_column(ed, 0);
        ed.window.wanted_column = 0;
        place_at_column(ed, ed.window.cursor_cell.row, 0);
        break;
    case scan::END: go_to_row_end(ed, ed.window.cursor_cell.row); break;
    case scan::PGDN: page_down(ed); break;
    case scan::PGUP: page_up(ed); break;
    case scan::CTRL_HOME: text_home(ed); break;
    case scan::CTRL_END: text_end(ed); break;
    case scan::CTRL_LEFT: word_left(ed); break;
    case scan::CTRL_RIGHT: word_right(ed); break;
    case scan::CTRL_PGDN: sideways_left(ed); break;
    case scan::CTRL_PGUP: sideways_right(ed); break;
    default: break;
    }
}

}  // namespace tdx
