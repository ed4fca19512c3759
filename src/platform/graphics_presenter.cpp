// The graphics presenter: kitty graphics, sixel and text forms of the bitmap.
#include "platform/graphics_presenter.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "platform/code_page.h"

namespace tdx {

namespace {

// Turns the bitmap into terminal escape sequences, one band of 8 pixel rows to each text row. The
// encoders are free functions that build strings from their arguments; what the terminal is
// believed to show is held in GraphicsPresenter alone. Its render compares bands with shown_ for
// kitty and sixel, or rows with shown_text_ for the text forms, and encodes the differences. While
// valid_ is false neither copy counts and everything is sent. Each returned string must reach the
// terminal, since the next one is worked out from it.
constexpr int STRIDE = GRAPHICS_WIDTH / 8;
constexpr std::size_t KITTY_CHUNK = 4096;  // the protocol's largest base64 chunk

// Three bytes make 24 bits, cut from the top into four 6-bit digits: 4D 61 6E becomes 19, 22, 5,
// 46, which is "TWFu".
void append_base64(std::string& out, const std::uint8_t* data, std::size_t n) {
    static constexpr char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        const unsigned v = unsigned(data[i]) << 16 | unsigned(data[i + 1]) << 8 | data[i + 2];
        out += DIGITS[v >> 18];
        out += DIGITS[(v >> 12) & 63];
        out += DIGITS[(v >> 6) & 63];
        out += DIGITS[v & 63];
    }
    // One byte left over gives two digits and "==", two bytes give three digits and "=". The
    // missing bytes count as zero bits, so a lone FF becomes "/w==".
    if (i < n) {
        const unsigned v = unsigned(data[i]) << 16 | (i + 1 < n ? unsigned(data[i + 1]) << 8 : 0u);
        out += DIGITS[v >> 18];
        out += DIGITS[(v >> 12) & 63];
        out += i + 1 < n ? DIGITS[(v >> 6) & 63] : '=';
        out += '=';
    }
}

void append_number(std::string& out, int n) { out += std::to_string(n); }

// Terminal rows and columns count from 1, so band 0 goes to "1;1".
void move_to_row(std::string& out, int row) {
    out += "\x1b[";
    append_number(out, row + 1);
    out += ";1H";
}

// Rows lie one after another in memory, 80 bytes each, so a band is one run of 640 bytes; band 2
// starts at byte 1280.
bool band_differs(const GraphicsMemory& a, const GraphicsMemory& b, int band) {
    const std::size_t at = std::size_t(band) * GRAPHICS_BAND_ROWS * STRIDE;
    return std::memcmp(&a.bytes[at], &b.bytes[at], std::size_t(GRAPHICS_BAND_ROWS) * STRIDE) != 0;
}

// Sixel colour parts run from 0 to 100. Adding 127 before dividing rounds to the nearest: 2 gives
// 327 / 255 = 1, and 255 gives 100.
int percent(std::uint8_t v) { return (v * 100 + 127) / 255; }

// The block character (code page 437) nearest to an 8 x 8 cell's pixels.
std::uint8_t nearest_block(const GraphicsMemory& g, int row, int col) {
    // Candidates: blank, full, upper half, lower half, left half, right half.
    static constexpr std::uint8_t CHARS[] = {' ', 0xDB, 0xDF, 0xDC, 0xDD, 0xDE};
    // The shape numbers are indexes into CHARS, so the cases and that table must keep the same
    // order.
    auto lit = [](int shape, int x, int y) {
        switch (shape) {
        case 0: return false;
        case 1: return true;
        case 2: return y < 4;
        case 3: return y >= 4;
        case 4: return x < 4;
        default: return x >= 4;
        }
    };
    int best = 0;
    // One more than the worst cost of 64, so the first shape is taken at once. Later shapes must
    // be strictly better, so ties go to the earlier one: a checkerboard costs 32 against each
    // shape and stays blank here, to be settled by the counts below.
    int best_cost = 65;
    for (int shape = 0; shape < 6; ++shape) {
        int cost = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) cost += g.pixel(col * 8 + x, row * 8 + y) != lit(shape, x, y);
        if (cost < best_cost) {
            best_cost = cost;
            best = shape;
        }
    }
    if (best != 0) return CHARS[best];
    // A few lit pixels would read as blank: keep thin lines and dots in
    // sight (View Layout's page frames and printed lines are made of them).
    int lit_pixels = 0;
    // The two maxima count lit pixels in a row or column, not unbroken runs, so a dotted line
    // scores as well.
    int longest_row = 0;
    int longest_col = 0;
    for (int y = 0; y < 8; ++y) {
        int in_row = 0;
        for (int x = 0; x < 8; ++x) in_row += g.pixel(col * 8 + x, row * 8 + y) ? 1 : 0;
        lit_pixels += in_row;
        longest_row = std::max(longest_row, in_row);
    }
    for (int x = 0; x < 8; ++x) {
        int in_col = 0;
        for (int y = 0; y < 8; ++y) in_col += g.pixel(col * 8 + x, row * 8 + y) ? 1 : 0;
        longest_col = std::max(longest_col, in_col);
    }
    if (lit_pixels == 0) return ' ';
    // The column is tested first, so a cell that meets both limits becomes a vertical line. A row
    // needs just 4 of its 8 pixels, which lets one with every other pixel lit pass as a line.
    if (longest_col >= 6) return 0xB3;  // a vertical line
    if (longest_row >= 4) return 0xC4;  // a horizontal line, or a row of dots
    return 0xFA;                        // a dot
}

