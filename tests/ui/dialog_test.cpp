/*
 * Tests the dialog layer from the bottom up: hot key lookup, box and button drawing, hot spot
 * dispatch, the standard loop, then the saving of dialog state and help over an open box. The
 * pieces meet in ed.dialog, which holds the focus, layout, hot keys and hot spot table that the
 * called functions read, so a test fills these in first. The loop tests queue keys and mouse
 * events, and run_dialog_loop() then turns them into action codes for the act callback. The last
 * test runs the whole editor and compares screens from inside the run.
 */
#include "ui/dialog.h"

#include "support/editor_harness.h"
#include "ui_fixture.h"

namespace tdx::test {
namespace {

TEST(DialogHotkeys, PositionsAltLettersAndDigits) {
    // The word-wrap dialog's choices: "At Column 250" has the hot character 2.
    const std::string hotkeys = "WN2\xFF\x09\x0F\x0D\x1B";
    // Positions count from 1, so that 0 can mean "no hot key": '2' is third and 0x0D seventh. The
    // 0xFF in fourth place keeps the numbering for an element without a key and must not be found
    // itself.
    EXPECT_EQ(hotkey_index('2', hotkeys), 3);
    EXPECT_EQ(hotkey_index(0x0D, hotkeys), 7);
    EXPECT_EQ(hotkey_index('X', hotkeys), 0);
    EXPECT_EQ(hotkey_index(0xFF, hotkeys), 0);  // the mark of an element without a hot key

    HeadlessPlatform p;
    Editor ed(p);
    // alt_hotkey() takes a scan code, finds its letter or digit and looks that up in this string,
    // not in an argument.
    ed.dialog.hotkey_string = hotkeys;
    EXPECT_EQ(alt_hotkey(ed, 0x79), 3);  // Alt+2
    EXPECT_EQ(alt_hotkey(ed, 0x80), 0);  // Alt+9 has no letter
    EXPECT_EQ(alt_hotkey(ed, 0x11), 1);  // Alt+W
    EXPECT_EQ(alt_hotkey(ed, 0x1A), 0);  // Alt+[
    EXPECT_EQ(alt_hotkey(ed, 0x10), 0);  // Alt+Q: a letter, but no hot key
}

class DialogTest : public UiTest {
protected:
    // The underscore stands before the hot letter and takes no cell on the screen: "_OK" is drawn
    // as "< OK >", six cells wide.
    static constexpr std::array<std::string_view, 2> BUTTONS{"_OK", "_Cancel"};
};

TEST_F(DialogTest, DialogBoxIsShiftedWithItsHotSpots) {
    ed.screen.current_role = ColorRole::Box;
    ed.screen.box.help_mark = true;
    // Row 2 moved down by 12 puts the top at 14. The spec's 0x06 puts the bottom at 14 + 6 = 20,
    // and its 0x04 puts the separator line at 14 + 4 = 18.
    draw_dialog_box(ed, BoxSpec{0x11, 0x2C, 0x06, 0x04}, BoxStyle::Double, 2, 12);
    const BoxRect& b = ed.screen.box;
    EXPECT_EQ((std::array<int, 4>{b.box_left, b.box_top, b.box_right, b.box_bottom}),
              (std::array<int, 4>{16, 14, 62, 20}));
    EXPECT_EQ(cells(18, 16, 18), "\xBA\xC4\xC4");
    EXPECT_EQ(ch(18, 62), 0xBA);
    EXPECT_EQ(ch(14, 59), '?');
    ASSERT_TRUE(ed.dialog.help_mark.has_value());
    EXPECT_EQ(*ed.dialog.help_mark, (ScreenPos{14, 59}));
    EXPECT_EQ(ed.dialog.hotspot_row_offset, 12);
    // The layout is derived from the box drawn last, so this call has to follow the drawing: the
    // buttons go one row above the bottom, 20 - 1 = 19, and the content runs from 16 + 2 to 62 -
    // 1.
    layout_defaults(ed);
    EXPECT_EQ(ed.dialog.button_row, 19);
    EXPECT_EQ(ed.dialog.content_left, 18);
    EXPECT_EQ(ed.dialog.content_right, 61);

    draw_dialog_box(ed, BoxSpec{0x11, 0x2C, 0x06, 0x00}, BoxStyle::Double, 2, 0);
    EXPECT_FALSE(ed.dialog.help_mark.has_value());  // the mark is one-shot
}

TEST_F(DialogTest, ButtonsAreNumberedFromTheGivenFirstNumber) {
    ed.dialog.button_row = 10;
    ed.dialog.content_left = 10;
    ed.dialog.content_right = 40;
    // Two marks show how far the button row is cleared: the one at column 35 lies within the
    // content columns 10 to 40 and is wiped, the one at 41 lies just outside and stays.
    put_cell(ed, ScreenPos{10, 41}, '#', ColorRole::Text);
    put_cell(ed, ScreenPos{10, 35}, '#', ColorRole::Text);
    ed.dialog.focus = 6;
    // Numbering starts at 5, so OK is 5 and Cancel is 6; focus 6 puts the double brackets on
    // Cancel.
    draw_buttons(ed, BUTTONS, 5);
    EXPECT_EQ(cells(10, 10, 41), "< OK >  <<Cancel>>             #");
}

TEST_F(DialogTest, HotSpotsAreSearchedBelowTheRowOffset) {
    ScreenPos seen{};
    HotspotTable table{
        HotspotItem{3, 3, 10, 20, 7,
                    [&](Editor&, std::uint8_t code, ScreenPos at) {
                        seen = at;
                        return int(code) * 10;
                    }},
        whole_screen_hotspot(),
    };
    ed.dialog.hotspot_table = &table;
    ed.dialog.hotspot_row_offset = 12;
    // Row 15 less the offset 12 is row 3, which hits the first entry: 7 * 10 = 70. The handler is
    // given the shifted row too. The whole-screen entry also covers this cell, but it stands later
    // in the table and does not act.
    EXPECT_EQ(hotspot_dispatch(ed, 15, 12), 70);
    EXPECT_EQ(seen, (ScreenPos{3, 12}));
    EXPECT_EQ(p.beeps(), 0);
    EXPECT_EQ(hotspot_dispatch(ed, 3, 12), action::NONE);  // unshifted: the whole screen beeps
    EXPECT_EQ(hotspot_dispatch(ed, 5, 12), action::NONE);  // above the offset counts as row 0
    EXPECT_EQ(p.beeps(), 2);
    ed.dialog.mouse_action = 1;  // a held button does not beep again
    EXPECT_EQ(hotspot_dispatch(ed, 3, 12), action::NONE);
    EXPECT_EQ(p.beeps(), 2);
    // The table is a local of this test while the editor belongs to the fixture, so the pointer is
    // taken back before the table goes away.
    ed.dialog.hotspot_table = nullptr;
}

// A two-button dialog on the standard loop: OK acts, Cancel ends.
class StandardLoopTest : public DialogTest {
protected:
    StandardLoopTest() {
        ed.dialog.button_row = 10;
        ed.dialog.content_left = 30;
        ed.dialog.content_right = 60;
        // The place of a key in this string is its action code: O is 1, C is 2, 0x09 is 3, 0x0D is
        // 5 and 0x1B is 6. The act callback below depends on this order.
        ed.dialog.hotkey_string = "OC\x09\x0F\x0D\x1B";
        ed.dialog.focus = 2;
        const std::vector<ButtonSpan> spans = button_spans(30, BUTTONS);
        // The spans are captured by value, because the handlers in the table are called long after
        // the constructor has returned.
        auto button_at = [spans](ScreenPos c) {
            if (c.row != 10) return 0;
            for (std::size_t i = 0; i < spans.size(); ++i)
                if (c.col >= spans[i].first_col && c.col <= spans[i].last_col) return int(i) + 2;
            return 0;
        };
        auto press_button = [button_at](Editor& e, std::uint8_t code, ScreenPos) {
            e.dialog.focus = code;
            // Buttons are numbered from 2, like the focus, while their actions start at 1. Cancel
            // is button 3, so its release yields action 2, the same code as its hot key.
            const int b = track_button_press(e, BUTTONS, 2, button_at, ReleaseRule::FocusedActs);
            return b - 1;
        };
        // The two buttons come first, since the neutral area and the whole screen cover their
        // cells as well.
        table = {HotspotItem{10, 10, 30, 35, 2, press_button}, HotspotItem{10, 10, 38, 47, 3, press_button},
                 neutral_hotspot(5, 15, 20, 70), whole_screen_hotspot()};
        ed.dialog.hotspot_table = &table;
        loop.draw = [this] {
            ++draws;
            draw_buttons(ed, BUTTONS);
        };
        // The code is logged before it is judged, so `acted` also shows codes that only move the
        // focus. Codes 3 and 4 both swap the focus between 2 and 3, as there are just two buttons.
        loop.act = [this](int a) {
            acted += std::to_string(a) + " ";
            if (a == 1 || a == 2 || a == 6) return LoopStep::End;
            if (a == 3 || a == 4) ed.dialog.focus = ed.dialog.focus == 2 ? 3 : 2;
            if (a == 5) return LoopStep::End;
            return LoopStep::Continue;
        };
    }
    HotspotTable table;
    DialogLoop loop;
    int draws = 0;
    std::string acted;
};

TEST_F(StandardLoopTest, KeysBecomeActionCodes) {
    key(K_RIGHT.scan);          // Tab: 3
    key(0x2E, 'c');             // 2
    // The first key swaps the focus and the loop goes on; 'c' ends it. The log is not reset, so
    // the second run adds to it.
    run_dialog_loop(ed, loop);
    EXPECT_EQ(acted, "3 2 ");
    alt(0x18);                  // Alt+O: 1
    run_dialog_loop(ed, loop);
    EXPECT_EQ(acted, "3 2 1 ");
}

TEST_F(StandardLoopTest, PressedButtonActsOnReleaseWhereverTheFocusIs) {
    press(10, 40);   // Cancel gets the focus
    drag(8, 40);     // off the buttons: the focus stays
    release(8, 40);
    run_dialog_loop(ed, loop);
    EXPECT_EQ(acted, "2 ");
    EXPECT_EQ(p.beeps(), 0);
}

TEST_F(StandardLoopTest, HelpOpensTheTopicAndRestartsTheDialog) {
    std::uint16_t topic = 0;
    ed.dialog.help_viewer = [](Editor& e, std::uint16_t t) {
        e.dialog.button_row = 3;  // the viewer draws boxes of its own
        e.files.critical_record = t;
    };
    ed.dialog.help_topic = 'S' << 8 | 'F';
    key(K_F1.scan);
    key(K_ESC.scan, K_ESC.ch);
    run_dialog_loop(ed, loop);
    topic = ed.files.critical_record;
    EXPECT_EQ(topic, 'S' << 8 | 'F');
    // One drawing at the start and one after help. F1 itself never reaches the act callback, so
    // only Esc is logged.
    EXPECT_EQ(draws, 2);
    EXPECT_EQ(ed.dialog.button_row, 10);
    EXPECT_EQ(acted, "6 ");
}

TEST_F(StandardLoopTest, HelpWithoutAHelpFileSaysSoAndWithoutATopicDoesNothing) {
    ed.dialog.help_topic = 'S' << 8 | 'F';
    key(K_F1.scan);
    check([&] { EXPECT_EQ(cells(4, 26, 51), "TANDRIX.HLP not available."); });
    // The message box takes this Enter; otherwise the dialog would log a 5 and end before Esc.
    key(K_ENTER.scan, K_ENTER.ch);  // closes the message box
    key(K_ESC.scan, K_ESC.ch);
    run_dialog_loop(ed, loop);
    EXPECT_EQ(draws, 2);

    ed.dialog.help_topic = 0;
    key(K_F1.scan);
    key(K_ESC.scan, K_ESC.ch);
    run_dialog_loop(ed, loop);
    // The count goes on from 2: with topic 0 the second run draws once, and F1 causes no new
    // drawing.
    EXPECT_EQ(draws, 3);
    EXPECT_EQ(acted, "6 6 ");
}

}  // namespace
}  // namespace tdx::test

