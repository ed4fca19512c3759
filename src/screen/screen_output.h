// The screen output layer: a current output position and colour role, single
// and repeated cells, strings, labels with hot letters, clearing, boxes with
// shadows, scroll bars, window scrolling and the beep. Every other subsystem
// draws through these; `put_cell` is the single writer of cells.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace tdx {

struct Editor;

// A cell position (row, column), both from 0.
struct ScreenPos {
    std::uint8_t row = 0;
    std::uint8_t col = 0;
    bool operator==(const ScreenPos&) const = default;
};

// Every cell is drawn in one of ten roles; the attribute comes from the scheme.
enum class ColorRole : std::uint8_t {
    Box = 0,          // boxes, dialogs, menus, the active bar, the left margin
    Text = 1,         // window text, cleared screen, scroll thumbs
    Highlight = 2,    // the editing cursor and selected text
    Error = 3,        // error and warning boxes
    Status = 4,       // status lines, the idle bar, window scroll track
    Selected = 5,     // highlighted menu item, focused button, list entry
    HotLetter = 6,    // hot letter inside a role-0 label
    HotSelected = 7,  // hot letter inside any other label
    Unused8 = 8,
    Unused9 = 9,
};

// Eight schemes of ten attribute bytes; `display_color` (scheme x 10) is the
// offset of a row.
extern const std::array<std::array<std::uint8_t, 10>, 8> COLOR_SCHEMES;
extern const std::array<const char*, 8> COLOR_SCHEME_NAMES;

enum class ScreenLayout : std::uint8_t { LargeType = 0, Lines25 = 1, Lines43 = 2, Lines50 = 3 };

struct LayoutRows {
    std::uint8_t divider_row;
    std::uint8_t bottom_row;
    std::uint8_t rows_single;
    std::uint8_t rows_window1;
    std::uint8_t rows_window2;
};
extern const std::array<LayoutRows, 4> LAYOUT_ROWS;

// Box character sets, eleven code page 437 characters each.
enum class BoxStyle : std::uint8_t { Single = 0, Double = 1 };
extern const std::array<std::array<std::uint8_t, 11>, 2> BOX_CHARS;

// The one box rectangle shared by the box, menu and dialog code.
struct BoxRect {
    std::uint8_t box_left = 0;
    std::uint8_t box_top = 0;
    std::uint8_t box_right = 0;
    std::uint8_t box_bottom = 0;
    bool no_shadow = false;  // one-shot: the next box has no shadow
    bool help_mark = false;  // one-shot: the next box gets the "?" mark
    ScreenPos help_mark_pos{};
};

// Display state.
struct ScreenState {
    ScreenPos output_pos{};
    ColorRole current_role = ColorRole::Text;
    std::uint8_t clear_limit_col = 79;
    std::uint8_t screen_mode = VIDEO_MODE_COLOR;
    std::uint8_t initial_screen_mode = VIDEO_MODE_COLOR;
    AdapterClass adapter_class = AdapterClass::Vga;
    ScreenLayout screen_layout = ScreenLayout::Lines25;
    bool video_segment_is_mono = false;
    std::uint16_t pointer_exclusion_top = 0;
    bool large_cell = false;  // one-shot: the row renderer draws a large-type row
    BoxRect box;
    // Type font: present when loaded; small glyphs at 0, large at 0x800.
    bool font_present = false;
    std::array<std::uint8_t, 10240> font{};
    std::uint16_t saved_display_color = 0;
    bool lines_43_50_on = false;
    // Shows a one-line notice in the editor's message box; start-up installs it
    // (the boxes are drawn by the layer above), so that the display modes can
    // say why a mode cannot be had.
    void (*notice_box)(Editor& ed, std::string_view text) = nullptr;
    // The code page forms of letters beyond ASCII drawn lately (what a cell
    // shows where Unicode cannot be drawn): code point, code page, byte.
    struct FallbackEntry {
        char32_t cp = 0;
        int code_page = 0;
        std::uint8_t ch = '?';
    };
    std::array<FallbackEntry, 64> fallbacks{};
};

