// Editing at the cursor: typing in insert and overtype mode, Enter, Backspace
// and Delete. Each change goes through the text store, shifts the row starts
// below the cursor's row and re-lays only the rows whose layout changed.
#include "text/editing.h"

#include <algorithm>

#include "screen/row_layout.h"
#include "screen/screen_output.h"
#include "screen/window_render.h"
#include "editor/editor.h"
#include "editor/loop.h"
#include "platform/code_page.h"
#include "text/cursor_movement.h"

namespace tdx {

void report_no_room(Editor& ed) {
    if (ed.edit.no_room_box) ed.edit.no_room_box(ed);
}

namespace {

// The window row that holds byte `pos`: 1 to text_rows, 0 for the row just
// above the window, text_rows + 1 below it.
int row_holding(const Editor& ed, TextPos pos) {
    const Document& d = ed.doc();
    for (int r = text_rows(ed) + 1; r >= 1; --r)
        if (d.row_start[r] <= pos) return r;
    return 0;
}

// The cursor's window row; the window is brought to the cursor first should
// it lie outside.
int cursor_row(Editor& ed) {
    const int n = text_rows(ed);
    int r = row_holding(ed, ed.doc().cursor);
    if (r < 1 || r > n) {
        keep_cursor_visible(ed);
        r = row_holding(ed, ed.doc().cursor);
    }
    return std::clamp(r, 1, n);
}

// The row starts of the rows below row r (the rows after the edit point, down
// to the entry below the window) move with the text by `delta` bytes.
void shift_rows_below(Editor& ed, int r, std::int64_t delta) {
    Document& d = ed.doc();
    const int last = text_rows(ed) + 1;
    for (int k = r + 1; k <= last; ++k) d.row_start[k] = TextPos(std::int64_t(d.row_start[k]) + delta);
}

void mark_changed(Editor& ed) {
    Document& d = ed.doc();
    d.modified = true;
    d.omit_eof_marker = false;
    ed.status.status_refresh_pending = true;
}

Next out_of_memory(Editor& ed) {
    report_no_room(ed);
    return Next::RefreshAndLoop;
}

// Inserts one byte at the cursor and shifts the rows below row r; false when
// it does not fit (a CR asks for room for the LF after it too).
bool insert_at_cursor(Editor& ed, std::uint8_t b, int r) {
    if (!ed.text.insert_byte(b)) return false;
    shift_rows_below(ed, r, +1);
    return true;
}

}  // namespace

Next type_char(Editor& ed, std::uint8_t b) { return type_bytes(ed, std::span<const std::uint8_t>(&b, 1)); }

Next type_bytes(Editor& ed, std::span<const std::uint8_t> bytes) {
    Document& d = ed.doc();
    if (bytes.empty()) return Next::MainLoop;
    const int r = cursor_row(ed);
    // A line break and the end mark are never overwritten: typing there inserts.
    // Overtype replaces one whole character with the typed one.
    const bool overwrite = ed.edit.overtype && d.cursor != d.text_end && !line_break_length(ed.text, d.cursor);
    const int replaced = overwrite ? ed.text.char_length(d.cursor) : 0;
    if (overwrite && replaced == int(bytes.size())) {
        for (std::uint8_t b : bytes) ed.text.arena.set_byte(d.cursor++, b);
    } else {
        if (bytes.size() == 1) {
            if (!insert_at_cursor(ed, bytes[0], r)) return out_of_memory(ed);
        } else {
            if (!ed.text.insert_block(bytes)) return out_of_memory(ed);
            shift_rows_below(ed, r, std::int64_t(bytes.size()));
        }
        if (replaced > 0) {
            // The replaced character goes after the typed one is in, so that a
            // full arena loses nothing.
            for (int i = 0; i < replaced; ++i) {
                ++d.cursor;
                ed.text.delete_byte_before_cursor();
            }
            shift_rows_below(ed, r, -replaced);
        }
    }
    mark_changed(ed);
    relayout_after_edit(ed, r);
    return Next::MainLoop;
}

Next type_code_point(Editor& ed, char32_t cp) {
    std::uint8_t bytes[4];
    const int n = utf8_encode(cp, bytes);
    return type_bytes(ed, std::span<const std::uint8_t>(bytes, std::size_t(n)));
}

Next insert_line_break(Editor& ed) {
    const int r = cursor_row(ed);
    if (ed.doc().lf_breaks) {
        // An LF document's line break is the one byte.
        if (!insert_at_cursor(ed, LF, r)) return out_of_memory(ed);
        mark_changed(ed);
        relayout_after_edit(ed, r);
        return Next::MainLoop;
    }
    // The CR's room check asks for both bytes, so the pair is never split.
    if (!insert_at_cursor(ed, CR, r)) return out_of_memory(ed);
    if (!insert_at_cursor(ed, LF, r)) {
        // Cannot happen after the CR's check; take the CR back rather than leave half a break.
        ed.text.delete_byte_before_cursor();
        shift_rows_below(ed, r, -1);
        relayout_after_edit(ed, r);
        return out_of_memory(ed);
    }
    mark_changed(ed);
    relayout_after_edit(ed, r);
    return Next::MainLoop;
}

Next delete_before(Editor& ed) {
    Document& d = ed.doc();
    if (d.cursor <= d.text_start) return Next::MainLoop;
    cursor_row(ed);
    const int count = std::max(1, ed.text.char_length_before(d.text_start, d.cursor));
    // The row of the removed bytes: with the cursor at the start of a row they
    // end the row above (row 0 when that is the row above the window), and the
    // cursor's row start moves with the text after them.
    const int r = row_holding(ed, d.cursor - TextPos(count));
    for (int i = 0; i < count; ++i) ed.text.delete_byte_before_cursor();
    shift_rows_below(ed, r, -count);
    mark_changed(ed);
    relayout_after_edit(ed, r);
    return Next::MainLoop;
}

Next delete_at(Editor& ed) {
    Document& d = ed.doc();
    if (d.cursor >= d.text_end) return Next::MainLoop;
    const int r = cursor_row(ed);
    const int count = ed.text.char_length(d.cursor);
    for (int i = 0; i < count; ++i) {
        ++d.cursor;
        ed.text.delete_byte_before_cursor();
    }
    shift_rows_below(ed, r, -count);
    mark_changed(ed);
    relayout_after_edit(ed, r);
    return Next::MainLoop;
}

void relayout_after_edit(Editor& ed, int r) {
    Document& d = ed.doc();
    const int n = text_rows(ed);
    r = std::clamp(r, 0, n);

    // Upwards while the rows above change: an edit can pull words back up.
    int first_changed = 0;
    for (int k = r - 1; k >= 0; --k) {
        const TextPos before = d.row_start[k + 1];
        compute_next_row_start(ed, k);
        if (d.row_start[k + 1] == before) {
            first_changed = k + 1;
            break;
        }
    }
    for (int k = first_changed; k < r; ++k) compute_next_row_start(ed, k);

    // Downwards until a row start matches its shifted value.
    int last_changed = r;
    for (int k = r; k <= n; ++k) {
        const TextPos before = d.row_start[k + 1];
        compute_next_row_start(ed, k);
        last_changed = k;
        if (d.row_start[k + 1] == before) break;
    }

    if (first_changed == 0) {
        // The row above the window changed: the window steps back onto it.
        scroll_back_rows(ed, 1);
        redraw_window(ed);
    } else {
        const bool was_suppressed = ed.window.suppress_cursor;
        ed.window.suppress_cursor = true;
        for (int k = first_changed; k <= last_changed; ++k) draw_row(ed, k);
        ed.window.suppress_cursor = was_suppressed;
    }
    keep_cursor_visible(ed);
}

}  // namespace tdx