// The first `cells` cells of a text row from the cursor on (attributes 0x07 and
// 0x70 as plain and reverse video), ending in plain video.
void write_text_row(std::string& out, const std::array<Cell, SCREEN_COLS>& row, int cells) {
    // The terminal must already be in plain video here, as no escape is sent until a cell differs
    // from 0x07; both callers send the reset first.
    std::uint8_t attr = 0x07;
    for (int c = 0; c < cells; ++c) {
        const Cell& cell = row[std::size_t(c)];
        if (cell.attr != attr) {
            attr = cell.attr;
            out += attr == 0x70 ? "\x1b[7m" : "\x1b[0m";
        }
        out += code_page_to_utf8(cell.ch);
    }
    if (attr != 0x07) out += "\x1b[0m";
}

}  // namespace

// A recognised forced name wins even if the terminal did not report that ability. Any other text
// is ignored, and the abilities are tried from pixel images down to plain characters.
GraphicsProtocol choose_graphics_protocol(const GraphicsAbilities& a, std::string_view forced) {
    if (forced == "kitty") return GraphicsProtocol::Kitty;
    if (forced == "sixel") return GraphicsProtocol::Sixel;
    if (forced == "double") return GraphicsProtocol::DoubleSize;
    if (forced == "text") return GraphicsProtocol::Blocks;
    if (a.kitty_graphics) return GraphicsProtocol::Kitty;
    if (a.sixel) return GraphicsProtocol::Sixel;
    if (a.double_size) return GraphicsProtocol::DoubleSize;
    return GraphicsProtocol::Blocks;
}

// These names must match the ones choose_graphics_protocol accepts. The views point at string
// literals, so they stay valid for the whole run.
std::string_view graphics_protocol_name(GraphicsProtocol p) {
    switch (p) {
    case GraphicsProtocol::Kitty: return "kitty";
    case GraphicsProtocol::Sixel: return "sixel";
    case GraphicsProtocol::DoubleSize: return "double";
    case GraphicsProtocol::Blocks: return "text";
    }
    return "text";
}

// Expands the band to 640 x 8 x 3 = 15360 bytes of RGB, deflates them and wraps the base64 text in
// as many escape sequences as it needs.
std::string kitty_band(const GraphicsMemory& g, int band, Rgb on, Rgb off) {
    std::vector<std::uint8_t> rgb(std::size_t(GRAPHICS_WIDTH) * GRAPHICS_BAND_ROWS * 3);
    std::size_t at = 0;
    for (int y = band * GRAPHICS_BAND_ROWS; y < (band + 1) * GRAPHICS_BAND_ROWS; ++y)
        for (int x = 0; x < GRAPHICS_WIDTH; ++x) {
            const Rgb c = g.pixel(x, y) ? on : off;
            rgb[at++] = c.r;
            rgb[at++] = c.g;
            rgb[at++] = c.b;
        }
    // packed_size goes into compress2 as the room available and comes back as the length used, so
    // the payload must take packed_size and not packed.size().
    uLongf packed_size = compressBound(uLong(rgb.size()));
    std::vector<std::uint8_t> packed(packed_size);
    // The image id depends on the band alone, so sending a band again replaces its former image
    // instead of piling up another. q=2 silences replies, which would otherwise arrive among the
    // keyboard input.
    std::string header = "a=T,f=24,s=640,v=8,c=80,r=1,C=1,q=2,i=" + std::to_string(band + 1) + ",p=1";
    std::string payload;
    if (compress2(packed.data(), &packed_size, rgb.data(), uLong(rgb.size()), Z_BEST_SPEED) == Z_OK) {
        header += ",o=z";
        append_base64(payload, packed.data(), packed_size);
    } else {
        // The raw pixels go out without the o=z key, so the terminal does not try to inflate them.
        append_base64(payload, rgb.data(), rgb.size());
    }
    std::string out;
    // The first chunk alone carries the header; m=1 says that more follows. 5000 digits go as 4096
    // with m=1, then 904 with m=0. The test for i == 0 sends one closing chunk even for an empty
    // payload.
    for (std::size_t i = 0; i < payload.size() || i == 0; i += KITTY_CHUNK) {
        const bool last = i + KITTY_CHUNK >= payload.size();
        out += "\x1b_G";
        if (i == 0) out += header + ",";
        out += last ? "m=0;" : "m=1;";
        out.append(payload, i, KITTY_CHUNK);
        out += "\x1b\\";
    }
    return out;
}

