// The output encoder: exact bytes where they matter (one changed cell, colour
// forms, the notice), and a small terminal model that plays the bytes back, so
// that every frame is proved to leave the terminal showing exactly the grid.
#include "platform/terminal_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "editor/text_arena.h"
#include "platform/code_page.h"
#include "support/editor_harness.h"
#include "support/keys.h"

namespace tdx {
namespace {

// A terminal as far as the encoder uses one: CUP, CUU/CUD/CUF/CUB, CHA, CR,
// LF, BS, ED 2, EL, ECH, ICH, DCH, scroll regions, SGR, DECTCEM, synchronized
// output, UTF-8 text with xterm's pending wrap, wide characters (two cells)
// and combining marks (joined to the cell before). Erased cells take the
// current colours, without underline or reverse video (background colour
// erase). Terminals differ in what an insert, delete or erase that starts or
// ends inside a wide character does: the model fails the test instead.
struct TermModel {
    // A rendition: colours as SGR codes (30.., 90..; 256-colour index + 1000;
    // RGB + 2000000), -1 the default; flags b(old) u(nderline) r(everse).
    struct Sgr {
        int fg = -1, bg = -1;
        bool bold = false, underline = false, reverse = false;
        bool operator==(const Sgr&) const = default;
        // How it looks: with colours, reverse video swaps them.
        Sgr visible() const {
            Sgr v = *this;
            if (v.reverse && fg >= 0 && bg >= 0) {
                // 16-colour codes say which layer they are for (30.. and 40..).
                const bool ansi = fg < 1000;
                v.fg = ansi ? bg - 10 : bg;
                v.bg = ansi ? fg + 10 : fg;
                v.reverse = false;
            }
            return v;
        }
        Sgr erased() const { return Sgr{fg, bg, bold, false, false}; }
    };
    struct ModelCell {
        char32_t ch = ' ';  // WIDE_TAIL: the right half of the wide character before
        Sgr sgr;  // the rendition in force when it was written
        std::array<char32_t, 3> marks{};
        bool operator==(const ModelCell&) const = default;
    };
    // Fails where an edit of the row at [from, to) would cut a wide character.
    void expect_whole_wide_characters(int from, int to) {
        for (int c : {from, to})
            if (c > 0 && c < cols && at(row, c).ch == WIDE_TAIL)
                ADD_FAILURE() << "an insert, delete or erase cuts a wide character at row " << row << " col " << c;
    }
    int cols, rows;
    std::vector<ModelCell> cells;
    int row = 0, col = 0;
    bool pending_wrap = false;
    bool cursor_visible = true;
    int top = 0, bottom = -1;  // the scroll region; bottom -1: the last row
    Sgr state;
    // Not UTF-8: one byte a character in `charset`; SO shifts to G1, which
    // ESC ) 0 makes the DEC special graphics set.
    bool utf8 = true;
    TerminalCharset charset;
    bool g1_graphics = false, shifted = false;

    TermModel(int c, int r) : cols(c), rows(r), cells(std::size_t(c * r)) {}
    ModelCell& at(int r, int c) { return cells[std::size_t(r * cols + c)]; }
    int region_bottom() const { return bottom < 0 ? rows - 1 : bottom; }
    // Moves the region's rows by one: up (n > 0) or down; the row that comes
    // free is blank in the current rendition.
    void scroll_region(int n) {
        const int b = region_bottom();
        if (n > 0) {
            for (int r = top; r < b; ++r)
                for (int c = 0; c < cols; ++c) at(r, c) = at(r + 1, c);
            for (int c = 0; c < cols; ++c) at(b, c) = ModelCell{' ', state.erased()};
        } else {
            for (int r = b; r > top; --r)
                for (int c = 0; c < cols; ++c) at(r, c) = at(r - 1, c);
            for (int c = 0; c < cols; ++c) at(top, c) = ModelCell{' ', state.erased()};
        }
    }
    static int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

    void sgr(const std::vector<int>& p) {
        for (std::size_t i = 0; i < p.size(); ++i) {
            const int v = p[i];
            if (v == 0) state = Sgr{};
            else if (v == 1) state.bold = true;
            else if (v == 4) state.underline = true;
            else if (v == 7) state.reverse = true;
            else if (v == 27) state.reverse = false;
            else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) state.fg = v;
            else if ((v >= 40 && v <= 47) || (v >= 100 && v <= 107)) state.bg = v;
            else if ((v == 38 || v == 48) && i + 1 < p.size()) {
                int value;
                if (p[i + 1] == 5) value = 1000 + p[i + 2], i += 2;
                else value = 2000000 + (p[i + 2] << 16 | p[i + 3] << 8 | p[i + 4]), i += 4;
                (v == 38 ? state.fg : state.bg) = value;
            } else {
                ADD_FAILURE() << "unexpected SGR " << v;
            }
        }
    }

