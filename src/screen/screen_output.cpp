// The screen output layer: every cell the editor shows is written here, in a
// colour role whose attribute comes from the colour scheme in force. In the
// graphics mode the same cells are drawn as glyph bitmaps from the type font.
#include "screen/screen_output.h"

#include <algorithm>
#include <utility>

#include "screen/display_modes.h"
#include "editor/editor.h"
#include "platform/code_page.h"

namespace tdx {

const std::array<std::array<std::uint8_t, 10>, 8> COLOR_SCHEMES = {{
    {0x70, 0x07, 0x70, 0x07, 0x70, 0x07, 0x07, 0x70, 0x70, 0x70},  // Mono/LCD
    {0x8F, 0x03, 0x30, 0x47, 0x8F, 0x0F, 0x8E, 0x0E, 0x80, 0x30},  // Standard
    {0x70, 0x07, 0x8F, 0x47, 0x70, 0x07, 0x7F, 0x0F, 0x70, 0x70},  // Dark
    {0x8F, 0x07, 0x57, 0x47, 0x8F, 0x0F, 0x8E, 0x0E, 0x80, 0x70},  // Formal
    {0x70, 0x47, 0x8F, 0x4F, 0x70, 0x07, 0x7E, 0x0E, 0x74, 0x74},  // Red
    {0x17, 0x70, 0x8F, 0x47, 0x17, 0x07, 0x14, 0x04, 0x17, 0x07},  // White
    {0x30, 0x17, 0x4F, 0x47, 0x30, 0x0F, 0x3E, 0x0E, 0x31, 0x71},  // Blue
    {0x70, 0x70, 0x8F, 0x4F, 0x70, 0x7E, 0x7E, 0x70, 0x77, 0x07},  // Grey
}};

const std::array<const char*, 8> COLOR_SCHEME_NAMES = {
    "Mono/LCD", "Standard", "Dark", "Formal", "Red", "White", "Blue", "Grey",
};

const std::array<LayoutRows, 4> LAYOUT_ROWS = {{
    {12, 24, 11, 5, 5},    // large type (text rows counted in large rows)
    {12, 24, 23, 11, 11},  // 25 lines
    {21, 42, 41, 20, 20},  // 43 lines
    {25, 49, 48, 24, 23},  // 50 lines
}};

const std::array<std::array<std::uint8_t, 11>, 2> BOX_CHARS = {{
    {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3, 0xC3, 0xB4, 0xC4, 0xB4, 0xC3},
    {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA, 0xBA, 0xBA, 0xC4, 0xB9, 0xCC},
}};

namespace {

// The attribute of dark grey on black that a coloured shadow gives the cells
// it falls on.
constexpr std::uint8_t SHADOW_ATTR = 0x08;
// The character of a shadow in the monochrome scheme: a medium shade.
constexpr std::uint8_t SHADOW_CHAR = 0xB1;
// Row 50 lies below every screen size, so the cursor parked there is hidden.
constexpr int HIDDEN_CURSOR_ROW = 50;

int scheme_index(const Editor& ed) {
    const int scheme = ed.settings.display_color / 10;
    return scheme < int(COLOR_SCHEMES.size()) ? scheme : 0;
}

int role_index(ColorRole role) {
    const int r = int(role);
    return r < 10 ? r : 0;
}

bool graphics_mode(const Editor& ed) { return ed.screen.screen_mode == VIDEO_MODE_GRAPHICS; }

const LayoutRows& layout(const Editor& ed) {
    const int l = int(ed.screen.screen_layout);
    return LAYOUT_ROWS[l < int(LAYOUT_ROWS.size()) ? l : 1];
}

// The graphics fill byte of a role: black for odd roles, white for even ones.
std::uint8_t graphics_fill(ColorRole role) { return role_index(role) % 2 == 0 ? 0xFF : 0x00; }

void put_graphics_cell(Editor& ed, ScreenPos pos, std::uint8_t ch, ColorRole role) {
    GraphicsMemory& g = ed.platform.graphics;
    const int role_n = role_index(role);
    if (ed.screen.large_cell) {
        if (!large_cell_fits(pos)) return;
        const int x0 = large_cell_x(pos.col);
        const int y0 = large_cell_y(pos.row);
        ed.screen.pointer_exclusion_top = std::uint16_t(y0);
        const bool inverted = role_n % 2 == 0;
        for (int y = 0; y < LARGE_GLYPH_SIZE; ++y) {
            std::uint16_t bits = large_glyph_row(ed.screen, ch, y);
            if (inverted) bits = std::uint16_t(~bits);
            // Cells start at x = 8 + 16 * col: two whole bytes of the bitmap.
            std::uint8_t* line = &g.bytes[(y0 + y) * (GRAPHICS_WIDTH / 8) + x0 / 8];
            line[0] = std::uint8_t(bits >> 8);
            line[1] = std::uint8_t(bits & 0xFF);
        }
        return;
    }
    if (pos.col >= SCREEN_COLS || pos.row >= GRAPHICS_HEIGHT / SMALL_GLYPH_SIZE) return;
    ed.screen.pointer_exclusion_top = std::uint16_t(pos.row * SMALL_GLYPH_SIZE);
    // Roles whose monochrome attribute has a black foreground are drawn inverted.
    const bool inverted = (COLOR_SCHEMES[0][role_n] & 0x07) == 0;
    const std::uint8_t* glyph = small_glyph(ed.screen, ch);
    for (int y = 0; y < SMALL_GLYPH_SIZE; ++y) {
        const std::uint8_t bits = inverted ? std::uint8_t(~glyph[y]) : glyph[y];
        g.bytes[(pos.row * SMALL_GLYPH_SIZE + y) * (GRAPHICS_WIDTH / 8) + pos.col] = bits;
    }
}

bool in_text_grid(const Editor& ed, int row, int col) {
    return row >= 0 && col >= 0 && row < ed.platform.text_rows() && col < SCREEN_COLS;
}

// One shadow cell: in the monochrome scheme (and on the graphics screen) a
// shade character; in colour the character stays and turns dark grey.
void put_shadow_cell(Editor& ed, int row, int col) {
    if (col >= SCREEN_COLS) return;
    if (graphics_mode(ed) || scheme_index(ed) == 0) {
        put_cell(ed, ScreenPos{std::uint8_t(row), std::uint8_t(col)}, SHADOW_CHAR, ColorRole::Text);
        return;
    }
    if (!in_text_grid(ed, row, col)) return;
    const Cell& cell = std::as_const(ed.platform.text).at(row, col);
    if (cell.attr != SHADOW_ATTR) ed.platform.text.at(row, col).attr = SHADOW_ATTR;
}

// The rows, as first and last row, of the current window's text area.
struct RowSpan {
    int first;
    int last;
};

RowSpan window_rows(const Editor& ed) {
    const LayoutRows& l = layout(ed);
    if (!ed.window.split_screen) return {1, l.bottom_row - 1};
    if (ed.text.current_doc == 1) return {1, l.divider_row - 1};
    return {l.divider_row + 1, l.bottom_row - 1};
}

// Moves the pixel rows [first, last] of the window area (x 8-631) by `shift`
// pixel rows up (shift > 0) or down; the rows that come free take `fill`.
void move_graphics_rows(GraphicsMemory& g, int first, int last, int shift, std::uint8_t fill) {
    constexpr int stride = GRAPHICS_WIDTH / 8;
    constexpr int left_byte = 1;    // x 8
    constexpr int right_byte = 78;  // x 631
    first = std::max(first, 0);
    last = std::min(last, GRAPHICS_HEIGHT - 1);
    const int count = right_byte - left_byte + 1;
    auto copy_row = [&](int to, int from) {
        std::copy_n(&g.bytes[from * stride + left_byte], count, &g.bytes[to * stride + left_byte]);
    };
    auto fill_row = [&](int y) { std::fill_n(&g.bytes[y * stride + left_byte], count, fill); };
    if (shift > 0) {
        for (int y = first; y <= last; ++y) {
            if (y + shift <= last) copy_row(y, y + shift);
            else fill_row(y);
        }
    } else {
        const int down = -shift;
        for (int y = last; y >= first; --y) {
            if (y - down >= first) copy_row(y, y - down);
            else fill_row(y);
        }
    }
}

}  // namespace

std::uint8_t role_attribute(const Editor& ed, ColorRole role) {
    return COLOR_SCHEMES[scheme_index(ed)][role_index(role)];
}

std::uint8_t fallback_byte(Editor& ed, char32_t cp) {
    const int code_page = ed.platform.code_page();
    ScreenState::FallbackEntry& e = ed.screen.fallbacks[cp % ed.screen.fallbacks.size()];
    if (e.cp != cp || e.code_page != code_page) {
        const int f = unicode_to_code_page(cp, code_page);
        e = ScreenState::FallbackEntry{cp, code_page, f >= 0x20 ? std::uint8_t(f) : std::uint8_t('?')};
    }
    return e.ch;
}

void put_cell(Editor& ed, ScreenPos pos, std::uint8_t ch, ColorRole role) {
    if (graphics_mode(ed)) {
        put_graphics_cell(ed, pos, ch, role);
        return;
    }
    if (!in_text_grid(ed, pos.row, pos.col)) return;
    ed.screen.pointer_exclusion_top = std::uint16_t(pos.row * 8);
    // The retrace wait of the flicker setting has nothing to wait for here.
    ed.platform.text.fill(pos.row, pos.col, Cell{ch, role_attribute(ed, role)}, 1);
}

namespace {

const std::uint8_t* name_bytes(std::string_view name) { return reinterpret_cast<const std::uint8_t*>(name.data()); }

// The cells of the character at name[i, end): 1 in the code page form, but
// for a control byte shown as a caret pair.
int char_cells(std::string_view name, std::size_t i, std::size_t end, NameForm form, ControlShow controls) {
    const std::uint8_t first = name_bytes(name)[i];
    if (first < 0x20) return controls == ControlShow::Caret ? 2 : 1;
    if (form == NameForm::CodePage || first < 0x80) return 1;
    return utf8_char_at(name_bytes(name) + i, end - i).cells;
}

// The `n` cells from pos on, cut at the row's end: whether they are written
// to the text grid's memory as a run; false in the graphics mode (each cell
// drawn as its glyph) or off the grid (n is then 0).
bool text_run(Editor& ed, ScreenPos pos, int& n) {
    n = std::max(0, std::min(n, SCREEN_COLS - pos.col));
    if (graphics_mode(ed)) return false;
    if (pos.row >= ed.platform.text_rows()) n = 0;
    return n > 0;
}

}  // namespace

void put_cells(Editor& ed, ScreenPos pos, std::string_view text, ColorRole role) {
    int n = int(text.size());
    if (!text_run(ed, pos, n)) {
        for (int i = 0; i < n; ++i) put_cell(ed, ScreenPos{pos.row, std::uint8_t(pos.col + i)}, std::uint8_t(text[i]), role);
        return;
    }
    const std::uint8_t attr = role_attribute(ed, role);
    ed.platform.text.put_run(pos.row, pos.col, n, [&](int i) { return Cell{std::uint8_t(text[std::size_t(i)]), attr}; });
    ed.screen.pointer_exclusion_top = std::uint16_t(pos.row * 8);
}

bool text_grid_row(const Editor& ed, int row) { return !graphics_mode(ed) && in_text_grid(ed, row, 0); }

void put_row_cells(Editor& ed, int row, const std::array<Cell, SCREEN_COLS>& cells) {
    if (!text_grid_row(ed, row)) return;
    ed.platform.text.put_run(row, 0, SCREEN_COLS, [&](int i) { return cells[std::size_t(i)]; });
    ed.screen.pointer_exclusion_top = std::uint16_t(row * 8);
}

void put_cell_n(Editor& ed, ScreenPos pos, std::uint8_t ch, int n, ColorRole role) {
    if (!text_run(ed, pos, n)) {
        for (int i = 0; i < n; ++i) put_cell(ed, ScreenPos{pos.row, std::uint8_t(pos.col + i)}, ch, role);
        return;
    }
    ed.platform.text.fill(pos.row, pos.col, Cell{ch, role_attribute(ed, role)}, n);
    ed.screen.pointer_exclusion_top = std::uint16_t(pos.row * 8);
}

CellGlyph utf8_char_glyph(const std::uint8_t* b, std::size_t len) {
    CellGlyph glyph;
    std::size_t i = std::size_t(std::max(1, utf8_sequence_length(b, len)));
    glyph.cp = b[0] < 0x80 ? char32_t(b[0]) : utf8_decode(b, int(i));
    std::size_t m = 0;
    if (code_point_cells(glyph.cp) == 0) {
        glyph.marks[m++] = glyph.cp;
        glyph.cp = 0x25CC;
    }
    while (i < len && m < glyph.marks.size()) {
        const int n = utf8_sequence_length(b + i, len - i);
        if (n == 0) break;
        glyph.marks[m++] = utf8_decode(b + i, n);
        i += std::size_t(n);
    }
    return glyph;
}

NameForm name_form(std::string_view name) {
    bool multibyte = false;
    const bool valid = is_valid_utf8(std::span<const std::uint8_t>(name_bytes(name), name.size()), &multibyte);
    return valid && multibyte ? NameForm::Utf8 : NameForm::CodePage;
}

std::size_t name_char_end(std::string_view name, std::size_t i, NameForm form) {
    if (i >= name.size()) return name.size();
    if (form == NameForm::CodePage || name_bytes(name)[i] < 0x20) return i + 1;
    return i + std::size_t(utf8_char_at(name_bytes(name) + i, name.size() - i).length);
}

std::size_t name_char_start(std::string_view name, std::size_t i, NameForm form) {
    if (i == 0) return 0;
    if (form == NameForm::CodePage) return i - 1;
    // The character before ends at i: walk forward from a few letters back,
    // from a byte that surely starts one (no ASCII letter is part of another).
    std::size_t from = i > std::size_t(4 * MAX_CHAR_BYTES) ? i - std::size_t(4 * MAX_CHAR_BYTES) : 0;
    while (from > 0 && name_bytes(name)[from] >= 0x80) --from;
    std::size_t start = from;
    while (from < i) {
        start = from;
        from = name_char_end(name, from, form);
    }
    return start;
}

int name_cells(std::string_view name, std::size_t from, std::size_t to, NameForm form, ControlShow controls) {
    to = std::min(to, name.size());
    int cells = 0;
    for (std::size_t i = from; i < to;) {
        const std::size_t end = name_char_end(name, i, form);
        cells += char_cells(name, i, end, form, controls);
        i = end;
    }
    return cells;
}

int put_name_text(Editor& ed, ScreenPos pos, std::string_view name, NameForm form, int max_cells, ColorRole role,
                  ControlShow controls) {
    const std::uint8_t* b = name_bytes(name);
    const int code_page = ed.platform.code_page();
    int col = 0;
    auto at = [&](int c) { return ScreenPos{pos.row, std::uint8_t(pos.col + c)}; };
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t end = name_char_end(name, i, form);
        const int cells = char_cells(name, i, end, form, controls);
        if (col + cells > max_cells) break;
        if (b[i] < 0x20 && controls == ControlShow::Caret) {
            put_cell(ed, at(col), '^', role);
            put_cell(ed, at(col + 1), std::uint8_t(b[i] + 0x40), role);
        } else if (form == NameForm::CodePage || (b[i] < 0x80 && end == i + 1)) {
            put_cell(ed, at(col), b[i], role);
        } else {
            // A letter of a UTF-8 name: its Unicode glyph, and where Unicode
            // cannot be drawn the code page's form of it, or '?'. DEL and the
            // C1 controls are never sent to the terminal: they show as '?'.
            const CellGlyph glyph = utf8_char_glyph(b + i, end - i);
            const int fallback = unicode_to_code_page(glyph.cp, code_page);
            const std::uint8_t ch = fallback >= 0x20 ? std::uint8_t(fallback) : std::uint8_t('?');
            if (glyph.cp >= 0x7F && glyph.cp < 0xA0) {
                put_cell(ed, at(col), '?', role);
            } else {
                put_glyph_cell(ed, at(col), ch, role, glyph, false);
                if (cells == 2) put_glyph_cell(ed, at(col + 1), ch, role, CellGlyph{WIDE_TAIL, {}}, false);
            }
        }
        col += cells;
        i = end;
    }
    return col;
}

