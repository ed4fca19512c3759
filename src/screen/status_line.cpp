// The status lines: for each window its number and file name; for the window
// being edited also the size, the free memory, the lock and insert states, the
// cursor's column and the position bar. Redrawn with the idle menu bar when
// their inputs change; the column part after every key.
#include "screen/status_line.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "screen/screen_output.h"
#include "screen/window_render.h"
#include "editor/editor.h"
#include "screen/menu_bar.h"

namespace tdx {

namespace {

constexpr std::uint8_t LOCK_BITS = shift::NUM_LOCK | shift::CAPS_LOCK;
constexpr int NAME_COL = 4;
constexpr int NAME_LAST_COL = 16;
constexpr int SIZE_COL = 17;
constexpr int SIZE_LAST_COL = 41;
constexpr int SIZE_FIELD_CELLS = SIZE_LAST_COL - SIZE_COL + 1;
constexpr int NUM_COL = 42;
constexpr int COLUMN_COL = 58;
constexpr int BAR_FIRST_COL = 63;
constexpr int BAR_LAST_COL = 77;
constexpr std::uint8_t VERTICAL_LINE = 0xB3;
constexpr std::uint8_t LEFT_ARROW = 0x1B;
constexpr std::uint8_t RIGHT_ARROW = 0x1A;
constexpr std::uint8_t BAR_TRACK = 0xB0;

void put_text(Editor& ed, int row, int col, std::string_view text) {
    if (col >= SCREEN_COLS) return;
    put_cells(ed, ScreenPos{std::uint8_t(row), std::uint8_t(col)}, text, ColorRole::Status);
}

void put_blanks(Editor& ed, int row, int first_col, int last_col) {
    if (first_col > last_col) return;
    put_cell_n(ed, ScreenPos{std::uint8_t(row), std::uint8_t(first_col)}, ' ', last_col - first_col + 1,
               ColorRole::Status);
}

using SizeFreeCells = std::array<char, SIZE_FIELD_CELLS>;

// The field's cells; see size_free_field.
std::size_t format_size_free(std::uint64_t size, std::uint64_t free, SizeFreeCells& out) {
    // The exact numbers where they fit; else Free in the smallest unit that
    // fits, then Size likewise.
    auto digits = [](std::uint64_t n) {
        int k = 1;
        while (n >= 10) n /= 10, ++k;
        return k;
    };
    auto cells = [&](std::uint64_t n, int unit) { return digits(n >> (10 * unit)) + (unit > 0 ? 1 : 0); };
    for (int size_unit = 0; size_unit <= 3; ++size_unit) {
        for (int free_unit = 0; free_unit <= 3; ++free_unit) {
            // A unit that shows free room as none ("Free:0G" for 300 MB) is
            // not taken while Size can still go to a larger unit instead.
            if (free_unit > 0 && free > 0 && (free >> (10 * free_unit)) == 0 && size_unit < 3) break;
            const int length = 6 + cells(size, size_unit) + 6 + cells(free, free_unit);
            if (length <= SIZE_FIELD_CELLS || (size_unit == 3 && free_unit == 3)) {
                // Built in place (a typed key makes it again): the labels, the
                // counts in their units, blanks to the field's end.
                char text[64];
                char* at = text;
                auto put = [&](std::string_view label, std::uint64_t n, int unit) {
                    at = std::copy(label.begin(), label.end(), at);
                    at = std::to_chars(at, text + sizeof text, n >> (10 * unit)).ptr;
                    if (unit > 0) *at++ = "KMG"[unit - 1];
                };
                put(" Size:", size, size_unit);
                put(" Free:", free, free_unit);
                const std::size_t n = std::min<std::size_t>(std::size_t(at - text), out.size());
                std::fill(std::copy(text, text + n, out.begin()), out.end(), ' ');
                return out.size();
            }
        }
    }
    return 0;
}

// The Size and Free field of the current window, made again only when the
// numbers change (most keys change neither, typing only the size).
std::string_view size_free_text(Editor& ed, std::uint64_t size, std::uint64_t free) {
    StatusState& st = ed.status;
    if (!st.size_free_valid || st.size_free_for[0] != size || st.size_free_for[1] != free) {
        SizeFreeCells cells;
        st.size_free_text.assign(cells.data(), format_size_free(size, free, cells));  // keeps its buffer
        st.size_free_for = {size, free};
        st.size_free_valid = true;
    }
    return st.size_free_text;
}

// The lock bits of the keyboard flags. A shift change still waiting in the
// input queue belongs to the main loop's Alt watch, which reads it in order;
// while anything is waiting the flags last read stand.
std::uint8_t read_lock_flags(Editor& ed) {
    if (!ed.platform.event_waiting()) ed.status.known_kbd_flags = ed.platform.shift_flags() & LOCK_BITS;
    return ed.status.known_kbd_flags;
}

void draw_status_line(Editor& ed, int window) {
    const Document& d = ed.text.docs[std::size_t(window - 1)];
    const int row = status_row_of_window(ed, window);
    ed.screen.large_cell = false;
    const char number[4] = {'(', char('0' + window), ')', ' '};
    put_text(ed, row, 0, std::string_view(number, 4));
    // The name field ends at column 16; a longer name is cut there.
    const int used = put_file_name(ed, ScreenPos{std::uint8_t(row), std::uint8_t(NAME_COL)}, d.file_name,
                                   NAME_LAST_COL - NAME_COL + 1, ColorRole::Status);
    put_blanks(ed, row, NAME_COL + used, NAME_LAST_COL);
    if (window != ed.text.current_doc) {
        put_blanks(ed, row, SIZE_COL, SCREEN_COLS - 1);
        return;
    }
    put_text(ed, row, SIZE_COL, size_free_text(ed, document_file_size(ed, window), ed.text.free_bytes()));
    const std::uint8_t flags = ed.status.last_kbd_flags;
    put_text(ed, row, NUM_COL, (flags & shift::NUM_LOCK) ? "  Num" : "     ");
    put_text(ed, row, NUM_COL + 5, (flags & shift::CAPS_LOCK) ? " Caps" : "     ");
    put_text(ed, row, NUM_COL + 10, ed.edit.overtype ? " Ovr  " : " Ins  ");
    draw_column_indicator(ed);
}

}  // namespace

std::string size_free_field(std::uint64_t size, std::uint64_t free) {
    SizeFreeCells cells;
    return std::string(cells.data(), format_size_free(size, free, cells));
}

std::uint64_t document_file_size(const Editor& ed, int doc_number) {
    const Document& d = ed.text.docs[std::size_t(doc_number - 1)];
    return (d.text_end - d.text_start) + (saves_end_marker(d) ? 1 : 0);
}

int status_row_of_window(const Editor& ed, int window) {
    const Document& d = ed.text.docs[std::size_t(window - 1)];
    return compute_window_geometry(ed.screen.screen_layout, ed.window.split_screen, window, ed.text.current_doc,
                                   d.video_mode == VIDEO_MODE_GRAPHICS)
        .status_row;
}

int status_row(const Editor& ed) { return status_row_of_window(ed, ed.text.current_doc); }

void request_status_refresh(Editor& ed) {
    ed.status.status_refresh_pending = true;
    refresh_status(ed);
}

void refresh_status(Editor& ed) {
    const std::uint8_t flags = read_lock_flags(ed);
    if (flags == ed.status.last_kbd_flags && !ed.status.status_refresh_pending) return;
    ed.status.last_kbd_flags = flags;
    ed.status.status_refresh_pending = false;
    ed.platform.hide_pointer();
    draw_menu_bar(ed);
    if (ed.window.split_screen) {
        draw_status_line(ed, 1);
        draw_status_line(ed, 2);
    } else {
        draw_status_line(ed, ed.text.current_doc);
    }
    ed.screen.current_role = ColorRole::Status;
    ed.platform.show_pointer();
}

void draw_column_indicator(Editor& ed) {
    ed.platform.hide_pointer();
    ed.screen.large_cell = false;
    const int row = status_row(ed);
    const unsigned column = unsigned(ed.doc().hscroll) + ed.window.wanted_column + 1;
    // The column's last three digits, blanks before a shorter number.
    char digits[3] = {' ', ' ', ' '};
    for (unsigned v = column, k = 3; k > 0 && (v > 0 || k == 3); v /= 10) digits[--k] = char('0' + v % 10);
    put_text(ed, row, COLUMN_COL, std::string_view(digits, 3));
    const char arrows[2] = {char(VERTICAL_LINE), char(LEFT_ARROW)};
    put_text(ed, row, COLUMN_COL + 3, std::string_view(arrows, 2));
    const char track[1] = {char(BAR_TRACK)};
    const int old_thumb = ed.status.hbar_thumb_col;
    if (old_thumb >= BAR_FIRST_COL && old_thumb <= BAR_LAST_COL) {
        // The track round the thumb drawn last (its cell follows below).
        put_cell_n(ed, ScreenPos{std::uint8_t(row), std::uint8_t(BAR_FIRST_COL)}, BAR_TRACK, old_thumb - BAR_FIRST_COL,
                   ColorRole::Status);
        put_cell_n(ed, ScreenPos{std::uint8_t(row), std::uint8_t(old_thumb + 1)}, BAR_TRACK, BAR_LAST_COL - old_thumb,
                   ColorRole::Status);
    } else {
        put_cell_n(ed, ScreenPos{std::uint8_t(row), std::uint8_t(BAR_FIRST_COL)}, BAR_TRACK,
                   BAR_LAST_COL - BAR_FIRST_COL + 1, ColorRole::Status);
    }
    const char ends[2] = {char(RIGHT_ARROW), char(VERTICAL_LINE)};
    put_text(ed, row, BAR_LAST_COL + 1, std::string_view(ends, 2));

    const int thumb = (BAR_FIRST_COL - 1) + scroll_thumb_offset(column, ed.window.wrap_width, 0, 16);
    if (thumb != ed.status.hbar_thumb_col) {
        if (ed.status.hbar_thumb_col != 0) put_text(ed, row, ed.status.hbar_thumb_col, std::string_view(track, 1));
        ed.status.hbar_thumb_col = std::uint8_t(thumb);
    }
    put_cell(ed, ScreenPos{std::uint8_t(row), std::uint8_t(thumb)}, ' ', ColorRole::Text);
    ed.screen.current_role = ColorRole::Status;
    ed.platform.show_pointer();
}

}  // namespace tdx
