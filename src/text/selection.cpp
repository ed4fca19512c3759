// The selection (a highlighted inclusive range of the current document), select
// mode, and the Cut, Copy, Append, Clear Clipboard and Delete commands on it.
#include "text/selection.h"

#include <algorithm>
#include <string_view>

#include "screen/row_layout.h"
#include "screen/screen_output.h"
#include "screen/status_line.h"
#include "screen/window_render.h"
#include "editor/editor.h"
#include "editor/loop.h"
#include "text/cursor_movement.h"
#include "text/editing.h"

namespace tdx {

namespace {

// The highlighted range holds only the document's end mark: there is nothing
// to copy, append or delete.
bool range_is_end_mark(const Editor& ed) {
    return ed.selection.sel_start >= ed.text.doc().text_end;
}

// The last byte a clipboard command takes: a range ending on the end mark
// stops one byte earlier.
TextPos last_text_byte(const Editor& ed) {
    return std::min(ed.selection.sel_end, ed.text.doc().text_end - 1);
}

void mark_modified(Editor& ed) {
    Document& d = ed.doc();
    d.modified = true;
    d.omit_eof_marker = false;
    ed.status.status_refresh_pending = true;
}

}  // namespace

void start_selection(Editor& ed) {
    ed.selection.selecting = true;
    ed.selection.sel_anchor = ed.doc().cursor;
}

void update_selection(Editor& ed) {
    SelectionState& s = ed.selection;
    if (!s.selecting) return;
    const Document& d = ed.doc();
    s.sel_start = std::min(d.cursor, s.sel_anchor);
    s.sel_end = std::max(d.cursor, s.sel_anchor);
    // A character (a line break, a UTF-8 sequence) is never split: a range
    // ending on its first byte takes all of it.
    if (s.sel_end < d.text_end) s.sel_end += TextPos(ed.text.char_length(s.sel_end) - 1);

    int first = ed.window.prev_cursor_cell.row;
    int last = ed.window.cursor_cell.row;
    if (first > last) std::swap(first, last);
    first = std::max(first, 1);  // row 0 is not a text row
    last = std::min(last, text_rows(ed));
    for (int r = first; r <= last; ++r) draw_row(ed, r);
}

void select_char_at_cursor(Editor& ed) {
    SelectionState& s = ed.selection;
    if (s.has_range()) return;
    const Document& d = ed.doc();
    s.sel_anchor = d.cursor;
    s.sel_start = d.cursor;
    s.sel_end = d.cursor;
    if (d.cursor < d.text_end) s.sel_end += TextPos(ed.text.char_length(d.cursor) - 1);
}

void cancel_selection(Editor& ed) {
    SelectionState& s = ed.selection;
    const bool highlighted = s.has_range();
    s.clear();
    if (!highlighted) return;
    redraw_windows(ed);
    locate_cursor(ed);
    ed.status.status_refresh_pending = true;
    refresh_status(ed);
}

void delete_range(Editor& ed) {
    SelectionState& s = ed.selection;
    if (!s.has_range() || range_is_end_mark(ed)) return;
    ed.text.remove_selection(s.sel_start, s.sel_end);
    Document& d = ed.doc();
    d.cursor = s.sel_start;
    mark_modified(ed);
    // The range is gone; what stays highlighted until the caller cancels it is
    // the cursor's character, so that no stale position is drawn.
    s.sel_anchor = d.cursor;
    s.sel_end = d.cursor;
    if (d.cursor < d.row_start[1]) place_cursor_row(ed, 1);
}

void extend_selection_by_key(Editor& ed, std::uint8_t scan_code) {
    // A range made by a command (not a selection in progress) stays as it is
    // while the cursor moves.
    if (!ed.selection.has_range()) start_selection(ed);
    draw_cursor_row_plain(ed);
    ed.window.prev_cursor_cell = ed.window.cursor_cell;
    move_cursor(ed, scan_code);
    update_selection(ed);
}

Next cmd_copy(Editor& ed) {
    select_char_at_cursor(ed);
    if (!range_is_end_mark(ed) && !ed.text.copy_to_clipboard(ed.selection.sel_start, last_text_byte(ed)))
        report_no_room(ed);
    cancel_selection(ed);
    return Next::RefreshAndLoop;
}

Next cmd_cut(Editor& ed) {
    select_char_at_cursor(ed);
    if (!range_is_end_mark(ed)) {
        if (ed.text.copy_to_clipboard(ed.selection.sel_start, last_text_byte(ed)))
            delete_range(ed);
        else
            report_no_room(ed);
    }
    cancel_selection(ed);
    return Next::RefreshAndLoop;
}

Next cmd_append(Editor& ed) {
    select_char_at_cursor(ed);
    if (!range_is_end_mark(ed) && !ed.text.append_to_clipboard(ed.selection.sel_start, last_text_byte(ed))) {
        report_no_room(ed);
        // The range stays highlighted, no longer following the cursor.
        ed.selection.selecting = false;
        ed.selection.select_mode = false;
        return Next::RefreshAndLoop;
    }
    cancel_selection(ed);
    return Next::RefreshAndLoop;
}

Next cmd_clear_clipboard(Editor& ed) {
    ed.text.clear_clipboard();
    ed.status.status_refresh_pending = true;
    cancel_selection(ed);
    return Next::RefreshAndLoop;
}

Next delete_highlighted(Editor& ed) {
    delete_range(ed);
    cancel_selection(ed);
    return Next::RefreshAndLoop;
}

Next cmd_toggle_select_mode(Editor& ed) {
    SelectionState& s = ed.selection;
    // From the menu the windows need drawing again even when no range was
    // highlighted (a paste clears the range and leaves select mode on).
    if (s.select_mode) {
        s.select_mode = false;
        cancel_selection(ed);
        return Next::RefreshAndLoop;
    }
    if (s.selecting) {
        // A Shift or mouse selection is showing: it ends, select mode stays off.
        cancel_selection(ed);
        return Next::RefreshAndLoop;
    }
    s.select_mode = true;
    s.clear_range();
    start_selection(ed);
    select_char_at_cursor(ed);
    ed.window.prev_cursor_cell = ed.window.cursor_cell;
    update_selection(ed);
    return Next::RefreshAndLoop;
}

// ---- window placement ------------------------------------------------------

TextPos display_row_start(Editor& ed, TextPos p) {
    const Document& d = ed.doc();
    const TextStore& store = ed.text;
    // The line's start: just after the nearest line break before p.
    TextPos line = std::min(p, d.text_end);
    while (line > d.text_start) {
        if (store.line_break_before(d.text_start, line)) break;
        --line;
    }
    const RowParams params = row_params(ed);
    TextPos row = line;
    for (;;) {
        const TextPos next = next_row_start(store, d, row, params);
        if (next <= row || next > p) return row;
        row = next;
    }
}

void relayout_from_first_row(Editor& ed) {
    const int n = text_rows(ed);
    for (int r = 1; r <= n; ++r) compute_next_row_start(ed, r);
}

bool cursor_below_window(const Editor& ed) {
    const Document& d = ed.text.doc();
    return d.cursor >= d.row_start[std::size_t(text_rows(ed)) + 1];
}

void place_cursor_row(Editor& ed, int row) {
    // The shared placement keeps row_start[0] the row above the window's first.
    place_row_in_window(ed, ed.doc().cursor, row);
    relayout_from_first_row(ed);
    locate_cursor(ed);
}

}  // namespace tdx