    void play(const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size();) {
            const auto b = static_cast<std::uint8_t>(bytes[i]);
            if (b == 0x1B) {
                ASSERT_LT(i + 1, bytes.size());
                if (bytes[i + 1] == ')') {  // designates G1
                    ASSERT_LT(i + 2, bytes.size());
                    g1_graphics = bytes[i + 2] == '0';
                    i += 3;
                    continue;
                }
                if (bytes[i + 1] == 'M') {  // reverse index
                    if (row == top) scroll_region(-1);
                    else row = clamp(row - 1, 0, rows - 1);
                    pending_wrap = false;
                    i += 2;
                    continue;
                }
                ASSERT_EQ(bytes[i + 1], '[') << "only CSI sequences are expected";
                std::size_t j = i + 2;
                std::string params;
                while (j < bytes.size() && (bytes[j] < 0x40 || bytes[j] > 0x7E)) params += bytes[j++];
                ASSERT_LT(j, bytes.size());
                const char f = bytes[j];
                i = j + 1;
                if (!params.empty() && params[0] == '?') {
                    if (params == "?25" && f == 'h') cursor_visible = true;
                    else if (params == "?25" && f == 'l') cursor_visible = false;
                    else ASSERT_EQ(params, "?2026") << "unexpected private mode";
                    continue;
                }
                std::vector<int> p;
                std::size_t k = 0;
                while (k <= params.size()) {
                    const std::size_t e = params.find(';', k);
                    const std::string part = params.substr(k, e == std::string::npos ? std::string::npos : e - k);
                    p.push_back(part.empty() ? -1 : std::stoi(part));
                    if (e == std::string::npos) break;
                    k = e + 1;
                }
                auto arg = [&p](std::size_t n, int fallback) {
                    return n < p.size() && p[n] >= 0 ? p[n] : fallback;
                };
                pending_wrap = false;
                switch (f) {
                case 'H': row = clamp(arg(0, 1) - 1, 0, rows - 1), col = clamp(arg(1, 1) - 1, 0, cols - 1); break;
                case 'A': row = clamp(row - arg(0, 1), 0, rows - 1); break;
                case 'B': row = clamp(row + arg(0, 1), 0, rows - 1); break;
                case 'C': col = clamp(col + arg(0, 1), 0, cols - 1); break;
                case 'D': col = clamp(col - arg(0, 1), 0, cols - 1); break;
                case 'G': col = clamp(arg(0, 1) - 1, 0, cols - 1); break;
                case 'r':  // scroll region; the cursor goes home
                    top = clamp(arg(0, 1) - 1, 0, rows - 1);
                    bottom = p.size() > 1 && p[1] >= 0 ? clamp(p[1] - 1, 0, rows - 1) : -1;
                    row = col = 0;
                    break;
                case '@': {  // insert blanks at the cursor; the row's end falls off
                    const int n = arg(0, 1);
                    expect_whole_wide_characters(col, cols - n);
                    for (int c = cols - 1; c >= col; --c)
                        at(row, c) = c - n >= col ? at(row, c - n) : ModelCell{' ', state.erased()};
                    break;
                }
                case 'P': {  // delete at the cursor; blanks come in at the end
                    const int n = arg(0, 1);
                    expect_whole_wide_characters(col, col + n);
                    for (int c = col; c < cols; ++c) at(row, c) = c + n < cols ? at(row, c + n) : ModelCell{' ', state.erased()};
                    break;
                }
                case 'X': {  // erase n cells from the cursor, which stays
                    const int n = arg(0, 1);
                    expect_whole_wide_characters(col, col + n);
                    for (int c = col; c < cols && c < col + n; ++c) at(row, c) = ModelCell{' ', state.erased()};
                    break;
                }
                case 'K':
                    ASSERT_EQ(arg(0, 0), 0);
                    expect_whole_wide_characters(col, cols);
                    for (int c = col; c < cols; ++c) at(row, c) = ModelCell{' ', state.erased()};
                    break;
                case 'J':
                    ASSERT_EQ(arg(0, 0), 2);
                    for (ModelCell& c : cells) c = ModelCell{' ', state.erased()};
                    break;
                case 'm': {
                    std::vector<int> values;
                    for (int v : p) values.push_back(v < 0 ? 0 : v);
                    sgr(values);
                    break;
                }
                default: ADD_FAILURE() << "unexpected CSI final " << f;
                }
                continue;
            }
            if (b == '\r') {
                col = 0, pending_wrap = false, ++i;
                continue;
            }
            if (b == 0x08) {  // backspace: one column left, never past the first
                ASSERT_FALSE(pending_wrap) << "where a backspace goes after the last column differs";
                col = clamp(col - 1, 0, cols - 1), ++i;
                continue;
            }
            if (b == '\n') {  // index: at the region's bottom its rows move up
                if (row == region_bottom()) scroll_region(1);
                else row = clamp(row + 1, 0, rows - 1);
                pending_wrap = false, ++i;
                continue;
            }
            if (b == 0x0E || b == 0x0F) {
                ASSERT_FALSE(utf8) << "no shifts in UTF-8";
                shifted = b == 0x0E, ++i;
                continue;
            }
            ASSERT_GE(b, 0x20) << "no other control bytes are expected";
            char32_t cp = b;
            if (!utf8) {
                ++i;
                if (b >= 0x80) {
                    cp = charset.high[b - 0x80];
                    ASSERT_NE(cp, 0u) << "a byte the terminal's set lacks";
                } else if (shifted && g1_graphics && b >= 0x5F) {
                    cp = dec_graphics_to_unicode(b);
                }
            } else {
                int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
                if (extra) cp = b & (0x3F >> extra);
                for (int n = 1; n <= extra; ++n) cp = (cp << 6) | (static_cast<std::uint8_t>(bytes[i + n]) & 0x3F);
                i += 1 + extra;
            }
            const int width = utf8 ? code_point_cells(cp) : 1;
            if (width == 0) {  // a combining mark: joins the character before the cursor
                ASSERT_TRUE(col > 0 || pending_wrap) << "a mark with no character before it";
                ModelCell& base = at(row, pending_wrap ? col : col - 1);
                ASSERT_NE(base.ch, WIDE_TAIL) << "the mark of a wide character follows the character";
                auto free_mark = std::find(base.marks.begin(), base.marks.end(), char32_t(0));
                ASSERT_NE(free_mark, base.marks.end()) << "at most three marks";
                *free_mark = cp;
                continue;
            }
            if (pending_wrap) {
                col = 0, row = clamp(row + 1, 0, rows - 1), pending_wrap = false;
            }
            ASSERT_LE(col + width, cols) << "a wide character in the last column";
            // Writing over half of a wide character blanks its other half.
            for (int c = col; c < col + width; ++c) {
                if (at(row, c).ch == WIDE_TAIL) at(row, c - 1) = ModelCell{' ', at(row, c - 1).sgr};
                if (c + 1 < cols && at(row, c + 1).ch == WIDE_TAIL) at(row, c + 1) = ModelCell{' ', at(row, c + 1).sgr};
            }
            at(row, col) = ModelCell{cp, state};
            if (width == 2) at(row, col + 1) = ModelCell{WIDE_TAIL, state};
            if (col + width >= cols) pending_wrap = true, col = cols - 1;
            else col += width;
        }
    }
};

// The SGR state a terminal must be in for an attribute, written independently
// of the encoder's tables.
// (Palette256 and TrueColor are checked by their exact bytes instead.)
bool expected_sgr(std::uint8_t attr, ColorMode mode, TermModel::Sgr& want) {
    constexpr int ANSI_FG[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
    const int fg = attr & 15, bg = attr >> 4;
    want = TermModel::Sgr{};
    switch (mode) {
    case ColorMode::Ansi16:
        want.fg = ANSI_FG[fg], want.bg = ANSI_FG[bg] + 10;
        return true;
    case ColorMode::LinuxConsole:
        want.fg = ANSI_FG[fg], want.bg = ANSI_FG[bg & 7] + 10;
        return true;
    case ColorMode::Mono:
        want.reverse = (attr & 0x77) == 0x70;
        want.underline = (attr & 0x77) == 0x01;
        want.bold = (attr & 8) && (attr & 0x77);
        return true;
    default:
        return false;
    }
}

// What a terminal in this charset shows for a code page byte.
char32_t shown_glyph(std::uint8_t ch, const TermModel& term) {
    if (term.utf8) return code_page_to_unicode(ch);
    const NarrowGlyph n = narrow_glyph(ch, 437, term.charset);
    if (n.dec) return dec_graphics_to_unicode(n.byte);
    return n.byte < 0x80 ? char32_t(n.byte) : term.charset.high[n.byte - 0x80];
}

void expect_terminal_shows(TermModel& term, const TextMemory& text, int rows, ColorMode mode) {
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < SCREEN_COLS; ++c) {
            const Cell cell = text.at(r, c);
            const bool blank = mode == ColorMode::Mono && (cell.attr & 0x77) == 0;
            // A UTF-8 document's cell shows its Unicode glyph (a wide one in two cells).
            const CellGlyph& unicode = text.glyph(r, c);
            const bool draw_unicode = unicode.cp != 0 && term.utf8 && !blank;
            const char32_t glyph = blank ? U' ' : draw_unicode ? unicode.cp : shown_glyph(cell.ch, term);
            ASSERT_EQ(term.at(r, c).ch, glyph) << "row " << r << " col " << c;
            ASSERT_TRUE(term.at(r, c).marks == (draw_unicode ? unicode.marks : std::array<char32_t, 3>{}))
                << "row " << r << " col " << c;
            TermModel::Sgr want;
            if (expected_sgr(cell.attr, mode, want)) {
                ASSERT_TRUE(term.at(r, c).sgr.visible() == want) << "row " << r << " col " << c;
            }
        }
        // The rest of a wider terminal stays blank in the default colours.
        for (int c = SCREEN_COLS; c < term.cols; ++c)
            ASSERT_TRUE(term.at(r, c) == TermModel::ModelCell{}) << "row " << r << " col " << c;
    }
}