// The capital A frees the stored image data as well as removing the images from the screen.
std::string kitty_delete_all() { return "\x1b_Ga=d,d=A,q=2\x1b\\"; }

// Works down the image in sixel rows of 6 pixels. Each is drawn in up to two passes, first the off
// pixels and then the on pixels, over the same stretch of the image.
std::string sixel_band(const GraphicsMemory& g, int band, int width, int height, Rgb on, Rgb off, int top) {
    // A width and height of at least 1 keep the scaling divisions below defined.
    width = std::max(width, 1);
    height = std::max(height, 1);
    top = std::max(top, 0);
    const int total = top + height;
    // The second parameter, 1, leaves undrawn pixels as they are. Without it the part above top
    // would wipe the bands already shown there.
    std::string out = "\x1bP9;1;0q\"1;1;" + std::to_string(width) + ";" + std::to_string(total);
    out += "#0;2;" + std::to_string(percent(off.r)) + ";" + std::to_string(percent(off.g)) + ";" +
           std::to_string(percent(off.b));
    out += "#1;2;" + std::to_string(percent(on.r)) + ";" + std::to_string(percent(on.g)) + ";" +
           std::to_string(percent(on.b));
    // Source pixel of each output column and row (nearest pixel).
    std::vector<int> src_x(static_cast<std::size_t>(width));
    // Integer division keeps the result inside the source: at 800 pixels wide, x = 799 reads pixel
    // 639. The rows scale likewise within the band's 8.
    for (int x = 0; x < width; ++x) src_x[std::size_t(x)] = x * GRAPHICS_WIDTH / width;
    std::vector<int> src_y(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) src_y[std::size_t(y)] = band * GRAPHICS_BAND_ROWS + y * GRAPHICS_BAND_ROWS / height;
    std::vector<char> line(static_cast<std::size_t>(width));
    // Rows above `top` are left alone (no colour is drawn there): whole sixel
    // rows of them cost one "-" each.
    for (int y0 = top / 6 * 6; y0 > 0; y0 -= 6) out += '-';
    // Sixel rows are counted from the top of the image, not of the band, so the first may straddle
    // top. With top = 16 it starts at 12; its bits 0 to 3 fall above the band and are skipped, and
    // bit 4 is the band's row 0.
    for (int row0 = top / 6 * 6; row0 < total; row0 += 6) {
        bool first_colour = true;
        for (int colour = 0; colour < 2; ++colour) {
            bool any = false;
            for (int x = 0; x < width; ++x) {
                int bits = 0;
                for (int k = 0; k < 6; ++k) {
                    const int y = row0 + k - top;
                    if (y < 0 || y >= height) continue;
                    if (g.pixel(src_x[std::size_t(x)], src_y[std::size_t(y)]) == (colour == 1)) bits |= 1 << k;
                }
                // Six bits give 0 to 63, which added to '?' stay within the printable characters
                // up to '~'.
                line[std::size_t(x)] = char('?' + bits);
                any = any || bits != 0;
            }
            // A colour without pixels in this sixel row costs nothing. When both are present, '$'
            // returns to the left edge so that the second is drawn over the same row.
            if (!any) continue;
            if (!first_colour) out += '$';
            first_colour = false;
            out += colour == 0 ? "#0" : "#1";
            for (int x = 0; x < width;) {
                int run = 1;
                while (x + run < width && line[std::size_t(x + run)] == line[std::size_t(x)]) ++run;
                // A repeat such as "!4~" takes three characters or more, so runs of up to three
                // are no longer when written out.
                if (run > 3) {
                    out += "!" + std::to_string(run);
                    out += line[std::size_t(x)];
                } else {
                    out.append(std::size_t(run), line[std::size_t(x)]);
                }
                x += run;
            }
        }
        if (row0 + 6 < total) out += '-';
    }
    out += "\x1b\\";
    return out;
}

