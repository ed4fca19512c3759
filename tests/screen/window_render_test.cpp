// Drawing rows and windows: the cell of each kind of byte, the cursor and
// selection highlight, sideways scroll, single-row scrolls against full
// redraws, the scroll bar, and both windows of a split screen.
#include <gtest/gtest.h>

#include <random>

#include "screen/split_screen.h"
#include "screen/window_fixture.h"

namespace tdx {
namespace {

using test::WindowFixture;

std::string rep(char c, int n) { return std::string(std::size_t(n), c); }

std::string lines(int count) {
    std::string t;
    for (int i = 1; i <= count; ++i) t += "line " + std::to_string(i) + "\r\n";
    return t;
}

TEST(DrawRow, DrawsEachKindOfCell) {
    struct Case {
        const char* name;
        std::string text;
        std::uint8_t word_wrap;
        std::string row1;  // screen columns 1-78
    };
    const std::string blank78 = rep(' ', 78);
    auto padded = [](std::string s) {
        s.resize(78, ' ');
        return s;
    };
    // Cells count from 0. In "abcde\tf\x01" the tab at 5 runs to the stop at 8, so f is cell 8 and
    // the caret pair 9 and 10. With word_wrap 2 the line is not cut at 77: 75 letters and a tab to
    // 80 leave three blanks in the 78 visible cells, and x falls outside.
    const std::vector<Case> cases = {
        {"empty document: the end mark", "", 0, padded("\x1B")},
        {"tab from column 5 to 7, caret pair, paragraph mark", "abcde\tf\x01\r\n", 0,
         padded("abcde   f^A\x14")},
        {"lone CR as caret M", "a\rb", 0, padded("a^Mb\x1B")},
        {"form feed: dots as wide as the wrap width", "\x0C", 0, rep('.', 77) + " "},
        {"a tab crossing the window edge is cut", rep('a', 75) + "\tx", 2, rep('a', 75) + "   "},
        {"a caret pair at the edge loses its second cell", rep('a', 77) + "\x01", 2, rep('a', 77) + "^"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowFixture f;
        f.ed.settings.paragraph_mark = 0x14;
        f.ed.settings.word_wrap = c.word_wrap;
        // The wrap width follows from word_wrap, and load lays out the rows with it, so both must
        // be set before the text is loaded.
        f.ed.window.wrap_width = wrap_width_for(f.ed, f.doc());
        f.load(c.text);
        EXPECT_EQ(f.cells(1), c.row1);
        EXPECT_TRUE(f.has_role(1, 0, ColorRole::Box)) << "the left margin";
    }
}

TEST(DrawRow, SidewaysScrollHidesColumnsButNotFormFeeds) {
    WindowFixture f;
    f.ed.settings.word_wrap = 2;
    f.ed.window.wrap_width = 250;
    f.load("0123456789\tab\r\n\x0C" "x");
    f.doc().hscroll = 12;
    redraw_window(f.ed);
    // The tab runs from text column 10 to 15: four blanks show at the left.
    EXPECT_EQ(f.row_text(1), "    ab");
    EXPECT_EQ(f.cells(2), rep('.', 78)) << "min(W, last_view_column + 1) dots from the first cell";
    EXPECT_EQ(f.row_text(3), "") << "x lies left of the window";
}

TEST(DrawRow, HighlightsTheCursorCell) {
    WindowFixture f;
    f.load("ab\tcd\r\nxy\r\n");
    struct Case {
        const char* name;
        std::uint64_t cursor;
        int wanted;
        int row;
        std::string roles;  // columns 1-12
    };
    // The tab is offset 2, c and d are 3 and 4, the first line break 5. The tab covers cells 2 to
    // 7, c and d 8 and 9, which puts the break in cell 10. In xy the break is cell 2, but with the
    // wanted column 9 the highlight goes to cell 9 instead.
    const std::vector<Case> cases = {
        {"a letter", 1, 1, 1, ".H.........."},
        {"every blank of a tab", 2, 2, 1, "..HHHHHH...."},
        {"the line-break cell", 5, 10, 1, "..........H."},
        {"the wanted column past a short row", 9, 9, 2, ".........H.."},
        {"the end mark", 11, 0, 3, "H..........."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.doc().cursor = f.doc().text_start + c.cursor;
        // Only the row matters here: the column is 0 in every case, and the lit cell comes from
        // the cursor offset and wanted_column.
        f.ed.window.cursor_cell = ScreenPos{std::uint8_t(c.row), 0};
        f.ed.window.wanted_column = std::uint8_t(c.wanted);
        draw_cursor_row(f.ed);
        EXPECT_EQ(f.roles(c.row, 1, 12), c.roles);
        draw_cursor_row_plain(f.ed);
        EXPECT_EQ(f.roles(c.row, 1, 12), rep('.', 12)) << "the suppressed variant";
    }
}

TEST(DrawRow, HighlightsTheSelectionAndNoWantedColumnWithIt) {
    WindowFixture f;
    f.load("abcdef\r\nxy");
    // Offsets 2 to 6 come out as cells 2 to 6: c, d, e, f and the line break. The cursor is on
    // that break with the wanted column at 20, past the row's end, which without a selection would
    // light cell 20.
    f.ed.selection.sel_start = f.doc().text_start + 2;
    f.ed.selection.sel_end = f.doc().text_start + 6;  // d..f and the line break
    f.doc().cursor = f.doc().text_start + 6;
    f.ed.window.cursor_cell = ScreenPos{1, 6};
    f.ed.window.wanted_column = 20;
    draw_cursor_row(f.ed);
    EXPECT_EQ(f.roles(1, 1, 24), "..HHHHH................." ) << "no highlight at the wanted column with a selection";
}

// Rows read from memory (in place, or copied out round the gap) are drawn
// cell for cell, glyph for glyph, as the same rows drawn a byte at a time:
// every kind of byte, both encodings, the cursor, a selection, sideways scroll.
TEST(DrawRow, RowsDrawnFromMemoryMatchTheRowsDrawnByBytes) {
    std::mt19937 rng(11);
    const char* pieces[] = {"word", "a", " ", "  ", "\t", "\r\n", "\n", "\r", "\f", "\x01", "\x7f",
                            "\xC3\xA9", "e\xCC\x81", "\xE2\x86\x92", "\xE4\xB8\xAD", "\xFF", "\xCC\x81",
                            "longwordwithnoblankinsideitatallgoingon"};
    // Twelve rounds pair each value of round % 4 with each of round % 3 once. The first picks
    // encoding, line-break rule and sideways scroll, the second whether there is a selection, so
    // the four rounds with one (1, 4, 7, 10) each have a different remainder by 4.
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        WindowFixture f;
        const bool utf8 = round % 2 == 0;
        f.doc().utf8 = utf8;
        f.doc().lf_breaks = round % 4 == 0;
        std::string text;
        while (text.size() < 6000) text += pieces[rng() % std::size(pieces)];
        f.load(text);
        Document& d = f.doc();
        d.cursor = d.text_start + rng() % (d.text_end - d.text_start);
        // Inserting puts the gap at the cursor, so that a row can lie across it and has to be
        // copied out before it is drawn.
        ASSERT_TRUE(f.ed.text.insert_byte('g'));  // the gap somewhere inside
        d.hscroll = std::uint16_t(std::array{0, 0, 3, 90}[round % 4]);
        if (round % 3 == 1) {
            f.ed.selection.sel_start = d.text_start + rng() % 3000;
            f.ed.selection.sel_end = f.ed.selection.sel_start + rng() % 400;
        }
        const int rows = text_rows(f.ed);
        for (TextPos top = d.text_start; top < d.text_end;) {
            d.row_start[1] = top;
            // Each entry is computed from the one before, so the loop has to go upwards from the
            // row set as the top.
            for (int n = 1; n <= rows; ++n) compute_next_row_start(f.ed, n);
            d.cursor = std::min(d.text_end, top + rng() % 500);
            f.ed.window.wanted_column = std::uint8_t(rng() % 80);
            f.ed.window.suppress_cursor = rng() % 4 == 0;
            for (int n = 1; n <= rows; ++n) {
                const int r = window_screen_row(f.ed, n);
                // The byte-by-byte drawing is the reference. Its cells are saved and then
                // overwritten with a marker, because draw_row writes to the same place: a cell it
                // failed to write would otherwise keep the reference value and pass.
                draw_row_by_bytes(f.ed, n);
                std::array<Cell, SCREEN_COLS> cells;
                std::array<CellGlyph, SCREEN_COLS> glyphs;
                for (int c = 0; c < SCREEN_COLS; ++c) cells[std::size_t(c)] = f.p.text.at(r, c), glyphs[std::size_t(c)] = f.p.text.glyph(r, c);
                for (int c = 1; c <= d.last_view_column + 1; ++c) f.p.text.at(r, c) = Cell{'#', 0x77};
                draw_row(f.ed, n);
                for (int c = 0; c < SCREEN_COLS; ++c) {
                    const Cell& want = cells[std::size_t(c)];
                    const Cell& got = f.p.text.at(r, c);
                    ASSERT_EQ(want, got) << "row " << n << " at " << d.row_start[n] - d.text_start << ", column " << c
                                         << ": " << int(want.ch) << "/" << int(want.attr) << " against "
                                         << int(got.ch) << "/" << int(got.attr);
                    ASSERT_EQ(glyphs[std::size_t(c)], f.p.text.glyph(r, c)) << "row " << n << ", column " << c;
                }
            }
            // With 23 rows the next window starts at row 12 of this one, so successive windows
            // overlap by about half. Near the end of the text that entry may not lie beyond top; a
            // step of one byte then keeps the loop moving until it ends.
            top = d.row_start[rows / 2 + 1] > top ? d.row_start[rows / 2 + 1] : top + 1;
        }
    }
}

TEST(LargeType, RowsGoToLargeCellsOfTheirWindow) {
    struct Case {
        ScreenLayout layout;
        bool split;
        int window, current;
        bool large;
        WindowGeometry expected;
    };
    // first_row and rows count large rows when large is set, while cell_top and cell_bottom count
    // ordinary rows. Window 2 in large type is large rows 7 to 11 and ordinary rows 13 to 23: five
    // rows of double height within eleven.
    auto geo = [](int first_row, int rows, bool large, int first_col, int top, int bottom, int status) {
        WindowGeometry g;
        g.first_row = first_row;
        g.rows = rows;
        g.large = large;
        g.first_col = first_col;
        g.cell_top = top;
        g.cell_bottom = bottom;
        g.status_row = status;
        return g;
    };
    // A split window's status row depends on which document is current: window 1 has 12 when it
    // is, and 0 when window 2 is. The last case keeps the large layout but passes large as false,
    // and gets the same geometry as window 2 of a 25-line screen.
    const std::vector<Case> cases = {
        {ScreenLayout::Lines25, false, 1, 1, false, geo(1, 23, false, 1, 1, 23, 24)},
        {ScreenLayout::Lines25, true, 1, 1, false, geo(1, 11, false, 1, 1, 11, 12)},
        {ScreenLayout::Lines25, true, 1, 2, false, geo(1, 11, false, 1, 1, 11, 0)},
        {ScreenLayout::Lines25, true, 2, 2, false, geo(13, 11, false, 1, 13, 23, 24)},
        {ScreenLayout::Lines50, true, 2, 1, false, geo(26, 23, false, 1, 26, 48, 49)},
        {ScreenLayout::Lines43, false, 1, 1, false, geo(1, 41, false, 1, 1, 41, 42)},
        {ScreenLayout::LargeType, false, 1, 1, true, geo(1, 11, true, 0, 1, 23, 24)},
        {ScreenLayout::LargeType, true, 2, 2, true, geo(7, 5, true, 0, 13, 23, 24)},
        {ScreenLayout::LargeType, true, 2, 1, false, geo(13, 11, false, 1, 13, 23, 24)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.layout) << " split " << c.split << " window " << c.window);
        const WindowGeometry g = compute_window_geometry(c.layout, c.split, c.window, c.current, c.large);
        EXPECT_EQ(g.first_row, c.expected.first_row);
        EXPECT_EQ(g.rows, c.expected.rows);
        EXPECT_EQ(g.large, c.expected.large);
        EXPECT_EQ(g.first_col, c.expected.first_col);
        EXPECT_EQ(g.cell_top, c.expected.cell_top);
        EXPECT_EQ(g.cell_bottom, c.expected.cell_bottom);
        EXPECT_EQ(g.status_row, c.expected.status_row);
    }
}

TEST(LargeType, DrawsRowsWithLargeCellsInTheirWindow) {
    // Without a font every glyph is blank: a highlighted (even role) large cell
    // is all set pixels, a text cell none, which shows where each cell went.
    for (bool second_window : {false, true}) {
        SCOPED_TRACE(second_window ? "window 2 of a split screen" : "single window");
        WindowFixture f;
        f.ed.window.split_screen = second_window;
        if (second_window) {
            f.ed.text.relocate_file2();
            f.ed.text.current_doc = 2;
        }
        f.doc().video_mode = VIDEO_MODE_GRAPHICS;
        f.doc().last_view_column = 38;
        f.ed.screen.screen_layout = ScreenLayout::LargeType;
        f.ed.screen.screen_mode = VIDEO_MODE_GRAPHICS;
        f.ed.window.wrap_width = wrap_width_for(f.ed, f.doc());
        EXPECT_EQ(f.ed.window.wrap_width, 38);
        f.load("ab");
        f.ed.window.wanted_column = 1;
        f.doc().cursor = f.doc().text_start + 1;
        f.ed.window.cursor_cell = ScreenPos{1, 1};
        draw_cursor_row(f.ed);
        // A large cell is 16 by 16 pixels. Row 1 starts at 16 - 4 = 12 and row 7 at 108; column 0
        // starts at x = 8, so column 1 covers 24 to 39. Two opposite corners stand for the whole
        // cell.
        const int y = (second_window ? 7 : 1) * 16 - 4;  // large row 7 holds window 2's row 1
        const GraphicsMemory& g = f.p.graphics;
        EXPECT_TRUE(g.pixel(24, y) && g.pixel(39, y + 15)) << "large column 1 is lit";
        EXPECT_FALSE(g.pixel(8, y) || g.pixel(23, y + 15)) << "large column 0 is not";
        EXPECT_FALSE(f.ed.screen.large_cell) << "the one-shot flag is cleared";
    }
}

TEST(ScrollOneRow, MatchesAFullRedraw) {
    WindowFixture f;
    std::string text = lines(40);
    text.insert(30, rep('w', 100));  // a wrapped line among them
    f.load(text);
    const int n = text_rows(f.ed);
    for (int i = 0; i < 5; ++i) scroll_up_one_row(f.ed);
    // The row that was last before the scroll is one higher after it: 22 of 23. Scrolling down
    // moves the first row to 2 in the same way.
    EXPECT_EQ(f.ed.window.prev_cursor_cell, (ScreenPos{std::uint8_t(n - 1), 0}));
    const auto scrolled = f.window_rows();
    const auto table = f.doc().row_start;
    redraw_window(f.ed);
    EXPECT_EQ(scrolled, f.window_rows());
    EXPECT_EQ(table, f.doc().row_start);
    EXPECT_EQ(next_row_start(f.ed.text, f.doc(), table[0], row_params(f.ed)), table[1]) << "row 0 is the row above";

    for (int i = 0; i < 3; ++i) scroll_down_one_row(f.ed);
    EXPECT_EQ(f.ed.window.prev_cursor_cell, (ScreenPos{2, 0}));
    const auto back = f.window_rows();
    const auto back_table = f.doc().row_start;
    redraw_window(f.ed);
    EXPECT_EQ(back, f.window_rows());
    // Entries 0 to n + 1 run from the row above the window to the row below it; later ones are not
    // compared.
    for (int i = 0; i <= n + 1; ++i) EXPECT_EQ(back_table[i], f.doc().row_start[i]) << i;
}

TEST(ScrollOneRow, DownStopsAtTheStartOfTheText) {
    WindowFixture f;
    f.load(lines(30));
    const auto before = f.window_rows();
    scroll_down_one_row(f.ed);
    EXPECT_EQ(f.window_rows(), before);
    EXPECT_EQ(f.doc().row_start[1], f.doc().text_start);
}

TEST(ScrollBar, ThumbFollowsTheCursorInBytesOrParagraphs) {
    // lines(30) is 9 * 8 + 21 * 9 = 261 bytes and lines(9000) is 97,893, so the cases fall on both
    // sides of the limit.
    for (int count : {30, 9000}) {  // below and above 64,000 bytes
        SCOPED_TRACE(count);
        WindowFixture f;
        f.load(lines(count));
        draw_window_scroll_bar(f.ed);
        EXPECT_EQ(f.p.text.at(1, 79).ch, 0x18);
        EXPECT_EQ(f.p.text.at(23, 79).ch, 0x19);
        EXPECT_EQ(f.p.text.at(2, 79).ch, ' ') << "thumb at the top";
        EXPECT_TRUE(f.has_role(2, 79, ColorRole::Text));
        EXPECT_TRUE(f.has_role(3, 79, ColorRole::Status)) << "the track";
        f.doc().cursor = f.doc().text_end;
        draw_window_scroll_bar(f.ed);
        EXPECT_EQ(f.p.text.at(22, 79).ch, ' ') << "thumb at the bottom";
        EXPECT_EQ(f.p.text.at(2, 79).ch, 0xB0);
    }
}

TEST(RedrawWindows, DrawsBothDocumentsOfASplitScreen) {
    WindowFixture f;
    f.ed.text.current_doc = 2;
    f.load("second file");
    f.ed.text.share_used_top();
    f.ed.text.current_doc = 1;
    f.load("first file");
    f.ed.window.split_screen = true;
    // Typing in file 1 moves file 2's text; drawing file 2 must follow it.
    f.doc().cursor = f.doc().text_start;
    ASSERT_TRUE(f.ed.text.insert_byte('>'));
    // Back to the start, so window 1's thumb is expected at row 2. File 2's cursor was left at its
    // start by load, which gives row 14, one below window 2's first row.
    f.doc().cursor = f.doc().text_start;
    redraw_windows(f.ed);
    EXPECT_EQ(f.row_text(1), ">first file\x1B");
    EXPECT_EQ(f.row_text(13), "second file\x1B");
    EXPECT_EQ(f.ed.text.current_doc, 1);
    EXPECT_EQ(text_rows(f.ed), 11);
    EXPECT_EQ(f.p.text.at(2, 79).ch, ' ') << "window 1's thumb";
    EXPECT_EQ(f.p.text.at(14, 79).ch, ' ') << "window 2's thumb";
}

}  // namespace
}  // namespace tdx
