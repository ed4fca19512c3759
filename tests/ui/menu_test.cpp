#include "ui/menu.h"

#include <string>
#include <string_view>
#include <vector>

#include "ui/menu_defs.h"
#include "ui_fixture.h"

namespace tdx::test {
namespace {

constexpr int STATUS_ROW = 24;

class MenuTest : public UiTest {
protected:
    // The main loop enters the menu mode when it sees Alt go down: Alt is held.
    MenuTest() {
        alt_down();
        p.wait_event_or_tick();
        p.shift_flags();
    }
    // The menu mode as the main loop enters it: Alt has just gone down.
    Next enter_with_alt_down() {
        ed.loop.alt_down = true;
        return enter_menu_mode_now();
    }
    Next enter_menu_mode_now() { return enter_menu_mode(ed); }
    void alt_down() { p.event(InputEvent::make_shift(shift::ALT)); }
    void alt_up() { p.event(InputEvent::make_shift(0)); }
    void esc() { p.key(K_ESC); }
    // The item row that shows the highlight arrow in its lead cell, -1 for none.
    int highlighted_row(int lead_col) const {
        for (int r = 0; r < 25; ++r)
            if (ch(r, lead_col) == 0x1A) return r;
        return -1;
    }
};

// Both variants of a label with a prefix byte 1 to 5, else the label alone.
std::vector<std::string_view> label_variants(std::string_view label) {
    if (label.empty() || label[0] < 1 || label[0] > 5) return {label};
    const std::size_t second = label.find(label[0], 1);
    return {label.substr(1, second - 1), label.substr(second + 1)};
}

// The shortcut a label shows: the text after its last run of blanks, if any.
std::string_view shown_shortcut(std::string_view label) {
    const std::size_t gap = label.rfind("  ");
    return gap == std::string_view::npos ? std::string_view{} : label.substr(gap + 2);
}

TEST(MenuDefs, EveryLabelShowsTheShortcutOfItsKey) {
    for (int n = 1; n <= MENU_COUNT; ++n) {
        for (const MenuItemDef& item : MENU_DEFS[n - 1].items) {
            if (item.label == MENU_SEPARATOR) continue;
            for (std::string_view label : label_variants(item.label)) {
                SCOPED_TRACE(std::string(label));
                EXPECT_EQ(shown_shortcut(label), shortcut_text(item.shortcut));
            }
            // A key the command table dispatches reaches this very item.
            const ShortcutKey key = item.shortcut;
            if (key.kind == ShortcutKind::Control || key.kind == ShortcutKind::Extended) {
                EXPECT_EQ(find_shortcut(key.code, key.kind == ShortcutKind::Extended), &item) << item.label;
            }
        }
    }
    EXPECT_EQ(shortcut_text(ctrl_key('O')), "Ctrl+O");
    EXPECT_EQ(shortcut_text(KEY_F1), "F1");
    EXPECT_EQ(shortcut_text(KEY_SHIFT_DEL), "Shft+Del");
    EXPECT_EQ(shortcut_text(KEY_CTRL_INS), "Ctrl+Ins");
    EXPECT_EQ(shortcut_text(NO_KEY), "");
}

TEST(MenuDefs, LabelsFillTheirMenusAndNameTheirCommands) {
    for (int n = 1; n <= MENU_COUNT; ++n) {
        const MenuDef& def = MENU_DEFS[n - 1];
        SCOPED_TRACE(n);
        EXPECT_EQ(def.items.size(), def.box_spec.bottom_less_two);
        std::size_t widest = 0;
        for (const MenuItemDef& item : def.items) {
            if (item.label == MENU_SEPARATOR) continue;
            for (std::string_view label : label_variants(item.label)) {
                widest = std::max(widest, label.size() - 1);  // less the "_"
                EXPECT_NE(find_command(MENU_LETTERS[n - 1], label_hot_letter(label)), nullptr) << label;
            }
        }
        EXPECT_EQ(widest + 1, def.box_spec.width_term + 1u);  // the lead cell and the widest label
    }
}

TEST_F(MenuTest, LabelVariantsFollowTheEditorState) {
    struct Case {
        int menu, item;
        std::function<void(Editor&)> set;
        const char* shown;
    };
    const Case cases[] = {
        {1, 7, [](Editor&) {}, "_Go To File 2             Ctrl+G"},
        {1, 7, [](Editor& e) { e.text.current_doc = 2; }, "_Go To File 1             Ctrl+G"},
        {1, 8, [](Editor&) {}, "_Turn Split Screen On     Ctrl+T"},
        {1, 8, [](Editor& e) { e.window.split_screen = true; }, "_Turn Split Screen Off    Ctrl+T"},
        {2, 7, [](Editor&) {}, "Turn Select _Mode On      Ctrl+M"},
        {2, 7, [](Editor& e) { e.selection.select_mode = true; }, "Turn Select _Mode Off     Ctrl+M"},
        {2, 7, [](Editor& e) { e.selection.selecting = true; }, "Turn Select _Mode Off     Ctrl+M"},
        {5, 2, [](Editor&) {}, "Turn _Large Type On        Ctrl+L"},
        {5, 2, [](Editor& e) { e.screen.screen_layout = ScreenLayout::LargeType; }, "Turn _Large Type Off       Ctrl+L"},
        {5, 3, [](Editor& e) { e.screen.screen_layout = ScreenLayout::LargeType; }, "Turn _43/50 Lines On"},
        {5, 3, [](Editor& e) { e.screen.screen_layout = ScreenLayout::Lines43; }, "Turn _43/50 Lines Off"},
        {5, 3, [](Editor& e) { e.screen.screen_layout = ScreenLayout::Lines50; }, "Turn _43/50 Lines Off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        HeadlessPlatform pl;
        Editor e(pl);
        c.set(e);
        EXPECT_EQ(menu_label_variant(e, MENU_DEFS[c.menu - 1].items[c.item - 1].label), c.shown);
    }
}

TEST_F(MenuTest, IdleBarShowsTheTitlesAndTheVersion) {
    draw_menu_bar(ed);
    EXPECT_EQ(cells(0, 0, 79),
              "  File  Edit  Search  Print  Utility                 Help \xB3 Tandrix Editor 3.5a ");
    EXPECT_TRUE(has_role(0, 2, ColorRole::Status));
    EXPECT_TRUE(has_role(0, 79, ColorRole::Status));
}

// Each status refresh draws the idle bar again: it mends cells drawn over it
// and takes up a new colour scheme.
TEST_F(MenuTest, TheIdleBarDrawnAgainMendsItsCellsAndTakesANewScheme) {
    const std::string bar = "  File  Edit  Search  Print  Utility                 Help \xB3 Tandrix Editor 3.5a ";
    ed.settings.display_color = 10;
    draw_menu_bar(ed);
    put_cells(ed, ScreenPos{0, 3}, "xyz", ColorRole::Box);
    p.text.at(0, 70) = Cell{'q', 0x4F};
    draw_menu_bar(ed);
    EXPECT_EQ(cells(0, 0, 79), bar);
    EXPECT_TRUE(has_role(0, 3, ColorRole::Status));
    EXPECT_TRUE(has_role(0, 70, ColorRole::Status));

    const std::uint8_t before = role_attribute(ed, ColorRole::Status);
    ed.settings.display_color = 50;
    ASSERT_NE(role_attribute(ed, ColorRole::Status), before) << "the two schemes' status colours differ";
    draw_menu_bar(ed);
    EXPECT_EQ(cells(0, 0, 79), bar);
    for (int col : {0, 2, 40, 79}) EXPECT_TRUE(has_role(0, col, ColorRole::Status)) << col;
}

TEST_F(MenuTest, AltTapShowsTheActiveBarAndASecondTapLeaves) {
    alt_up();
    check([&] {
        EXPECT_TRUE(has_role(0, 0, ColorRole::Box));
        EXPECT_TRUE(has_role(0, 1, ColorRole::Selected));   // " File " highlighted
        EXPECT_TRUE(has_role(0, 2, ColorRole::HotSelected));  // its F
        EXPECT_TRUE(has_role(0, 3, ColorRole::Selected));
        EXPECT_TRUE(has_role(0, 8, ColorRole::HotLetter));  // E of Edit
        EXPECT_TRUE(has_role(0, 9, ColorRole::Box));
        EXPECT_EQ(cells(STATUS_ROW, 0, 24), "   Tandrix Editor 3.5a   ");
        EXPECT_TRUE(has_role(STATUS_ROW, 0, ColorRole::Status));
    });
    alt_down();
    alt_up();
    EXPECT_EQ(enter_with_alt_down(), Next::RefreshAndLoop);
    EXPECT_TRUE(p.script_done());
}

TEST_F(MenuTest, EnteredByAKeyOneTapOrF10Leaves) {
    alt_down();
    alt_up();
    EXPECT_EQ(enter_menu_mode_now(), Next::RefreshAndLoop);
    EXPECT_TRUE(p.script_done());
    key(0x44);  // F10 again
    EXPECT_EQ(enter_menu_mode_now(), Next::RefreshAndLoop);
    EXPECT_TRUE(p.script_done());
}

TEST_F(MenuTest, BarKeysMoveAndOpen) {
    key(K_LEFT.scan);  // from File back to Help
    check([&] {
        EXPECT_EQ(ed.menu.menu_index, 6);
        EXPECT_TRUE(has_role(0, 52, ColorRole::Selected));
    });
    key(K_RIGHT.scan);
    key(K_RIGHT.scan);
    check([&] { EXPECT_EQ(ed.menu.menu_index, 2); });
    key(0x1F, 's');  // a menu letter pulls that menu down
    check([&] {
        EXPECT_EQ(ed.menu.menu_index, 3);
        EXPECT_EQ(cells(2, 13, 20), "\x1A" "Find...");
    });
    esc();
    EXPECT_EQ(enter_with_alt_down(), Next::RefreshAndLoop);
}

TEST_F(MenuTest, AltLetterPullsDownAndReleasingAltKeepsIt) {
    alt(0x21);  // Alt+F
    alt_up();
    check([&] {
        EXPECT_EQ(ed.menu.menu_index, 1);
        EXPECT_EQ(ch(1, 0), 0xDA);
        EXPECT_EQ(ch(11, 33), 0xD9);
        EXPECT_EQ(cells(1, 29, 31), "\xB4?\xC3");  // the help mark
        EXPECT_EQ(cells(7, 0, 2), "\xC3\xC4\xC4");  // the separator
        EXPECT_EQ(cells(2, 1, 4), "\x1A" "New");
        EXPECT_TRUE(has_role(2, 2, ColorRole::HotSelected));
        EXPECT_TRUE(has_role(2, 3, ColorRole::Selected));
        EXPECT_TRUE(has_role(3, 2, ColorRole::HotLetter));  // O of Open
        EXPECT_EQ(cells(STATUS_ROW, 0, 55), "Clears the text file, but does not clear the clipboard. ");
        EXPECT_TRUE(has_role(0, 2, ColorRole::Selected));  // no hot letters while a menu is down
    });
    esc();
    EXPECT_EQ(enter_with_alt_down(), Next::RefreshAndLoop);
    EXPECT_TRUE(p.script_done());
}

TEST_F(MenuTest, UpAndDownSkipTheSeparatorAndWrap) {
    ed.menu.last_item[0] = 5;  // Save As...
    key(K_DOWN.scan);
    check([&] {
        EXPECT_EQ(ed.menu.menu_item, 7);
        EXPECT_EQ(highlighted_row(1), 8);
        EXPECT_EQ(cells(8, 2, 13), "Go To File 2");
        EXPECT_EQ(cells(STATUS_ROW, 0, 20), "Toggles between file ");
    });
    key(K_UP.scan);
    key(K_UP.scan);
    key(K_UP.scan);
    key(K_UP.scan);
    key(K_UP.scan);
    check([&] { EXPECT_EQ(ed.menu.menu_item, 1); });
    key(K_UP.scan);  // from New to Exit
    check([&] {
        EXPECT_EQ(ed.menu.menu_item, 9);
        EXPECT_EQ(cells(10, 1, 5), "\x1A" "Exit");
    });
    key(K_DOWN.scan);
    check([&] { EXPECT_EQ(ed.menu.menu_item, 1); });
    esc();
    EXPECT_EQ(open_menu(ed, 1), Next::RefreshAndLoop);
}

TEST_F(MenuTest, RightAndLeftWrapBetweenHelpAndFile) {
    ed.menu.last_item[0] = 3;
    key(K_RIGHT.scan);
    check([&] {
        EXPECT_EQ(ed.menu.menu_index, 1);
        EXPECT_EQ(highlighted_row(1), 4);  // File opens on its remembered item
        EXPECT_NE(ch(2, 52), 0xB3);        // the Help menu is gone
    });
    key(K_LEFT.scan);
    check([&] { EXPECT_EQ(ed.menu.menu_index, 6); });
    esc();
    EXPECT_EQ(open_menu(ed, 6), Next::RefreshAndLoop);
}

TEST_F(MenuTest, ShortcutsRunOnlyInTheirOwnMenu) {
    key(0x19, 0x10);  // Ctrl+P, a Print command, is ignored in the Edit menu
    key(0x1F, 0x13);  // so is Ctrl+S
    check([&] { EXPECT_EQ(ed.menu.menu_index, 2); });
    esc();
    EXPECT_EQ(open_menu(ed, 2), Next::RefreshAndLoop);

    key(0x19, 0x10);  // in the Print menu it runs Print: the print box shows the page
    check([&] { EXPECT_EQ(cells(4, 26, 40), "Printing Page 1"); });
    key(K_ENTER.scan, K_ENTER.ch);
    open_menu(ed, 4);
    EXPECT_TRUE(p.script_done());
    EXPECT_EQ(ed.menu.last_item[3], 1);
    EXPECT_EQ(ed.menu.current_command, 'P' << 8 | 'P');
}

TEST_F(MenuTest, LettersAndEnterRunItemsAndAreRemembered) {
    key(0x2F, 'v');  // View Layout
    key(K_ENTER.scan, K_ENTER.ch);  // closes its box
    open_menu(ed, 4);
    EXPECT_EQ(ed.menu.last_item[3], 2);

    key(K_DOWN.scan);
    key(K_ENTER.scan, K_ENTER.ch);  // Print To Display
    key(K_ENTER.scan, K_ENTER.ch);
    open_menu(ed, 4);
    EXPECT_EQ(ed.menu.last_item[3], 3);
    EXPECT_EQ(ed.menu.current_command, 'P' << 8 | 'D');

    key(0x2D, 'x');  // no such command: ignored
    key(K_UP.scan);
    esc();
    open_menu(ed, 4);
    EXPECT_EQ(ed.menu.last_item[3], 2);  // the highlight is remembered without a choice too
}

TEST_F(MenuTest, ShortcutKeysUpdateTheRememberedItem) {
    key(K_ENTER.scan, K_ENTER.ch);
    run_menu_command(ed, 'P', 'V');  // as the main loop does for Ctrl+V
    EXPECT_EQ(ed.menu.last_item[3], 2);
    note_last_item(ed, 'F', 'X');
    EXPECT_EQ(ed.menu.last_item[0], 9);
    note_last_item(ed, 'F', 'Q');  // no such item: the first
    EXPECT_EQ(ed.menu.last_item[0], 1);
    check([&] { EXPECT_EQ(highlighted_row(21), 3); });
    esc();
    open_menu(ed, 4);
}

TEST_F(MenuTest, SplitScreenPutsTheBarOnTheDividerAndHangsTheMenusBelow) {
    split_with_file2();
    EXPECT_EQ(menu_bar_row(ed), 12);
    check([&] {
        EXPECT_TRUE(has_role(12, 2, ColorRole::Selected));
        EXPECT_EQ(ch(13, 0), 0xDA);
        EXPECT_EQ(cells(14, 1, 4), "\x1A" "New");
        EXPECT_EQ(cells(20, 2, 13), "Go To File 1");
    });
    esc();
    open_menu(ed, 1);
    ed.text.current_doc = 1;
    EXPECT_EQ(menu_bar_row(ed), 0);
}

TEST_F(MenuTest, AltGrCharactersAreHandedToTheEditor) {
    key(0x03, '@');
    EXPECT_EQ(enter_with_alt_down(), Next::MainLoop);
    EXPECT_EQ(take_menu_typed_char(ed), std::optional<std::uint8_t>('@'));
    EXPECT_EQ(take_menu_typed_char(ed), std::nullopt);
    EXPECT_EQ(ed.menu.altgr_passes, 1);
    EXPECT_TRUE(has_role(0, 2, ColorRole::Status));  // the idle bar is back

    // AltGr is still held: its release alone ends the next menu mode.
    key(0x1A, 0x84);  // a code page character, typed the same way
    EXPECT_EQ(enter_with_alt_down(), Next::MainLoop);
    EXPECT_EQ(take_menu_typed_char(ed), std::optional<std::uint8_t>(0x84));
    alt_up();
    EXPECT_EQ(enter_with_alt_down(), Next::RefreshAndLoop);
    EXPECT_EQ(ed.menu.altgr_passes, 0);
    EXPECT_TRUE(p.script_done());
}

TEST_F(MenuTest, HelpOnAnItemComesBackToTheSameItem) {
    ed.dialog.help_viewer = [](Editor& e, std::uint16_t topic) { e.files.critical_record = topic; };
    key(K_DOWN.scan);
    key(K_F1.scan);
    check([&] {
        EXPECT_EQ(ed.files.critical_record, 'F' << 8 | 'O');
        EXPECT_EQ(highlighted_row(1), 3);
        EXPECT_EQ(ch(1, 0), 0xDA);
    });
    esc();
    open_menu(ed, 1);
}

// ---- the mouse ---------------------------------------------------------------

class MenuMouseTest : public MenuTest {};

TEST_F(MenuMouseTest, PressOnATitleOpensItsMenuWhichStaysOpenAfterTheRelease) {
    press(0, 23);   // Print
    release(0, 23);
    check([&] {
        EXPECT_EQ(ed.menu.menu_index, 4);
        EXPECT_EQ(ch(1, 20), 0xDA);
    });
    press(4, 30);   // Print To Display
    release(4, 30);
    check([&] { EXPECT_EQ(cells(0, 0, 12), "Display Mode:"); });
    key(K_ENTER.scan, K_ENTER.ch);
    enter_with_alt_down();
    EXPECT_EQ(ed.menu.last_item[3], 3);
    EXPECT_TRUE(p.script_done());
}

TEST_F(MenuMouseTest, DragFromTheTitleOntoAnItemRunsItOnRelease) {
    press(0, 22);
    drag(1, 25);    // the frame: inside, no item
    drag(3, 25);    // View Layout
    check([&] { EXPECT_EQ(highlighted_row(21), 3); });
    release(3, 25);
    key(K_ENTER.scan, K_ENTER.ch);
    enter_with_alt_down();
    EXPECT_EQ(ed.menu.current_command, 'P' << 8 | 'V');
    EXPECT_TRUE(p.script_done());
}

TEST_F(MenuMouseTest, DraggingAlongTheBarSwitchesMenus) {
    press(0, 3);
    drag(0, 9);     // Edit: pulled down with its first item
    check([&] {
        EXPECT_EQ(ed.menu.menu_index, 2);
        EXPECT_EQ(highlighted_row(7), 2);
        EXPECT_NE(ch(11, 33), 0xD9);  // the File menu was removed
    });
    release(0, 9);
    esc();
    EXPECT_EQ(enter_with_alt_down(), Next::RefreshAndLoop);
    EXPECT_TRUE(p.script_done());
}

TEST_F(MenuMouseTest, PressOutsideLeaves) {
    press(20, 50);
    EXPECT_EQ(open_menu(ed, 1), Next::RefreshAndLoop);
}

TEST_F(MenuMouseTest, PressOutsideAfterThePointerWasInsideKeepsTheMenu) {
    press(5, 10);   // inside the menu on Save
    drag(20, 50);   // out again: the press had been inside
    release(20, 50);
    check([&] {
        EXPECT_EQ(ed.menu.menu_item, 4);
        EXPECT_EQ(ch(1, 0), 0xDA);
    });
    esc();
    EXPECT_EQ(open_menu(ed, 1), Next::RefreshAndLoop);
    EXPECT_TRUE(p.script_done());
}

TEST_F(MenuMouseTest, PressOnTheSeparatorDoesNothing) {
    press(7, 10);
    release(7, 10);
    check([&] { EXPECT_EQ(ed.menu.menu_item, 1); });
    esc();
    EXPECT_EQ(open_menu(ed, 1), Next::RefreshAndLoop);
    EXPECT_TRUE(p.script_done());
}

TEST_F(MenuMouseTest, PressOffTheBarInTheMenuModeLeavesIt) {
    press(10, 10);
    EXPECT_EQ(enter_with_alt_down(), Next::RefreshAndLoop);
}


class MenuHelpMarkTest : public UiTest {};

TEST_F(MenuHelpMarkTest, PressOnTheHelpMarkOpensHelpOnTheHighlightedItem) {
    ed.dialog.help_viewer = [](Editor& e, std::uint16_t topic) { e.files.critical_record = topic; };
    ed.menu.last_item[5] = 4;  // Help / Index
    press(1, 65);  // the "?" of the Help menu (columns 51-68)
    release(1, 65);
    check([&] {
        EXPECT_EQ(ed.files.critical_record, 'H' << 8 | 'I');
        EXPECT_EQ(ed.menu.menu_item, 4);
    });
    p.key(K_ESC);
    EXPECT_EQ(open_menu(ed, 6), Next::RefreshAndLoop);
}

}  // namespace
}  // namespace tdx::test