TextMemory blank_screen(std::uint8_t attr = 0x07) {
    TextMemory t;
    for (Cell& c : t.cells) c = Cell{' ', attr};
    return t;
}

TEST(TerminalOutput, OnlyChangedCellsAreSent) {
    TerminalOutput enc(OutputOptions{ColorMode::Ansi16, 437, false});
    enc.set_terminal_size(80, 25);
    TextMemory t = blank_screen();
    const std::string first = enc.render(t, 25, 50, 0);
    EXPECT_EQ(first.rfind("\x1b[?25l\x1b[0m\x1b[2J", 0), 0u) << "the first frame clears and draws everything";
    EXPECT_EQ(enc.render(t, 25, 50, 0), "") << "nothing changed, nothing sent";

    t.at(10, 40).ch = 'X';
    EXPECT_EQ(enc.render(t, 25, 50, 0), "\x1b[11;41HX");

    t.at(10, 41).ch = 'Y';
    t.at(10, 43).ch = 'Z';
    EXPECT_EQ(enc.render(t, 25, 50, 0), "Y Z") << "the cursor is already there; a short gap is written again";

    t.at(10, 41).attr = 0x1E;
    EXPECT_EQ(enc.render(t, 25, 50, 0), "\b\b\b\x1b[93;44mY") << "three back, then only the colours that changed";

    t.at(20, 0).ch = 'W';
    EXPECT_EQ(enc.render(t, 25, 50, 0), "\x1b[21H\x1b[37;40mW");
}

// The short forms: a line feed for the row below, reverse video for two
// colours swapped (the status line against the text), and an erase for a run
// of blanks where the terminal fills erased cells with the current colours.
// A row is passed over by its stamp: writing what a row already holds leaves
// its stamp, and a copy of the memory put back (a dialog's screen restored)
// brings back its rows with their old stamps, which the terminal must show.
TEST(TerminalOutput, RowStampsTellChangedRows) {
    TextMemory t = blank_screen();
    t.fill(3, 0, Cell{'a', 0x07}, 10);
    const std::uint64_t stamp = t.row_stamps[3];
    t.fill(3, 0, Cell{'a', 0x07}, 10);
    t.put_run(3, 2, 3, [](int) { return Cell{'a', 0x07}; });
    EXPECT_EQ(t.row_stamps[3], stamp) << "the same cells again";
    t.fill(3, 9, Cell{'b', 0x07}, 1);
    EXPECT_NE(t.row_stamps[3], stamp);
    t.glyph(3, 0).cp = U'\u00e9';
    const std::uint64_t with_glyph = t.row_stamps[3];
    t.fill(3, 0, Cell{'a', 0x07}, 1);
    EXPECT_NE(t.row_stamps[3], with_glyph) << "a cell written over a Unicode glyph changes";
    EXPECT_EQ(t.glyph(3, 0), CellGlyph{});

    TerminalOutput enc(OutputOptions{ColorMode::Ansi16, 437, false});
    enc.set_terminal_size(80, 25);
    TermModel term(80, 25);
    term.play(enc.render(t, 25, 99, 0));
    const TextMemory saved = t;
    for (int r = 2; r < 6; ++r) t.fill(r, 0, Cell{'#', 0x70}, 40);
    term.play(enc.render(t, 25, 99, 0));
    expect_terminal_shows(term, t, 25, ColorMode::Ansi16);
    t = saved;
    term.play(enc.render(t, 25, 99, 0));
    expect_terminal_shows(term, t, 25, ColorMode::Ansi16);
    EXPECT_EQ(enc.render(t, 25, 99, 0), "");
}

TEST(TerminalOutput, ShortFormsForCommonChanges) {
    struct Step {
        const char* what;
        int row, col;
        const char* text;
        std::uint8_t attr;
        const char* with_erase;     // the frame's bytes
        const char* without_erase;  // the same where erasing fills with default colours
    };
    const Step steps[] = {
        {"a first cell", 10, 40, "X", 0x07, "\x1b[11;41HX", "\x1b[11;41HX"},
        {"the row below", 11, 41, "Y", 0x07, "\nY", "\nY"},
        {"swapped colours", 11, 42, "Z", 0x70, "\x1b[7mZ", "\x1b[7mZ"},
        {"and back", 11, 43, "W", 0x07, "\x1b[27mW", "\x1b[27mW"},
        {"a long word", 5, 10, "abcdefghijklmnopqrstuvwxyz", 0x07, "\x1b[6;11Habcdefghijklmnopqrstuvwxyz",
         "\x1b[6;11Habcdefghijklmnopqrstuvwxyz"},
        {"blanked again", 5, 10, "                          ", 0x07, "\x1b[26D\x1b[26X",
         "\x1b[26D                          "},
        {"a run to the row's end", 7, 70, "0123456789", 0x07, "\x1b[8;71H0123456789", "\x1b[8;71H0123456789"},
        {"blanked to the end", 7, 70, "          ", 0x07, "\x1b[8;71H\x1b[K", "\x1b[8;71H          "},
        {"blanks in other colours", 12, 0, "            ", 0x70, "\x1b[13H\x1b[30;47m\x1b[12X",
         "\x1b[13H\x1b[7m            "},
    };
    for (bool erase : {true, false}) {
        SCOPED_TRACE(erase);
        TerminalOutput enc(OutputOptions{ColorMode::Ansi16, 437, false, erase});
        enc.set_terminal_size(80, 25);
        TermModel term(80, 25);
        TextMemory t = blank_screen();
        term.play(enc.render(t, 25, 99, 0));
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            for (int i = 0; step.text[i]; ++i)
                t.at(step.row, step.col + i) = Cell{static_cast<std::uint8_t>(step.text[i]), step.attr};
            const std::string frame = enc.render(t, 25, 99, 0);
            EXPECT_EQ(frame, erase ? step.with_erase : step.without_erase);
            term.play(frame);
            expect_terminal_shows(term, t, 25, ColorMode::Ansi16);
        }
    }
}

