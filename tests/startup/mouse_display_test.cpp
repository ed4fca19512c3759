// The left button on the split screen and in large type, both turned on by
// their own commands (Ctrl+T, Ctrl+L) through the real main loop: which press
// switches windows when the two documents use different type sizes, the large
// cell grid of window 1 and window 2, dragging and the scroll bar on the
// graphics screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/display_fixture.h"

namespace tdx::test {
namespace {

using namespace keys;

// Pixel x and y of the middle of large cell (row, col).
constexpr int large_x(int col) { return col * 16 + 8 + 8; }
constexpr int large_y(int row) { return row * 16 - 4 + 8; }

class MouseDisplayTest : public ::testing::Test {
protected:
    DisplayScenario h;
    HeadlessPlatform& p = h.platform();
    Editor& ed = h.editor();
    void click_px(int x, int y) {
        p.mouse_at(x, y, true);
        p.mouse_at(x, y, false);
    }
    TextPos cursor() { return ed.doc().cursor - ed.doc().text_start; }
    bool large(int doc) { return h.editor().text.docs[std::size_t(doc - 1)].video_mode == VIDEO_MODE_GRAPHICS; }
};

// With the two documents in different type sizes the pixel row decides: from
// file 1 a press below the divider switches from pixel row 104 (108 when file 2
// is in large type); from file 2 a press above it switches above pixel row 96
// (rows 12 to 91 when file 1 is in large type).
TEST(MouseDisplay, MixedTypeSizesSwitchByThePixelRow) {
    struct Case {
        const char* what;
        int current;      // the document current at the press
        int large_doc;    // the one document in large type
        int y;
        bool switches;
    };
    const Case cases[] = {
        {"file 1, file 2 large: above large row 7", 1, 2, 106, false},
        {"file 1, file 2 large: large row 7", 1, 2, 108, true},
        {"file 1, file 2 large: the last large row", 1, 2, 187, true},
        {"file 1 large: the first row under the divider", 1, 1, 104, true},
        {"file 1 large: the divider itself", 1, 1, 100, false},
        {"file 2, file 1 large: above large row 1", 2, 1, 10, false},
        {"file 2, file 1 large: large row 1", 2, 1, 12, true},
        {"file 2, file 1 large: the end of large row 5", 2, 1, 91, true},
        {"file 2, file 1 large: below large row 5", 2, 1, 93, false},
        {"file 2 large: the first row", 2, 2, 8, true},
        {"file 2 large: the last row above the divider", 2, 2, 95, true},
        {"file 2 large: the divider itself", 2, 2, 97, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DisplayScenario h;
        HeadlessPlatform& p = h.platform();
        Editor& ed = h.editor();
        h.write_file("a.txt", numbered_lines(30));
        h.write_file("b.txt", numbered_lines(30));
        // Started with two names: split, file 1 current. Ctrl+L in a split
        // screen changes the current document only.
        if (c.large_doc == 2) p.key(CTRL_G);
        p.key(CTRL_L);
        if (c.large_doc != c.current) p.key(CTRL_G);
        p.check([&] {
            ASSERT_TRUE(ed.window.split_screen);
            ASSERT_EQ(ed.text.current_doc, c.current);
            ASSERT_EQ(ed.text.docs[std::size_t(c.large_doc - 1)].video_mode, VIDEO_MODE_GRAPHICS);
            ASSERT_NE(ed.text.docs[std::size_t(2 - c.large_doc)].video_mode, VIDEO_MODE_GRAPHICS);
        });
        p.mouse_at(300, c.y, true);  // clear of the menu titles on the divider
        p.mouse_at(300, c.y, false);
        p.check([&] { EXPECT_EQ(ed.text.current_doc, c.switches ? 3 - c.current : c.current); });
        p.type("x");  // the editor still types where it is
        p.check([&] { EXPECT_NE(h.text().find('x'), std::string::npos) << h.screen(); });
        h.run({"a.txt", "b.txt"});
    }
}

// Large type turned on with Ctrl+L: pixel x 24 of a text row is large column 1,
// left of x 8 large column 0, and the rows are large rows.
TEST_F(MouseDisplayTest, APressAtX24InLargeTypeLandsInLargeColumnOne) {
    h.write_file("t.txt", "abcdef\r\nghijkl\r\n");
    p.key(CTRL_L);
    p.check([&] { ASSERT_TRUE(large(1)); });
    click_px(24, 20);  // large row 1
    p.check([&] { EXPECT_EQ(cursor(), 1u); });
    click_px(large_x(3), large_y(2));
    p.check([&] { EXPECT_EQ(cursor(), 8u + 3u); });
    click_px(4, large_y(2));
    p.check([&] { EXPECT_EQ(cursor(), 8u); });
    click_px(large_x(3), large_y(5));  // below the text
    p.check([&] { EXPECT_EQ(cursor(), 8u); });
    h.run({"t.txt"});
}

// Window 2 of a split screen in large type starts at large row 7: the row
// offset is 6, for a press inside it and for one that switches to it.
TEST_F(MouseDisplayTest, LargeTypeWindowTwoCountsFromLargeRowSeven) {
    h.write_file("a.txt", numbered_lines(30));
    h.write_file("b.txt", numbered_lines(30));
    p.key(CTRL_G);
    p.key(CTRL_L);  // file 2 alone in large type
    p.check([&] {
        ASSERT_EQ(ed.text.current_doc, 2);
        ASSERT_TRUE(large(2));
        ASSERT_FALSE(large(1));
    });
    click_px(large_x(3), large_y(8));  // window 2's second row, column 3
    p.check([&] { EXPECT_EQ(cursor(), 8u + 3u); });
    click_px(20, 20);  // window 1 (small type): file 1 becomes current
    p.check([&] {
        EXPECT_EQ(ed.text.current_doc, 1);
        EXPECT_EQ(cursor(), 8u + 1u) << "row 2, text column 1";
    });
    click_px(large_x(1), large_y(7));  // back to window 2, its first row, column 1
    p.check([&] {
        EXPECT_EQ(ed.text.current_doc, 2);
        EXPECT_EQ(ed.doc().cursor - ed.doc().row_start[1], 1u);
        EXPECT_EQ(ed.window.cursor_cell.row, 1);
    });
    h.run({"a.txt", "b.txt"});
}

// Ctrl+T from one document leaves file 2 current in window 2; a press in
// window 1 switches back and places the cursor after the release, no drag.
TEST_F(MouseDisplayTest, APressInWindowOneAfterCtrlTSwitchesBack) {
    h.write_file("a.txt", "first file\r\nsecond row\r\n");
    p.key(CTRL_T);
    p.check([&] {
        ASSERT_TRUE(ed.window.split_screen);
        ASSERT_EQ(ed.text.current_doc, 2);
    });
    p.mouse_at(5 * 8 + 4, 2 * 8 + 4, true);  // window 1's second row, text column 4
    p.mouse_at(7 * 8 + 4, 2 * 8 + 4, true);  // moving while held
    p.check([&] { EXPECT_EQ(ed.text.current_doc, 1); });
    p.mouse_at(7 * 8 + 4, 2 * 8 + 4, false);
    p.check([&] {
        EXPECT_EQ(cursor(), 12u + 4u);
        EXPECT_FALSE(ed.selection.has_range()) << "no drag after a switch";
    });
    h.run({"a.txt"});
}

// A drag in large type follows the large cells; the scroll bar's column is
// the row's last column on the same large row; below the window the cursor
// moves a row a tick.
TEST_F(MouseDisplayTest, ALargeTypeDragFollowsTheLargeCells) {
    h.write_file("t.txt", numbered_lines(40));
    p.key(CTRL_L);
    p.mouse_at(large_x(1), large_y(1), true);
    p.mouse_at(large_x(4), large_y(2), true);
    p.check([&] {
        EXPECT_TRUE(ed.selection.has_range());
        EXPECT_EQ(ed.selection.sel_start - ed.doc().text_start, 1u);
        EXPECT_EQ(cursor(), 8u + 4u);
    });
    p.mouse_at(636, large_y(2), true);  // over the scroll bar, still large row 2
    p.check([&] {
        EXPECT_EQ(ed.window.cursor_cell.row, 2);
        EXPECT_EQ(cursor(), 8u + 6u) << "the end of the row";
    });
    p.mouse_at(large_x(2), 196, true);  // below the window (the status row)
    p.check([&] { EXPECT_EQ(ed.doc().row_start[1], ed.doc().text_start) << "not yet scrolled"; });
    p.advance(11);
    p.check([&] {
        EXPECT_GT(ed.doc().row_start[1], ed.doc().text_start) << "scrolled a row a tick";
        EXPECT_EQ(ed.window.cursor_cell.row, 11);
    });
    p.mouse_at(large_x(2), 196, false);
    p.check([&] { EXPECT_EQ(ed.selection.sel_start - ed.doc().text_start, 1u); });
    h.run({"t.txt"});
}

// The scroll bar on the graphics screen is in small cells at column 79: the
// down arrow moves a large row at once, again after nine ticks, then every tick.
TEST_F(MouseDisplayTest, TheScrollBarRepeatsOnTheGraphicsScreen) {
    h.write_file("t.txt", numbered_lines(60));
    p.key(CTRL_L);
    p.mouse_at(636, 23 * 8 + 4, true);  // the down arrow
    p.check([&] { EXPECT_EQ(ed.window.cursor_cell.row, 2); });
    p.advance(8);
    p.check([&] { EXPECT_EQ(ed.window.cursor_cell.row, 2); });
    p.advance(1);
    p.check([&] { EXPECT_EQ(ed.window.cursor_cell.row, 3); });
    p.advance(2);
    p.check([&] { EXPECT_EQ(ed.window.cursor_cell.row, 5); });
    p.mouse_at(636, 23 * 8 + 4, false);
    p.advance(4);
    p.check([&] { EXPECT_EQ(ed.window.cursor_cell.row, 5); });
    p.mouse_at(636, 20 * 8 + 4, true);  // the track below the box: a page
    p.mouse_at(636, 20 * 8 + 4, false);
    p.check([&] { EXPECT_GT(ed.doc().row_start[1], ed.doc().text_start); });
    h.run({"t.txt"});
}

// Window 2's scroll bar in large type: its arrows are the first and last small
// rows below the divider.
TEST_F(MouseDisplayTest, WindowTwosScrollBarInLargeType) {
    h.write_file("a.txt", numbered_lines(30));
    h.write_file("b.txt", numbered_lines(30));
    p.key(CTRL_G);
    p.key(CTRL_L);
    click_px(636, 23 * 8 + 4);  // the down arrow
    click_px(636, 23 * 8 + 4);
    p.check([&] {
        EXPECT_EQ(ed.text.current_doc, 2);
        EXPECT_EQ(ed.window.cursor_cell.row, 3);
    });
    click_px(636, 13 * 8 + 4);  // the up arrow
    p.check([&] { EXPECT_EQ(ed.window.cursor_cell.row, 2); });
    click_px(636, 5 * 8 + 4);  // window 1's scroll bar does nothing for window 2
    p.check([&] {
        EXPECT_EQ(ed.text.current_doc, 2);
        EXPECT_EQ(ed.window.cursor_cell.row, 2);
    });
    h.run({"a.txt", "b.txt"});
}

}  // namespace
}  // namespace tdx::test
