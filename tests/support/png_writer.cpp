// Screen pictures through libpng's simplified writer.
#include "support/png_writer.h"

#include <png.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "screen/display_modes.h"

namespace tdx {

namespace {

// The sixteen colours of the CGA palette as red, green, blue.
constexpr std::array<std::array<std::uint8_t, 3>, 16> CGA_PALETTE = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

// 80 columns of 8 pixels give the 640-pixel width, and 25 rows of 16 give a height of 400.
constexpr int CELL_WIDTH = 8;
constexpr int CELL_HEIGHT = 16;

// The glyph set to draw with: the loaded font, else the font file of the
// source tree (first set), else none (cells show only their colours).
std::vector<std::uint8_t> glyph_set(const ScreenState& s) {
    if (s.font_present) return std::vector<std::uint8_t>(s.font.begin(), s.font.end());
#ifdef TANDRIX_SOURCE_DIR
    std::ifstream in(std::string(TANDRIX_SOURCE_DIR) + "/data/TANDRIX.FON", std::ios::binary);
    // A file that cannot be opened gives no bytes and fails the size test below, just as one that
    // is too short does. A longer file is cut to its first set.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() >= FONT_SET_SIZE) {
        bytes.resize(FONT_SET_SIZE);
        return bytes;
    }
#endif
    return {};
}

// Pixel row `y` (0-15) of a character as 8 pixels, bit 7 leftmost: the large
// glyph taken at every second column, which gives back the 8-pixel-wide shape
// that the large glyphs double.
std::uint8_t cell_row_bits(const std::vector<std::uint8_t>& font, std::uint8_t ch, int y) {
    if (font.empty()) return 0;
    // Each pixel row of a large glyph takes two bytes, low byte first, so row 3 starts 6 bytes
    // into the glyph.
    const std::size_t at = LARGE_GLYPHS_OFFSET + std::size_t(ch) * LARGE_GLYPH_BYTES + std::size_t(y) * 2;
    const unsigned word = unsigned(font[at]) | (unsigned(font[at + 1]) << 8);
    std::uint8_t bits = 0;
    // Bits 15, 13, 11 down to 1 of the word become bits 7 down to 0. For the word 0xF00C, bits 15,
    // 13 and 3 are picked up, which gives 0xC2.
    for (int i = 0; i < 8; ++i)
        if (word & (0x8000u >> (2 * i))) bits = std::uint8_t(bits | (0x80 >> i));
    return bits;
}

// `pixel` counts whole pixels from the top left, row after row: pixel 641 fills bytes 1923 to
// 1925. The caller keeps it inside the image.
void set_rgb(std::vector<std::uint8_t>& image, std::size_t pixel, const std::array<std::uint8_t, 3>& rgb) {
    image[pixel * 3 + 0] = rgb[0];
    image[pixel * 3 + 1] = rgb[1];
    image[pixel * 3 + 2] = rgb[2];
}

bool write_rgb(const std::string& path, int width, int height, const std::vector<std::uint8_t>& image) {
    png_image png{};
    // The simplified API wants the structure zeroed and its version set before any call.
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(width);
    png.height = png_uint_32(height);
    png.format = PNG_FORMAT_RGB;
    // The first 0 leaves the samples as the 8-bit values they are. The second, the row stride,
    // means rows packed without padding, which is how the callers lay out the image.
    const int ok = png_image_write_to_file(&png, path.c_str(), 0, image.data(), 0, nullptr);
    png_image_free(&png);
    return ok != 0;
}

}  // namespace

// Font bytes must be either none or a complete glyph set: cell_row_bits tests only for empty and
// then indexes by character code.
bool write_screen_png(const Platform& p, ScreenKind kind, std::span<const std::uint8_t> font_bytes,
                      const std::string& path) {
    if (kind == ScreenKind::Graphics) {
        const int width = GRAPHICS_WIDTH;
        const int height = GRAPHICS_HEIGHT * 2;
        std::vector<std::uint8_t> image(std::size_t(width) * height * 3);
        // Halving y doubles the rows: picture rows 6 and 7 both show bitmap row 3. Set pixels are
        // drawn white (entry 15), clear ones black.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                set_rgb(image, std::size_t(y) * width + x, CGA_PALETTE[p.graphics.pixel(x, y / 2) ? 15 : 0]);
        return write_rgb(path, width, height, image);
    }

    const std::vector<std::uint8_t> font(font_bytes.begin(), font_bytes.end());
    const int rows = p.text_rows();
    const int width = SCREEN_COLS * CELL_WIDTH;
    const int height = rows * CELL_HEIGHT;
    std::vector<std::uint8_t> image(std::size_t(width) * height * 3);
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < SCREEN_COLS; ++col) {
            const Cell& cell = p.text.at(row, col);
            // The low four bits pick the glyph's colour and the high four the background: 0x1E is
            // yellow (14) on blue (1).
            const auto& fg = CGA_PALETTE[cell.attr & 0x0F];
            // Bit 7 is a bright background, never blink.
            const auto& bg = CGA_PALETTE[(cell.attr >> 4) & 0x0F];
            for (int y = 0; y < CELL_HEIGHT; ++y) {
                const std::uint8_t bits = cell_row_bits(font, cell.ch, y);
                // Index of the cell's leftmost pixel in this pixel row. For row 2, column 3, y 5
                // in a 640-pixel-wide picture it is 37 * 640 + 24 = 23704.
                const std::size_t line = std::size_t(row * CELL_HEIGHT + y) * width + std::size_t(col) * CELL_WIDTH;
                for (int x = 0; x < CELL_WIDTH; ++x) set_rgb(image, line + x, (bits & (0x80 >> x)) ? fg : bg);
            }
        }
    }
    return write_rgb(path, width, height, image);
}

bool write_screen_png(const Platform& p, const ScreenState& s, const std::string& path) {
    return write_screen_png(p, s.screen_mode == VIDEO_MODE_GRAPHICS ? ScreenKind::Graphics : ScreenKind::Text,
                            glyph_set(s), path);
}

}  // namespace tdx