int put_file_name(Editor& ed, ScreenPos pos, std::string_view name, int max_cells, ColorRole role) {
    const NameForm form = name_form(name);
    if (form == NameForm::CodePage) {
        // A byte a cell, at once.
        const int n = int(std::min<std::size_t>(name.size(), std::size_t(std::max(max_cells, 0))));
        if (n > 0) put_cells(ed, pos, name.substr(0, std::size_t(n)), role);
        return n;
    }
    return put_name_text(ed, pos, name, form, max_cells, role);
}

void put_glyph_cell(Editor& ed, ScreenPos pos, std::uint8_t ch, ColorRole role, const CellGlyph& glyph, bool reverse) {
    put_cell(ed, pos, ch, role);
    if (graphics_mode(ed) || !in_text_grid(ed, pos.row, pos.col)) return;
    Cell& cell = ed.platform.text.at(pos.row, pos.col);
    // Reverse video: the foreground and background colours change places.
    if (reverse) cell.attr = std::uint8_t(((cell.attr & 0x07) << 4) | ((cell.attr >> 4) & 0x07));
    ed.platform.text.glyph(pos.row, pos.col) = glyph;
}

void set_output_pos(Editor& ed, ScreenPos pos) { ed.screen.output_pos = pos; }

void home_output_pos(Editor& ed) { ed.screen.output_pos = ScreenPos{0, 0}; }

