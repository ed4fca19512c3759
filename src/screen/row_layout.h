// Cutting a document's bytes into display rows (the break rule) and keeping the
// window's row-start table. The rule itself is a pure function over the text
// and the layout parameters, so the print formatter and the tests use it alone.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "editor/text_arena.h"

namespace tdx {

struct Editor;

// What the break rule depends on besides the text.
struct RowParams {
    std::uint8_t wrap_width = 77;        // W
    std::uint8_t tab_width = 8;
    std::uint8_t last_view_column = 77;  // L when wrapping at screen width
    std::uint8_t word_wrap = 0;          // 0 screen width, 1 print width, 2 column 250
    bool operator==(const RowParams&) const = default;
};

// Row starts remembered inside one long paragraph, so that stepping back over
// rows re-wraps from the nearest one instead of from the paragraph's start.
// Each is a row start the break rule gives from the paragraph's start; they
// hold while the text before them (and the rule's parameters) stay the same.
struct RowCheckpoints {
    RowParams params;
    // The paragraph's start, or a place at or after it (floor_is_start
    // false); NULL_POS: nothing kept.
    TextPos floor = NULL_POS;
    bool floor_is_start = false;
    // No line break lies in [floor, unbroken_to): every position up to there
    // is in this paragraph.
    TextPos unbroken_to = 0;
    std::vector<TextPos> starts;  // row starts of the paragraph at or after floor, increasing
};

// The last row start worked out for the window's table, with all it was
// worked out from: the same row asked for again before the text, the
// document's bounds or the rule's parameters change (the cursor's row, cut
// after an edit and again where the cursor is placed) is not cut twice.
struct RowStartMemo {
    struct From {
        std::uint64_t text_changes = 0;  // the arena's count of changes
        int doc = 0;                     // 0: nothing kept
        TextPos start = 0, text_start = 0, text_end = 0;
        RowParams params;
        bool lf_breaks = false, utf8 = false;
        bool operator==(const From&) const = default;
    };
    From from;
    TextPos next = 0;
};

// A paragraph at least this long keeps checkpoints, about this far apart.
constexpr TextPos CHECKPOINT_SPACING = 16 * 1024;

// The widest a row may be cut at: wrapping "at column 250" and the 8-bit print
// width both stop here.
constexpr int MAX_WRAP_WIDTH = 250;

// ---- pure pieces -------------------------------------------------------------

// Bytes of the line break that starts at p (0 when none). Every test for a line
// break in the layout, the cursor movement and the editing goes through these
// two, and they through TextStore::is_line_break.
int line_break_length(const TextStore& store, TextPos p);
// Bytes of the line break that ends just before p (0 when none); never looks
// below `first`.
int line_break_before(const TextStore& store, TextPos first, TextPos p);

// The text column after the unit (byte, or line break) at q that starts at
// text column `col`: printable bytes, a line break and the end mark take one
// cell, a tab runs to the next tab stop, other control bytes take two.
// `length` receives the unit's byte count.
int advance_column(const TextStore& store, const Document& doc, TextPos q, int col, int tab_width,
                   int* length);

// Eight bytes of text at b as one word, for looking at them at once.
inline std::uint64_t eight_bytes(const std::uint8_t* b) {
    std::uint64_t v;
    std::memcpy(&v, b, sizeof v);
    return v;
}
constexpr std::uint64_t EACH_BYTE = 0x0101010101010101ull;
// Some byte of v is below n (n at most 0x80).
constexpr bool any_byte_below(std::uint64_t v, std::uint8_t n) {
    return ((v - EACH_BYTE * n) & ~v & (EACH_BYTE * 0x80)) != 0;
}
// Some byte of v is 0x80 or above (not ASCII).
constexpr bool any_byte_high(std::uint64_t v) { return (v & (EACH_BYTE * 0x80)) != 0; }

// advance_column over plain memory: c holds the unit and at least
// MAX_CHAR_BYTES bytes of text after it (never the end mark); `utf8` and `lf`
// are the document's encoding and line-break convention.
inline int advance_column_in_memory(const std::uint8_t* c, bool utf8, bool lf, int col, int tab_width, int* length) {
    *length = 1;
    if (c[0] > 0x20) {
        if (!utf8 || (c[0] < 0x80 && c[1] < 0x80)) return col + 1;
        const TextChar t = utf8_char_at(c, MAX_CHAR_BYTES);
        *length = t.length;
        return col + t.cells;
    }
    if (c[0] == 0x20) return col + 1;
    if (const int lb = line_break_of(c[0], c[1], lf)) {
        *length = lb;
        return col + 1;
    }
    if (c[0] == TAB) {
        const int tw = tab_width > 0 ? tab_width : 1;
        return col + tw - col % tw;
    }
    return col + 2;
}
// The bytes of [start, stop) in one stretch of memory with MAX_CHAR_BYTES
// more after them before the end mark, for advance_column_in_memory;
// nullptr where the gap cuts them or the end mark is near.
const std::uint8_t* row_in_memory(const TextStore& store, const Document& doc, TextPos start, TextPos stop);

// The start of the row after the row that starts at `p` (steps 2-5 of the rule).
TextPos next_row_start(const TextStore& store, const Document& doc, TextPos p, const RowParams& params);
// The same rule a byte at a time through the store: what next_row_start does
// near the gap and the end of the text, where a row's bytes are not in one
// stretch of memory.
TextPos next_row_start_by_bytes(const TextStore& store, const Document& doc, TextPos p, const RowParams& params);
// Last column a row [start, next) occupies (display width - 1; 255 when empty).
std::uint8_t row_width(const TextStore& store, const Document& doc, TextPos start, TextPos next,
                       std::uint8_t tab_width);
// The text column at which the byte at `pos` starts, in the row that starts at `start`.
int text_column_of(const TextStore& store, const Document& doc, TextPos start, TextPos pos,
                   std::uint8_t tab_width);
// The start of the line (the byte after the previous line break, or
// text_start) holding the byte before `pos`, after stepping back over a line
// break that ends just before `pos`.
TextPos paragraph_start_before(const TextStore& store, const Document& doc, TextPos pos);
// The same, looking no further up than `lowest`: NULL_POS when the start lies
// above it (at or before `lowest`).
TextPos paragraph_start_within(const TextStore& store, const Document& doc, TextPos pos, TextPos lowest);

// ---- the current document's window ------------------------------------------

// W from word_wrap and the document's type size.
std::uint8_t wrap_width_for(const Editor& ed, const Document& doc);
RowParams row_params(const Editor& ed);

void compute_next_row_start(Editor& ed, int n);
// Steps row_start[1] back by k display rows and sets row_start[0] to the row
// above it; false (nothing changed) when row_start[1] already was text_start.
bool scroll_back_rows(Editor& ed, int k);
std::uint8_t row_display_width(const Editor& ed, int n);
// row_display_width as a signed column: -1 for an empty row.
int row_last_column(const Editor& ed, int n);
int last_text_row(const Editor& ed);
void pos_from_cell(Editor& ed);
void reset_window_to_text_start(Editor& ed);
// Places the window so that the display row holding `pos` is window row `row`
// (or as low as the text allows when fewer rows lie above it): sets
// row_start[1], and row_start[0] to the row above it. The caller redraws.
void place_row_in_window(Editor& ed, TextPos pos, int row);
void relayout_window(Editor& ed);

}  // namespace tdx
