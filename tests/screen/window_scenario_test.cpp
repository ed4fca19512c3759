// The editing window through the real main loop: keys in, and the screen as
// the user sees it between keys (the cursor highlight, the rows, the status
// line's column and fields).
#include <gtest/gtest.h>

#include "screen/row_layout.h"
#include "screen/window_render.h"
#include "support/keys.h"
#include "support/editor_harness.h"
#include "text/cursor_movement.h"

namespace tdx {
namespace {

using test::EditorHarness;

using namespace test::keys;

std::string rep(char c, int n) { return std::string(std::size_t(n), c); }

struct Scenario : EditorHarness {
    // Starts the editor and runs the script to its end.
    void run(std::vector<std::string> args = {}) {
        start_and_run(std::move(args));
        EXPECT_TRUE(platform().script_done()) << "the editor stopped before the script's end";
    }
    // The columns of a text row that carry the cursor highlight, as window columns.
    std::vector<int> lit(int row) const {
        const std::uint8_t highlight = role_attribute(const_cast<Scenario*>(this)->editor(), ColorRole::Highlight);
        std::vector<int> cols;
        for (int c = 1; c <= 78; ++c)
            if (attr(row, c) == highlight) cols.push_back(c - 1);
        return cols;
    }
    std::string column_indicator() const { return row_text(24, 58, 60); }
    void expect_cursor(int row, int window_col, const std::string& indicator) {
        platform().check([=, this] {
            EXPECT_EQ(lit(row), std::vector<int>{window_col}) << screen();
            EXPECT_EQ(column_indicator(), indicator);
        });
    }
    // Sets the word wrap at column 250 and lays the window out again.
    void wrap_at_column_250() {
        platform().check([this] {
            Editor& ed = editor();
            ed.settings.word_wrap = 2;
            ed.window.wrap_width = wrap_width_for(ed, ed.doc());
            redraw_windows(ed);
            locate_cursor(ed);
        });
    }
    // Uses up the arena's free bytes but `left`, by a block typed at the end.
    void fill_arena(std::uint64_t left) {
        platform().check([this, left] {
            Editor& ed = editor();
            Document& d = ed.doc();
            const TextPos cursor = d.cursor;
            d.cursor = d.text_end;
            ASSERT_TRUE(ed.text.insert_block(std::vector<std::uint8_t>(ed.text.free_bytes() - left, 'z')));
            d.cursor = cursor;
            redraw_windows(ed);
            locate_cursor(ed);
        });
    }
    void expect_out_of_memory() {
        platform().check([this] { EXPECT_NE(screen().find("Out of memory."), std::string::npos) << screen(); });
        platform().key(ENTER);
    }
};

TEST(WindowScenario, MovesOverLineBreaksAndKeepsTheWantedColumn) {
    Scenario h;
    h.write_file("t.txt", rep('a', 50) + "\r\nshort\r\n" + rep('c', 50) + "\r\n");
    HeadlessPlatform& p = h.platform();
    p.key(END);
    h.expect_cursor(1, 50, " 51");  // the line-break cell
    p.key(RIGHT);
    h.expect_cursor(2, 0, "  1");   // past both bytes
    p.key(LEFT);
    h.expect_cursor(1, 50, " 51");
    p.key(HOME);
    for (int i = 0; i < 40; ++i) p.key(RIGHT);
    p.key(DOWN);
    h.expect_cursor(2, 40, " 41");  // shown at the wanted column past "short"
    p.key(DOWN);
    h.expect_cursor(3, 40, " 41");  // and back at column 40
    p.key(UP);
    p.key(LEFT);
    h.expect_cursor(2, 5, "  6");   // the highlight comes back to the line break
    p.key(LEFT);
    h.expect_cursor(2, 4, "  5");   // then the cursor moves
    h.run({"t.txt"});
}

TEST(WindowScenario, WordsAndHomeOnAWrappedRow) {
    Scenario h;
    h.write_file("t.txt", "hello world  again " + rep('x', 70) + " tail");
    HeadlessPlatform& p = h.platform();
    p.key(CTRL_RIGHT);
    h.expect_cursor(1, 6, "  7");
    p.key(CTRL_RIGHT);
    h.expect_cursor(1, 13, " 14");  // over two blanks
    p.key(RIGHT);
    p.key(CTRL_LEFT);
    h.expect_cursor(1, 6, "  7");   // from inside a word: the start of the previous one
    p.key(CTRL_END);
    p.key(HOME);
    h.expect_cursor(2, 0, "  1");   // the first character of the screen row
    p.check([&] { EXPECT_EQ(h.editor().doc().cursor - h.editor().doc().text_start, 19u); });
    h.run({"t.txt"});
}

TEST(WindowScenario, SidewaysScrollAndTypingLeftOfTheWindow) {
    Scenario h;
    h.write_file("t.txt", "short\r\n" + rep('x', 100) + "\r\nend");
    HeadlessPlatform& p = h.platform();
    h.wrap_at_column_250();
    p.key(DOWN);
    p.key(CTRL_PGUP);
    p.check([&] {
        EXPECT_EQ(h.editor().doc().hscroll, 77);
        EXPECT_EQ(h.row_text(2, 1, 24), rep('x', 23) + " ");
    });
    p.key(CTRL_PGUP);
    p.check([&] { EXPECT_EQ(h.editor().doc().hscroll, 77) << "the row ends before column 154"; });
    p.key(UP);  // "short" lies entirely left of the window: nothing scrolls
    p.check([&] { EXPECT_EQ(h.editor().doc().hscroll, 77); });
    p.type("!");
    p.check([&] {
        EXPECT_EQ(h.editor().doc().hscroll, 0) << "typing left of the window resets the scroll";
        EXPECT_EQ(h.row_text(1, 1, 6), "short!");
    });
    p.key(DOWN);
    p.key(CTRL_PGUP);
    p.key(UP);
    p.key(LEFT);
    p.check([&] { EXPECT_EQ(h.editor().doc().hscroll, 5) << "Left scrolls only as far as the cursor"; });
    h.run({"t.txt"});
}

TEST(WindowScenario, OvertypeAndTheInsField) {
    Scenario h;
    h.write_file("t.txt", "ab\r\ncd");
    HeadlessPlatform& p = h.platform();
    p.check([&] { EXPECT_EQ(h.row_text(24, 52, 56), " Ins "); });
    p.key(INS);
    p.check([&] { EXPECT_EQ(h.row_text(24, 52, 56), " Ovr "); });
    p.type("XYZ");  // Z lands on the line break: inserted before it
    p.key(ENTER);   // Enter inserts in overtype mode too
    p.key(CTRL_END);
    p.type("!");
    h.run({"t.txt"});
    EXPECT_EQ(h.text(), "XYZ\r\n\r\ncd!");
}

TEST(WindowScenario, BackspaceJoinsLinesAndPullsAWordBack) {
    Scenario h;
    h.write_file("t.txt", rep('x', 70) + " abcdefg rest\r\nnext");
    HeadlessPlatform& p = h.platform();
    p.check([&] { EXPECT_EQ(h.row_text(2, 1, 13), "abcdefg rest "); });
    p.key(DOWN);
    p.key(RIGHT);
    p.key(BACKSPACE);  // the a goes: "bcdefg" fits on the row above
    p.check([&] {
        EXPECT_EQ(h.row_text(1, 64, 78), "xxxxxxx bcdefg ");
        EXPECT_EQ(h.row_text(2, 1, 5), "rest ");
        EXPECT_EQ(h.lit(1), std::vector<int>{71});
    });
    p.key(DOWN);
    p.key(DOWN);
    p.key(HOME);
    p.key(BACKSPACE);  // joins "rest" and "next"
    p.check([&] { EXPECT_EQ(h.row_text(2, 1, 9), "restnext\u2190"); });
    h.run({"t.txt"});
    EXPECT_EQ(h.text(), rep('x', 70) + " bcdefg restnext");
}

TEST(WindowScenario, EnterWithOneAndTwoFreeBytes) {
    Scenario h;
    h.write_file("t.txt", "ab");
    HeadlessPlatform& p = h.platform();
    p.key(RIGHT);
    h.fill_arena(1);
    p.key(ENTER);
    h.expect_out_of_memory();
    p.check([&] { EXPECT_EQ(h.text().substr(0, 3), "abz"); });
    p.key({0x53, 0xE0});  // Del: two bytes free now
    p.key(ENTER);
    h.run({"-m", "100K", "t.txt"});
    EXPECT_EQ(h.text().substr(0, 4), "a\r\nz");
    EXPECT_EQ(h.editor().text.free_bytes(), 0u);
}

TEST(WindowScenario, TypingIntoAFullArena) {
    Scenario h;
    h.write_file("t.txt", "ab");
    HeadlessPlatform& p = h.platform();
    h.fill_arena(0);
    std::string before;
    p.check([&] { before = h.text(); });
    p.type("x");
    h.expect_out_of_memory();
    p.check([&] {
        EXPECT_EQ(h.text(), before);
        EXPECT_EQ(h.row_text(1, 1, 3), "abz") << "the window is drawn again after the box";
    });
    h.run({"-m", "100K", "t.txt"});
}

TEST(WindowScenario, LockKeysShowWhileIdle) {
    Scenario h;
    HeadlessPlatform& p = h.platform();
    p.check([&] { EXPECT_EQ(h.row_text(24, 42, 51), rep(' ', 10)); });
    p.event(InputEvent::make_shift(shift::CAPS_LOCK));
    p.check([&] { EXPECT_EQ(h.row_text(24, 42, 51), "      Caps"); });
    p.event(InputEvent::make_shift(shift::CAPS_LOCK | shift::NUM_LOCK));
    p.check([&] { EXPECT_EQ(h.row_text(24, 42, 51), "  Num Caps"); });
    h.run();
}

}  // namespace
}  // namespace tdx
