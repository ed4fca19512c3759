// Drawing the text windows: one row from the row table (tabs, control bytes,
// form feeds, the line-break and end marks, the cursor cell and the selection),
// whole windows, single-row scrolls and the window's scroll bar.
#include "screen/window_render.h"

#include <algorithm>
#include <cstring>

#include "screen/display_modes.h"
#include "screen/row_layout.h"
#include "screen/screen_output.h"
#include "screen/split_screen.h"
#include "editor/editor.h"
#include "platform/code_page.h"

namespace tdx {

namespace {

constexpr std::uint8_t END_MARK_GLYPH = 0x1B;
constexpr std::uint8_t FORM_FEED_GLYPH = '.';
constexpr int SCROLL_BAR_COL = 79;
// Below this many bytes the scroll bar measures in bytes, above it in 16-byte paragraphs.
constexpr std::uint64_t SCROLL_BAR_BYTE_LIMIT = 4000 * PARAGRAPH;

ScreenPos cell_at(int row, int col) { return ScreenPos{std::uint8_t(row), std::uint8_t(col)}; }

// The pixel rows just above and below a large-type window's rows belong to no
// cell; they are blanked before the window is drawn.
void clear_large_bands(Editor& ed, const WindowGeometry& g) {
    constexpr int stride = GRAPHICS_WIDTH / 8;
    constexpr int left_byte = 1;    // x 8
    constexpr int right_byte = 78;  // x 631
    auto clear_rows = [&](int y0, int y1) {
        for (int y = std::max(y0, 0); y <= std::min(y1, GRAPHICS_HEIGHT - 1); ++y)
            std::fill_n(&ed.platform.graphics.bytes[y * stride + left_byte], right_byte - left_byte + 1, 0);
    };
    const int top = large_cell_y(g.first_row);
    const int bottom = large_cell_y(g.first_row + g.rows - 1) + LARGE_GLYPH_SIZE;
    clear_rows(top - 4, top - 1);
    clear_rows(bottom, bottom + 3);
}

// Column 0 of the window's rows: a blank margin in role 0.
void draw_left_margin(Editor& ed, const WindowGeometry& g) {
    for (int r = g.cell_top; r <= g.cell_bottom; ++r) put_cell(ed, cell_at(r, 0), ' ', ColorRole::Box);
}

// Draws the current window's rows from the table as it stands, the cursor
// highlight suppressed; with `recompute` each next row start is laid out first.
void draw_all_rows(Editor& ed, bool recompute) {
    const bool was_suppressed = ed.window.suppress_cursor;
    ed.window.suppress_cursor = true;
    const int rows = text_rows(ed);
    for (int n = 1; n <= rows; ++n) {
        if (recompute) compute_next_row_start(ed, n);
        draw_row(ed, n);
    }
    ed.window.suppress_cursor = was_suppressed;
}

}  // namespace

WindowGeometry compute_window_geometry(ScreenLayout layout, bool split, int window, int current_doc,
                                       bool large_type) {
    WindowGeometry g;
    const bool second = split && window == 2;
    const LayoutRows& cells =
        LAYOUT_ROWS[std::size_t(large_type ? ScreenLayout::LargeType
                                           : (layout == ScreenLayout::LargeType ? ScreenLayout::Lines25 : layout))];
    // The small-cell rows: window 1 above the divider, window 2 below it.
    if (!split) {
        g.cell_top = 1;
        g.cell_bottom = cells.bottom_row - 1;
    } else if (!second) {
        g.cell_top = 1;
        g.cell_bottom = cells.divider_row - 1;
    } else {
        g.cell_top = cells.divider_row + 1;
        g.cell_bottom = cells.bottom_row - 1;
    }
    g.rows = !split ? cells.rows_single : (second ? cells.rows_window2 : cells.rows_window1);
    if (large_type) {
        // Large rows 1 to 11; window 2 of a split screen from large row 7.
        g.large = true;
        g.first_col = 0;
        g.first_row = second ? 7 : 1;
    } else {
        g.first_col = 1;
        g.first_row = g.cell_top;
    }
    if (!split || second)
        g.status_row = cells.bottom_row;
    else
        g.status_row = current_doc == 1 ? cells.divider_row : 0;
    return g;
}

WindowGeometry window_geometry(const Editor& ed) {
    const int doc = ed.text.current_doc;
    return compute_window_geometry(ed.screen.screen_layout, ed.window.split_screen, doc, doc,
                                   ed.doc().video_mode == VIDEO_MODE_GRAPHICS);
}

int window_screen_row(const Editor& ed, int n) { return window_geometry(ed).first_row + n - 1; }

int window_offset(const Editor& ed) {
    return ed.window.split_screen && ed.text.current_doc == 2 ? layout_row(ed, 0) : 0;
}

namespace {

// Where draw_row reads a row's bytes: the text store, a byte at a time (near
// the end mark, or a row the caller cannot copy), ...
struct StoreBytes {
    static constexpr bool IN_MEMORY = false;
    const TextStore& s;
    const Document& d;
    std::uint8_t byte(TextPos q) const { return s.byte_at(q); }
    int advance(TextPos q, int col, int tab_width, int* len) const {
        return advance_column(s, d, q, col, tab_width, len);
    }
    int line_break(TextPos q) const { return line_break_length(s, q); }
    void copy(TextPos q, int len, std::uint8_t* out) const {
        for (int i = 0; i < len; ++i) out[i] = s.byte_at(q + TextPos(i));
    }
};

// ... or plain memory holding the row and at least MAX_CHAR_BYTES bytes of
// text after it (so the end mark is never among them): the same answers
// without the look-ups through the gap.
struct MemoryBytes {
    static constexpr bool IN_MEMORY = true;
    const std::uint8_t* b;  // the byte of `base`
    TextPos base;
    bool utf8;
    bool lf;
    std::uint8_t byte(TextPos q) const { return b[q - base]; }
    int advance(TextPos q, int col, int tab_width, int* len) const {
        return advance_column_in_memory(b + (q - base), utf8, lf, col, tab_width, len);
    }
    int line_break(TextPos q) const { return line_break_of(b[q - base], b[q - base + 1], lf); }
    void copy(TextPos q, int len, std::uint8_t* out) const { std::memcpy(out, b + (q - base), std::size_t(len)); }
};

// The glyph of a UTF-8 document's character of `len` bytes at q: its letter
// and the combining marks after it (a mark with no letter sits on a dotted circle).
template <class Bytes>
CellGlyph char_glyph(const Bytes& src, TextPos q, int len) {
    std::uint8_t b[MAX_CHAR_BYTES];
    len = std::min(len, MAX_CHAR_BYTES);
    src.copy(q, len, b);
    return utf8_char_glyph(b, std::size_t(len));
}

// A combining mark starts at m (it joins the letter before it), as
// utf8_char_at reads it with a character's worth of bytes readable.
inline bool mark_follows(const std::uint8_t* m) {
    if (m[0] < 0x80) return false;
    const int n = utf8_sequence_length(m, MAX_CHAR_BYTES - 4);
    return n != 0 && code_point_cells(utf8_decode(m, n)) == 0;
}

// The cells of one window row. On the text screen they go straight into the
// row's text memory, the two attributes looked up once; elsewhere (graphics,
// large type, a row off the grid) each through put_cell.
struct RowCells {
    Editor& ed;
    int screen_row;
    int first_col;
    Cell* cells = nullptr;  // the row's first cell, when written directly
    // Its first glyph; none for a code-page document's row that holds no
    // glyphs (there are none to clear).
    CellGlyph* glyphs = nullptr;
    std::uint8_t text_attr = 0;
    std::uint8_t highlight_attr = 0;

