// The movement keys on display rows: line breaks as one unit, vertical moves
// that keep the wanted column, words, the page keys and the sideways scroll.
#include <gtest/gtest.h>

#include "screen/window_fixture.h"
#include "ui/keyboard.h"

namespace tdx {
namespace {

using test::WindowFixture;

// Checks the cursor keys by handing scan codes straight to move_cursor, with no main loop in
// between. A test loads a text, puts the cursor at an offset from text_start and compares the
// resulting offset, window cell, wanted column, sideways scroll or row table with values worked
// out by hand. Rows count from 1 and columns from 0, so offset 0 of an unscrolled window is cell
// {1, 0}. Key presses within a test build on one another, because cursor, scroll and wanted column
// carry over from one press to the next.
std::string rep(char c, int n) { return std::string(std::size_t(n), c); }

// The text ends in a line break, so the end mark gets a row of its own: a count of 100 gives 101
// rows.
std::string numbered_lines(int count) {
    std::string t;
    for (int i = 1; i <= count; ++i) t += "line " + std::to_string(i) + "\r\n";
    return t;
}

struct MoveFixture : WindowFixture {
    void key(std::uint8_t scan_code) { move_cursor(ed, scan_code); }
    ScreenPos cell() const { return ed.window.cursor_cell; }
    int wanted() const { return ed.window.wanted_column; }
};

TEST(CursorMovement, RightAndLeftTreatALineBreakAsOneUnit) {
    MoveFixture f;
    f.load("ab\r\ncd\n\ref");
    f.put_cursor(2);
    f.key(scan::RIGHT);
    EXPECT_EQ(f.cursor_offset(), 4u);
    EXPECT_EQ(f.cell(), (ScreenPos{2, 0}));
    f.key(scan::LEFT);
    EXPECT_EQ(f.cursor_offset(), 2u);
    EXPECT_EQ(f.cell(), (ScreenPos{1, 2}));
    // CR LF stands at 2 and 3, LF CR at 6 and 7, and the e at 8. Left must therefore land on 6;
    // stopping at 7 would split the pair.
    f.put_cursor(8);  // after LF CR
    f.key(scan::LEFT);
    EXPECT_EQ(f.cursor_offset(), 6u);
    f.put_cursor(f.doc().text_end - f.doc().text_start);
    f.key(scan::RIGHT);
    EXPECT_EQ(f.cursor_offset(), 10u) << "nothing at the end";
    f.put_cursor(0);
    f.key(scan::LEFT);
    EXPECT_EQ(f.cursor_offset(), 0u) << "nothing at the start";
}

TEST(CursorMovement, DownOntoAShortLineKeepsTheWantedColumn) {
    MoveFixture f;
    // The lines start at 0, 52 and 64. The short one has its digits at 52 to 61 and its CR at 62,
    // which is column 10.
    f.load(rep('a', 50) + "\r\n" + "0123456789\r\n" + rep('c', 50) + "\r\n");
    f.put_cursor(40);
    EXPECT_EQ(f.wanted(), 40);
    f.key(scan::DOWN);
    EXPECT_EQ(f.cursor_offset(), 62u) << "on the short line's line break";
    EXPECT_EQ(f.cell(), (ScreenPos{2, 10}));
    EXPECT_EQ(f.wanted(), 40);
    // The cursor cell is at column 10 while the highlight is drawn at column 40. The string read
    // back starts at screen column 1, which is text column 0, so 40 dots come before the H.
    draw_cursor_row(f.ed);
    EXPECT_EQ(f.roles(2, 1, 45), rep('.', 40) + "H" + rep('.', 4)) << "the highlight stands at the wanted column";
    f.key(scan::DOWN);
    EXPECT_EQ(f.cursor_offset(), 64u + 40u) << "back at column 40 on the long line";
    // Up returns to the short line with column 40 still wanted, the state in which Left takes two
    // presses to reach a character.
    f.key(scan::UP);
    f.key(scan::LEFT);
    EXPECT_EQ(f.cursor_offset(), 62u) << "the first Left only brings the highlight back";
    EXPECT_EQ(f.wanted(), 10);
    f.key(scan::LEFT);
    EXPECT_EQ(f.cursor_offset(), 61u) << "the second moves onto the tenth character";
}

TEST(CursorMovement, DownStopsOnTheLastRowAndPgDnGoesThere) {
    MoveFixture f;
    f.load("one\r\ntwo\r\nthree");
    // The rows start at 0, 5 and 10, so wanted column 1 gives offset 11 on row 3. The three Ups
    // below then go to 6, to 1, and stay at 1.
    f.put_cursor(1);
    f.key(scan::PGDN);
    EXPECT_EQ(f.cell().row, 3);
    EXPECT_EQ(f.cursor_offset(), 11u) << "row 3 at the wanted column";
    EXPECT_EQ(f.doc().row_start[1], f.doc().text_start) << "the end was in view: no scroll";
    f.key(scan::DOWN);
    EXPECT_EQ(f.cursor_offset(), 11u);
    f.key(scan::UP);
    f.key(scan::UP);
    f.key(scan::UP);
    EXPECT_EQ(f.cursor_offset(), 1u) << "Up on row 1 at the start stays";
}

TEST(CursorMovement, WordsAcrossBlanks) {
    MoveFixture f;
    f.load("hello world  again\r\n\tnext");
    struct Case {
        std::uint8_t key;
        std::uint64_t from, to;
    };
    // Words start at 0, 6, 13 and 21, the line break is at 18, the tab at 20 and the end mark at
    // 25. Ctrl+Left from 8 passes over its own word's start at 6 and goes to 0, the same target as
    // from 6 itself.
    const std::vector<Case> cases = {
        {scan::CTRL_LEFT, 8, 0},     // from inside the second word to the text's start
        {scan::CTRL_LEFT, 6, 0},
        {scan::CTRL_LEFT, 13, 6},
        {scan::CTRL_LEFT, 22, 13},   // over the line break and the tab
        {scan::CTRL_RIGHT, 6, 13},   // a word and two blanks
        {scan::CTRL_RIGHT, 0, 6},
        {scan::CTRL_RIGHT, 15, 21},  // over the line break and the tab
        {scan::CTRL_RIGHT, 23, 25},  // to the end mark
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.key) << " from " << c.from);
        f.put_cursor(c.from);
        f.key(c.key);
        EXPECT_EQ(f.cursor_offset(), c.to);
    }
}

