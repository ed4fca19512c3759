// Reading characters back from the 640 x 200 graphics memory: which glyph of
// the type font (as drawn, or inverted) fills a large 16 x 16 cell or a small
// 8 x 8 cell. The text renderings of the graphics screen use it to show the
// characters themselves where a terminal has no pixels; nothing here knows who
// drew the bitmap.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "platform/platform.h"

namespace tdx {

struct ReadGlyph {
    std::uint8_t ch = ' ';
    bool inverted = false;  // drawn dark on light
    bool operator==(const ReadGlyph&) const = default;
};

// Large cells of the graphics screen: 39 columns at x = 8 + 16 * col, rows 1-11
// at y = 16 * row - 4.
constexpr int GRAPHICS_LARGE_COLS = 39;
constexpr int GRAPHICS_LARGE_ROWS = 11;
constexpr int graphics_large_x(int col) { return 8 + 16 * col; }
constexpr int graphics_large_y(int row) { return 16 * row - 4; }

class GlyphReader {
public:
    GlyphReader() = default;
    // `font`: one glyph set (256 small glyphs of 8 bytes from offset 0, 256 large
    // glyphs of 32 bytes from offset 0x800); shorter input gives an empty reader.
    explicit GlyphReader(std::span<const std::uint8_t> font);
    bool empty() const { return large_.empty(); }
    // The glyph of the large cell at (row 1-11, column 0-38); nothing when the
    // cell holds no glyph of the font.
    std::optional<ReadGlyph> large_at(const GraphicsMemory& g, int row, int col) const;
    // The glyph of the 8 x 8 cell at (row 0-24, column 0-79).
    std::optional<ReadGlyph> small_at(const GraphicsMemory& g, int row, int col) const;

private:
    std::unordered_map<std::string, ReadGlyph> large_;
    std::unordered_map<std::uint64_t, ReadGlyph> small_;
};

}  // namespace tdx