// A character typed at the start of a long line moves the rest of the row:
// the terminal's row is shifted and only the new cell and the one that fell
// into the scroll-bar column are written, not the whole row again.
TEST(TerminalOutput, TypingInsideALineShiftsTheRow) {
    TerminalOutput enc(OutputOptions{ColorMode::Ansi16, 437, false});
    enc.set_terminal_size(80, 25);
    TextMemory t = blank_screen();
    const std::string line = "The quick brown fox jumps over the lazy dog and keeps running far away";
    for (std::size_t i = 0; i < line.size(); ++i) t.at(1, 1 + int(i)).ch = static_cast<std::uint8_t>(line[i]);
    t.at(1, 79) = Cell{0xB0, 0x70};  // the window's scroll bar, in its own colours
    TermModel term(80, 25);
    term.play(enc.render(t, 25, 99, 0));
    for (int c = 78; c > 1; --c) t.at(1, c) = t.at(1, c - 1);
    t.at(1, 1).ch = 'X';
    const std::string frame = enc.render(t, 25, 99, 0);
    term.play(frame);
    expect_terminal_shows(term, t, 25, ColorMode::Ansi16);
    EXPECT_NE(frame.find("\x1b[@"), std::string::npos) << frame;
    EXPECT_EQ(frame.find("\xe2\x96\x91"), std::string::npos) << "the scroll-bar cell stays where it is";
    EXPECT_LT(frame.size(), 24u) << frame;
    // And deleting it again shifts back.
    for (int c = 1; c < 78; ++c) t.at(1, c) = t.at(1, c + 1);
    t.at(1, 78).ch = ' ';
    const std::string back = enc.render(t, 25, 99, 0);
    term.play(back);
    expect_terminal_shows(term, t, 25, ColorMode::Ansi16);
    EXPECT_NE(back.find("\x1b[P"), std::string::npos) << back;
    EXPECT_EQ(back.find("\xe2\x96\x91"), std::string::npos) << "the scroll-bar cell stays where it is";
}

// A key typed while the terminal was left in the status line's colours: the
// status fields go first, in those colours, and the text row's shift waits
// for its row, so that the frame changes colours once.
TEST(TerminalOutput, ASmallFrameTakesTheShorterOrder) {
    TerminalOutput enc(OutputOptions{ColorMode::Ansi16, 437, false});
    enc.set_terminal_size(80, 25);
    TextMemory t = blank_screen();
    const std::string line = "alpha beta gamma delta editor window row text line break cursor";
    for (std::size_t i = 0; i < line.size(); ++i) t.at(1, 1 + int(i)).ch = static_cast<std::uint8_t>(line[i]);
    t.at(1, 79) = Cell{0xB0, 0x70};
    const std::string status = "(1) text.txt      Size:10000000 Free:500M        Ins    1";
    for (int c = 0; c < 80; ++c)
        t.at(24, c) = Cell{c < int(status.size()) ? static_cast<std::uint8_t>(status[std::size_t(c)]) : std::uint8_t(' '), 0x70};
    TermModel term(80, 25);
    term.play(enc.render(t, 25, 99, 0));
    t.at(1, 1).attr = 0x70;  // the cursor cell lit
    term.play(enc.render(t, 25, 99, 0));
    t.at(24, 31).ch = '0';  // and a status field changed: the terminal is left in its colours
    term.play(enc.render(t, 25, 99, 0));
    // 'x' typed at the cursor: the row moves right, the lit cell with it; Size and the column change.
    for (int c = 78; c > 1; --c) t.at(1, c) = t.at(1, c - 1);
    t.at(1, 1) = Cell{'x', 0x07};
    t.at(24, 30).ch = '1';
    t.at(24, 58).ch = '2';
    const std::string frame = enc.render(t, 25, 99, 0);
    term.play(frame);
    expect_terminal_shows(term, t, 25, ColorMode::Ansi16);
    const std::size_t shift_at = frame.find("\x1b[@");
    ASSERT_NE(shift_at, std::string::npos) << frame;
    EXPECT_LT(frame.find('2'), shift_at) << "the status fields first: " << frame;
    EXPECT_EQ(std::count(frame.begin(), frame.end(), 'm'), 1) << "one colour change: " << frame;
    EXPECT_LE(frame.size(), 41u) << frame;
}

// A window scrolled up by a row: the terminal scrolls the band in a scroll
// region and only the new row and the cells that differ are written.
TEST(TerminalOutput, AScrolledWindowScrollsInTheTerminal) {
    TerminalOutput enc(OutputOptions{ColorMode::Ansi16, 437, false});
    enc.set_terminal_size(80, 25);
    TextMemory t = blank_screen();
    for (int r = 1; r <= 23; ++r)
        for (int c = 1; c < 70; ++c) t.at(r, c).ch = static_cast<std::uint8_t>('a' + (r * 7 + c) % 26);
    TermModel term(80, 25);
    term.play(enc.render(t, 25, 99, 0));
    for (int dir : {1, -1}) {
        SCOPED_TRACE(dir);
        if (dir > 0) {
            for (int r = 1; r < 23; ++r)
                for (int c = 1; c < 79; ++c) t.at(r, c) = t.at(r + 1, c);
        } else {
            for (int r = 23; r > 1; --r)
                for (int c = 1; c < 79; ++c) t.at(r, c) = t.at(r - 1, c);
        }
        for (int c = 1; c < 79; ++c) t.at(dir > 0 ? 23 : 1, c).ch = 'Q';
        const std::string frame = enc.render(t, 25, 99, 0);
        term.play(frame);
        expect_terminal_shows(term, t, 25, ColorMode::Ansi16);
        EXPECT_NE(frame.find("\x1b[2;24r"), std::string::npos) << "the window's rows as the region";
        EXPECT_NE(frame.find(dir > 0 ? "\n" : "\x1bM"), std::string::npos);
        EXPECT_LT(frame.size(), 200u) << "not the whole window again";
    }
}