TEST(CursorMovement, HomeAndEndWorkOnTheDisplayRow) {
    MoveFixture f;
    // 70 + 1 + 20 makes 91 columns, more than the 77 a row holds, so the b's wrap to row 2, which
    // starts at offset 71.
    f.load(rep('a', 70) + " " + rep('b', 20) + "\r\nx");
    f.put_cursor(80);
    EXPECT_EQ(f.cell().row, 2);
    f.key(scan::HOME);
    EXPECT_EQ(f.cursor_offset(), 71u) << "the first character of the screen row, not of the line";
    f.key(scan::END);
    EXPECT_EQ(f.cursor_offset(), 91u) << "the line-break cell";
    EXPECT_EQ(f.wanted(), 20);
    f.key(scan::UP);
    f.key(scan::END);
    EXPECT_EQ(f.cursor_offset(), 70u) << "the blank that ends the wrapped row";
}

TEST(CursorMovement, SidewaysByWindowWidths) {
    MoveFixture f;
    // The wrap settings go in before the load. A width of 250 keeps the 100 x's on one row wider
    // than the window; wrapped at 77 there would be no hidden columns to scroll to.
    f.ed.settings.word_wrap = 2;
    f.ed.window.wrap_width = 250;
    f.load(rep('x', 100) + "\r\n" + "short");
    f.put_cursor(10);
    f.key(scan::CTRL_PGUP);
    EXPECT_EQ(f.doc().hscroll, 77);
    EXPECT_EQ(f.cursor_offset(), 87u) << "the same window column, 77 text columns on";
    EXPECT_EQ(f.row_text(1), rep('x', 23));
    f.key(scan::CTRL_PGUP);
    EXPECT_EQ(f.doc().hscroll, 77) << "the row ends before column 154";
    f.key(scan::CTRL_PGDN);
    EXPECT_EQ(f.doc().hscroll, 0);
    EXPECT_EQ(f.cursor_offset(), 10u);
    f.key(scan::CTRL_PGDN);
    EXPECT_EQ(f.doc().hscroll, 0);
}