void put_char(Editor& ed, std::uint8_t ch) {
    ScreenPos& pos = ed.screen.output_pos;
    put_cell(ed, pos, ch, ed.screen.current_role);
    // The column saturates rather than wrapping round to the left edge.
    if (pos.col < 0xFF) ++pos.col;
}

void put_char_n(Editor& ed, std::uint8_t ch, int n) {
    ScreenPos& pos = ed.screen.output_pos;
    for (int i = 0; i < n; ++i) {
        const int col = pos.col + i;
        if (col >= SCREEN_COLS) break;
        put_cell(ed, ScreenPos{pos.row, std::uint8_t(col)}, ch, ed.screen.current_role);
    }
    const int end = pos.col + std::max(n, 0);
    if (end >= SCREEN_COLS) {
        pos.col = 0;
        ++pos.row;
    } else {
        pos.col = std::uint8_t(end);
    }
}

void put_char_role(Editor& ed, ColorRole role, std::uint8_t ch) {
    ed.screen.current_role = role;
    put_char(ed, ch);
}

void put_string(Editor& ed, std::string_view text) {
    ed.platform.hide_pointer();
    for (char c : text) {
        if (c == '\0') break;
        put_char(ed, std::uint8_t(c));
    }
    ed.platform.show_pointer();
}

