// The terminal output encoder: the text memory in, the bytes that show it out.
// It remembers what the terminal shows, so each frame sends only the cells that
// changed, with the shortest cursor moves and attribute changes, as one block.
// Pure: the caller writes the bytes.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/platform.h"

namespace tdx {

// How the terminal shows colour.
enum class ColorMode : std::uint8_t {
    TrueColor,     // 24-bit SGR: the exact CGA palette
    Palette256,    // the 256-colour cube's nearest entries
    Ansi16,        // SGR 30-37/90-97, backgrounds 40-47/100-107
    LinuxConsole,  // 16 colours, but a bright background is drawn as its dim colour
    Mono,          // no colour: plain, bold, underline and reverse, as a monochrome adapter
};

struct OutputOptions {
    ColorMode color = ColorMode::Ansi16;
    int code_page = 437;
    bool synchronized = false;  // frames inside synchronized output (mode 2026)
    // Erasing (ECH, EL) fills cells with the current background colour, as
    // terminals with "background colour erase" do; runs of blanks are then
    // erased rather than written.
    bool erase_in_colour = true;
};

class TerminalOutput {
public:
    explicit TerminalOutput(OutputOptions options = {});

    // New options or a new terminal size make the next frame a whole redraw.
    void set_options(const OutputOptions& options);
    void set_terminal_size(int cols, int rows);
    // The terminal's character set (UTF-8 unless told). Where it is not UTF-8,
    // lines and blocks are drawn from the DEC special graphics set, which the
    // start sequence designates as G1, shifted in (SO) and out (SI) around them.
    void set_charset(const TerminalCharset& charset);
    // The terminal's picture is unknown (start, resume, resize): redraw it whole.
    void invalidate() { valid_ = false; }

    // The bytes that turn the terminal's picture into this frame: `rows` rows of
    // `text`, the hardware cursor at (cursor_row, cursor_col) when that is on
    // the grid and hidden otherwise. Empty when nothing changed.
    // The bytes stay valid until the next call.
    const std::string& render(const TextMemory& text, int rows, int cursor_row, int cursor_col);