// Works in two passes: large glyphs are read first and claim their cells, then each unclaimed cell
// is read as a small glyph or, failing that, matched to a block.
TextPicture text_picture(const GraphicsMemory& g, const GlyphReader& reader, bool double_size) {
    TextPicture pic;
    for (auto& row : pic.cells) row.fill(Cell{' ', 0x07});
    std::array<std::array<bool, SCREEN_COLS>, GRAPHICS_BANDS> covered{};
    // The bitmap without the large glyphs that were read, for the small cells.
    GraphicsMemory rest = g;
    for (int lr = 1; lr <= GRAPHICS_LARGE_ROWS; ++lr) {
        std::array<std::optional<ReadGlyph>, GRAPHICS_LARGE_COLS> row{};
        bool any = false;
        for (int lc = 0; lc < GRAPHICS_LARGE_COLS; ++lc) {
            const auto glyph = reader.large_at(g, lr, lc);
            // A blank claims nothing: it reads as a blank whichever way.
            if (!glyph || (glyph->ch == ' ' && !glyph->inverted)) continue;
            row[std::size_t(lc)] = glyph;
            any = true;
        }
        if (!any) continue;
        // Large row 1 covers pixel rows 12 to 27, which touch text rows 1, 2 and 3; it is shown on
        // rows 1 and 2. Large row 11 lands on rows 21 and 22.
        const int top = 2 * lr - 1;
        for (int lc = 0; lc < GRAPHICS_LARGE_COLS; ++lc) {
            const auto& glyph = row[std::size_t(lc)];
            if (!glyph) continue;
            const std::uint8_t attr = glyph->inverted ? 0x70 : 0x07;
            // Both halves of a double-height line must hold the same text; the terminal shows the
            // upper part of it on one and the lower part on the other.
            if (double_size) {
                pic.cells[std::size_t(top)][std::size_t(lc)] = Cell{glyph->ch, attr};
                pic.cells[std::size_t(top + 1)][std::size_t(lc)] = Cell{glyph->ch, attr};
            } else {
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        pic.cells[std::size_t(top + dy)][std::size_t(1 + 2 * lc + dx)] =
                            Cell{dy == 0 && dx == 0 ? glyph->ch : std::uint8_t(' '), attr};
            }
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) covered[std::size_t(top + dy)][std::size_t(1 + 2 * lc + dx)] = true;
            // The glyph's last four pixel rows reach into the text row below its block. Erasing
            // them from the copy keeps them from showing there as stray blocks.
            const int x_byte = graphics_large_x(lc) / 8;
            for (int y = graphics_large_y(lr); y < graphics_large_y(lr) + 16; ++y) {
                rest.bytes[std::size_t(y * STRIDE + x_byte)] = 0;
                rest.bytes[std::size_t(y * STRIDE + x_byte + 1)] = 0;
            }
        }
        if (double_size) {
            pic.line_kind[std::size_t(top)] = 1;
            pic.line_kind[std::size_t(top + 1)] = 2;
            // A double-size line has 40 cells, so positions counted in 80 columns do not fit it;
            // the whole row is closed to small cells.
            for (int r = top; r <= top + 1; ++r) covered[std::size_t(r)].fill(true);
        }
    }
    for (int r = 0; r < GRAPHICS_BANDS; ++r)
        for (int c = 0; c < SCREEN_COLS; ++c) {
            if (covered[std::size_t(r)][std::size_t(c)]) continue;
            const auto glyph = reader.small_at(rest, r, c);
            pic.cells[std::size_t(r)][std::size_t(c)] =
                glyph ? Cell{glyph->ch, std::uint8_t(glyph->inverted ? 0x70 : 0x07)} : Cell{nearest_block(rest, r, c), 0x07};
        }
    return pic;
}

// Sizes of zero or less fall back to 8 x 16. Just a real change forces a full redraw, so repeating
// the same values is cheap.
void GraphicsPresenter::set_cell_pixels(int width, int height, int terminal_rows) {
    const int w = width > 0 ? width : 8;
    const int h = height > 0 ? height : 16;
    if (w != cell_width_ || h != cell_height_ || terminal_rows != terminal_rows_) invalidate();
    terminal_rows_ = terminal_rows;
    cell_width_ = w;
    cell_height_ = h;
}