    RowCells(Editor& e, int row, int col, bool direct, bool unicode) : ed(e), screen_row(row), first_col(col) {
        if (!direct) return;
        cells = &ed.platform.text.at(row, 0);
        if (unicode || ed.platform.text.may_hold_glyphs(row)) glyphs = &ed.platform.text.glyph(row, 0);
        text_attr = role_attribute(ed, ColorRole::Text);
        highlight_attr = role_attribute(ed, ColorRole::Highlight);
    }
    void put(int col, std::uint8_t ch, bool lit) {
        const int c = first_col + col;
        if (!cells) {
            put_cell(ed, cell_at(screen_row, c), ch, lit ? ColorRole::Highlight : ColorRole::Text);
            return;
        }
        if (c >= SCREEN_COLS) return;
        cells[c] = Cell{ch, lit ? highlight_attr : text_attr};
        if (glyphs) glyphs[c] = CellGlyph{};
    }
    void put_glyph(int col, std::uint8_t ch, bool lit, const CellGlyph& glyph, bool reverse) {
        const int c = first_col + col;
        if (!cells) {
            put_glyph_cell(ed, cell_at(screen_row, c), ch, lit ? ColorRole::Highlight : ColorRole::Text, glyph,
                           reverse);
            return;
        }
        if (c >= SCREEN_COLS) return;
        std::uint8_t attr = lit ? highlight_attr : text_attr;
        // Reverse video: the foreground and background colours change places.
        if (reverse) attr = std::uint8_t(((attr & 0x07) << 4) | ((attr >> 4) & 0x07));
        cells[c] = Cell{ch, attr};
        if (!glyphs) glyphs = &ed.platform.text.glyph(screen_row, 0);
        glyphs[c] = glyph;
    }
};

template <class Bytes>
void draw_row_cells(Editor& ed, RowCells& out, const Bytes& src, TextPos start, TextPos stop) {
    const Document& d = ed.doc();
    const int cells = d.last_view_column + 1;
    const int tab_width = ed.settings.tab_width;
    const bool cursor_shown = !ed.window.suppress_cursor;
    const int wanted = ed.window.wanted_column;
    const int wanted_text_col = wanted + d.hscroll;
    const bool cursor_in_row = d.cursor >= start && d.cursor < stop;
    const SelectionState& sel = ed.selection;
    const bool has_selection = sel.has_range();
    const TextPos sel_lo = std::min(sel.sel_start, sel.sel_end);
    const TextPos sel_hi = std::max(sel.sel_start, sel.sel_end);

    int skip = d.hscroll;  // cells hidden at the left
    int drawn = 0;         // window cells drawn
    int text_col = 0;      // cells produced, hidden ones included
    // One produced cell of the unit at hand. `cursor_unit`: the unit is the
    // cursor's and covers the wanted column; a tab (`whole`) is lit entirely.
    auto emit = [&](std::uint8_t ch, bool selected, bool cursor_unit, bool whole) {
        const bool lit = selected || (cursor_unit && (whole || text_col == wanted_text_col));
        if (skip > 0)
            --skip;
        else if (drawn < cells)
            out.put(drawn++, ch, lit);
        ++text_col;
    };

    // A UTF-8 document's character (a letter with its marks, or an invalid
    // byte) of `len` bytes at q, `width` cells wide.
    auto draw_utf8_char = [&](TextPos q, std::uint8_t first, int len, int width, bool selected, bool cursor_unit) {
        const bool lit = selected || cursor_unit;
        if (first >= 0x80 && len == 1) {
            // No valid sequence: the byte's code page glyph in reverse video.
            if (skip > 0) --skip;
            else if (drawn < cells) out.put_glyph(drawn++, first, lit, CellGlyph{}, true);
            ++text_col;
            return;
        }
        const CellGlyph glyph = char_glyph(src, q, len);
        // Where Unicode cannot be drawn the cell shows the code page's form of
        // the letter, or a '?'.
        const std::uint8_t ch =
            glyph.cp < 0x80 ? (glyph.cp >= 0x20 ? std::uint8_t(glyph.cp) : std::uint8_t('?')) : fallback_byte(ed, glyph.cp);
        if (width == 2 && (skip == 1 || (skip == 0 && drawn + 1 >= cells))) {
            // Half of a wide character at the window's edge: blanks instead.
            for (int k = 0; k < 2; ++k) emit(' ', selected, cursor_unit, true);
            return;
        }
        for (int k = 0; k < width; ++k) {
            if (skip > 0) {
                --skip;
            } else if (drawn < cells) {
                if (k == 0) out.put_glyph(drawn++, ch, lit, glyph, false);
                else out.put_glyph(drawn++, ch, lit, CellGlyph{WIDE_TAIL, {}}, false);
            }
            ++text_col;
        }
    };

    // Room for a run written straight into the row's memory.
    const int run_cells = out.cells ? std::min(cells, SCREEN_COLS - out.first_col) : 0;
    const bool utf8 = d.utf8;
    for (TextPos q = start; q < stop && drawn < cells;) {
        if constexpr (Bytes::IN_MEMORY) {
            if (skip == 0 && drawn < run_cells) {
                // A run of bytes of one cell each that shows as themselves,
                // up to the cursor or a bound of the selection: one
                // attribute, and each byte its cell.
                TextPos end = stop;
                if (cursor_shown && d.cursor >= q && d.cursor < end) end = d.cursor;
                bool selected = false;
                if (has_selection) {
                    selected = q >= sel_lo && q <= sel_hi;
                    if (selected) end = std::min(end, sel_hi + 1);
                    else if (sel_lo > q) end = std::min(end, sel_lo);
                }
                const std::uint8_t* c = src.b + (q - src.base);
                const std::size_t n = std::size_t(end - q);
                const int room = run_cells - drawn;
                Cell* cell = out.cells + out.first_col + drawn;
                CellGlyph* glyph = out.glyphs ? out.glyphs + out.first_col + drawn : nullptr;  // set in a UTF-8 row
                const std::uint8_t attr = selected ? out.highlight_attr : out.text_attr;
                std::size_t k = 0;
                int i = 0;
                if (utf8) {
                    // Letters of one cell with no combining mark after them:
                    // ASCII ones as their bytes, others as their glyphs.
                    while (k < n && i < room) {
                        const std::size_t limit = k + std::min(n - k, std::size_t(room - i));
                        const int ascii_from = i;
                        // Eight ASCII letters or blanks at a time while no mark can follow them.
                        while (limit - k >= 8) {
                            const std::uint64_t v = eight_bytes(c + k);
                            if (any_byte_high(v) || any_byte_below(v, 0x20) || c[k + 8] >= 0x80) break;
                            for (int j = 0; j < 8; ++j) cell[i + j] = Cell{c[k + std::size_t(j)], attr};
                            k += 8, i += 8;
                        }
                        for (; k < limit; ++k) {
                            const std::uint8_t b = c[k];
                            if (b < 0x20 || b >= 0x80) break;
                            if (b != 0x20 && c[k + 1] >= 0x80 && mark_follows(c + k + 1)) break;
                            cell[i++] = Cell{b, attr};
                        }
                        std::memset(static_cast<void*>(glyph + ascii_from), 0, std::size_t(i - ascii_from) * sizeof(CellGlyph));
                        if (k >= n || i >= room || c[k] < 0x80) break;
                        const int len = utf8_sequence_length(c + k, MAX_CHAR_BYTES);
                        if (len == 0 || std::size_t(len) > n - k) break;
                        const char32_t cp = utf8_decode(c + k, len);
                        if (code_point_cells(cp) != 1 || mark_follows(c + k + len)) break;
                        cell[i] = Cell{fallback_byte(ed, cp), attr};
                        glyph[i] = CellGlyph{cp, {}};
                        k += std::size_t(len), ++i;
                    }
                } else {
                    const std::size_t m = std::min(n, std::size_t(room));
                    for (; k < m && c[k] >= 0x20; ++k) cell[k] = Cell{c[k], attr};
                    if (glyph) std::memset(static_cast<void*>(glyph), 0, k * sizeof(CellGlyph));
                    i = int(k);
                }
                q += TextPos(k);
                drawn += i;
                text_col += i;
                if (q >= stop || drawn >= cells) break;
            }
        }
        int len = 1;
        const int next_col = src.advance(q, text_col, tab_width, &len);
        const bool selected = has_selection && q >= sel_lo && q <= sel_hi;
        const bool at_cursor = cursor_shown && q == d.cursor;
        const bool covers_wanted = wanted_text_col >= text_col && wanted_text_col < next_col;
        if (q == d.text_end) {
            emit(END_MARK_GLYPH, selected, at_cursor && covers_wanted, false);
        } else {
            const std::uint8_t b = src.byte(q);
            if (d.utf8 && b > 0x20 && (b >= 0x80 || len > 1)) {
                draw_utf8_char(q, b, len, next_col - text_col, selected, at_cursor && covers_wanted);
            } else if (b >= 0x20) {
                emit(b, selected, at_cursor && covers_wanted, false);
            } else if (src.line_break(q)) {
                emit(ed.settings.paragraph_mark, selected, at_cursor && covers_wanted, false);
            } else if (b == TAB) {
                const bool lit = at_cursor && covers_wanted;
                while (text_col < next_col) emit(' ', selected, lit, true);
            } else if (b == FORM_FEED) {
                // A page break: a line of dots from the row's first cell, whatever the sideways scroll.
                const int dots = std::min<int>(ed.window.wrap_width, cells);
                for (int c = 0; c < dots; ++c) out.put(c, FORM_FEED_GLYPH, selected || (at_cursor && c == wanted));
                drawn = std::max(drawn, dots);
                text_col = next_col;
                skip = 0;
            } else {
                const bool lit = at_cursor && covers_wanted;
                emit('^', selected, lit, false);
                emit(std::uint8_t(b + 0x40), selected, lit, false);
            }
        }
        q += TextPos(len);
    }

    // The rest of the row is blank; with no selection the cursor shows at the
    // wanted column when it rests left of it on this row.
    const int lit_col = cursor_shown && cursor_in_row && !has_selection ? wanted : -1;
    if (out.cells && drawn < run_cells) {
        Cell* cell = out.cells + out.first_col;
        for (int c = drawn; c < run_cells; ++c) cell[c] = Cell{' ', c == lit_col ? out.highlight_attr : out.text_attr};
        if (out.glyphs)
            std::memset(static_cast<void*>(out.glyphs + out.first_col + drawn), 0,
                        std::size_t(run_cells - drawn) * sizeof(CellGlyph));
        drawn = run_cells;
    }
    for (int c = drawn; c < cells; ++c) out.put(c, ' ', c == lit_col);
}

// A row's bytes copied out from round the gap (rows are far shorter).
constexpr TextPos ROW_COPY_BYTES = 8192;

}  // namespace

namespace {

void draw_row_from(Editor& ed, int n, bool from_memory) {
    Document& d = ed.doc();
    if (n < 1 || n + 1 >= ROW_START_ENTRIES) return;
    const TextStore& s = ed.text;
    const WindowGeometry g = window_geometry(ed);
    const int screen_row = g.first_row + n - 1;
    const TextPos start = d.row_start[n];
    const TextPos stop = std::min(d.row_start[n + 1], d.text_end + 1);

    ed.platform.hide_pointer();
    ed.screen.large_cell = g.large;
    const bool direct = !g.large && ed.screen.screen_mode != VIDEO_MODE_GRAPHICS && screen_row >= 0 &&
                        screen_row < ed.platform.text_rows();
    RowCells out(ed, screen_row, g.first_col, direct, d.utf8);
    // A row well before the end mark is read from memory: in place, or copied
    // out when the gap cuts it.
    const TextPos reach = stop + TextPos(MAX_CHAR_BYTES);
    if (from_memory && start < stop && reach <= d.text_end) {
        const TextPos bytes = reach - start;
        if (s.arena.contiguous_from(start) >= bytes) {
            draw_row_cells(ed, out, MemoryBytes{s.arena.data_at(start), start, d.utf8, d.lf_breaks}, start, stop);
        } else if (bytes <= ROW_COPY_BYTES) {
            std::uint8_t copy[ROW_COPY_BYTES];
            s.arena.read(start, bytes, copy);
            draw_row_cells(ed, out, MemoryBytes{copy, start, d.utf8, d.lf_breaks}, start, stop);
        } else {
            draw_row_cells(ed, out, StoreBytes{s, d}, start, stop);
        }
    } else {
        draw_row_cells(ed, out, StoreBytes{s, d}, start, stop);
    }
    // put_cell notes the row of the last text cell written for the mouse pointer.
    if (direct) ed.screen.pointer_exclusion_top = std::uint16_t(screen_row * 8);
    ed.screen.large_cell = false;
    ed.platform.show_pointer();
}

}  // namespace

void draw_row(Editor& ed, int n) { draw_row_from(ed, n, true); }

void draw_row_by_bytes(Editor& ed, int n) { draw_row_from(ed, n, false); }

void draw_cursor_row(Editor& ed) {
    const int r = ed.window.cursor_cell.row;
    if (r >= 1 && r <= text_rows(ed)) draw_row(ed, r);
}

void draw_cursor_row_plain(Editor& ed) {
    const bool was_suppressed = ed.window.suppress_cursor;
    ed.window.suppress_cursor = true;
    draw_cursor_row(ed);
    ed.window.suppress_cursor = was_suppressed;
}

void redraw_window(Editor& ed) {
    const WindowGeometry g = window_geometry(ed);
    ed.platform.hide_pointer();
    if (g.large) clear_large_bands(ed, g);
    draw_all_rows(ed, true);
    draw_window_scroll_bar(ed);
    draw_left_margin(ed, g);
    ed.platform.show_pointer();
}

void repaint_window(Editor& ed) {
    const WindowGeometry g = window_geometry(ed);
    ed.platform.hide_pointer();
    if (g.large && ed.screen.screen_mode == VIDEO_MODE_GRAPHICS) clear_large_bands(ed, g);
    draw_all_rows(ed, false);
    draw_left_margin(ed, g);
    ed.platform.show_pointer();
}

void redraw_windows(Editor& ed) {
    if (!ed.window.split_screen) {
        redraw_window(ed);
        return;
    }
    // Each window is drawn with its own document current and its own layout.
    const int current = ed.text.current_doc;
    ed.text.current_doc = 1;
    select_doc_layout(ed);
    redraw_window(ed);
    // Edits in file 1 move file 2's text: its positions follow before it is drawn.
    if (current == 1) ed.text.relocate_file2();
    ed.text.current_doc = 2;
    select_doc_layout(ed);
    redraw_window(ed);
    ed.text.current_doc = current;
    select_doc_layout(ed);
}

void scroll_up_one_row(Editor& ed) {
    Document& d = ed.doc();
    const int rows = text_rows(ed);
    draw_cursor_row_plain(ed);
    for (int i = 0; i <= rows; ++i) d.row_start[i] = d.row_start[i + 1];
    compute_next_row_start(ed, rows);
    ed.platform.hide_pointer();
    ed.screen.current_role = ColorRole::Text;
    scroll_text_window(ed, +1);
    ed.platform.show_pointer();
    draw_row(ed, rows);
    ed.window.prev_cursor_cell = ScreenPos{std::uint8_t(rows - 1), 0};
}

void scroll_down_one_row(Editor& ed) {
    Document& d = ed.doc();
    const int rows = text_rows(ed);
    // The entry that was row 1 becomes row 2 again below, by the break rule.
    if (!scroll_back_rows(ed, 1)) return;
    ed.platform.hide_pointer();
    ed.screen.current_role = ColorRole::Text;
    scroll_text_window(ed, -1);
    ed.platform.show_pointer();
    for (int i = rows + 1; i >= 3; --i) d.row_start[i] = d.row_start[i - 1];
    compute_next_row_start(ed, 1);
    draw_row(ed, 1);
    ed.window.prev_cursor_cell = ScreenPos{2, 0};
}

int window_scroll_thumb_row(const Editor& ed) {
    const Document& d = ed.doc();
    const WindowGeometry g = window_geometry(ed);
    std::uint64_t size = d.text_end - d.text_start;
    std::uint64_t pos = d.cursor - d.text_start;
    if (size >= SCROLL_BAR_BYTE_LIMIT) {
        size /= PARAGRAPH;
        pos /= PARAGRAPH;
    }
    return g.cell_top + scroll_thumb_offset(pos, size, g.cell_top, g.cell_bottom);
}

void draw_window_scroll_bar(Editor& ed) {
    const WindowGeometry g = window_geometry(ed);
    ed.screen.large_cell = false;
    ed.screen.current_role = ColorRole::Status;
    const int thumb = window_scroll_thumb_row(ed);
    draw_scroll_bar(ed, g.cell_top, g.cell_bottom, SCROLL_BAR_COL, thumb);
    put_cell(ed, cell_at(thumb, SCROLL_BAR_COL), ' ', ColorRole::Text);
}

// ---- the cursor's cell ------------------------------------------------------

// The cursor's row: the last row whose start is at or before the cursor,
// searched up from the row below the window. 0: above the window; text_rows + 1:
// below it.
int find_cursor_row(const Editor& ed) {
    const Document& d = ed.doc();
    for (int r = text_rows(ed) + 1; r >= 1; --r)
        if (d.row_start[r] <= d.cursor) return r;
    return 0;
}

bool locate_cursor(Editor& ed) {
    Document& d = ed.doc();
    const int r = find_cursor_row(ed);
    if (r < 1 || r > text_rows(ed)) return false;
    const int x = text_column_of(ed.text, d, d.row_start[r], d.cursor, ed.settings.tab_width);
    const int col = follow_column(ed, x);
    ed.window.cursor_cell = ScreenPos{std::uint8_t(r), std::uint8_t(col)};
    ed.window.wanted_column = std::uint8_t(col);
    compute_next_row_start(ed, r);
    return true;
}

int follow_column(Editor& ed, int x) {
    Document& d = ed.doc();
    for (;;) {
        if (x < d.hscroll) {
            if (ed.loop.typing) {
                // While typing the window goes back to the left edge first.
                d.hscroll = 0;
                redraw_windows(ed);
                continue;
            }
            d.hscroll = std::uint16_t(x);
            redraw_windows(ed);
        } else if (x - d.hscroll > d.last_view_column) {
            d.hscroll = std::uint16_t(x - d.last_view_column);
            redraw_windows(ed);
        }
        return x - d.hscroll;
    }
}

}  // namespace tdx
