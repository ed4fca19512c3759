// The split screen and the switch between the two documents, through the main loop.
#include "screen/split_screen.h"

#include <filesystem>

#include "display_fixture.h"

namespace tdx {
namespace {

using test::CTRL_G;
using test::CTRL_T;
using test::DisplayScenario;
using test::numbered_lines;
using namespace test::keys;

// Keys and checks are only queued here; h.run at the end starts the editor and plays them in that
// order, so each check sees the state left by the key before it. Anything read from the running
// editor therefore belongs inside a check.
TEST(SplitScreen, CtrlTFromFileOneLeavesTheCursorInWindowTwoAndUnsplitsToFileTwo) {
    DisplayScenario h;
    h.write_file("a.txt", "alpha\r\n\r\nThe first file, in window 1.\r\n");
    h.write_file("b.txt", "bravo\r\n\r\nThe second file, in window 2, has the cursor.\r\n");
    HeadlessPlatform& p = h.platform();
    Editor& ed = h.editor();
    p.check([&] { ed.settings.display_color = 10; });
    p.key(CTRL_T);  // two names started split: now one window with file 1
    p.check([&] {
        EXPECT_FALSE(ed.window.split_screen);
        EXPECT_EQ(ed.text.current_doc, 1);
        EXPECT_EQ(h.row_text(1, 1, 5), "alpha");
        EXPECT_EQ(h.row_text(13, 1, 5), "     ") << h.screen();
    });
    // Splitting moves the cursor to file 2 in the lower window, whose text begins at screen row
    // 13. lit() reports the first text cell, screen column 1, as 0.
    p.key(CTRL_T);
    p.check([&] {
        EXPECT_TRUE(ed.window.split_screen);
        EXPECT_EQ(ed.text.current_doc, 2);
        EXPECT_EQ(h.row_text(1, 1, 5), "alpha");
        EXPECT_EQ(h.row_text(13, 1, 5), "bravo") << h.screen();
        EXPECT_EQ(h.lit(13), std::vector<int>{0});
        EXPECT_TRUE(h.lit(1).empty());
    });
    h.save_png_check("split-screen.png");
    // Leaving the split keeps the current document, so file 2 takes the whole screen and bravo
    // moves from row 13 to row 1.
    p.key(CTRL_T);
    p.check([&] {
        EXPECT_FALSE(ed.window.split_screen);
        EXPECT_EQ(ed.text.current_doc, 2);
        EXPECT_EQ(h.row_text(1, 1, 5), "bravo") << h.screen();
        EXPECT_EQ(h.lit(1), std::vector<int>{0});
    });
    h.run({"a.txt", "b.txt"});
}

TEST(SplitScreen, CursorBelowTheSmallerWindowBringsTheRowAboveItToTheTop) {
    DisplayScenario h;
    h.write_file("a.txt", numbered_lines(40));
    HeadlessPlatform& p = h.platform();
    Editor& ed = h.editor();
    for (int i = 0; i < 19; ++i) p.key(DOWN);  // row 20 of the 23-row window
    p.check([&] { EXPECT_EQ(h.lit(20), std::vector<int>{0}); });
    // A split window has 11 rows, so row 20 no longer fits. The window moves to put line19 at the
    // top and the cursor's line20 at row 2, leaving one row of context above it.
    p.key(CTRL_T);
    p.check([&] {
        EXPECT_EQ(ed.text.current_doc, 2);
        EXPECT_EQ(h.row_text(1, 1, 6), "line19") << h.screen();
        EXPECT_EQ(h.row_text(2, 1, 6), "line20");
        // Each line takes 8 bytes, six characters and the line break: line19 starts at 18 * 8 =
        // 144 and line18, the row above the window, at 136.
        const Document& f1 = ed.text.file1();
        // Entry 0 stays the row above the first row, not a copy of it.
        EXPECT_EQ(f1.row_start[1] - f1.text_start, 18u * 8);
        EXPECT_EQ(f1.row_start[0] - f1.text_start, 17u * 8);
    });
    p.key(CTRL_G);
    p.check([&] {
        EXPECT_EQ(ed.text.current_doc, 1);
        EXPECT_EQ(h.lit(2), std::vector<int>{0}) << h.screen();
        EXPECT_EQ(h.row_text(1, 1, 6), "line19");
    });
    // The first UP takes the cursor from row 2 to row 1; only the second leaves the window and
    // needs the row above.
    p.key(UP);
    p.key(UP);  // scrolls back one row: entry 0 was right
    p.check([&] { EXPECT_EQ(h.row_text(1, 1, 6), "line18") << h.screen(); });
    h.run({"a.txt"});
}

TEST(SplitScreen, EditsInFileOneMoveFileTwoWhichWindowTwoStillShows) {
    DisplayScenario h;
    h.write_file("a.txt", "alpha\r\n");
    h.write_file("b.txt", "bravo\r\ncharlie\r\n");
    HeadlessPlatform& p = h.platform();
    Editor& ed = h.editor();
    // Three bytes typed into file 1 shift file 2 in memory, so its row starts have to shift too,
    // or window 2 would show bravo and charlie from the wrong place.
    p.type("123");
    p.key(CTRL_G);
    p.key(DOWN);
    p.type("x");
    p.check([&] {
        EXPECT_EQ(h.row_text(1, 1, 8), "123alpha");
        EXPECT_EQ(h.row_text(13, 1, 5), "bravo");
        EXPECT_EQ(h.row_text(14, 1, 8), "xcharlie") << h.screen();
        EXPECT_EQ(ed.text.text_of(2), "bravo\r\nxcharlie\r\n");
    });
    h.run({"a.txt", "b.txt"});
}

TEST(SplitScreen, SwitchingFollowsEachDocumentsDirectory) {
    DisplayScenario h;
    std::filesystem::create_directory(h.dir() + "/one");
    std::filesystem::create_directory(h.dir() + "/two");
    h.write_file("one/a.txt", "alpha\r\n");
    h.write_file("two/b.txt", "bravo\r\n");
    HeadlessPlatform& p = h.platform();
    auto cwd = [&] {
        std::string dir;
        p.files().current_dir(dir);
        return dir;
    };
    p.key(CTRL_G);
    p.check([&] { EXPECT_EQ(cwd(), h.dir() + "/two"); });
    p.key(CTRL_G);
    p.check([&] { EXPECT_EQ(cwd(), h.dir() + "/one"); });
    h.run({"one/a.txt", "two/b.txt"});
}

TEST(SplitScreen, MenuItemsNameTheOtherFileAndTheSplitState) {
    DisplayScenario h;
    h.write_file("a.txt", "alpha\r\n");
    HeadlessPlatform& p = h.platform();
    p.alt_key(KeyEvent{0x21, 0});  // Alt+F
    h.expect_on_screen("Go To File 2");
    h.expect_on_screen("Turn Split Screen On");
    p.key(ESC);
    // The split also makes file 2 current, which is why both labels flip after this one key.
    p.key(CTRL_T);
    p.alt_key(KeyEvent{0x21, 0});
    h.expect_on_screen("Go To File 1");
    h.expect_on_screen("Turn Split Screen Off");
    p.key(ESC);
    h.run({"a.txt"});
}

}  // namespace
}  // namespace tdx
