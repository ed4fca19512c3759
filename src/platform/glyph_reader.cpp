// Glyph lookup tables keyed by the exact pixels of each glyph.
#include "platform/glyph_reader.h"

namespace tdx {

namespace {

constexpr std::size_t FONT_BYTES = 0x2800;
constexpr std::size_t LARGE_AT = 0x800;
constexpr int STRIDE = GRAPHICS_WIDTH / 8;

// Codes in the order in which they claim a shape: where glyphs look the same
// (the blanks 0x00, 0x20 and 0xFF), the printable code wins.
template <typename Fn>
void each_code(Fn fn) {
    fn(std::uint8_t(' '));
    for (int c = 0x21; c < 0x100; ++c) fn(std::uint8_t(c));
    for (int c = 0; c < 0x20; ++c) fn(std::uint8_t(c));
}

}  // namespace

GlyphReader::GlyphReader(std::span<const std::uint8_t> font) {
    if (font.size() < FONT_BYTES) return;
    // The blank first, inverted too (a lit cell reads as a blank in reverse
    // video, not as a full block); then every glyph as drawn, then inverted,
    // so that a shape that is both (the half blocks) reads as drawn.
    for (int pass = 0; pass < 3; ++pass) {
        const bool inverted = pass != 1;
        each_code([&](std::uint8_t ch) {
            if (pass == 0 && ch != ' ') return;
            std::string shape(32, '\0');
            for (int i = 0; i < 16; ++i) {
                // Stored little-endian, drawn high byte (left) first.
                const std::size_t at = LARGE_AT + std::size_t(ch) * 32 + std::size_t(i) * 2;
                shape[std::size_t(2 * i)] = char(inverted ? ~font[at + 1] : font[at + 1]);
                shape[std::size_t(2 * i + 1)] = char(inverted ? ~font[at] : font[at]);
            }
            large_.try_emplace(shape, ReadGlyph{ch, inverted});
            std::uint64_t small = 0;
            for (int y = 0; y < 8; ++y) small = (small << 8) | font[std::size_t(ch) * 8 + std::size_t(y)];
            small_.try_emplace(inverted ? ~small : small, ReadGlyph{ch, inverted});
        });
    }
}

std::optional<ReadGlyph> GlyphReader::large_at(const GraphicsMemory& g, int row, int col) const {
    if (large_.empty() || row < 1 || row > GRAPHICS_LARGE_ROWS || col < 0 || col >= GRAPHICS_LARGE_COLS)
        return std::nullopt;
    std::string shape(32, '\0');
    const int x_byte = graphics_large_x(col) / 8;
    const int y0 = graphics_large_y(row);
    for (int i = 0; i < 16; ++i) {
        shape[std::size_t(2 * i)] = char(g.bytes[std::size_t((y0 + i) * STRIDE + x_byte)]);
        shape[std::size_t(2 * i + 1)] = char(g.bytes[std::size_t((y0 + i) * STRIDE + x_byte + 1)]);
    }
    const auto it = large_.find(shape);
    if (it == large_.end()) return std::nullopt;
    return it->second;
}

std::optional<ReadGlyph> GlyphReader::small_at(const GraphicsMemory& g, int row, int col) const {
    if (small_.empty() || row < 0 || row >= GRAPHICS_HEIGHT / 8 || col < 0 || col >= SCREEN_COLS) return std::nullopt;
    std::uint64_t shape = 0;
    for (int y = 0; y < 8; ++y) shape = (shape << 8) | g.bytes[std::size_t((row * 8 + y) * STRIDE + col)];
    const auto it = small_.find(shape);
    if (it == small_.end()) return std::nullopt;
    return it->second;
}

}  // namespace tdx
