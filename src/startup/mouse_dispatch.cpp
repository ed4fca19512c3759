// The left mouse button in the editing screen: the menu-bar titles, the
// position bar on the status row, the vertical scroll bar (arrows, track and
// box, repeating while held), placing the cursor in the text and dragging a
// selection (scrolling above and below the window one row a tick), and a
// press in the other window of a split screen switching documents.
//
// Terminal reports are not a driver: positions arrive clamped to the screen,
// and a key or a paste that comes while the button is down ends the press
// (the platform counts it as the release), so every wait here ends on a key.
#include "startup/mouse_dispatch.h"

#include <algorithm>

#include "editor/editor.h"
#include "screen/display_modes.h"
#include "screen/row_layout.h"
#include "screen/split_screen.h"
#include "screen/status_line.h"
#include "screen/window_render.h"
#include "ui/keyboard.h"
#include "startup/main_loop.h"
#include "text/cursor_movement.h"
#include "text/selection.h"
#include "ui/dialog.h"
#include "ui/menu.h"

namespace tdx {

namespace {

constexpr int POSITION_BAR_LEFT = 62;   // the left arrow: Left
constexpr int POSITION_BAR_RIGHT = 78;  // the right arrow: Right
constexpr int SCROLL_BAR_COL = 79;
// The last pixel column and row of the large-type text area.
constexpr int LARGE_AREA_RIGHT = large_cell_x(LARGE_COLS) - 1;
constexpr int LARGE_AREA_BOTTOM = (LARGE_ROWS_LAST + 1) * LARGE_GLYPH_SIZE - 1;

bool large_type(const Document& d) {
    return d.video_mode == VIDEO_MODE_GRAPHICS;
}

WindowGeometry geometry_of(const Editor& ed, int window) {
    const Document& d = ed.text.docs[static_cast<std::size_t>(window - 1)];
    return compute_window_geometry(ed.screen.screen_layout, ed.window.split_screen, window, ed.text.current_doc,
                                   large_type(d));
}

// A pixel in the text cells of a window: its row (1 = the window's first, may
// lie outside the window) and its window column (-1 for the left border).
struct WindowCell {
    int row = 0;
    int col = 0;
    bool operator==(const WindowCell&) const = default;
};

// In large type the pointer over the scroll bar column or the status row (a
// drag that left the text area) counts on the large grid, so that the row it
// points at stays a large row.
WindowCell window_cell(const Editor& ed, const WindowGeometry& g, int window, MouseState m) {
    if (g.large) {
        const TextCell c = text_cell_from_pixel(ed, std::min(m.x, LARGE_AREA_RIGHT), std::min(m.y, LARGE_AREA_BOTTOM),
                                                window);
        return WindowCell{c.row - c.row_offset, c.col};
    }
    const TextCell c = text_cell_from_pixel(ed, m.x, m.y, window);
    return WindowCell{c.row - g.first_row + 1, c.col - 1};
}

void redraw_after_move(Editor& ed) {
    draw_cursor_row(ed);
    draw_window_scroll_bar(ed);
    draw_column_indicator(ed);
}

// A key of the position bar or the scroll bar: acts at once, then again after
// 9 ticks and every tick while the button stays down.
void key_with_repeat(Editor& ed, std::uint8_t scan_code) {
    hold_repeat(ed, [&ed, scan_code] {
        cancel_selection(ed);
        draw_cursor_row_plain(ed);
        move_cursor(ed, scan_code);
        redraw_after_move(ed);
    });
}

// The position bar of the current window's status row.
bool press_position_bar(Editor& ed, int col) {
    const int thumb = ed.status.hbar_thumb_col;
    std::uint8_t key = 0;
    if (col == POSITION_BAR_LEFT)
        key = scan::LEFT;
    else if (col == POSITION_BAR_RIGHT)
        key = scan::RIGHT;
    else if (thumb != 0 && col > POSITION_BAR_LEFT && col < thumb)
        key = scan::HOME;
    else if (thumb != 0 && col > thumb && col < POSITION_BAR_RIGHT)
        key = scan::END;
    if (key == 0) return false;
    key_with_repeat(ed, key);
    return true;
}

// The vertical scroll bar of the current window; the target is decided here,
// at the press, and kept while the button is held.
bool press_scroll_bar(Editor& ed, const WindowGeometry& g, int row) {
    if (row < g.cell_top || row > g.cell_bottom) return false;
    const int thumb = window_scroll_thumb_row(ed);
    std::uint8_t key = 0;
    if (row == g.cell_top)
        key = scan::UP;
    else if (row == g.cell_bottom)
        key = scan::DOWN;
    else if (row < thumb)
        key = scan::PGUP;
    else if (row > thumb)
        key = scan::PGDN;
    if (key == 0) return false;
    key_with_repeat(ed, key);
    return true;
}

// Places the cursor on a window cell that holds text (row within the last
// text row, column clamped to the row's end by the placement).
void place_at_cell(Editor& ed, WindowCell c) {
    const int row = std::clamp(c.row, 1, std::max(last_text_row(ed), 1));
    // The scroll bar's column is not text: the pointer there is the last column.
    const int col = std::clamp(c.col, 0, int(ed.doc().last_view_column));
    ed.window.prev_cursor_cell = ed.window.cursor_cell;
    place_at_column(ed, row, col);
    ed.window.wanted_column = ed.window.cursor_cell.col;
}

// The drag after a press in the text: a selection starts once the pointer
// reaches another cell; above or below the window the cursor moves one row a
// tick (scrolling), in the border column of a window scrolled sideways one
// column left a tick.
void drag_selection(Editor& ed, const WindowGeometry& g, WindowCell pressed) {
    Platform& p = ed.platform;
    const int window = ed.text.current_doc;
    const TextPos anchor = ed.doc().cursor;
    WindowCell last = pressed;
    bool started = false;
    std::uint32_t last_tick = p.ticks();
    bool first_outside = true;
    for (;;) {
        p.shift_flags();
        if (p.key_waiting()) return;  // the key ends the press
        const MouseState m = p.mouse();
        if (!m.left_down) return;
        const WindowCell c = window_cell(ed, g, window, m);
        const bool above = c.row < 1;
        const bool below = c.row > g.rows;
        const bool border = !above && !below && c.col < 0 && ed.doc().hscroll > 0;
        const bool moved = !(c == last);
        if (moved || above || below || border) {
            if (!started && moved) {
                ed.selection.selecting = true;
                ed.selection.sel_anchor = anchor;
                started = true;
            }
            if (started) {
                const std::uint32_t now = p.ticks();
                if (above || below || border) {
                    // One step a tick while the pointer stays out there.
                    if (first_outside || now != last_tick) {
                        first_outside = false;
                        last_tick = now;
                        draw_cursor_row_plain(ed);
                        ed.window.prev_cursor_cell = ed.window.cursor_cell;
                        move_cursor(ed, above ? scan::UP : below ? scan::DOWN : scan::LEFT);
                        update_selection(ed);
                        redraw_after_move(ed);
                    }
                } else if (moved) {
                    first_outside = true;
                    draw_cursor_row_plain(ed);
                    place_at_cell(ed, c);
                    update_selection(ed);
                    redraw_after_move(ed);
                }
            }
            last = c;
        }
        if (!p.event_waiting()) p.wait_event_or_tick();
    }
}

// A press in a text row of the current window.
Next press_in_text(Editor& ed, const WindowGeometry& g, WindowCell c) {
    if (!g.large && c.col < 0) {
        wait_button_release(ed);  // the left border
        return Next::MainLoop;
    }
    if (c.row > last_text_row(ed)) {
        wait_button_release(ed);  // below the end of the text
        return Next::MainLoop;
    }
    cancel_selection(ed);
    ed.selection.select_mode = false;
    draw_cursor_row_plain(ed);
    place_at_cell(ed, c);
    redraw_after_move(ed);
    drag_selection(ed, g, c);
    return Next::MainLoop;
}

// Whether a press at pixel row `y` lies in the other window of a split screen.
// When the two documents use different type sizes the pixel row decides.
bool in_other_window(const Editor& ed, int y, int row) {
    const int current = ed.text.current_doc;
    const int other = current == 1 ? 2 : 1;
    const bool cur_large = large_type(ed.text.docs[static_cast<std::size_t>(current - 1)]);
    const bool other_large = large_type(ed.text.docs[static_cast<std::size_t>(other - 1)]);
    const WindowGeometry og = geometry_of(ed, other);
    // The other window's status row does nothing.
    if (row < og.cell_top || row > og.cell_bottom) return false;
    if (cur_large == other_large) return true;
    if (current == 1) return y >= (other_large ? 108 : 104);
    return other_large ? (y >= 12 && y <= 91) : y < 96;
}

// A press in the other window: it becomes current; after the release the
// cursor goes to the pressed cell when that holds text. No drag follows.
Next press_other_window(Editor& ed, MouseState m) {
    switch_document(ed);
    wait_button_release(ed);
    const WindowGeometry g = geometry_of(ed, ed.text.current_doc);
    const WindowCell c = window_cell(ed, g, ed.text.current_doc, m);
    if (c.row >= 1 && c.row <= g.rows && c.row <= last_text_row(ed) && (g.large || c.col >= 0)) {
        draw_cursor_row_plain(ed);
        place_at_cell(ed, c);
    }
    return Next::RefreshAndLoop;
}

}  // namespace

ScreenPos cell_from_pixel(const Editor& ed, int x, int y) {
    (void)ed;
    return ScreenPos{static_cast<std::uint8_t>(std::clamp(y / 8, 0, MAX_SCREEN_ROWS - 1)),
                     static_cast<std::uint8_t>(std::clamp(x / 8, 0, SCREEN_COLS - 1))};
}

void wait_button_release(Editor& ed) {
    wait_button_up(ed);
}

Next wheel_scroll(Editor& ed, int notch) {
    Document& d = ed.doc();
    const int rows = text_rows(ed);
    for (int i = 0; i < WHEEL_ROWS; ++i) {
        if (notch > 0) {
            if (last_text_row(ed) < 2) break;  // the text's last row is already at the top
            scroll_up_one_row(ed);
            const int row = ed.window.cursor_cell.row - 1;
            if (row >= 1) {
                ed.window.cursor_cell.row = static_cast<std::uint8_t>(row);
            } else {
                ed.window.prev_cursor_cell = ed.window.cursor_cell;
                place_at_column(ed, 1, ed.window.wanted_column);  // the cursor stays in the window
                update_selection(ed);
            }
        } else {
            if (d.row_start[1] == d.text_start) break;
            scroll_down_one_row(ed);
            const int row = ed.window.cursor_cell.row + 1;
            if (row <= std::min(rows, last_text_row(ed))) {
                ed.window.cursor_cell.row = static_cast<std::uint8_t>(row);
            } else {
                ed.window.prev_cursor_cell = ed.window.cursor_cell;
                place_at_column(ed, std::min(rows, last_text_row(ed)), ed.window.wanted_column);
                update_selection(ed);
            }
        }
    }
    redraw_after_move(ed);
    return Next::MainLoop;
}

Next handle_mouse_click(Editor& ed) {
    const MouseState m = ed.platform.mouse_state();
    const ScreenPos cell = cell_from_pixel(ed, m.x, m.y);
    const int row = cell.row;
    const int col = cell.col;
    if (row == menu_bar_row(ed)) {
        if (const int menu = menu_title_at(col)) return open_menu(ed, menu);
        wait_button_release(ed);
        return Next::MainLoop;
    }
    const WindowGeometry g = geometry_of(ed, ed.text.current_doc);
    if (row == status_row(ed)) {
        if (!press_position_bar(ed, col)) wait_button_release(ed);
        return Next::MainLoop;
    }
    if (col == SCROLL_BAR_COL) {
        if (!press_scroll_bar(ed, g, row)) wait_button_release(ed);
        return Next::MainLoop;
    }
    if (ed.window.split_screen && in_other_window(ed, m.y, row)) return press_other_window(ed, m);
    const WindowCell c = window_cell(ed, g, ed.text.current_doc, m);
    if (row >= g.cell_top && row <= g.cell_bottom && c.row >= 1 && c.row <= g.rows) return press_in_text(ed, g, c);
    wait_button_release(ed);
    return Next::MainLoop;
}

}  // namespace tdx