void put_string_at(Editor& ed, ScreenPos pos, std::string_view text) {
    set_output_pos(ed, pos);
    put_string(ed, text);
}

void put_string_role(Editor& ed, ColorRole role, ScreenPos pos, std::string_view text) {
    ed.screen.current_role = role;
    put_string_at(ed, pos, text);
}

void put_label(Editor& ed, std::string_view text) {
    const ColorRole hot = ed.screen.current_role == ColorRole::Box ? ColorRole::HotLetter : ColorRole::HotSelected;
    ed.platform.hide_pointer();
    bool next_is_hot = false;
    for (char c : text) {
        const std::uint8_t ch = std::uint8_t(c);
        if (ch <= 0x0A) break;
        if (ch == '_' && !next_is_hot) {
            next_is_hot = true;
            continue;
        }
        ScreenPos& pos = ed.screen.output_pos;
        put_cell(ed, pos, ch, next_is_hot ? hot : ed.screen.current_role);
        if (pos.col < 0xFF) ++pos.col;
        next_is_hot = false;
    }
    ed.platform.show_pointer();
}

void clear_to_column(Editor& ed) {
    ed.platform.hide_pointer();
    const ScreenPos pos = ed.screen.output_pos;
    for (int col = pos.col; col <= ed.screen.clear_limit_col; ++col)
        put_cell(ed, ScreenPos{pos.row, std::uint8_t(col)}, ' ', ed.screen.current_role);
    ed.screen.clear_limit_col = 79;
    ed.platform.show_pointer();
}