// ---- the interface ---------------------------------------------------------
// The notice box (ScreenState::notice_box), if installed.
void show_notice(Editor& ed, std::string_view text);
void set_output_pos(Editor& ed, ScreenPos pos);
void home_output_pos(Editor& ed);
void put_char(Editor& ed, std::uint8_t ch);
void put_char_n(Editor& ed, std::uint8_t ch, int n);
void put_char_role(Editor& ed, ColorRole role, std::uint8_t ch);
// Writes the text with put_char, the mouse pointer hidden meanwhile.
void put_string(Editor& ed, std::string_view text);
void put_string_at(Editor& ed, ScreenPos pos, std::string_view text);
void put_string_role(Editor& ed, ColorRole role, ScreenPos pos, std::string_view text);
// A label with "_" before the hot letter; ends at a byte of 0x0A or less.
void put_label(Editor& ed, std::string_view text);
void clear_to_column(Editor& ed);
void clear_to_column_78(Editor& ed);
void clear_screen(Editor& ed);
// The single writer of cells; a cell outside the grid is ignored.
void put_cell(Editor& ed, ScreenPos pos, std::uint8_t ch, ColorRole role);
// put_cell for each byte of `text` from pos on, left to right, and for n
// cells of ch: on the text screen a run written at once.
void put_cells(Editor& ed, ScreenPos pos, std::string_view text, ColorRole role);
void put_cell_n(Editor& ed, ScreenPos pos, std::uint8_t ch, int n, ColorRole role);
// Whether `row` is a row of the text grid's memory (not the graphics screen).
bool text_grid_row(const Editor& ed, int row);
// A whole row of cells as they stand, attributes and all, written like
// put_cells' run (only on a text grid row): a row drawn before, drawn again.
void put_row_cells(Editor& ed, int row, const std::array<Cell, SCREEN_COLS>& cells);
// A cell of a UTF-8 document's row: the byte `ch` (what the cell shows where
// Unicode cannot be drawn) with its Unicode glyph, in reverse video if asked.
void put_glyph_cell(Editor& ed, ScreenPos pos, std::uint8_t ch, ColorRole role, const CellGlyph& glyph, bool reverse);

// ---- file names on the screen ------------------------------------------------
// A file name (or a path, or a text that holds one) shows in one of two forms:
// a name that is valid UTF-8 with letters beyond ASCII as its characters (a
// letter with its combining marks, a wide one in two cells); any other name a
// byte a cell, in the code page. Every place that shows a name draws it here.
enum class NameForm : std::uint8_t { CodePage, Utf8 };
NameForm name_form(std::string_view name);
// How control bytes (below 0x20) show: their code page glyph, or (a field) a
// caret and a letter ("^A") in two cells.
enum class ControlShow : std::uint8_t { Glyph, Caret };
// The end of the character that starts at byte i of the name (i < size).
std::size_t name_char_end(std::string_view name, std::size_t i, NameForm form);
// The start of the character that ends at byte i (0 < i <= size, i a boundary).
std::size_t name_char_start(std::string_view name, std::size_t i, NameForm form);
// The cells name[from, to) takes; from and to are character boundaries.
int name_cells(std::string_view name, std::size_t from, std::size_t to, NameForm form,
               ControlShow controls = ControlShow::Glyph);
// Draws the name's whole characters from pos, at most max_cells cells (a
// character that would pass the limit is not drawn, nor any after it); returns
// the cells used. `name` starts at a character boundary of a text of `form`.
int put_name_text(Editor& ed, ScreenPos pos, std::string_view name, NameForm form, int max_cells, ColorRole role,
                  ControlShow controls = ControlShow::Glyph);
// The glyph of a UTF-8 character of `len` bytes at b (as utf8_char_at
// measures it): its letter and combining marks; a mark with no letter sits on
// a dotted circle.
CellGlyph utf8_char_glyph(const std::uint8_t* b, std::size_t len);
// put_name_text in the name's own form.
int put_file_name(Editor& ed, ScreenPos pos, std::string_view name, int max_cells, ColorRole role);
void hide_hw_cursor(Editor& ed);
// which 0: divider row; 1: bottom row; 2: text rows of the current window.
int layout_row(const Editor& ed, int which);
int text_rows(const Editor& ed);
// Moves the current window's text area one row: up (+1) or down (-1).
void scroll_text_window(Editor& ed, int direction);
void draw_box(Editor& ed, BoxStyle style);
void draw_scroll_bar(Editor& ed, int top_row, int bottom_row, int col, int thumb_row);
int scroll_thumb_offset(std::uint64_t pos, std::uint64_t size, int top_row, int bottom_row);
void beep(Editor& ed);
void wait_tick(Editor& ed);
void wait_ticks_36(Editor& ed);
void set_background_intensity(Editor& ed);
// The byte a cell shows for a letter beyond ASCII where Unicode cannot be
// drawn: its code page form, or '?'.
std::uint8_t fallback_byte(Editor& ed, char32_t cp);
// The attribute of a role in the scheme in force.
std::uint8_t role_attribute(const Editor& ed, ColorRole role);

// Display start-up and exit.
void detect_adapter(Editor& ed);
void init_display(Editor& ed);
void restore_display(Editor& ed);

}  // namespace tdx
