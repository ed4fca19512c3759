// The menus reached through the real main loop.
#include <gtest/gtest.h>

#include "platform/keys.h"
#include "support/editor_harness.h"
#include "ui/menu.h"

namespace tdx::test {
namespace {

constexpr KeyEvent K_ESC = keys::ESC, K_ENTER = keys::ENTER, K_DOWN = keys::KP_DOWN;

// The harness has to be declared before the two references, which are initialised from it. Tests
// queue the whole script first; the checks run later, inside start_and_run.
class MenuMainLoopTest : public ::testing::Test {
protected:
    EditorHarness h;
    HeadlessPlatform& p = h.platform();
    Editor& ed = h.editor();
    int checks = 0;
    // Takes a copy of fn because it runs after this call has returned. The tally lets each test
    // prove at its end that its checks ran; without it, a script that stopped early would pass
    // unnoticed.
    void check(std::function<void()> fn) {
        p.check([this, fn] {
            ++checks;
            fn();
        });
    }
};

TEST_F(MenuMainLoopTest, AltTapActivatesTheBarAndAnotherTapLeaves) {
    p.alt_tap();
    check([&] {
        EXPECT_EQ(h.row_text(24, 3, 21), "Tandrix Editor 3.5a");
        EXPECT_EQ(h.attr(0, 2), role_attribute(ed, ColorRole::HotSelected));
    });
    p.alt_tap();
    check([&] {
        EXPECT_EQ(h.attr(0, 2), role_attribute(ed, ColorRole::Status));  // the idle bar again
        EXPECT_EQ(h.row_text(24, 3, 21).find("Tandrix Editor"), std::string::npos);
    });
    EXPECT_FALSE(h.start_and_run());
    EXPECT_EQ(checks, 2);
}

TEST_F(MenuMainLoopTest, AltFPullsDownFileAndShortcutsAreRemembered) {
    p.alt_key(KeyEvent{0x21, 0});  // Alt+F
    check([&] {
        EXPECT_EQ(ed.menu.menu_index, 1);
        EXPECT_EQ(h.ch(2, 1), 0x1A);
    });
    p.key(K_ESC);
    p.key(KeyEvent{0x2F, 0x16}, shift::CTRL);  // Ctrl+V: View Layout, not in this build
    p.key(K_ENTER);                             // closes its box
    p.alt_key(KeyEvent{0x19, 0});               // Alt+P
    // Ctrl+V ran without the Print menu being open, yet its item is highlighted now: items start
    // on row 2, so row 3 is the second.
    check([&] {
        EXPECT_EQ(ed.menu.menu_index, 4);
        EXPECT_EQ(h.ch(3, 21), 0x1A);  // View Layout highlighted
    });
    p.key(K_DOWN);
    p.key(K_ESC);
    p.alt_key(KeyEvent{0x19, 0});
    check([&] { EXPECT_EQ(h.ch(4, 21), 0x1A); });  // the highlight last seen
    EXPECT_FALSE(h.start_and_run());
    EXPECT_EQ(checks, 3);
}

// The mouse takes pixels and the cells are 8 wide: x = 14 * 8 + 4 = 116 falls in column 14, the S
// of Search, and y = 4 in row 0.
TEST_F(MenuMainLoopTest, ClickOnATitleOpensItsMenu) {
    p.mouse_at(14 * 8 + 4, 4, true);  // Search
    p.mouse_at(14 * 8 + 4, 4, false);
    check([&] {
        EXPECT_EQ(ed.menu.menu_index, 3);
        EXPECT_EQ(h.ch(1, 12), 0xDA);
    });
    EXPECT_FALSE(h.start_and_run());
    EXPECT_EQ(checks, 1);
}

}  // namespace
}  // namespace tdx::test
