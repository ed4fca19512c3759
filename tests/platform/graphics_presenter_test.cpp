// The graphics presenter's encoders, checked by decoding what they send and
// comparing pixels; and its text picture read back from drawn glyphs.
#include "platform/graphics_presenter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <map>
#include <random>

namespace tdx {
namespace {

// Checks the kitty, sixel, double-size and block output of the graphics presenter without a
// terminal. A shared test bitmap is encoded in bands of 8 pixel rows, small decoders turn the
// escape sequences back into pixels, and the tests compare those with the bitmap, so what counts
// is the picture and not the exact compressed bytes. The text tests work from the font file: they
// draw glyphs into graphics memory and look for the same characters in the cells read back.
// Presenter tests depend on call order, since each render is compared with the frame before: a
// full first frame, an empty repeat, then a small change.
constexpr Rgb WHITE{0xFF, 0xFF, 0xFF};
constexpr Rgb BLACK{0, 0, 0};

// A bitmap with something different in every band: diagonal stripes, a box
// and noise, so that a pixel misplaced by one row or column shows.
GraphicsMemory test_bitmap() {
    GraphicsMemory g;
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int y = 0; y < GRAPHICS_HEIGHT; ++y)
        for (int x = 0; x < GRAPHICS_WIDTH; ++x) {
            // Each row down moves the stripes by three columns, so neither a shift of one row nor
            // one of one column maps the pattern onto itself. At x = 5, y = 2 the sum is 11, the
            // remainder 0, and the pixel is lit.
            bool on = ((x + 3 * y) % 11) < 4;
            if (x > 100 && x < 140 && y > 20 && y < 60) on = !on;
            if (y >= 160 && y < 168) on = rng() & 1;  // band 20: noise
            g.set_pixel(x, y, on);
        }
    return g;
}

// Collects six bits a character and emits a byte whenever eight are there. For "TW" the values 19
// and 22 give 1238 in 12 bits; shifted right by 4 that is 77, 'M', and four bits wait for the next
// character. Bits left over at the end are dropped.
std::vector<std::uint8_t> base64_decode(const std::string& s) {
    std::vector<std::uint8_t> out;
    unsigned acc = 0;
    int bits = 0;
    for (char c : s) {
        int v;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+') v = 62;
        else if (c == '/') v = 63;
        else continue;  // '=' padding
        // Old bits are never masked out: they move up and off the unsigned value, and the cast to
        // a byte below ignores them.
        acc = (acc << 6) | unsigned(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(std::uint8_t(acc >> bits));
        }
    }
    return out;
}

// The pixels are three bytes each, row after row from the top, so pixel (x, y) of a 640-wide band
// starts at (y * 640 + x) * 3.
struct KittyImage {
    std::map<std::string, std::string> keys;  // from the first chunk
    std::vector<std::uint8_t> rgb;            // decoded and inflated
    int chunks = 0;
};

// Parses the APC G commands of one transmission and inflates the payload.
KittyImage decode_kitty(const std::string& bytes) {
    KittyImage img;
    std::string payload;
    std::size_t at = 0;
    bool more = true;
    while (more) {
        const std::size_t start = bytes.find("\x1b_G", at);
        if (start == std::string::npos) break;
        const std::size_t end = bytes.find("\x1b\\", start);
        const std::string body = bytes.substr(start + 3, end - start - 3);
        const std::size_t semi = body.find(';');
        std::string control = body.substr(0, semi);
        std::map<std::string, std::string> keys;
        for (std::size_t p = 0; p < control.size();) {
            const std::size_t comma = control.find(',', p);
            // For the last key there is no comma; the count is then huge and substr stops at the
            // end of the string.
            const std::string kv = control.substr(p, comma - p);
            keys[kv.substr(0, kv.find('='))] = kv.substr(kv.find('=') + 1);
            p = comma == std::string::npos ? control.size() : comma + 1;
        }
        // Later chunks continue the same image, so only their "m" key matters, and it must not
        // replace the keys that describe the picture.
        if (img.chunks == 0) img.keys = keys;
        payload += body.substr(semi + 1);
        more = keys["m"] == "1";
        ++img.chunks;
        at = end + 2;
    }
    // The chunks are joined before decoding because the compressed stream runs across them.
    std::vector<std::uint8_t> packed = base64_decode(payload);
    if (img.keys["o"] == "z") {
        // uncompress takes the buffer's capacity in size and puts the real length there: 640 * 8 *
        // 3 = 15360 for a whole band. The resize afterwards lets the callers' size checks notice a
        // picture that came out short.
        uLongf size = uLongf(std::stoi(img.keys["s"]) * std::stoi(img.keys["v"]) * 3);
        img.rgb.resize(size);
        EXPECT_EQ(uncompress(img.rgb.data(), &size, packed.data(), uLong(packed.size())), Z_OK);
        img.rgb.resize(size);
    } else {
        img.rgb = packed;
    }
    return img;
}

TEST(KittyEncoder, BandDecodesToTheBitmapsPixels) {
    const GraphicsMemory g = test_bitmap();
    // Band 3 is pixel rows 24 to 31, which pass through the inverted box; band 20 is the noise.
    for (int band : {0, 3, 20, 24}) {
        SCOPED_TRACE(band);
        const KittyImage img = decode_kitty(kitty_band(g, band, WHITE, Rgb{0x10, 0x20, 0x30}));
        EXPECT_EQ(img.keys.at("a"), "T");
        EXPECT_EQ(img.keys.at("f"), "24");
        EXPECT_EQ(img.keys.at("s"), "640");
        EXPECT_EQ(img.keys.at("v"), "8");
        EXPECT_EQ(img.keys.at("c"), "80");
        EXPECT_EQ(img.keys.at("r"), "1");
        EXPECT_EQ(img.keys.at("C"), "1");
        EXPECT_EQ(img.keys.at("i"), std::to_string(band + 1));
        // Fatal on a mismatch, because the loop below indexes up to byte 15359.
        ASSERT_EQ(img.rgb.size(), 640u * 8 * 3);
        // Wrong pixels are counted, so a broken band gives one failure and not thousands.
        int wrong = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 640; ++x) {
                const std::uint8_t* px = &img.rgb[(std::size_t(y) * 640 + std::size_t(x)) * 3];
                const Rgb want = g.pixel(x, band * 8 + y) ? WHITE : Rgb{0x10, 0x20, 0x30};
                wrong += Rgb{px[0], px[1], px[2]} != want;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(KittyEncoder, PayloadChunksHoldAtMost4096Bytes) {
    const std::string bytes = kitty_band(test_bitmap(), 20, WHITE, BLACK);  // noise compresses worst
    const KittyImage img = decode_kitty(bytes);
    EXPECT_EQ(img.rgb.size(), 640u * 8 * 3);
    for (std::size_t at = bytes.find("\x1b_G"); at != std::string::npos; at = bytes.find("\x1b_G", at + 1)) {
        const std::size_t semi = bytes.find(';', at);
        // The payload lies between the semicolon and the terminator: with these at 40 and 4137 it
        // is 4096 bytes, which still passes.
        EXPECT_LE(bytes.find("\x1b\\", at) - semi - 1, 4096u);
    }
}

// Decodes a sixel image into rows of colour registers (-1: never drawn).
struct SixelImage {
    int width = 0, height = 0;
    std::map<int, Rgb> colours;
    std::vector<std::vector<int>> px;
};

// Walks the data once, keeping the column, the top row of the current strip of six and the
// selected colour register. The size must come before any pixels, since until then width and
// height are 0 and whatever is drawn is dropped.
SixelImage decode_sixel(const std::string& s) {
    SixelImage img;
    std::size_t i = s.find('q');
    EXPECT_NE(i, std::string::npos);
    ++i;
    // Stops at the first character that is not a digit, so callers step over each separator
    // themselves; with no digits it returns 0 and does not move.
    auto number = [&] {
        int n = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) n = n * 10 + (s[i++] - '0');
        return n;
    };
    int x = 0, top = 0, colour = 0;
    auto put = [&](char c, int count) {
        // The character's distance from '?' is a column of six pixels, lowest bit on top: 'A'
        // gives 2, only the second row, and '~' gives 63, all six.
        const int bits = c - '?';
        for (int n = 0; n < count; ++n, ++x)
            for (int k = 0; k < 6; ++k)
                if (bits & (1 << k) && top + k < img.height && x < img.width) img.px[std::size_t(top + k)][std::size_t(x)] = colour;
    };
    while (i < s.size() && s[i] != '\x1b') {
        const char c = s[i];
        if (c == '"') {
            ++i;
            number(); ++i; number(); ++i;
            img.width = number(); ++i;
            img.height = number();
            img.px.assign(std::size_t(img.height), std::vector<int>(std::size_t(img.width), -1));
        } else if (c == '#') {
            ++i;
            colour = number();
            // A register number alone selects the colour; with parameters after it, it also
            // defines the colour, whose parts are percentages (50 becomes 127, 100 becomes 255).
            if (s[i] == ';') {
                ++i; number(); ++i;
                const int r = number(); ++i;
                const int g = number(); ++i;
                const int b = number();
                img.colours[colour] = Rgb{std::uint8_t(r * 255 / 100), std::uint8_t(g * 255 / 100), std::uint8_t(b * 255 / 100)};
            }
        } else if (c == '!') {
            ++i;
            const int count = number();
            put(s[i++], count);
        } else if (c == '$') {
            // Back to the left edge of the same strip, so that another colour can fill in its
            // pixels there; '-' goes on to the next strip.
            x = 0;
            ++i;
        } else if (c == '-') {
            x = 0;
            top += 6;
            ++i;
        } else {
            put(c, 1);
            ++i;
        }
    }
    return img;
}

TEST(SixelEncoder, BandDecodesToTheBitmapScaledToTheCellsBelowItsTransparentTop) {
    const GraphicsMemory g = test_bitmap();
    struct Case { int band, width, height, top; };
    // The sizes cover cells of the bitmap's own size, taller ones, and widths scaled down and up;
    // the last top, 7, is no multiple of the cell height.
    for (const Case c : {Case{0, 640, 8, 0}, Case{3, 640, 16, 48}, Case{20, 480, 13, 260}, Case{24, 800, 20, 7}}) {
        SCOPED_TRACE(c.band * 10000 + c.width);
        const SixelImage img = decode_sixel(sixel_band(g, c.band, c.width, c.height, WHITE, BLACK, c.top));
        ASSERT_EQ(img.width, c.width);
        ASSERT_EQ(img.height, c.top + c.height);
        EXPECT_EQ(img.colours.at(1), WHITE);
        EXPECT_EQ(img.colours.at(0), BLACK);
        int wrong = 0;
        // Rows above the band must stay at -1: painting them, even in the background colour, would
        // cover the bands already on the screen.
        for (int y = 0; y < c.top; ++y)
            for (int x = 0; x < c.width; ++x) wrong += img.px[std::size_t(y)][std::size_t(x)] != -1;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                // Scaling takes the source pixel by integer division. At 480 wide, x = 3 reads
                // column 4; at 13 high, y = 12 reads row 7 of the band.
                const bool on = g.pixel(x * 640 / c.width, c.band * 8 + y * 8 / c.height);
                wrong += img.px[std::size_t(c.top + y)][std::size_t(x)] != (on ? 1 : 0);
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(GraphicsPresenter, SendsOnlyTheBandsThatChanged) {
    for (GraphicsProtocol protocol : {GraphicsProtocol::Kitty, GraphicsProtocol::Sixel}) {
        SCOPED_TRACE(std::string(graphics_protocol_name(protocol)));
        GraphicsPresenter p;
        p.set_protocol(protocol);
        GraphicsMemory g = test_bitmap();
        const std::string first = p.render(g);
        // rfind with position 0 can only match at the start, so a result of 0 means "begins with".
        EXPECT_EQ(first.rfind("\x1b[0m\x1b[?25l\x1b[2J", 0), 0u);  // the first frame clears the text
        EXPECT_TRUE(p.render(g).empty());
        // Pixel row 17 lies in band 17 / 8 = 2, and terminal rows count from 1, hence the move to
        // row 3 expected below.
        g.set_pixel(5, 17, !g.pixel(5, 17));  // band 2
        const std::string next = p.render(g);
        EXPECT_EQ(next.rfind("\x1b[3;1H", 0), 0u);
        const std::string tag = protocol == GraphicsProtocol::Kitty ? "\x1b_Ga=T" : "\x1bP";
        std::size_t images = 0;
        for (std::size_t at = next.find(tag); at != std::string::npos; at = next.find(tag, at + 1)) ++images;
        EXPECT_EQ(images, 1u);
        EXPECT_LT(next.size() * 10, first.size());
        EXPECT_EQ(p.leave(), protocol == GraphicsProtocol::Kitty ? kitty_delete_all() : "\x1b[?80l");
        EXPECT_FALSE(p.active());
    }
}

std::vector<std::uint8_t> font_set() {
    std::ifstream in(std::string(TANDRIX_SOURCE_DIR) + "/data/TANDRIX.FON", std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 256 small glyphs of 8 bytes fill 0x800 bytes and 256 large ones of 32 bytes another 0x2000.
    // A shorter file is padded with zeros, which keeps the glyph offsets in range.
    bytes.resize(0x2800);
    return bytes;
}

void draw_large(GraphicsMemory& g, const std::vector<std::uint8_t>& font, int row, int col, std::uint8_t ch, bool inverted) {
    for (int y = 0; y < 16; ++y) {
        // Large glyphs follow the small ones, two bytes a row: 'A' (65) starts at 2048 + 65 * 32 =
        // 4128. The words are stored low byte first, while the high byte holds the left eight
        // pixels and so goes into memory first.
        const std::size_t at = 0x800 + std::size_t(ch) * 32 + std::size_t(y) * 2;
        std::uint16_t bits = std::uint16_t(font[at] | font[at + 1] << 8);
        if (inverted) bits = std::uint16_t(~bits);
        g.bytes[std::size_t((graphics_large_y(row) + y) * 80 + graphics_large_x(col) / 8)] = std::uint8_t(bits >> 8);
        g.bytes[std::size_t((graphics_large_y(row) + y) * 80 + graphics_large_x(col) / 8 + 1)] = std::uint8_t(bits);
    }
}

void draw_small(GraphicsMemory& g, const std::vector<std::uint8_t>& font, int row, int col, std::uint8_t ch) {
    for (int y = 0; y < 8; ++y) g.bytes[std::size_t((row * 8 + y) * 80 + col)] = font[std::size_t(ch) * 8 + std::size_t(y)];
}

TEST(TextPicture, ReadsLargeAndSmallGlyphsBackAndApproximatesTheRest) {
    const std::vector<std::uint8_t> font = font_set();
    const GlyphReader reader(font);
    GraphicsMemory g;
    draw_large(g, font, 1, 0, 'A', false);
    draw_large(g, font, 1, 1, 'g', true);   // the cursor cell: inverted
    draw_large(g, font, 11, 38, 'z', false);
    draw_small(g, font, 24, 3, 'x');
    for (int y = 0; y < 4; ++y) g.bytes[std::size_t(y * 80 + 79)] = 0xFF;  // upper half of cell (0, 79)

    const TextPicture text = text_picture(g, reader, false);
    // A large glyph covers two by two cells. Its character lands in the upper left one, at row 2 *
    // row - 1 and column 2 * col + 1, and the other three are blanks in the same attribute; so
    // large (11, 38) is read at (21, 77).
    EXPECT_EQ(text.cells[1][1], (Cell{'A', 0x07}));
    EXPECT_EQ(text.cells[1][2], (Cell{' ', 0x07}));
    EXPECT_EQ(text.cells[2][1], (Cell{' ', 0x07}));
    EXPECT_EQ(text.cells[1][3], (Cell{'g', 0x70}));
    EXPECT_EQ(text.cells[2][4], (Cell{' ', 0x70}));
    EXPECT_EQ(text.cells[21][77], (Cell{'z', 0x07}));
    // The descender below large row 11 belongs to the glyph, not to row 23.
    EXPECT_EQ(text.cells[23][77], (Cell{' ', 0x07}));
    EXPECT_EQ(text.cells[24][3], (Cell{'x', 0x07}));
    EXPECT_EQ(text.cells[0][79].ch, 0xDF);
    EXPECT_EQ(text.line_kind[1], 0);

    // With double-size lines allowed, a large row becomes two text rows, kind 1 for the upper half
    // and 2 for the lower. Both hold the same characters, one cell per large column, so 'z' is now
    // at column 38.
    const TextPicture twice = text_picture(g, reader, true);
    EXPECT_EQ(twice.line_kind[1], 1);
    EXPECT_EQ(twice.line_kind[2], 2);
    EXPECT_EQ(twice.line_kind[3], 0);
    EXPECT_EQ(twice.cells[1][0], (Cell{'A', 0x07}));
    EXPECT_EQ(twice.cells[2][1], (Cell{'g', 0x70}));
    EXPECT_EQ(twice.cells[22][38], (Cell{'z', 0x07}));
    EXPECT_EQ(twice.cells[24][3], (Cell{'x', 0x07}));
}

// Thin lines and single dots, as View Layout draws its page frames and
// printed lines, stay visible in the text rendering instead of turning blank.
TEST(TextPicture, ThinLinesAndDotsStayVisible) {
    const std::vector<std::uint8_t> font = font_set();
    const GlyphReader reader(font);
    GraphicsMemory g;
    // The highest bit of a byte is its leftmost pixel: x = 82 sets 0x20 in byte 10 of the row.
    auto set = [&](int x, int y) { g.bytes[std::size_t(y * 80 + x / 8)] |= std::uint8_t(0x80 >> (x % 8)); };
    for (int y = 80; y < 88; ++y) set(10 * 8 + 2, y);        // cell (10, 10): a frame's side
    for (int x = 20 * 8; x < 20 * 8 + 7; x += 2) set(x, 83);  // cell (10, 20): a printed line's dots
    set(30 * 8 + 4, 84);                                      // cell (10, 30): one dot
    const TextPicture text = text_picture(g, reader, false);
    // In code page 437 these are the vertical line, the horizontal line and the middle dot; the
    // untouched cell must still come out blank.
    EXPECT_EQ(text.cells[10][10].ch, 0xB3);
    EXPECT_EQ(text.cells[10][20].ch, 0xC4);
    EXPECT_EQ(text.cells[10][30].ch, 0xFA);
    EXPECT_EQ(text.cells[10][40].ch, ' ');
}

TEST(GraphicsPresenter, DoubleSizeLinesAreMarkedAndUndoneOnLeaving) {
    const std::vector<std::uint8_t> font = font_set();
    GraphicsMemory g;
    draw_large(g, font, 1, 0, 'H', false);
    draw_large(g, font, 1, 1, 'i', false);
    GraphicsPresenter p;
    p.set_protocol(GraphicsProtocol::DoubleSize);
    p.set_font(font);
    const std::string first = p.render(g);
    // Double height needs the same text on two rows, marked as upper half (#3) and lower half
    // (#4); #5 sets a row back to single width.
    EXPECT_NE(first.find("\x1b[2;1H\x1b#3\x1b[0mHi"), std::string::npos);
    EXPECT_NE(first.find("\x1b[3;1H\x1b#4\x1b[0mHi"), std::string::npos);
    EXPECT_NE(first.find("\x1b[4;1H\x1b#5"), std::string::npos);
    EXPECT_TRUE(p.render(g).empty());
    draw_large(g, font, 1, 2, '!', false);
    const std::string next = p.render(g);
    EXPECT_EQ(next.rfind("\x1b[2;1H\x1b#3", 0), 0u);
    EXPECT_EQ(next.find("\x1b[4;1H"), std::string::npos);  // rows that did not change are not sent
    // Only the two rows that were made double are reset.
    EXPECT_EQ(p.leave(), "\x1b[2;1H\x1b#5\x1b[3;1H\x1b#5");
}

TEST(GraphicsProtocolChoice, KittyThenSixelThenDoubleSizeThenBlocksUnlessForced) {
    struct Case {
        GraphicsAbilities abilities;
        const char* forced;
        GraphicsProtocol want;
    };
    // An empty word leaves the choice to the abilities. A known word wins even where the ability
    // is absent, and an unknown one is ignored, so "nonsense" with only sixel available still
    // gives Sixel.
    const Case cases[] = {
        {{true, true, true}, "", GraphicsProtocol::Kitty},
        {{false, true, true}, "", GraphicsProtocol::Sixel},
        {{false, false, true}, "", GraphicsProtocol::DoubleSize},
        {{false, false, false}, "", GraphicsProtocol::Blocks},
        {{true, false, false}, "sixel", GraphicsProtocol::Sixel},
        {{false, false, false}, "kitty", GraphicsProtocol::Kitty},
        {{true, true, true}, "text", GraphicsProtocol::Blocks},
        {{false, false, false}, "double", GraphicsProtocol::DoubleSize},
        {{false, true, false}, "nonsense", GraphicsProtocol::Sixel},
    };
    for (const Case& c : cases) EXPECT_EQ(choose_graphics_protocol(c.abilities, c.forced), c.want) << c.forced;
}

}  // namespace
}  // namespace tdx