void clear_to_column_78(Editor& ed) {
    ed.screen.clear_limit_col = 78;
    clear_to_column(ed);
}

void clear_screen(Editor& ed) {
    ed.platform.hide_pointer();
    if (graphics_mode(ed)) {
        ed.platform.graphics.bytes.fill(graphics_fill(ColorRole::Text));
    } else {
        const int bottom = std::max(int(layout(ed).bottom_row), ed.platform.text_rows() - 1);
        ed.platform.scroll_rect(0, 0, bottom, SCREEN_COLS - 1, 0, role_attribute(ed, ColorRole::Text));
        set_background_intensity(ed);
    }
    home_output_pos(ed);
    ed.platform.show_pointer();
}

void hide_hw_cursor(Editor& ed) { ed.platform.set_hw_cursor(HIDDEN_CURSOR_ROW, 0); }

int layout_row(const Editor& ed, int which) {
    const LayoutRows& l = layout(ed);
    switch (which) {
    case 0: return l.divider_row;
    case 1: return l.bottom_row;
    default:
        if (!ed.window.split_screen) return l.rows_single;
        return ed.text.current_doc == 1 ? l.rows_window1 : l.rows_window2;
    }
}

int text_rows(const Editor& ed) { return layout_row(ed, 2); }

void scroll_text_window(Editor& ed, int direction) {
    if (direction == 0) return;
    const int lines = direction > 0 ? 1 : -1;
    if (!graphics_mode(ed)) {
        const RowSpan rows = window_rows(ed);
        ed.platform.scroll_rect(rows.first, 1, rows.last, 78, lines, role_attribute(ed, ed.screen.current_role));
        set_background_intensity(ed);
        return;
    }
    const std::uint8_t fill = graphics_fill(ed.screen.current_role);
    if (ed.doc().video_mode == VIDEO_MODE_GRAPHICS) {
        // Large rows: the single window and window 1 from large row 1, window 2
        // from large row 7.
        int first_row = 1;
        int last_row = 11;
        if (ed.window.split_screen) {
            first_row = ed.text.current_doc == 1 ? 1 : 7;
            last_row = ed.text.current_doc == 1 ? 5 : 11;
        }
        move_graphics_rows(ed.platform.graphics, large_cell_y(first_row), large_cell_y(last_row) + LARGE_GLYPH_SIZE - 1,
                           lines * LARGE_GLYPH_SIZE, fill);
        return;
    }
    // A normal-type window on the graphics screen scrolls by one small cell row.
    const RowSpan rows = window_rows(ed);
    move_graphics_rows(ed.platform.graphics, rows.first * SMALL_GLYPH_SIZE, rows.last * SMALL_GLYPH_SIZE + 7,
                       lines * SMALL_GLYPH_SIZE, fill);
}