TEST(TerminalOutput, ColourForms) {
    struct Case {
        ColorMode mode;
        std::uint8_t attr;
        const char* sgr;
    };
    const Case cases[] = {
        {ColorMode::TrueColor, 0x1E, "\x1b[0;38;2;255;255;85;48;2;0;0;170m"},
        {ColorMode::TrueColor, 0x06, "\x1b[0;38;2;170;85;0;48;2;0;0;0m"},  // brown, not dark yellow
        {ColorMode::Palette256, 0x1E, "\x1b[0;38;5;227;48;5;19m"},
        {ColorMode::Palette256, 0x78, "\x1b[0;38;5;240;48;5;248m"},  // the greys come from the ramp
        {ColorMode::Ansi16, 0x1E, "\x1b[0;93;44m"},
        {ColorMode::Ansi16, 0x9F, "\x1b[0;97;104m"},  // bit 7: a bright background, never blink
        {ColorMode::LinuxConsole, 0x9F, "\x1b[0;97;44m"},
        {ColorMode::Mono, 0x70, "\x1b[0;7m"},
        {ColorMode::Mono, 0x0F, "\x1b[0;1m"},
        {ColorMode::Mono, 0x01, "\x1b[0;4m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode) * 1000 + c.attr);
        TerminalOutput enc(OutputOptions{c.mode, 437, false});
        TextMemory t = blank_screen(0x07);
        t.at(0, 0) = Cell{'A', c.attr};
        const std::string out = enc.render(t, 25, 50, 0);
        EXPECT_NE(out.find(std::string(c.sgr) + "A"), std::string::npos) << out.substr(0, 80);
        EXPECT_EQ(out.find("\x1b[5m"), std::string::npos);
    }
}

TEST(TerminalOutput, GlyphsAreTheCodePages) {
    TerminalOutput enc(OutputOptions{ColorMode::Mono, 437, false});
    TextMemory t = blank_screen();
    t.at(0, 0).ch = 0x01;
    t.at(0, 1).ch = 0xB3;
    t.at(0, 2).ch = 0x00;
    t.at(0, 3).ch = 0xDB;
    const std::string out = enc.render(t, 25, 50, 0);
    EXPECT_NE(out.find("\xe2\x98\xba\xe2\x94\x82 \xe2\x96\x88"), std::string::npos) << "☺│ █";

    TerminalOutput enc850(OutputOptions{ColorMode::Mono, 850, false});
    t.at(0, 0).ch = 0x9B;
    EXPECT_NE(enc850.render(t, 25, 50, 0).find("\xc3\xb8"), std::string::npos) << "ø in 850";
}

// A UTF-8 document's cells carry Unicode glyphs beside their bytes: the glyph
// is sent (a wide one once, for both of its cells), and a cell whose glyph
// alone changed is sent again.
TEST(TerminalOutput, UnicodeGlyphsOfTheSideTable) {
    TerminalOutput enc(OutputOptions{ColorMode::Ansi16, 437, false});
    enc.set_terminal_size(80, 25);
    TextMemory t = blank_screen();
    enc.render(t, 25, 50, 0);
    auto put = [&](int col, std::uint8_t ch, CellGlyph g) {
        t.at(5, col).ch = ch;
        t.glyph(5, col) = g;
    };
    put(10, 0x82, CellGlyph{U'\u00E9', {}});
    put(11, '?', CellGlyph{U'\u4E2D', {}});
    put(12, '?', CellGlyph{WIDE_TAIL, {}});
    put(13, 'e', CellGlyph{U'e', {U'\u0301', 0, 0}});
    put(14, 'x', CellGlyph{});
    EXPECT_EQ(enc.render(t, 25, 50, 0), "\x1b[6;11H\xC3\xA9\xE4\xB8\xAD" "e\xCC\x81x");
    EXPECT_EQ(enc.render(t, 25, 50, 0), "") << "nothing changed, nothing sent";
    put(10, 0x82, CellGlyph{U'\u00EA', {}});  // the same byte, another glyph
    EXPECT_EQ(enc.render(t, 25, 50, 0), "\x1b[5D\xC3\xAA") << "five back: the wide character moved the cursor two";
    // The wide character's right half goes: both cells are written again.
    put(12, 'b', CellGlyph{});
    const std::string out = enc.render(t, 25, 50, 0);
    EXPECT_NE(out.find("\xE4\xB8\xAD" "b"), std::string::npos) << out;
    // Back to code page cells: the glyphs are gone from the terminal too.
    for (int c = 10; c <= 14; ++c) put(c, 'z', CellGlyph{});
    EXPECT_EQ(enc.render(t, 25, 50, 0), "\b\b\bzzzzz");
}

// DEL and the C1 controls (a UTF-8 document's U+009B is a control sequence's
// start in some terminals) never go out as characters: the cell shows its
// code page form, at the cursor's run as elsewhere.
TEST(TerminalOutput, ControlCodePointsAreNeverSent) {
    for (const char32_t cp : {U'\u007F', U'\u0080', U'\u009B', U'\u009F'}) {
        TerminalOutput enc(OutputOptions{ColorMode::Ansi16, 437, false});
        enc.set_terminal_size(80, 25);
        TextMemory t = blank_screen();
        enc.render(t, 25, 50, 0);
        for (int col = 10; col <= 12; ++col) {
            t.at(5, col).ch = col == 11 ? '?' : 'a';
            t.glyph(5, col) = CellGlyph{col == 11 ? cp : U'\u00E9', {}};
        }
        EXPECT_EQ(enc.render(t, 25, 50, 0), "\x1b[6;11H\xC3\xA9?\xC3\xA9") << std::hex << std::uint32_t(cp);
    }
}

// Rows of Unicode glyphs scrolled by one row scroll in the terminal, their
// glyphs with them: only the row that came free is written.
TEST(TerminalOutput, UnicodeRowsScrollWithTheirGlyphs) {
    TerminalOutput enc(OutputOptions{ColorMode::Ansi16, 437, false});
    enc.set_terminal_size(80, 25);
    TextMemory t = blank_screen();
    auto fill = [&](int first_line) {
        for (int r = 1; r <= 20; ++r) {
            const int line = first_line + r;
            for (int c = 0; c < 30; ++c) {
                t.at(r, c).ch = std::uint8_t('a' + (line + c) % 26);
                // Every other row holds accented letters (é and ê by the line).
                t.glyph(r, c) = line % 2 ? CellGlyph{char32_t(0xE9 + line % 3), {}} : CellGlyph{};
            }
        }
    };
    fill(0);
    enc.render(t, 25, 50, 0);
    fill(1);
    const std::string out = enc.render(t, 25, 50, 0);
    EXPECT_NE(out.find("\x1b[2;21r"), std::string::npos) << "a scroll region over the rows";
    EXPECT_LT(out.size(), 200u) << "only the row that came free, not the twenty";
    EXPECT_EQ(enc.render(t, 25, 50, 0), "") << "what the terminal shows is known, glyphs and all";
    t.glyph(5, 3) = CellGlyph{U'\u00F1', {}};
    EXPECT_NE(enc.render(t, 25, 50, 0).find("\xC3\xB1"), std::string::npos);
}

// A UTF-8 document's row laid out from its characters: letters, accented
// ones, wide ones (two cells), letters with combining marks; a wide
// character that would not fit before the scroll bar goes to no cell.
struct UnicodeRow {
    struct Char {
        std::uint8_t byte;  // what the cell's byte says (the code page's guess)
        CellGlyph glyph;    // cp 0: a plain ASCII letter
    };
    std::vector<Char> chars;
    void lay_out(TextMemory& t, int row) const {
        int c = 1;
        for (const Char& ch : chars) {
            const bool wide = ch.glyph.cp != 0 && code_point_cells(ch.glyph.cp) == 2;
            if (c + (wide ? 2 : 1) > 79) break;
            t.at(row, c) = Cell{ch.byte, 0x07};
            t.glyph(row, c++) = ch.glyph;
            if (wide) t.at(row, c) = Cell{'?', 0x07}, t.glyph(row, c++) = CellGlyph{WIDE_TAIL, {}};
        }
        for (; c < 79; ++c) t.at(row, c) = Cell{' ', 0x07}, t.glyph(row, c) = CellGlyph{};
        t.at(row, 79) = Cell{0xB0, 0x70};  // the scroll bar
    }
};

UnicodeRow::Char random_char(std::mt19937& rng) {
    switch (rng() % 6) {
    case 0: return {0x82, CellGlyph{U'\u00E9', {}}};
    case 1: return {'?', CellGlyph{U'\u4E2D', {}}};
    case 2: return {'?', CellGlyph{U'\u3042', {}}};
    case 3: return {'e', CellGlyph{U'e', {U'\u0301', 0, 0}}};
    case 4: return {'?', CellGlyph{U'\u2192', {}}};
    default: return {std::uint8_t('a' + rng() % 26), CellGlyph{}};
    }
}

// Characters typed and deleted inside the rows of a UTF-8 document: a row
// that holds Unicode glyphs is shifted sideways too where no wide character
// is cut (the model fails any insert or delete inside one), and the terminal
// always shows the grid, glyphs and marks included.
TEST(TerminalOutput, UnicodeRowsShiftWithoutCuttingWideCharacters) {
    std::mt19937 rng(21);
    TerminalOutput enc(OutputOptions{ColorMode::Ansi16, 437, false});
    enc.set_terminal_size(80, 25);
    TermModel term(80, 25);
    TextMemory t = blank_screen();
    std::vector<UnicodeRow> rows(25);
    for (int r = 1; r < 24; ++r) {
        for (int n = 20 + int(rng() % 50); n > 0; --n) rows[std::size_t(r)].chars.push_back(random_char(rng));
        rows[std::size_t(r)].lay_out(t, r);
    }
    term.play(enc.render(t, 25, 99, 0));
    int shifts = 0;
    for (int frame = 0; frame < 400; ++frame) {
        for (int e = 1 + int(rng() % 2); e > 0; --e) {
            UnicodeRow& row = rows[std::size_t(1 + rng() % 23)];
            const std::size_t at = row.chars.empty() ? 0 : rng() % row.chars.size();
            if (rng() % 2 == 0 || row.chars.empty()) row.chars.insert(row.chars.begin() + long(at), random_char(rng));
            else row.chars.erase(row.chars.begin() + long(at));
        }
        for (int r = 1; r < 24; ++r) rows[std::size_t(r)].lay_out(t, r);
        const std::string out = enc.render(t, 25, 99, 0);
        shifts += out.find("\x1b[@") != std::string::npos || out.find("\x1b[P") != std::string::npos;
        term.play(out);
        expect_terminal_shows(term, t, 25, ColorMode::Ansi16);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(shifts, 200) << "most edits are shifts";
}

// A letter typed at the start of a row of accented letters costs about what
// it costs in a row of ASCII: the row is shifted, not written again.
TEST(TerminalOutput, TypingInAUnicodeRowCostsAboutWhatAnAsciiRowDoes) {
    std::size_t bytes[2];
    for (bool unicode : {false, true}) {
        TerminalOutput enc(OutputOptions{ColorMode::Ansi16, 437, false});
        enc.set_terminal_size(80, 25);
        TermModel term(80, 25);
        TextMemory t = blank_screen();
        UnicodeRow row;
        const char* words = "caf\x82 na\x8bve se\xa4or d\x82j\x85 vu gr\x81\xe1" "e caf\x82 na\x8bve se\xa4or d\x82j\x85";
        for (const char* w = words; *w; ++w) {
            const auto b = static_cast<std::uint8_t>(*w);
            row.chars.push_back({b, unicode ? CellGlyph{code_page_to_unicode(b), {}} : CellGlyph{}});
        }
        row.lay_out(t, 3);
        term.play(enc.render(t, 25, 99, 0));
        row.chars.insert(row.chars.begin() + 2, {'x', CellGlyph{}});
        row.lay_out(t, 3);
        const std::string out = enc.render(t, 25, 99, 0);
        term.play(out);
        expect_terminal_shows(term, t, 25, ColorMode::Ansi16);
        bytes[unicode] = out.size();
    }
    EXPECT_LE(bytes[1], bytes[0] + 2) << "ASCII row " << bytes[0] << " bytes";
    EXPECT_LE(bytes[0], 20u);
}

TEST(TerminalOutput, HardwareCursorOnlyOnTheGrid) {
    TerminalOutput enc(OutputOptions{ColorMode::Ansi16, 437, false});
    TextMemory t = blank_screen();
    enc.render(t, 25, 50, 0);
    EXPECT_EQ(enc.render(t, 25, 3, 4), "\x1b[4;5H\x1b[?25h");
    EXPECT_EQ(enc.render(t, 25, 3, 4), "");
    EXPECT_EQ(enc.render(t, 25, 25, 0), "\x1b[?25l") << "row 25 is off a 25-row grid";
}

// With every row stamped as sent, a frame is told to be empty from the
// stamps; the cursor still moves, hides and shows as asked, and a row
// written since still goes out.
TEST(TerminalOutput, FramesOfStampedRowsStillMoveHideAndShowTheCursor) {
    TerminalOutput enc(OutputOptions{ColorMode::Ansi16, 437, false});
    enc.set_terminal_size(80, 25);
    TextMemory t = blank_screen();
    t.stamp_all();
    TermModel term(80, 25);
    auto frame = [&](int row, int col) {
        const std::string out = enc.render(t, 25, row, col);
        term.play(out);
        expect_terminal_shows(term, t, 25, ColorMode::Ansi16);
        EXPECT_EQ(term.cursor_visible, row != 99);
        if (row != 99) {
            EXPECT_EQ(std::pair(term.row, term.col), std::pair(row, col));
        }
        return out;
    };
    frame(3, 4);
    EXPECT_EQ(frame(3, 4), "");
    EXPECT_NE(frame(3, 9), "");
    EXPECT_EQ(frame(99, 0), "\x1b[?25l");
    EXPECT_EQ(frame(99, 0), "");
    EXPECT_EQ(frame(3, 9), "\x1b[?25h");
    t.fill(7, 10, Cell{'x', 0x1E}, 3);
    EXPECT_NE(frame(3, 9).find("xxx"), std::string::npos);
    EXPECT_EQ(frame(3, 9), "");
}

TEST(TerminalOutput, SynchronizedFramesAndRowChanges) {
    TerminalOutput enc(OutputOptions{ColorMode::Ansi16, 437, true});
    TextMemory t = blank_screen();
    std::string out = enc.render(t, 25, 50, 0);
    EXPECT_EQ(out.rfind("\x1b[?2026h", 0), 0u);
    EXPECT_EQ(out.substr(out.size() - 8), "\x1b[?2026l");
    EXPECT_EQ(enc.render(t, 25, 50, 0), "") << "no empty synchronized frames";
    out = enc.render(t, 50, 50, 0);
    EXPECT_NE(out.find("\x1b[2J"), std::string::npos) << "a new row count redraws whole";
}

TEST(TerminalOutput, SmallTerminalShowsOnlyANotice) {
    TerminalOutput enc(OutputOptions{ColorMode::Ansi16, 437, false});
    enc.set_terminal_size(70, 20);
    TextMemory t = blank_screen();
    t.at(0, 0).ch = 'Q';
    const std::string out = enc.render(t, 25, 3, 3);
    EXPECT_EQ(out, "\x1b[0m\x1b[2J\x1b[1HTandrix Editor needs a terminal of 80 x 25; this one is 70 x 20.\x1b[?25l");
    using Lines = std::vector<std::string>;
    EXPECT_EQ(TerminalOutput::small_terminal_notice(25, 20, 20),
              (Lines{"Tandrix Editor needs", "a terminal of 80 x", "25; this one is 20 x", "20."}));
    EXPECT_EQ(TerminalOutput::small_terminal_notice(50, 6, 3), (Lines{"Tandri", "x", "Editor"}))
        << "a word wider than the terminal is cut; no more lines than rows";
    {
        TerminalOutput narrow(OutputOptions{ColorMode::Ansi16, 437, false});
        narrow.set_terminal_size(30, 20);
        TermModel term(30, 20);
        term.play(narrow.render(t, 25, 3, 3));
        std::string shown;
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 30; ++c) shown += char(term.at(r, c).ch);
            shown += '|';
        }
        EXPECT_EQ(shown, "Tandrix Editor needs a        |terminal of 80 x 25; this one |is 30 x 20.                   |"
                         "                              |");
    }
    t.at(0, 1).ch = 'R';
    EXPECT_EQ(enc.render(t, 25, 3, 3), "") << "nothing else while too small";

    enc.set_terminal_size(80, 25);
    TermModel term(80, 25);
    term.play(enc.render(t, 25, 3, 3));
    expect_terminal_shows(term, t, 25, ColorMode::Ansi16);
    EXPECT_TRUE(term.cursor_visible);
}

