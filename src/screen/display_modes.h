// Display modes: the type font TANDRIX.FON and the geometry of the 640 x 200
// graphics screen on which large type is drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "screen/screen_output.h"

namespace tdx {

struct Editor;

// One glyph set of the type font: 256 small glyphs of 8 bytes (one byte per
// pixel row, bit 7 leftmost), then 256 large glyphs of 16 little-endian 16-bit
// rows (bit 15 leftmost). A file holds one set, or two when the second (for
// code page 850) follows the first.
constexpr std::size_t FONT_SET_SIZE = 0x2800;
constexpr std::size_t LARGE_GLYPHS_OFFSET = 0x800;
constexpr int SMALL_GLYPH_SIZE = 8;
constexpr int LARGE_GLYPH_SIZE = 16;
constexpr int LARGE_GLYPH_BYTES = 32;

// Large cells: 39 columns (x 8-631) and rows 1-11 (y 12-187) of the graphics screen.
constexpr int LARGE_COLS = 39;
constexpr int LARGE_ROWS_LAST = 11;
constexpr int large_cell_x(int col) { return col * LARGE_GLYPH_SIZE + 8; }
constexpr int large_cell_y(int row) { return row * LARGE_GLYPH_SIZE - 4; }
constexpr bool large_cell_fits(ScreenPos pos) {
    return pos.col < LARGE_COLS && pos.row >= 1 && pos.row <= LARGE_ROWS_LAST;
}

// The 8 bytes of a small glyph of the loaded font.
inline const std::uint8_t* small_glyph(const ScreenState& s, std::uint8_t ch) {
    return &s.font[std::size_t(ch) * SMALL_GLYPH_SIZE];
}
// Pixel row `y` (0-15) of a large glyph, bit 15 leftmost.
inline std::uint16_t large_glyph_row(const ScreenState& s, std::uint8_t ch, int y) {
    const std::size_t at = LARGE_GLYPHS_OFFSET + std::size_t(ch) * LARGE_GLYPH_BYTES + std::size_t(y) * 2;
    return std::uint16_t(s.font[at] | (s.font[at + 1] << 8));
}

// Takes the type font from the bytes of TANDRIX.FON. A file shorter than one
// set leaves the font absent; a file of two sets gives the second set when
// `code_page` is 850, else the first. Returns how many of the file's bytes stay
// in memory as support data: 0 when absent, one set when the file holds two,
// else the whole file.
std::size_t load_type_font(Editor& ed, std::span<const std::uint8_t> file_bytes, int code_page);

// Large type on or off for the current document, and for the other one too
// when the screen is not split. Reports a monochrome display or a missing font
// in a box. The caller redraws everything.
void toggle_large_type(Editor& ed);
// Switches the current document's type size alone (no message on a monochrome
// display: callers check it). False when large type could not be turned on.
bool switch_document_type_size(Editor& ed);
// The 43/50-line mode on or off (large type ends first). The caller redraws.
void toggle_43_50(Editor& ed);
// The start-up type size of the settings: 1 large type, 2 the 43/50-line mode.
void apply_startup_type_size(Editor& ed);
// Lays the current window out again at a new width, keeping as its first row
// the display row that holds the old first row's first byte.
void rewrap_window(Editor& ed);
// Lays both documents' windows out again after `word_wrap` (or the print
// width) changed: each gets its wrap column, the current window keeps the
// cursor on its row, the other starts at a whole row. Draws nothing.
void rewrap_windows(Editor& ed);
// A colour scheme chosen (scheme x 10): kept aside while the graphics screen
// forces black and white, applied at once otherwise.
void choose_display_color(Editor& ed, std::uint16_t display_color);
// The scheme the user chose, whichever is in force on the screen.
std::uint16_t chosen_display_color(const Editor& ed);

}  // namespace tdx

namespace tdx {

// A pointer position as a cell of the text grid of document `window` (1 or 2).
// In a large-type document's text area (x < 632 and y < 192) a large cell:
// column (x - 8) / 16 (0 left of x 8), row (y + 4) / 16, and a row offset of 6
// in window 2 of a split screen (its rows start at large row 7). Elsewhere
// (normal type, the scroll bar column, the status row) the small cell: column
// x / 8, row y / 8, no offset. `row` is a screen row of the grid in use.
struct TextCell {
    int row = 0;
    int col = 0;
    int row_offset = 0;
    bool large = false;
};
TextCell text_cell_from_pixel(const Editor& ed, int x, int y, int window);

}  // namespace tdx