TEST(CursorMovement, LeftIntoHiddenColumnsScrollsOnlyAsFarAsTheCursor) {
    MoveFixture f;
    f.ed.settings.word_wrap = 2;
    f.ed.window.wrap_width = 250;
    f.load(rep('x', 120));
    f.put_cursor(110);
    // The scroll stops once column 110 stands in window column 77, the rightmost one. Offset 33 is
    // then at window column 0, one Left away from the hidden part.
    EXPECT_EQ(f.doc().hscroll, 110 - 77);
    f.put_cursor(33);
    EXPECT_EQ(f.cell(), (ScreenPos{1, 0}));
    f.key(scan::LEFT);
    EXPECT_EQ(f.doc().hscroll, 32);
    EXPECT_EQ(f.cell(), (ScreenPos{1, 0}));
    f.key(scan::HOME);
    EXPECT_EQ(f.doc().hscroll, 0);
    EXPECT_EQ(f.cursor_offset(), 0u);
}

TEST(CursorMovement, PagesMatchAFullLayout) {
    MoveFixture f;
    f.load(numbered_lines(100));
    const int n = text_rows(f.ed);
    f.put_cursor(f.doc().row_start[5] - f.doc().text_start);
    f.key(scan::PGDN);
    EXPECT_EQ(f.cell().row, 5) << "the cursor keeps its window row";
    // Consecutive pages share one row, so a page moves n - 1 rows. The top line goes 1, 23, 45,
    // which makes n 23 here.
    EXPECT_EQ(f.row_text(1), "line " + std::to_string(n)) << "the old last row is the first";
    EXPECT_EQ(f.ed.window.prev_cursor_cell, (ScreenPos{1, 0}));
    f.key(scan::PGDN);
    EXPECT_EQ(f.row_text(1), "line 45");
    f.key(scan::PGUP);
    EXPECT_EQ(f.row_text(1), "line 23");
    EXPECT_EQ(f.ed.window.prev_cursor_cell, (ScreenPos{std::uint8_t(n), 0}));
    EXPECT_EQ(f.cursor_offset(), f.doc().row_start[5] - f.doc().text_start);
    f.key(scan::PGUP);
    f.key(scan::PGUP);
    EXPECT_EQ(f.row_text(1), "line 1");
    EXPECT_EQ(f.cell().row, 1) << "at the start PgUp goes to row 1";

    f.key(scan::CTRL_END);
    EXPECT_EQ(f.doc().cursor, f.doc().text_end);
    EXPECT_EQ(f.cell().row, n - 1) << "the end mark on row n - 1";
    EXPECT_EQ(f.row_text(n), "") << "row n stays empty";
    EXPECT_EQ(f.row_text(n - 1), "\x1B");
    // Entry 0 of the row table is the row just above the window. Stepping forward from it must
    // give entry 1 after a jump to the end too.
    EXPECT_EQ(next_row_start(f.ed.text, f.doc(), f.doc().row_start[0], row_params(f.ed)), f.doc().row_start[1]);
    f.key(scan::CTRL_HOME);
    EXPECT_EQ(f.cursor_offset(), 0u);
    EXPECT_EQ(f.row_text(1), "line 1");
    EXPECT_EQ(f.wanted(), 0);
}

TEST(CursorMovement, DownAtTheLastWindowRowScrollsOneRow) {
    MoveFixture f;
    f.load(numbered_lines(40));
    const int n = text_rows(f.ed);
    f.put_cursor(f.doc().row_start[n] - f.doc().text_start + 3);
    f.key(scan::DOWN);
    EXPECT_EQ(f.cell(), (ScreenPos{std::uint8_t(n), 3}));
    EXPECT_EQ(f.row_text(1), "line 2");
    EXPECT_EQ(f.row_text(n), "line 24");
    f.put_cursor(f.doc().row_start[1] - f.doc().text_start);
    f.key(scan::UP);
    EXPECT_EQ(f.cell().row, 1);
    EXPECT_EQ(f.row_text(1), "line 1");
}

}  // namespace
}  // namespace tdx