namespace tdx::test {
namespace {

TEST(DialogStateScope, PutsBackTheNamedPartsAndLeavesTheRest) {
    DialogState d;
    d.focus = 3;
    d.hotkey_string = "AB";
    d.help_topic = 7;
    d.content_right = 40;
    {
        const DialogStateScope scope(d, dialog_part::HOTKEYS | dialog_part::HELP_TOPIC);
        d.focus = 5;
        d.hotkey_string = "X";
        d.help_topic = 9;
        d.content_right = 60;
    }
    EXPECT_EQ(d.hotkey_string, "AB");
    EXPECT_EQ(d.help_topic, 7);
    EXPECT_EQ(d.focus, 5) << "the answer stays";
    EXPECT_EQ(d.content_right, 60) << "the layout stays";
    {
        // The state is saved as it is at this point, so the focus returns to 5, which the first
        // block left behind, and not to the initial 3.
        const DialogStateScope scope(d, dialog_part::ALL);
        d.focus = 1;
        d.field.cursor = 4;
        d.help_mark = ScreenPos{1, 2};
        d.dialog_restart = [] {};
        d.hotspot_row_offset = 2;
    }
    EXPECT_EQ(d.focus, 5);
    EXPECT_EQ(d.field.cursor, 0u);
    EXPECT_FALSE(d.help_mark);
    EXPECT_FALSE(d.dialog_restart);
    EXPECT_EQ(d.hotspot_row_offset, 0);
}

// F1 in a box that a dialog opened ("Create it?" over the Open dialog): after
// help the screen is as it was, and the box still answers.
TEST(DialogHelp, HelpFromABoxOverADialogLeavesTheScreenAsItWas) {
    EditorHarness h;
    HeadlessPlatform& p = h.platform();
    p.key(KeyEvent{0x18, 0x0F});  // Ctrl+O
    p.type("new.txt\r");
    std::vector<std::string> rows, attrs;
    p.check([&] {
        ASSERT_NE(h.screen().find("Create it?"), std::string::npos) << h.screen();
        // Both text and attributes are kept, since a colour that was not put back would not show
        // in the text.
        for (int r = 0; r < 25; ++r) rows.push_back(h.row(r)), attrs.push_back(p.attr_row(r));
    });
    p.key(KeyEvent{0x3B, 0});  // F1
    p.key(KeyEvent{0x01, 0x1B});  // closes help
    p.check([&] {
        for (int r = 0; r < 25; ++r) {
            EXPECT_EQ(h.row(r), rows[std::size_t(r)]) << "row " << r << "\n" << h.screen();
            EXPECT_EQ(p.attr_row(r), attrs[std::size_t(r)]) << "row " << r;
        }
    });
    // The Esc above must close only the help. That the box takes this answer shows it was still
    // open.
    p.type("y");  // Yes: an empty new document named new.txt
    h.start_and_run();
    EXPECT_EQ(h.editor().doc().file_name, "new.txt");
}

}  // namespace
}  // namespace tdx::test