// A terminal that is not in UTF-8: Latin-1 letters as their bytes, lines and
// blocks from the DEC graphics set, the rest as ASCII; only bytes the
// terminal's set has are sent.
TEST(TerminalOutput, TerminalsNotInUtf8) {
    for (const char* codeset : {"ISO-8859-1", "ANSI_X3.4-1968"}) {
        SCOPED_TRACE(codeset);
        TerminalOutput enc(OutputOptions{ColorMode::Ansi16, 437, false});
        enc.set_charset(terminal_charset(codeset));
        enc.set_terminal_size(80, 25);
        TermModel term(80, 25);
        term.utf8 = false;
        term.charset = terminal_charset(codeset);
        term.g1_graphics = true;  // as the start sequence leaves it
        TextMemory t = blank_screen();
        const std::uint8_t line[] = {0xC9, 0xCD, 0xBB, 'a', 0x82, 0x9C, 0xB0, 0xDB, 0x1B, 0xB3, 0x00, 0xF8};
        std::mt19937 rng(5);
        for (int frame = 0; frame < 60; ++frame) {
            for (int e = int(rng() % 30); e > 0; --e)
                t.at(int(rng() % 25), int(rng() % 80)) = Cell{line[rng() % std::size(line)], std::uint8_t(rng() % 2 ? 0x07 : 0x1E)};
            const std::string out = enc.render(t, 25, 99, 0);
            term.play(out);
            expect_terminal_shows(term, t, 25, ColorMode::Ansi16);
            if (HasFatalFailure()) return;
        }
    }
}

