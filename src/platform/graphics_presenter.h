// Showing the 640 x 200 graphics memory in a terminal. Whatever drew the
// bitmap (large type, the page-layout view), the presenter sends it the best
// way the terminal allows:
//   - the kitty graphics protocol: each changed band of 8 pixel rows as one
//     zlib-compressed RGB image laid over its row of 80 cells;
//   - sixel: each changed band scaled to the cells' pixel size;
//   - text: characters read back from the bitmap (large 16 x 16 glyphs take
//     2 x 2 cells, shown with the terminal's double-size lines where it has
//     them, else in the top-left cell of their block), other cells as the
//     nearest block character.
// Each frame sends only the bands or rows that changed since the last one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/glyph_reader.h"
#include "platform/platform.h"

namespace tdx {

enum class GraphicsProtocol : std::uint8_t { Kitty, Sixel, DoubleSize, Blocks };

// What the start-up queries said about the terminal.
struct GraphicsAbilities {
    bool kitty_graphics = false;  // the kitty graphics query was answered
    bool sixel = false;           // DA1 lists attribute 4
    bool double_size = false;     // DECDHL/DECDWL lines (xterm, mlterm)
};

// The protocol to use; `forced` (the TDX_GRAPHICS environment variable:
// "kitty", "sixel", "double" or "text") overrides the terminal's answers.
GraphicsProtocol choose_graphics_protocol(const GraphicsAbilities& abilities, std::string_view forced);
// The name `forced` takes for each protocol.
std::string_view graphics_protocol_name(GraphicsProtocol p);

// Pixel bands: 25 bands of 8 rows, one per text row.
constexpr int GRAPHICS_BAND_ROWS = 8;
constexpr int GRAPHICS_BANDS = GRAPHICS_HEIGHT / GRAPHICS_BAND_ROWS;

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// ---- encoders (pure) ----------------------------------------------------------

// One kitty graphics transmission of band `band` (image id `band` + 1, placed at
// the cursor over 80 x 1 cells, the cursor left where it is, no replies).
std::string kitty_band(const GraphicsMemory& g, int band, Rgb on, Rgb off);
// The command that removes every image the presenter placed.
std::string kitty_delete_all();

// One sixel image of band `band`, scaled to `width` x `height` pixels (nearest
// pixel), both colours drawn explicitly, below `top` pixel rows on which the
// image draws nothing.
std::string sixel_band(const GraphicsMemory& g, int band, int width, int height, Rgb on, Rgb off, int top = 0);

// The text picture of the bitmap: 25 rows of 80 cells (attribute 0x07, or
// 0x70 where the glyph is drawn inverted), and for each row whether it is the
// top (1) or bottom (2) half of a double-size line (0: a normal line). With
// `double_size` the rows of large glyphs become double-size lines of 40 cells
// (large column c in cell c); otherwise each large glyph is drawn in the
// top-left cell of its 2 x 2 block.
struct TextPicture {
    std::array<std::array<Cell, SCREEN_COLS>, GRAPHICS_BANDS> cells{};
    std::array<std::uint8_t, GRAPHICS_BANDS> line_kind{};
    bool operator==(const TextPicture&) const = default;
};
TextPicture text_picture(const GraphicsMemory& g, const GlyphReader& reader, bool double_size);

// ---- the presenter ------------------------------------------------------------

class GraphicsPresenter {
public:
    void set_protocol(GraphicsProtocol p) {
        protocol_ = p;
        invalidate();
    }
    GraphicsProtocol protocol() const { return protocol_; }
    // The type font's glyph set, for reading characters back in the text forms.
    void set_font(std::span<const std::uint8_t> font) {
        reader_ = GlyphReader(font);
        invalidate();
    }
    // The size of a terminal cell in pixels (for sixel; 0 when unknown) and
    // the terminal's rows.
    void set_cell_pixels(int width, int height, int terminal_rows = 0);
    // The terminal's picture is unknown: the next frame sends everything.
    void invalidate() { valid_ = false; }
    // The bytes that show this bitmap, given that the terminal showed the last
    // frame (the first frame after entering the graphics screen clears it).
    std::string render(const GraphicsMemory& g);
    // The bytes that end the graphics screen (images removed, lines made
    // single again); the text screen is then redrawn whole by its encoder.
    std::string leave();
    bool active() const { return active_; }

private:
    std::string render_text(const GraphicsMemory& g);

    GraphicsProtocol protocol_ = GraphicsProtocol::Blocks;
    GlyphReader reader_;
    int cell_width_ = 8;
    int cell_height_ = 16;
    int terminal_rows_ = 0;
    bool valid_ = false;
    bool active_ = false;  // the graphics screen is shown
    GraphicsMemory shown_{};
    TextPicture shown_text_{};
};

}  // namespace tdx
