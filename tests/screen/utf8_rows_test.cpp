// UTF-8 documents on the screen: a character is drawn as its Unicode glyph
// (wide ones in two cells, combining marks with the letter before them, an
// invalid byte as its code page glyph in reverse video), and the break rule
// counts a character as one cell (two for a wide one). The same bytes in a
// code-page document show as they always did.
#include <gtest/gtest.h>

#include <random>

#include "screen/window_fixture.h"

namespace tdx {
namespace {

using test::WindowFixture;

struct Utf8Window : WindowFixture {
    explicit Utf8Window(bool utf8 = true) { ed.doc().utf8 = utf8; }
    // Row starts of the whole text as offsets, by the break rule.
    std::vector<std::uint64_t> rows() {
        std::vector<std::uint64_t> out;
        const Document& d = doc();
        const RowParams params = row_params(ed);
        for (TextPos p = d.text_start; p <= d.text_end; p = next_row_start(ed.text, d, p, params)) {
            // The rule in memory and byte by byte agree on every row.
            EXPECT_EQ(next_row_start(ed.text, d, p, params), next_row_start_by_bytes(ed.text, d, p, params))
                << "at " << p - d.text_start;
            out.push_back(p - d.text_start);
        }
        return out;
    }
    // Screen row r of the window as the terminal shows it, blanks at the end removed.
    std::string shown(int r) const {
        std::string s = p.screen_row(r);
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
};

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(Utf8Rows, DrawnAsUnicodeGlyphs) {
    Utf8Window f;
    f.ed.settings.paragraph_mark = ' ';
    f.load("caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87 e\xCC\x81 \xE2\x86\x92\r\nx\x80y");
    EXPECT_EQ(f.shown(1).substr(0, 22), " caf\xC3\xA9 中文 e\xCC\x81 → ") << "(the window's left edge first)";
    // A wide character fills two cells; the mark joins the letter's cell.
    EXPECT_EQ(f.p.text.glyph(1, 6).cp, U'\u4E2D');
    EXPECT_EQ(f.p.text.glyph(1, 7).cp, WIDE_TAIL);
    EXPECT_EQ(f.p.text.glyph(1, 11).cp, U'e');
    EXPECT_EQ(f.p.text.glyph(1, 11).marks[0], U'\u0301');
    EXPECT_EQ(f.p.text.glyph(1, 12).cp, 0u) << "the blank after it is a plain cell";
    // An invalid byte: its code page glyph (0x80 is Ç) in reverse video.
    EXPECT_EQ(f.shown(2).substr(0, 5), " xÇy");
    EXPECT_NE(f.p.text.at(2, 2).attr, f.p.text.at(2, 1).attr);
    EXPECT_EQ(f.p.text.at(2, 2).attr, std::uint8_t(((f.p.text.at(2, 1).attr & 7) << 4) | ((f.p.text.at(2, 1).attr >> 4) & 7)));

    // The same bytes in a code-page document: a byte a cell, no glyphs.
    Utf8Window cp(false);
    cp.ed.settings.paragraph_mark = ' ';
    cp.load("caf\xC3\xA9 x");
    EXPECT_EQ(cp.shown(1).substr(0, 12), " caf├⌐ x");
    for (int c = 0; c < SCREEN_COLS; ++c) EXPECT_EQ(cp.p.text.glyph(1, c).cp, 0u);
}

TEST(Utf8Rows, TheCursorLightsTheWholeCharacter) {
    Utf8Window f;
    f.load("a\xE4\xB8\xAD" "b");
    f.put_cursor(1);
    locate_cursor(f.ed);
    draw_row(f.ed, 1);
    EXPECT_EQ(f.roles(1, 1, 4), ".HH.") << "both cells of the wide character";
}

TEST(Utf8Rows, BreakRuleCountsCharactersAsCells) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::uint64_t> rows;
    };
    const std::string e = "\xC3\xA9";           // é: 2 bytes, 1 cell
    const std::string wide = "\xE4\xB8\xAD";    // 中: 3 bytes, 2 cells
    const std::string marked = "e\xCC\x81";     // e + combining acute: 3 bytes, 1 cell
    // (The last row holds the end mark: its start is the last listed.)
    const Case cases[] = {
        // 77 characters a row, whatever their bytes.
        {"a long unbroken line of two-byte letters", repeat(e, 200), {0, 154, 308}},
        {"letters with combining marks", repeat(marked, 100), {0, 231}},
        // 38 wide characters fill 76 cells: the 39th does not fit in 77.
        {"wide characters at the right edge", repeat(wide, 40), {0, 114}},
        {"a wide character after 76 letters", repeat("a", 76) + wide + "b", {0, 76}},
        {"words wrap at the blank", repeat(e, 70) + " " + repeat(e, 10), {0, 141}},
        {"an invalid byte is one cell", repeat("\xFF", 80), {0, 77}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Utf8Window f;
        f.load(c.text);
        EXPECT_EQ(f.rows(), c.rows);
    }
    // A code-page document cuts the same bytes a byte a cell.
    Utf8Window cp(false);
    cp.load(repeat(e, 200));
    EXPECT_EQ(cp.rows(), (std::vector<std::uint64_t>{0, 77, 154, 231, 308, 385}));
}

TEST(Utf8Rows, LongTextCutInMemoryMatchesTheRuleByBytes) {
    // Far longer than a row's reach, so that most rows are cut in memory.
    std::mt19937 gen(7);
    const char* pieces[] = {"a", "b", " ", " ", "\xC3\xA9", "\xE2\x86\x92", "\xE4\xB8\xAD", "e\xCC\x81",
                            "\xF0\x9F\x98\x80", "\xFF", "\r\n", "\t", "\xE2\x86"};
    std::string text;
    while (text.size() < 30000) text += pieces[gen() % std::size(pieces)];
    for (const std::uint8_t ww : {0, 2}) {
        SCOPED_TRACE(int(ww));
        Utf8Window f;
        f.ed.settings.word_wrap = ww;
        f.ed.window.wrap_width = wrap_width_for(f.ed, f.doc());
        f.load(text);
        const std::vector<std::uint64_t> rows = f.rows();
        ASSERT_GT(rows.size(), 100u);
        // Every row starts on a character: stepping back over rows finds the same rows.
        for (const std::size_t pick : {rows.size() / 2, rows.size() - 3}) {
            f.doc().row_start[1] = f.doc().text_start + rows[pick];
            ASSERT_TRUE(scroll_back_rows(f.ed, 5));
            EXPECT_EQ(f.doc().row_start[1] - f.doc().text_start, rows[pick - 5]);
        }
    }
}

}  // namespace
}  // namespace tdx