std::string GraphicsPresenter::render(const GraphicsMemory& g) {
    std::string out;
    if (!active_) {
        active_ = true;
        valid_ = false;
    }
    // The clear wipes whatever was there, so it goes out only when every band or row follows it.
    if (!valid_) {
        out += "\x1b[0m\x1b[?25l\x1b[2J";  // no text cursor on the graphics screen
        if (protocol_ == GraphicsProtocol::Sixel) out += "\x1b[?80h";  // sixel display mode
    }
    const Rgb on{0xFF, 0xFF, 0xFF};
    const Rgb off{0, 0, 0};
    switch (protocol_) {
    case GraphicsProtocol::Kitty:
    case GraphicsProtocol::Sixel:
        for (int band = 0; band < GRAPHICS_BANDS; ++band) {
            if (valid_ && !band_differs(g, shown_, band)) continue;
            move_to_row(out, band);
            if (protocol_ == GraphicsProtocol::Kitty) {
                out += kitty_band(g, band, on, off);
                continue;
            }
            // In sixel display mode every image starts at the screen's top-left
            // corner (and never scrolls it): the band's rows lie below a
            // transparent part as tall as the rows above it.
            // The terminal's last row is cut off by xterm's sixel display mode:
            // that row is written as the characters read back from it.
            if (band == terminal_rows_ - 1) {
                // The whole bitmap is read for this one row because large glyphs reach in from
                // neighbouring rows. With terminal_rows_ at 0 or above 25 no band gets here.
                out += "\x1b[0m";
                write_text_row(out, text_picture(g, reader_, false).cells[std::size_t(band)], SCREEN_COLS);
                continue;
            }
            // With cells 16 pixels high, band 3 gets top = 48, which sixel_band passes over with 8
            // empty sixel rows.
            out += sixel_band(g, band, SCREEN_COLS * cell_width_, cell_height_, on, off, band * cell_height_);
        }
        break;
    case GraphicsProtocol::DoubleSize:
    case GraphicsProtocol::Blocks:
        out += render_text(g);
        break;
    }
    // These are set last because the loop above and render_text still need the previous frame and
    // the old valid_.
    shown_ = g;
    valid_ = true;
    return out;
}

std::string GraphicsPresenter::render_text(const GraphicsMemory& g) {
    const TextPicture pic = text_picture(g, reader_, protocol_ == GraphicsProtocol::DoubleSize);
    std::string out;
    // Indexed by line_kind: single-width line, top half, bottom half of double height.
    static constexpr const char* LINE_KIND[] = {"\x1b#5", "\x1b#3", "\x1b#4"};
    for (int r = 0; r < GRAPHICS_BANDS; ++r) {
        const auto& row = pic.cells[std::size_t(r)];
        const std::uint8_t kind = pic.line_kind[std::size_t(r)];
        // The kind is compared too, since equal cells look different on a double-size line. A row
        // that turns normal again is therefore resent with its single-width code.
        if (valid_ && row == shown_text_.cells[std::size_t(r)] && kind == shown_text_.line_kind[std::size_t(r)]) continue;
        move_to_row(out, r);
        if (protocol_ == GraphicsProtocol::DoubleSize) out += LINE_KIND[kind];
        out += "\x1b[0m";
        write_text_row(out, row, kind ? SCREEN_COLS / 2 : SCREEN_COLS);
    }
    shown_text_ = pic;
    return out;
}

// Undoes what the current protocol_ set up, so it must run before set_protocol switches to
// another. It returns nothing unless render has run since the last leave.
std::string GraphicsPresenter::leave() {
    if (!active_) return {};
    std::string out;
    if (protocol_ == GraphicsProtocol::Kitty) out += kitty_delete_all();
    if (protocol_ == GraphicsProtocol::Sixel) out += "\x1b[?80l";
    // shown_text_ still tells which rows were left double-size, so it is cleared only after this
    // loop.
    if (protocol_ == GraphicsProtocol::DoubleSize)
        for (int r = 0; r < GRAPHICS_BANDS; ++r)
            if (shown_text_.line_kind[std::size_t(r)]) {
                move_to_row(out, r);
                out += "\x1b#5";
            }
    active_ = false;
    valid_ = false;
    shown_text_ = TextPicture{};
    return out;
}

}  // namespace tdx