void draw_box(Editor& ed, BoxStyle style) {
    BoxRect& b = ed.screen.box;
    const auto& chars = BOX_CHARS[style == BoxStyle::Double ? 1 : 0];
    const ColorRole role = ed.screen.current_role;
    const int left = b.box_left;
    const int right = b.box_right;
    const int top = b.box_top;
    const int bottom = b.box_bottom;
    auto cell = [&](int row, int col, std::uint8_t ch) {
        if (row < 0 || col < 0 || row > 0xFF || col > 0xFF) return;
        put_cell(ed, ScreenPos{std::uint8_t(row), std::uint8_t(col)}, ch, role);
    };
    auto edge_row = [&](int row, std::uint8_t first, std::uint8_t fill, std::uint8_t last) {
        cell(row, left, first);
        for (int col = left + 1; col < right; ++col) cell(row, col, fill);
        cell(row, right, last);
    };

    ed.platform.hide_pointer();
    const bool shadow = !b.no_shadow;
    edge_row(top, chars[0], chars[4], chars[1]);
    for (int row = top + 1; row < bottom; ++row) {
        edge_row(row, chars[5], ' ', chars[5]);
        if (shadow) put_shadow_cell(ed, row, right + 1);
    }
    if (bottom > top) {
        edge_row(bottom, chars[2], chars[4], chars[3]);
        if (shadow) {
            put_shadow_cell(ed, bottom, right + 1);
            for (int col = left + 1; col <= right + 1; ++col) put_shadow_cell(ed, bottom + 1, col);
        }
    }
    if (b.help_mark) {
        cell(top, right - 4, chars[9]);
        cell(top, right - 3, '?');
        cell(top, right - 2, chars[10]);
        b.help_mark_pos = ScreenPos{std::uint8_t(top), std::uint8_t(std::max(right - 3, 0))};
        b.help_mark = false;
    }
    ed.platform.show_pointer();
    b.no_shadow = false;
}