namespace tdx {
namespace {

// Scrolling moves the window's cells in the text memory: their Unicode glyphs
// move with them, so that the rows show what drawing them afresh shows.
TEST(Utf8Rows, ScrolledRowsKeepTheirGlyphs) {
    test::WindowFixture f;
    f.doc().utf8 = true;
    std::string text;
    for (int i = 0; i < 60; ++i) text += std::string(std::size_t(i % 7), 'a') + "\xC3\xA9\xE4\xB8\xAD " + std::to_string(i) + "\r\n";
    f.load(text);
    const int n = text_rows(f.ed);
    for (int i = 0; i < n + 10; ++i) move_cursor(f.ed, scan::DOWN);  // the window scrolls a row at a time
    for (int i = 0; i < 5; ++i) move_cursor(f.ed, scan::UP);
    for (int i = 0; i < n; ++i) move_cursor(f.ed, scan::UP);
    // The window's cells (the scroll bar beside them is not the window's).
    auto window_cells = [&] {
        std::vector<std::pair<std::uint8_t, CellGlyph>> cells;
        for (int r = 1; r <= n; ++r)
            for (int c = 1; c <= 78; ++c) cells.emplace_back(f.p.text.at(r, c).ch, f.p.text.glyph(r, c));
        return cells;
    };
    const auto scrolled = window_cells();
    redraw_window(f.ed);
    EXPECT_TRUE(scrolled == window_cells());
    EXPECT_NE(f.p.screen_row(1).find("\xC3\xA9\xE4\xB8\xAD"), std::string::npos);
}

}  // namespace
}  // namespace tdx