// Random edits, frame after frame, in every colour mode: the model of the
// terminal always ends up showing exactly the text memory, with the cursor
// where it belongs.
TEST(TerminalOutput, RandomFramesLeaveTheTerminalShowingTheGrid) {
    const std::uint8_t attrs[] = {0x07, 0x70, 0x0F, 0x01, 0x00, 0x1E, 0x9F, 0x4E, 0x78, 0x17};
    const std::uint8_t chars[] = {' ', 'a', 'Z', 0x00, 0x01, 0xB3, 0xDB, 0xE1, 0x82, 0x1B};
    std::mt19937 rng(99);
    for (ColorMode mode : {ColorMode::Ansi16, ColorMode::LinuxConsole, ColorMode::Mono, ColorMode::Palette256})
    for (bool erase : {true, false})
    for (int width : {80, 100}) {
        SCOPED_TRACE(int(mode) * 10 + erase);
        SCOPED_TRACE(width);
        TerminalOutput enc(OutputOptions{mode, 437, false, erase});
        enc.set_terminal_size(width, 50);
        TermModel term(width, 50);
        TextMemory t = blank_screen();
        int rows = 25;
        for (int frame = 0; frame < 150; ++frame) {
            const int edits = rng() % 4 == 0 ? 400 : int(rng() % 12);
            for (int e = 0; e < edits; ++e) {
                Cell& c = t.at(int(rng() % std::uint32_t(rows)), int(rng() % 80));
                c.ch = chars[rng() % std::size(chars)];
                c.attr = attrs[rng() % std::size(attrs)];
            }
            // A character typed or deleted inside a line: the rest of the row
            // moves sideways by one to three cells.
            if (rng() % 2 == 0) {
                const int sr = int(rng() % std::uint32_t(rows));
                const int at = int(rng() % 60);
                const int k = 1 + int(rng() % 3);
                if (rng() % 2 == 0) {
                    for (int c = 78; c >= at + k; --c) t.at(sr, c) = t.at(sr, c - k);
                } else {
                    for (int c = at; c + k <= 78; ++c) t.at(sr, c) = t.at(sr, c + k);
                }
                t.at(sr, at).ch = 'a' + rng() % 26;
            }
            // A window scrolled by one row: a band of rows moves up or down
            // (columns 1 to 78), a new row comes in.
            if (rng() % 4 == 0) {
                const int band_top = 1 + int(rng() % 5);
                const int band_bottom = band_top + 5 + int(rng() % std::uint32_t(rows - band_top - 6));
                const bool up = rng() % 2 == 0;
                if (up) {
                    for (int r2 = band_top; r2 < band_bottom; ++r2)
                        for (int c = 1; c < 79; ++c) t.at(r2, c) = t.at(r2 + 1, c);
                } else {
                    for (int r2 = band_bottom; r2 > band_top; --r2)
                        for (int c = 1; c < 79; ++c) t.at(r2, c) = t.at(r2 - 1, c);
                }
                for (int c = 1; c < 79; ++c) t.at(up ? band_bottom : band_top, c).ch = 'a' + rng() % 26;
            }
            // Two windows of a split screen scrolled at once, the opposite
            // ways: the band that saves more is scrolled.
            if (rng() % 8 == 0) {
                const int split = rows / 2;
                for (int r2 = 1; r2 < split - 1; ++r2)
                    for (int c = 1; c < 79; ++c) t.at(r2, c) = t.at(r2 + 1, c);
                for (int r2 = rows - 2; r2 > split + 1; --r2)
                    for (int c = 1; c < 79; ++c) t.at(r2, c) = t.at(r2 - 1, c);
                for (int c = 1; c < 79; ++c) {
                    t.at(split - 1, c).ch = 'a' + rng() % 26;
                    t.at(split + 1, c).ch = 'A' + rng() % 26;
                }
            }
            // A run along a row, as a status line redraw makes.
            const int r = int(rng() % std::uint32_t(rows));
            for (int c = int(rng() % 40), n = int(rng() % 40); n > 0; --n, ++c) t.at(r, c).ch = 'a' + rng() % 26;
            if (frame == 70) rows = 50;
            const int cursor_row = rng() % 3 == 0 ? int(rng() % std::uint32_t(rows)) : 99;
            const int cursor_col = int(rng() % 80);
            term.play(enc.render(t, rows, cursor_row, cursor_col));
            expect_terminal_shows(term, t, rows, mode);
            ASSERT_EQ(term.cursor_visible, cursor_row != 99) << "frame " << frame;
            if (cursor_row != 99) {
                ASSERT_EQ(term.row, cursor_row);
                ASSERT_EQ(term.col, cursor_col);
            }
            if (HasFatalFailure()) return;
        }
    }
}

