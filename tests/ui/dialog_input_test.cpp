// Pastes and quick clicks in the dialogs, boxes and menus, through the real
// main loop: a paste never acts as keys (its line breaks are not Enter), and a
// press and its release that arrive in one read are still two events.
#include <gtest/gtest.h>

#include "support/editor_harness.h"
#include "support/keys.h"

namespace tdx::test {
namespace {

using namespace keys;

InputEvent button(int row, int col, bool down) {
    return InputEvent::make_mouse(MouseState{col * 8 + 4, row * 8 + 4, down});
}

// A press and its release in one read, as kitty and foot send a quick click.
void quick_click(HeadlessPlatform& p, int row, int col) {
    p.events_together({button(row, col, true), button(row, col, false)});
}

class DialogInputTest : public ::testing::Test {
protected:
    EditorHarness h;
    HeadlessPlatform& p = h.platform();
    bool screen_has(const std::string& text) const { return h.screen().find(text) != std::string::npos; }
};

// A one-line field takes the paste up to its first line break; the rest is
// dropped with one beep, and editing goes on in the same field.
TEST_F(DialogInputTest, APasteIntoAFieldStopsAtTheFirstLineBreak) {
    h.write_file("t.txt", "cat cat\r\n");
    int beeps = 0;
    p.key(CTRL_C);  // Change
    p.check([&] { beeps = p.beeps(); });
    p.paste("cat\r\nq");
    p.type("s");
    p.check([&] {
        EXPECT_EQ(h.row_text(3, 19, 23), "cats ") << h.screen();  // Find: still the field in use
        EXPECT_EQ(p.beeps(), beeps + 1);
        EXPECT_EQ(h.editor().dialog.focus, 0) << "the focus stays in the first field";
    });
    p.key(ESC);
    p.key(CTRL_F);
    p.check([&] { beeps = p.beeps(); });
    p.paste("again\nq");
    p.check([&] {
        EXPECT_EQ(h.row_text(3, 19, 24), "again ");
        EXPECT_EQ(p.beeps(), beeps + 1);
    });
    p.key(ESC);
    p.key(CTRL_O);
    p.paste("new.txt\r\nmore");
    p.check([&] {
        EXPECT_FALSE(screen_has("Create it?")) << h.screen();
        EXPECT_EQ(h.row_text(3, 23, 30), "new.txt ") << h.screen();
    });
    p.key(ESC);
    p.key(ESC);
    EXPECT_FALSE(h.start_and_run({"t.txt"}));
    EXPECT_EQ(h.text(), "cat cat\r\n") << "nothing was changed, nothing typed into the text";
    EXPECT_FALSE(h.file_exists("new.txt"));
}

TEST_F(DialogInputTest, APasteTypedOverTheOldTextAndAfterTypedKeys) {
    p.key(CTRL_F);
    p.type("old");
    p.key(ESC);
    p.key(CTRL_F);  // the field shows "old": a paste replaces it as typing would
    p.paste("new");
    p.type("er");
    p.paste(" one\tx");
    p.check([&] { EXPECT_EQ(h.row_text(3, 19, 31), "newer one^Ix "); });
    p.key(ESC);
    EXPECT_FALSE(h.start_and_run());
}

// Where no text is taken (a query box, a menu) a paste is ignored.
TEST_F(DialogInputTest, APasteWhereNoTextIsTakenIsIgnored) {
    p.type("x");
    p.key(CTRL_X);
    p.paste("\r\ny\r\n");
    p.check([&] { EXPECT_TRUE(screen_has("This file is not saved.  Save it?")) << h.screen(); });
    p.key(ESC);  // Cancel
    p.alt_key(KeyEvent{0x1F, 0});  // Alt+S: the Search menu
    p.paste("f\r");
    p.check([&] {
        EXPECT_EQ(h.editor().menu.menu_index, 3);
        EXPECT_FALSE(screen_has("Find:")) << h.screen();
    });
    p.key(ESC);
    p.alt_tap();  // the menu bar is active: it takes no text either
    p.paste("pasted\r\n");
    p.check([&] { EXPECT_EQ(h.row_text(24, 3, 21), "Tandrix Editor 3.5a") << h.screen(); });
    p.key(ESC);
    p.type("z");
    EXPECT_FALSE(h.start_and_run());
    EXPECT_EQ(h.text(), "xz");
}

// kitty, foot, slow links and scripts deliver a quick click's press and release
// in one read: every loop still sees the press, then the release.
TEST_F(DialogInputTest, AClickInOneReadActsInMenusAndBoxes) {
    p.alt_key(KeyEvent{0x21, 0});  // Alt+F: the File menu
    quick_click(p, 0, 15);         // the Search title
    p.check([&] { EXPECT_EQ(h.editor().menu.menu_index, 3) << h.screen(); });
    quick_click(p, 2, 16);  // Find...
    p.check([&] { EXPECT_TRUE(screen_has("Find:")) << h.screen(); });
    p.type("q");
    quick_click(p, 5, 40);  // < Cancel >
    p.check([&] { EXPECT_FALSE(screen_has("Find:")) << h.screen(); });
    p.type("x");
    p.key(CTRL_X);
    quick_click(p, 7, 38);  // < No > of "Save it?"
    EXPECT_TRUE(h.start_and_run()) << "No answered: the editor ends without saving\n" << h.screen();
}

TEST_F(DialogInputTest, AClickInOneReadActsInTheFileDialog) {
    h.write_file("a.txt", "A");
    h.write_file("b.txt", "B");
    p.key(CTRL_O);
    quick_click(p, 8, 14);   // the file list's first item: the list takes the focus
    quick_click(p, 9, 14);   // the second item is marked
    quick_click(p, 9, 14);   // a click on the marked item opens it
    p.check([&] { EXPECT_EQ(h.text(), "B") << h.screen(); });
    p.key(CTRL_O);
    quick_click(p, 20, 42);  // < Cancel >
    p.check([&] { EXPECT_FALSE(screen_has("File Name:")) << h.screen(); });
    EXPECT_FALSE(h.start_and_run());
}

TEST_F(DialogInputTest, AClickOnATitleInOneReadFromTheEditingScreen) {
    quick_click(p, 0, 9);  // Edit
    quick_click(p, 0, 3);  // File, while Edit is pulled down
    p.check([&] {
        EXPECT_EQ(h.editor().menu.menu_index, 1) << h.screen();
        EXPECT_EQ(h.ch(1, 0), 0xDA);
    });
    EXPECT_FALSE(h.start_and_run());
}

}  // namespace
}  // namespace tdx::test
