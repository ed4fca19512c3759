// The left button in the editing screen, through the real main loop with the
// headless platform's scripted mouse and virtual clock: placing the cursor,
// dragging a selection, the scroll bar and the position bar with their
// repeat, the other window of a split screen, the large-type cell grid, and
// reports that no driver would send.
#include <gtest/gtest.h>

#include <string>

#include "platform/vt_decoder.h"
#include "screen/row_layout.h"
#include "screen/split_screen.h"
#include "startup/mouse_dispatch.h"
#include "support/editor_harness.h"
#include "support/keys.h"

namespace tdx::test {
namespace {

using namespace keys;

std::string numbered_lines(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += "line " + std::to_string(i) + "\r\n";
    return s;
}

class MouseTest : public ::testing::Test {
protected:
    EditorHarness h;
    HeadlessPlatform& p = h.platform();
    Editor& ed = h.editor();
    void press(int row, int col) { p.mouse_at(col * 8 + 4, row * 8 + 4, true); }
    void move(int row, int col) { p.mouse_at(col * 8 + 4, row * 8 + 4, true); }
    void release(int row, int col) { p.mouse_at(col * 8 + 4, row * 8 + 4, false); }
    void click(int row, int col) {
        press(row, col);
        release(row, col);
    }
    TextPos cursor() { return ed.doc().cursor - ed.doc().text_start; }
    int cursor_row() const { return ed.window.cursor_cell.row; }
};

TEST_F(MouseTest, AClickPlacesTheCursorAndBelowTheTextIsIgnored) {
    h.write_file("t.txt", "hello world\r\nsecond line\r\n");
    click(2, 4);  // text column 3 of the second row
    p.check([&] { EXPECT_EQ(cursor(), 13u + 3u); });
    click(1, 40);  // beyond the row's end: its last column
    p.check([&] { EXPECT_EQ(cursor(), 11u); });
    click(10, 5);  // below the last row with text
    p.check([&] { EXPECT_EQ(cursor(), 11u); });
    click(2, 0);  // the left border
    p.check([&] { EXPECT_EQ(cursor(), 11u); });
    EXPECT_FALSE(h.start_and_run({"t.txt"}));
}

TEST_F(MouseTest, ADragSelectsFromThePressToThePointer) {
    h.write_file("t.txt", "alpha beta gamma\r\n");
    press(1, 7);  // "b"
    p.check([&] { EXPECT_FALSE(ed.selection.has_range()) << "a press alone selects nothing"; });
    move(1, 9);
    move(1, 11);
    release(1, 11);
    p.check([&] {
        EXPECT_EQ(ed.selection.sel_start - ed.doc().text_start, 6u);
        EXPECT_EQ(ed.selection.sel_end - ed.doc().text_start, 10u);
        EXPECT_EQ(cursor(), 10u);
    });
    p.key(DEL);  // the highlighted range goes
    EXPECT_FALSE(h.start_and_run({"t.txt"}));
    EXPECT_EQ(h.text(), "alpha gamma\r\n") << "the range is inclusive: \"beta \"";
}

TEST_F(MouseTest, TheDownArrowRepeatsAfterNineTicksThenEveryTick) {
    h.write_file("t.txt", numbered_lines(60));
    press(23, 79);
    p.check([&] { EXPECT_EQ(cursor_row(), 2); });
    p.advance(8);
    p.check([&] { EXPECT_EQ(cursor_row(), 2) << "no repeat before nine ticks"; });
    p.advance(1);
    p.check([&] { EXPECT_EQ(cursor_row(), 3); });
    p.advance(3);
    p.check([&] { EXPECT_EQ(cursor_row(), 6); });
    release(23, 79);
    p.advance(5);
    p.check([&] { EXPECT_EQ(cursor_row(), 6) << "the release ends the repeat"; });
    EXPECT_FALSE(h.start_and_run({"t.txt"}));
}

TEST_F(MouseTest, TheScrollBarTrackPagesDownAndUp) {
    h.write_file("t.txt", numbered_lines(200));
    click(20, 79);  // the track below the box: PgDn
    p.check([&] { EXPECT_GT(ed.doc().row_start[1], ed.doc().text_start); });
    click(2, 79);  // the track above the box: PgUp
    p.check([&] { EXPECT_EQ(ed.doc().row_start[1], ed.doc().text_start); });
    EXPECT_FALSE(h.start_and_run({"t.txt"}));
}

TEST_F(MouseTest, ThePositionBarMovesLeftRightHomeAndEnd) {
    h.write_file("t.txt", std::string(60, 'x') + "\r\n");
    click(24, 78);  // the right arrow: Right
    click(24, 78);
    p.check([&] { EXPECT_EQ(cursor(), 2u); });
    click(24, 62);  // the left arrow: Left
    p.check([&] { EXPECT_EQ(cursor(), 1u); });
    click(24, 76);  // right of the thumb: End
    p.check([&] { EXPECT_EQ(cursor(), 60u); });
    click(24, 63);  // left of the thumb: Home
    p.check([&] { EXPECT_EQ(cursor(), 0u); });
    EXPECT_FALSE(h.start_and_run({"t.txt"}));
}

TEST_F(MouseTest, DraggingAboveTheWindowScrollsBackOneRowATick) {
    h.write_file("t.txt", numbered_lines(100));
    p.key(PGDN);
    p.key(PGDN);
    TextPos first = 0;
    p.check([&] { first = ed.doc().row_start[1]; });
    press(3, 3);
    move(0, 3);  // above the window (the menu bar row)
    p.check([&] { EXPECT_EQ(cursor_row(), 2); });
    p.advance(1);
    p.check([&] { EXPECT_EQ(cursor_row(), 1); });
    p.advance(1);
    p.check([&] {
        EXPECT_EQ(cursor_row(), 1);
        EXPECT_LT(ed.doc().row_start[1], first) << "one row scrolled back";
    });
    p.advance(2);
    release(0, 3);
    p.check([&] {
        EXPECT_TRUE(ed.selection.has_range());
        EXPECT_LT(ed.selection.sel_start, first);
    });
    EXPECT_FALSE(h.start_and_run({"t.txt"}));
}

TEST_F(MouseTest, APressInWindowTwoSwitchesAndPlacesTheCursorAfterRelease) {
    h.write_file("a.txt", "first file\r\n");
    h.write_file("b.txt", "second file\r\nmore\r\n");
    p.check([&] {
        ASSERT_TRUE(ed.window.split_screen);
        ASSERT_EQ(ed.text.current_doc, 1);
    });
    press(14, 3);  // window 2's second row, text column 2
    move(14, 4);   // moving while held: no drag after a switch
    p.check([&] { EXPECT_EQ(ed.text.current_doc, 2); });
    release(14, 4);
    p.check([&] {
        EXPECT_EQ(ed.text.current_doc, 2);
        EXPECT_EQ(cursor(), 13u + 2u);
        EXPECT_FALSE(ed.selection.has_range());
    });
    EXPECT_FALSE(h.start_and_run({"a.txt", "b.txt"}));
}

TEST_F(MouseTest, TheDividerRowIsWindowOnesPositionBarWhileFileOneIsCurrent) {
    h.write_file("a.txt", "first file\r\n");
    h.write_file("b.txt", "second\r\n");
    click(12, 78);  // the divider row's right arrow
    p.check([&] {
        EXPECT_EQ(ed.text.current_doc, 1);
        EXPECT_EQ(cursor(), 1u);
    });
    click(24, 78);  // window 2's status row does nothing while file 1 is current
    p.check([&] {
        EXPECT_EQ(ed.text.current_doc, 1);
        EXPECT_EQ(cursor(), 1u);
    });
    EXPECT_FALSE(h.start_and_run({"a.txt", "b.txt"}));
}

// The wheel (beyond the driver's one button): three rows a notch, the cursor
// kept on its text while that stays in the window.
TEST_F(MouseTest, TheWheelScrollsThreeRowsANotch) {
    h.write_file("t.txt", numbered_lines(100));
    p.key(DOWN);
    p.event(InputEvent::make_wheel(+1));
    p.check([&] {
        EXPECT_EQ(h.row(1).substr(0, 8), " line 4 ");
        EXPECT_EQ(cursor_row(), 1) << "the cursor's line left the window: it stays on the first row";
        EXPECT_EQ(h.editor().doc().cursor - h.editor().doc().text_start, 3u * 8u);
    });
    p.event(InputEvent::make_wheel(+1));
    p.event(InputEvent::make_wheel(-1));
    p.check([&] {
        EXPECT_EQ(h.row(1).substr(0, 8), " line 4 ");
        EXPECT_EQ(cursor_row(), 4) << "the cursor stays on its line";
    });
    p.event(InputEvent::make_wheel(-1));
    p.event(InputEvent::make_wheel(-1));  // at the top already
    p.check([&] { EXPECT_EQ(h.row(1).substr(0, 8), " line 1 "); });
    p.type("x");
    EXPECT_FALSE(h.start_and_run({"t.txt"}));
    EXPECT_EQ(h.text().substr(0, 16), "line 1\r\nline 2\r\n");
    EXPECT_EQ(h.text().substr(48, 7), "xline 7") << "typed where the cursor stayed";
}

// Reports no mouse driver would send, each through the real decoder and then
// keys: the editor still types them and Ctrl+X ends it.
TEST_F(MouseTest, HostileReportsNeverStopTheKeys) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"outside the screen", "\x1b[<0;900;900M\x1b[<0;900;900m"},
        {"a press with no release", "\x1b[<0;20;5M"},
        {"a release without a press", "\x1b[<0;20;5m"},
        {"the middle button", "\x1b[<1;20;5M\x1b[<1;20;5m"},
        {"the right button", "\x1b[<2;20;5M\x1b[<2;20;5m"},
        {"the wheel", "\x1b[<64;20;5M\x1b[<65;20;5M"},
        {"buttons 6 and 7", "\x1b[<66;20;5M\x1b[<67;20;5M\x1b[<128;20;5M\x1b[<129;20;5M"},
        {"motion without a button", "\x1b[<35;20;5M\x1b[<35;30;6M"},
        {"a drag of the right button", "\x1b[<2;20;5M\x1b[<34;25;5M"},
        {"X10 garbage", std::string("\x1b[M") + char(31) + char(0) + char(255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditorHarness hh;
        VtDecoder d;
        std::vector<InputEvent> out;
        d.feed(c.bytes + "ab", 1000, out);
        d.advance(5000, out);
        hh.platform().events_together(out);
        hh.platform().type("c");
        hh.platform().check([&] { EXPECT_EQ(hh.text(), "abc") << hh.screen(); });
        hh.platform().key(CTRL_X);
        hh.platform().type("n");
        EXPECT_TRUE(hh.start_and_run());
    }
}

}  // namespace
}  // namespace tdx::test