// A frame that shifts a row starts from where the last frame left the
// cursor: a move there that writes the cells it passes over must write what
// the terminal shows before the shift, not the shifted row.
TEST(TerminalOutput, ARowShiftComesBeforeAnyCellOfThatRow) {
    for (int line_end = 40; line_end < 68; ++line_end) {
        SCOPED_TRACE(line_end);
        TerminalOutput enc(OutputOptions{ColorMode::Ansi16, 437, false});
        enc.set_terminal_size(80, 25);
        TermModel term(80, 25);
        TextMemory t = blank_screen();
        for (int c = 1; c < line_end; ++c) t.at(1, c).ch = std::uint8_t('0' + c % 10);
        for (int c = 70; c < 80; ++c) t.at(1, c).ch = std::uint8_t('A' + c % 7);  // a tail that stays in place
        t.at(24, line_end - 2).ch = 'x';  // the last cell written: the cursor stays beside it
        term.play(enc.render(t, 25, 99, 0));
        for (int c = line_end; c > 1; --c) t.at(1, c) = t.at(1, c - 1);
        t.at(1, 1).ch = 'Q';
        term.play(enc.render(t, 25, 99, 0));
        expect_terminal_shows(term, t, 25, ColorMode::Ansi16);
        if (HasFatalFailure()) return;
    }
}

// The editor itself as the source of frames: keys go in through the real main
// loop, several at a time as a fast typist or a paste delivers them, and after
// each batch the frame is played into the model, which must show the screen.
struct EditorFrames : test::EditorHarness {
    TerminalOutput enc{OutputOptions{ColorMode::Ansi16, 437, false}};
    TermModel term{80, 25};
    int frames = 0;
    EditorFrames() { enc.set_terminal_size(80, 25); }
    // Queues one batch of keys, then a frame taken when the editor waits.
    void batch(const std::vector<KeyEvent>& ks) {
        if (!ks.empty()) platform().keys_together(ks);
        platform().check([this] {
            const HeadlessPlatform& p = platform();
            term.play(enc.render(p.text, 25, p.hw_cursor_row(), p.hw_cursor_col()));
            expect_terminal_shows(term, p.text, 25, ColorMode::Ansi16);
            ASSERT_FALSE(::testing::Test::HasFatalFailure()) << "frame " << frames << "\n" << screen();
            ++frames;
        });
    }
};

// `n` lines of `width` characters ending "...lazy dog 0123456789.", numbered.
std::string numbered_lines(int n, bool last_break, int width = 66) {
    std::string s;
    for (int i = 1; i <= n; ++i) {
        std::string line = "line " + std::to_string(i) + " the quick brown fox jumps over";
        const std::string tail = " the lazy dog 0123456789.";
        line.resize(std::size_t(width) - tail.size(), ' ');
        s += line + tail;
        if (i < n || last_break) s += "\r\n";
    }
    return s;
}

// Moving to the end and back and typing at once: the row's shift must not
// come after a cell written as part of a cursor move.
TEST(TerminalOutput, EditorFramesWithSeveralKeysEach) {
    using namespace test::keys;
    for (int width = 56; width <= 78; ++width) {
        SCOPED_TRACE(width);
        EditorFrames f;
        f.write_file("a.txt", numbered_lines(22, false, width));
        f.batch({});
        f.batch({CTRL_END});
        f.batch({CTRL_HOME, KeyEvent{0x10, 'Q'}});
        f.batch({CTRL_END, CTRL_HOME, KeyEvent{0x10, 'Q'}});
        f.start_and_run({"a.txt"});
        EXPECT_EQ(f.frames, 4);
        if (HasFatalFailure()) return;
    }
}

// Menus, dialogs and the help put their boxes over the text and take them
// away again (the screen under them saved and put back whole), in a code-page
// and in a UTF-8 document: every frame must still show the screen.
TEST(TerminalOutput, EditorFramesThroughMenusDialogsAndHelp) {
    using namespace test::keys;
    const KeyEvent MENU{0x44, 0x00};  // F10
    for (const char* text : {"one two three\r\nfour five\r\n", "café → naïve\n日本語 text\nGrüße\n"}) {
        SCOPED_TRACE(text);
        EditorFrames f;
        std::string body;
        for (int i = 0; i < 30; ++i) body += text;
        f.write_file("a.txt", body);
        f.batch({});
        int batches = 1;
        const std::vector<std::vector<KeyEvent>> script = {
            {MENU}, {RIGHT}, {RIGHT, DOWN}, {ESC}, {ESC}, {F1}, {PGDN}, {ESC}, {CTRL_F},
            {KeyEvent{0x1E, 'a'}}, {ESC}, {CTRL_O}, {test::keys::TAB}, {ESC}, {DOWN, KeyEvent{0x1E, 'q'}}, {MENU},
            {ESC, ESC}, {CTRL_END}, {CTRL_HOME}};
        for (const std::vector<KeyEvent>& ks : script) {
            f.batch(ks);
            ++batches;
        }
        f.start_and_run({"a.txt"});
        EXPECT_EQ(f.frames, batches);
        if (HasFatalFailure()) return;
    }
}

TEST(TerminalOutput, EditorFramesFromRandomKeyBatches) {
    using namespace test::keys;
    const KeyEvent moves[] = {RIGHT, LEFT, UP, DOWN, HOME, END, PGDN, KeyEvent{0x49, 0xE0}, CTRL_END,
                              CTRL_HOME, CTRL_LEFT, CTRL_RIGHT, DEL, BACKSPACE, ENTER, test::keys::TAB};
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        EditorFrames f;
        f.write_file("a.txt", numbered_lines(40, seed % 2 == 0));
        f.batch({});
        for (int b = 0; b < 120; ++b) {
            std::vector<KeyEvent> ks;
            for (int n = 1 + int(rng() % 5); n > 0; --n) {
                if (rng() % 3 == 0) ks.push_back(KeyEvent{0x1E, std::uint8_t('a' + rng() % 26)});
                else ks.push_back(moves[rng() % std::size(moves)]);
            }
            f.batch(ks);
        }
        f.start_and_run({"a.txt"});
        EXPECT_EQ(f.frames, 121);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace tdx