    // The notice shown instead of the grid when the terminal is smaller: its
    // lines, wrapped at spaces to the terminal's width (at most `rows` of them).
    static std::vector<std::string> small_terminal_notice(int grid_rows, int cols, int rows);

private:
    // The terminal's drawing attributes as this mode shows an attribute byte.
    struct Rendition {
        std::int8_t fg = -1, bg = -1;  // CGA colour index, -1 the terminal's default
        bool bold = false, underline = false, reverse = false;
        // Compared as their five bytes at once (the encoder compares
        // renditions for most cells it writes).
        bool operator==(const Rendition& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
    };
    static_assert(sizeof(Rendition) == 5, "a rendition is its five fields, without padding");
    Rendition rendition(std::uint8_t attr) const;
    bool invisible(std::uint8_t attr) const;
    // What the terminal's state looks like: with colours, reverse video is
    // the two colours swapped.
    static Rendition visible(Rendition r);
    bool shows(const Rendition& want) const { return rendition_known_ && visible(current_) == want; }
    // Puts the terminal in a state that shows `want`; `plain` asks for that
    // state without reverse video (cells that an erase fills).
    void set_rendition(std::string& out, const Rendition& want, bool plain = false);
    // The bytes of that change (appended to `out`) and the state they leave.
    Rendition rendition_change(std::string& out, const Rendition& want, bool plain) const;
    // Moves the cursor. Passing over a few cells may write them again from
    // `text`, which is right only when the terminal shows (or is about to be
    // given) those cells: never before a shift moves them (`rewrite` false).
    void move_to(std::string& out, const TextMemory& text, int row, int col, bool rewrite = true);
    // Whether the cells [from, to) of a row, at most WRITE_AGAIN_MAX of them,
    // can be written again as they are, a byte each, in the terminal's
    // current state: shorter than a move right over them.
    static constexpr int WRITE_AGAIN_MAX = 4;
    bool can_write_again(const TextMemory& text, int row, int from, int to) const;
    // When the changed part of a row is its old cells moved sideways (a
    // character typed or deleted inside a line), plans a shift of the
    // terminal's row with ICH or DCH (never one that would cut a wide
    // character in two); `stale` marks the cells that then hold nothing known.
    // The shift's bytes go out with the frame's first cell of the row
    // (emit_shift), so that the other rows' cells may come before it.
    void shift_row_if_cheaper(const TextMemory& text, int row, bool unicode, std::array<bool, SCREEN_COLS>& stale);
    void emit_shift(std::string& out, const TextMemory& text, int row);
    struct RowShift {
        std::int8_t k = 0;  // cells moved right (negative: left)
        std::uint8_t first = 0, tail = SCREEN_COLS;  // the moved part [first, tail)
    };
    std::array<RowShift, MAX_SCREEN_ROWS> shifts_{};
    std::array<bool, MAX_SCREEN_ROWS> shift_due_{};  // planned, not yet sent
    // When a band of rows moved up or down by one (a window scrolled by a
    // row), scrolls that band in the terminal (a scroll region and an index);
    // `stale_rows` marks the row that then holds nothing known.
    void scroll_rows_if_cheaper(std::string& out, const TextMemory& text, int rows,
                                std::array<bool, MAX_SCREEN_ROWS>& stale_rows);
    struct Glyph {  // a code page byte as the terminal's characters
        char bytes[4];
        std::uint8_t size;
        bool blank;
        bool dec;  // a byte of the DEC graphics set: sent while it is shifted in
    };
    // What a cell shows: its character's glyph, or a blank where the
    // attribute hides it.
    const Glyph& glyph_of(const Cell& cell) const { return glyph_[invisible_[cell.attr] ? ' ' : cell.ch]; }
    void put_glyph(std::string& out, const Cell& cell) {
        const Glyph& g = glyph_of(cell);
        if (g.dec != shifted_in_) {
            out += g.dec ? '\x0e' : '\x0f';
            shifted_in_ = g.dec;
        }
        out.append(g.bytes, g.size);
    }
    bool blank(const Cell& cell) const { return glyph_of(cell).blank; }
    // Erases a run of pending blanks at (row, col) when that is shorter than
    // writing them; returns how many cells it took (0: none).
    int erase_blanks(std::string& out, const TextMemory& text, int row, int col,
                     const std::array<bool, SCREEN_COLS>& pending_row);

    // The UTF-8 form of each code page byte, and each attribute's rendition.
    std::array<Glyph, 256> glyph_{};
    std::array<Rendition, 256> rendition_of_{};
    std::array<bool, 256> invisible_{};

    OutputOptions options_;
    TerminalCharset charset_;
    std::array<std::string, 16> fg_sgr_;  // SGR parameters of each colour
    std::array<std::string, 16> bg_sgr_;
    int term_cols_ = 0, term_rows_ = 0;   // 0: unknown, taken as large enough
    // The terminal is 80 columns wide (or of unknown width): erasing to the
    // row's end and shifting whole rows touch nothing outside the grid.
    bool exact_width() const { return term_cols_ == SCREEN_COLS || term_cols_ == 0; }

    TextMemory shown_;          // what the terminal shows
    // The stamp each of its rows had in the text memory when it was sent (0: none known).
    std::array<std::uint64_t, MAX_SCREEN_ROWS> sent_stamps_{};
    bool sent_unchanged(const TextMemory& text, int row) const {
        const std::uint64_t stamp = text.row_stamps[std::size_t(row)];
        return stamp != 0 && stamp == sent_stamps_[std::size_t(row)];
    }
    std::array<bool, MAX_SCREEN_ROWS> shown_unicode_{};  // its rows that hold Unicode glyphs
    std::string out_, best_bytes_, move_scratch_;  // a frame's buffers, kept for the next
    int shown_rows_ = 0;
    bool valid_ = false;        // shown_ is the terminal's picture
    bool notice_shown_ = false;
    int notice_for_rows_ = 0;

    // The terminal's state as the last frame left it.
    int cur_row_ = -1, cur_col_ = -1;  // -1: unknown
    bool rendition_known_ = false;
    Rendition current_{};
    Rendition common_{};  // the rendition of most of this frame's cells
    bool cursor_visible_ = true;       // terminals start with a visible cursor
    bool shifted_in_ = false;          // the DEC graphics set is in use (after SO)
};

}  // namespace tdx