void draw_scroll_bar(Editor& ed, int top_row, int bottom_row, int col, int thumb_row) {
    if (col < 0 || col > 0xFF) return;
    const ColorRole role = ed.screen.current_role;
    auto cell = [&](int row, std::uint8_t ch) {
        if (row < 0 || row > 0xFF) return;
        put_cell(ed, ScreenPos{std::uint8_t(row), std::uint8_t(col)}, ch, role);
    };
    ed.platform.hide_pointer();
    if (!graphics_mode(ed) && col < SCREEN_COLS) {
        // The text screen: the column's cells written directly.
        const std::uint8_t attr = role_attribute(ed, role);
        const int rows = ed.platform.text_rows();
        auto text_cell = [&](int row, std::uint8_t ch) {
            if (row < 0 || row > 0xFF || row >= rows) return;
            ed.platform.text.fill(row, col, Cell{ch, attr}, 1);
            ed.screen.pointer_exclusion_top = std::uint16_t(row * 8);
        };
        text_cell(top_row, 0x18);
        for (int row = top_row + 1; row < bottom_row; ++row)
            if (row != thumb_row) text_cell(row, 0xB0);
        text_cell(bottom_row, 0x19);
        ed.platform.show_pointer();
        return;
    }
    cell(top_row, 0x18);  // up arrow
    for (int row = top_row + 1; row < bottom_row; ++row)
        if (row != thumb_row) cell(row, 0xB0);  // light shade
    cell(bottom_row, 0x19);  // down arrow
    ed.platform.show_pointer();
}

int scroll_thumb_offset(std::uint64_t pos, std::uint64_t size, int top_row, int bottom_row) {
    const int span = bottom_row - top_row - 1;  // the cells between the arrows
    if (span < 1) return 1;
    if (pos == 0) return 1;
    if (pos >= size) return span;
    // The position as a fraction of the size in 64ths, by successive halving.
    int fraction = 32;
    int step = 32;
    std::uint64_t probe = size / 2;
    std::uint64_t probe_step = size / 2;
    for (;;) {
        step /= 2;
        if (step == 0) break;
        probe_step /= 2;
        if (probe_step == 0) break;
        if (probe == pos) break;
        if (probe < pos) {
            fraction += step;
            probe += probe_step;
        } else {
            fraction -= step;
            probe -= probe_step;
        }
    }
    return (fraction / 2) * span / 32 + 1;
}

void beep(Editor& ed) {
    if (ed.settings.beep_off == 0xFF) return;
    // The terminal's bell stands for the two short tones.
    ed.platform.sound_beep();
}

void wait_tick(Editor& ed) {
    const std::uint32_t start = ed.platform.ticks();
    while (ed.platform.ticks() == start) ed.platform.wait_event_or_tick();
}

void wait_ticks_36(Editor& ed) {
    for (int i = 0; i < 36; ++i) wait_tick(ed);
}

void set_background_intensity(Editor&) {
    // Attribute bit 7 always means a bright background on this host: there is
    // no blink to switch off.
}

void detect_adapter(Editor& ed) {
    ed.screen.adapter_class = ed.platform.adapter_class();
    ed.screen.initial_screen_mode = ed.platform.video_mode();
    ed.screen.screen_mode = ed.screen.initial_screen_mode;
}

void init_display(Editor& ed) {
    detect_adapter(ed);
    ed.settings.display_color = 0;
    ScreenState& s = ed.screen;
    if (s.adapter_class == AdapterClass::Mono || s.initial_screen_mode == VIDEO_MODE_MONO) {
        // A monochrome display stays in (or goes to) its own text mode.
        s.video_segment_is_mono = true;
        s.screen_mode = VIDEO_MODE_MONO;
        if (ed.platform.video_mode() != VIDEO_MODE_MONO) ed.platform.set_video_mode(VIDEO_MODE_MONO);
    } else {
        s.video_segment_is_mono = false;
        s.screen_mode = VIDEO_MODE_COLOR;
        ed.platform.set_video_mode(VIDEO_MODE_COLOR);
        set_background_intensity(ed);
    }
    hide_hw_cursor(ed);
    s.clear_limit_col = 79;
    clear_screen(ed);
}

void restore_display(Editor& ed) {
    ed.platform.set_video_mode(ed.screen.initial_screen_mode);
}

void show_notice(Editor& ed, std::string_view text) {
    if (ed.screen.notice_box) ed.screen.notice_box(ed, text);
}

}  // namespace tdx
