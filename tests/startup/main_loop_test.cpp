// Dispatch rules of the main loop, driven through the real loop on the headless
// platform with scripted keys and a virtual clock.
#include <gtest/gtest.h>

#include "support/keys.h"
#include "support/editor_harness.h"

namespace tdx {
namespace {

using test::EditorHarness;

using namespace test::keys;

const std::string ABOUT = "Tandrix Editor 3.5a";

TEST(MainLoop, EnterInsertsALineBreakAndCtrlMTogglesSelectMode) {
    EditorHarness h;
    h.platform().type("ab");
    h.platform().key(ENTER);
    h.platform().key(CTRL_M);
    h.platform().check([&] { EXPECT_TRUE(h.editor().selection.select_mode); });
    h.platform().key(CTRL_M);
    h.platform().check([&] { EXPECT_FALSE(h.editor().selection.select_mode); });
    EXPECT_FALSE(h.start_and_run());
    EXPECT_EQ(h.text(), "ab\r\n");
}

TEST(MainLoop, CtrlEnterStoresAFormFeedAndCtrlJNothing) {
    EditorHarness h;
    h.platform().type("x");
    h.platform().key(CTRL_ENTER);
    h.platform().key(CTRL_J);
    h.platform().type("y");
    h.start_and_run();
    EXPECT_EQ(h.text(), "x\x0Cy");
}

TEST(MainLoop, F2AndCtrlDelDoNothing) {
    EditorHarness h;
    h.platform().type("abc");
    h.platform().key(HOME);
    h.platform().key(F2);
    h.platform().key(CTRL_DEL, shift::CTRL);
    h.start_and_run();
    EXPECT_EQ(h.text(), "abc");
    EXPECT_FALSE(h.editor().doc().modified && h.text() != "abc");
}

TEST(MainLoop, DelDeletesShiftDelCutsCtrlShiftInsCopies) {
    EditorHarness h;
    h.platform().type("abcd");
    h.platform().key(HOME);
    h.platform().key(DEL);                          // bcd
    h.platform().key(CTRL_INS, shift::CTRL | shift::LEFT_SHIFT);  // copies "b"
    h.platform().key(DEL, shift::LEFT_SHIFT);       // cuts "b": cd
    h.start_and_run();
    EXPECT_EQ(h.text(), "cd");
    EXPECT_EQ(h.editor().text.clipboard_text(), "b");
}

TEST(MainLoop, RepeatFilterCollapsesQueuedDownKeys) {
    EditorHarness h;
    h.write_file("lines.txt", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n");
    h.platform().keys_together({DOWN, DOWN, DOWN, DOWN, DOWN});
    h.start_and_run({"lines.txt"});
    // The first Down moves, the queued repeats collapse into one more move.
    EXPECT_EQ(h.editor().window.cursor_cell.row, 3);
}

TEST(MainLoop, CursorBlinksWithAPeriodOfEightTicks) {
    EditorHarness h;
    HeadlessPlatform& p = h.platform();
    const int row = 1, col = 1;  // the empty document's end mark
    std::uint8_t lit = 0, dark = 0;
    p.check([&] { lit = h.attr(row, col); });
    p.advance(4);
    p.check([&] { dark = h.attr(row, col); });
    p.advance(4);
    p.check([&] { EXPECT_EQ(h.attr(row, col), lit); });
    h.start_and_run();
    EXPECT_NE(lit, dark);
    EXPECT_EQ(lit, 0x70);   // the highlight role in the default scheme
    EXPECT_EQ(dark, 0x07);  // plain text
}

TEST(MainLoop, AltAloneEntersTheMenuMode) {
    EditorHarness h;
    HeadlessPlatform& p = h.platform();
    p.event(InputEvent::make_shift(shift::ALT));
    p.check([&] { EXPECT_EQ(h.row_text(24, 3, 3 + int(ABOUT.size()) - 1), ABOUT); });
    p.event(InputEvent::make_shift(0));
    h.start_and_run();
}

TEST(MainLoop, EscDoesNothingWhereAltAloneCanBeSeen) {
    EditorHarness h;
    HeadlessPlatform& p = h.platform();
    p.set_keyboard(KeyboardAbilities{true, true, true});
    p.key(ESC);
    p.check([&] { EXPECT_NE(h.row_text(24, 3, 3 + int(ABOUT.size()) - 1), ABOUT); });
    p.type("z");
    h.start_and_run();
    EXPECT_EQ(h.text(), "z");
}

TEST(MainLoop, EscEntersTheMenuModeWhereAltAloneCannotBeSeen) {
    EditorHarness h;
    HeadlessPlatform& p = h.platform();
    p.key(ESC);
    p.check([&] { EXPECT_EQ(h.row_text(24, 3, 3 + int(ABOUT.size()) - 1), ABOUT); });
    p.key(ESC);  // leaves the menu mode again
    p.type("z");
    h.start_and_run();
    EXPECT_EQ(h.text(), "z");
}

TEST(MainLoop, CtrlXExits) {
    EditorHarness h;
    h.platform().key(CTRL_X);
    EXPECT_TRUE(h.start_and_run());
}

TEST(MainLoop, VersionBoxNeedsTheRightShiftKeyAlone) {
    EditorHarness h;
    HeadlessPlatform& p = h.platform();
    p.set_keyboard(KeyboardAbilities{true, true, true});
    p.event(InputEvent::make_shift(shift::CTRL | shift::RIGHT_SHIFT));
    p.key({0x2F, 0x16}, shift::CTRL | shift::RIGHT_SHIFT);
    p.check([&] { EXPECT_EQ(h.row_text(4, 36, 42), "4.02r06"); });
    p.key(LEFT);
    h.start_and_run();
}

}  // namespace
}  // namespace tdx
