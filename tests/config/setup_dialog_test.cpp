// The Setup dialog through the real main loop: its fields, Cancel, Save
// Settings' bytes, the colours changing at once and the mouse's rules.
#include <gtest/gtest.h>

#include <string>

#include "screen/screen_output.h"
#include "support/editor_harness.h"
#include "support/keys.h"

namespace tdx {
namespace {

using test::EditorHarness;
using namespace test::keys;

constexpr KeyEvent ALT_U{0x16, 0};

// A test first queues its keys, clicks and checks, and start_and_run() then plays them through the
// main loop. A check runs at its place in the queue, so it sees the dialog as the keys before it
// left it; expectations after start_and_run() see the final state. Each script closes the dialog
// and ends with CTRL_X to leave the editor.
struct SetupDialog : testing::Test {
    EditorHarness h;
    HeadlessPlatform& p = h.platform();
    void open() {
        p.alt_key(ALT_U);
        p.type("s");
    }
    void check(std::function<void()> fn) { p.check(std::move(fn)); }
    // The mouse takes x before y, at 8 units to a cell, so row 20, column 10 becomes (80, 160).
    // Press and release are queued as two events.
    void click(int row, int col) {
        p.mouse_at(col * 8, row * 8, true);
        p.mouse_at(col * 8, row * 8, false);
    }
    std::string cfg() const { return h.read_file(h.support_dir() + "/TANDRIX.CFG"); }
};

TEST_F(SetupDialog, ShowsEveryFieldWithItsValueAndCancelPutsAllBack) {
    h.write_file("t.txt", "one\r\ntwo\r\n");
    open();
    check([&] {
        EXPECT_EQ(h.row_text(7, 35, 41), "╣Setup╠");
        EXPECT_EQ(h.row_text(7, 72, 74), "╣?╠");
        EXPECT_EQ(h.row_text(8, 4, 31), "Tabs [2-10]............. 8  ");
        EXPECT_EQ(h.row_text(9, 4, 34), "Beep.................... On    ");
        EXPECT_EQ(h.row_text(10, 4, 29), "Save Clipboard.......... N");
        EXPECT_EQ(h.row_text(11, 4, 29), "Paragraph...............  ");
        EXPECT_EQ(h.row_text(12, 4, 31), std::string(28, ' '));  // the empty slot
        EXPECT_EQ(h.row_text(8, 36, 74), "Display Color................. Mono/LCD");
        EXPECT_EQ(h.row_text(9, 36, 74), "Start-up Type Size............ Regular ");
        EXPECT_EQ(h.row_text(10, 36, 74), "Word Wrap..................... Screen  ");
        EXPECT_EQ(h.row_text(11, 36, 70), "Printer Port.................. LPT1");
        EXPECT_EQ(h.row_text(12, 36, 67), "Adjust for Display Flicker.... N");
        EXPECT_EQ(h.row_text(14, 10, 68), "<<OK>>  < Restore Defaults >  < Save Settings >  < Cancel >");
    });
    // Each letter steps one field: beep, clipboard, paragraph mark, type size, port and flicker,
    // in that order.
    for (const char* k : {"b", "v", "p", "z", "i", "f"}) p.type(k);
    p.alt_key(KeyEvent{0x19, 0});  // Alt+P: the paragraph mark again
    check([&] {
        EXPECT_EQ(h.row_text(9, 29, 34), "Off   ");
        EXPECT_EQ(h.row_text(10, 29, 29), "Y");
        EXPECT_EQ(h.ch(11, 29), 0x11);  // 0x14, then 0x11
        EXPECT_EQ(h.row_text(9, 67, 74), "Large   ");
        EXPECT_EQ(h.row_text(11, 67, 70), "LPT2");
        EXPECT_EQ(h.row_text(12, 67, 67), "Y");
    });
    // The mark has three states, so this third step goes from 0x11 round to the blank.
    p.type("pi");  // the mark back to blank, the port back to LPT1
    check([&] {
        EXPECT_EQ(h.ch(11, 29), ' ');
        EXPECT_EQ(h.row_text(11, 67, 70), "LPT1");
    });
    // Tabs: 1 and 11 beep and ask again; 4 is taken.
    p.type("t");
    p.type("1\r");
    p.type("11\r");
    // Silence alone does not show that 1 and 11 were refused. That shows in the 4 below, which is
    // taken without a second "t" because the entry is still open.
    check([&] { EXPECT_EQ(p.beeps(), 0); });  // the beep is off now
    p.type("4\r");
    check([&] {
        EXPECT_EQ(h.row_text(8, 29, 31), "4  ");
        EXPECT_EQ(h.editor().settings.tab_width, 4);
    });
    // The mark was back at its default, so it is changed once more; otherwise the check for 0x20
    // after Cancel would pass with nothing restored.
    p.type("p");
    p.key(ESC);
    p.key(CTRL_X);
    ASSERT_TRUE(h.start_and_run({"t.txt"}));
    const Settings& s = h.editor().settings;
    const Settings defaults;
    EXPECT_EQ(s.tab_width, defaults.tab_width);
    EXPECT_EQ(s.beep_off, 0x00);
    EXPECT_EQ(s.save_clipboard, 'N');
    EXPECT_EQ(s.paragraph_mark, 0x20);
    EXPECT_EQ(s.startup_type_size, 0);
    EXPECT_EQ(s.printer_port, 1);
    EXPECT_EQ(s.flicker_adjust, 'N');
    // Cancel has to undo the beep setting in the platform too, not just in the settings.
    EXPECT_FALSE(p.beeps_silenced);
}

TEST_F(SetupDialog, TabEntryBeepsForBadWidthsAndEscKeepsTheOldOne) {
    h.write_file("t.txt", "a\tb\r\n");
    open();
    p.type("t");
    p.type("11\r");
    // The beep is on here, unlike in the test above, so each refused width can be counted; the
    // counts add up over the run.
    check([&] { EXPECT_EQ(p.beeps(), 1); });
    p.type("1\r");
    check([&] { EXPECT_EQ(p.beeps(), 2); });
    p.key(ESC);  // the entry ends; the width stays
    p.type("o");
    // The paragraph mark and the tab width show in the window after OK.
    open();
    p.type("p");
    p.type("t");
    p.type("4\r");
    p.type("o");
    check([&] {
        // With a width of 4 the tab after "a" reaches to column 5, which leaves three blanks
        // before "b". One step of the mark field gives the sign at the line's end.
        EXPECT_EQ(h.row_text(1, 1, 6), "a   b¶");
    });
    p.key(CTRL_X);
    ASSERT_TRUE(h.start_and_run({"t.txt"}));
    EXPECT_EQ(h.editor().settings.tab_width, 4);
}

TEST_F(SetupDialog, DisplayColorRecoloursTheDialogAtOnceAndCyclesBack) {
    p.set_adapter(AdapterClass::Vga);
    open();
    for (int n = 1; n <= 8; ++n) {
        p.type("d");
        // n is captured by value because the check runs in start_and_run(), after the loop
        // variable is gone. The eighth press gives 8 % 8 = 0, the first scheme again.
        check([&, n] {
            const auto& scheme = COLOR_SCHEMES[std::size_t(n % 8)];
            EXPECT_EQ(h.attr(7, 2), scheme[0]) << n;            // the frame in role 0
            EXPECT_EQ(h.attr(14, 10), scheme[5]) << n;          // OK focused, role 5
            EXPECT_EQ(h.attr(1, 1), scheme[1]) << n;            // the window behind, role 1
        });
    }
    p.type("d");
    p.type("o");  // Standard stays
    p.key(CTRL_X);
    ASSERT_TRUE(h.start_and_run());
    // The ninth press lands on scheme 1, which the setting stores as 10.
    EXPECT_EQ(h.editor().settings.display_color, 10);
}

TEST_F(SetupDialog, SaveSettingsWritesTheFileAndCancelStillRestoresMemory) {
    open();
    p.type("b");
    p.type("d");
    p.type("s");
    // The message takes the place of the whole button row and stays until the platform's clock is
    // moved on, so this check has to be queued before advance().
    check([&] {
        EXPECT_EQ(h.row_text(14, 10, 68), "Saving......." + std::string(46, ' '));
        EXPECT_EQ(h.ch(14, 69), ' ');
    });
    p.advance(4);
    check([&] {
        EXPECT_EQ(h.row_text(14, 10, 68), "<<OK>>  < Restore Defaults >  < Save Settings >  < Cancel >");
        // Two bytes differ from the defaults: byte 0 is 0xFF for the beep switched off, and byte 2
        // is 0x0A for one step of the colour. The closing 0x1A follows the current document's own
        // ending.
        const std::string expected = std::string("\xFF\x00\x0A\x20\x08\x4E\x00\x4E\r\n", 10) + "\x10" +
                                     "0,10,10,85,6,6,66,1" + std::string(20, ' ') + "\r\n\x1A";
        EXPECT_EQ(cfg(), expected);
    });
    // Esc after a save takes back the values in memory but not the file, so the two disagree at
    // the end.
    p.key(ESC);
    p.key(CTRL_X);
    ASSERT_TRUE(h.start_and_run());
    EXPECT_EQ(h.editor().settings.beep_off, 0x00);
    EXPECT_EQ(h.editor().settings.display_color, 0);
    EXPECT_EQ(cfg()[0], '\xFF');
}

TEST_F(SetupDialog, ASavedFileIsPatchedWithTheSettingsAndThePortOnly) {
    // A file from an earlier run, with other margins and a port of 4 (COM2).
    const std::string file = std::string("\x00\x00\x14\x20\x08\x4E\x00\x4E\r\n", 10) + "\x10" +
                             "1,5,5,80,3,3,60,4" + std::string(22, ' ') + "\r\n";
    h.write_file(h.support_dir() + "/TANDRIX.CFG", file);
    open();
    check([&] { EXPECT_EQ(h.row_text(11, 67, 70), "LPT2"); });  // 3 to 5 show as LPT2
    p.type("i");                                                  // 4 becomes 3
    p.type("s");
    p.advance(4);
    p.type("o");
    p.key(CTRL_X);
    ASSERT_TRUE(h.start_and_run());
    std::string expected = file;
    // The port digit is at 27: eight setting bytes, CR LF and the mark fill 0 to 10, and the digit
    // is the 17th character of the line that starts at 11. The other margins in the line must come
    // through unchanged.
    expected[27] = '3';
    EXPECT_EQ(cfg(), expected + "\x1A");
    EXPECT_EQ(h.editor().settings.printer_port, 3);
}

TEST_F(SetupDialog, RestoreDefaultsThenCancelReturnsToTheValuesBefore) {
    // The values checked at the end all differ from the defaults, so what Restore Defaults shows
    // cannot be mistaken for what Cancel brings back.
    h.write_file(h.support_dir() + "/TANDRIX.CFG",
                 std::string("\xFF\x00\x3C\x14\x04\x59\x02\x59\r\n", 10) + "\x10" + "0,10,10,85,6,6,66,2" +
                     std::string(20, ' ') + "\r\n");
    open();
    p.type("r");
    check([&] {
        EXPECT_EQ(h.row_text(8, 29, 31), "8  ");
        EXPECT_EQ(h.row_text(10, 67, 74), "Screen  ");
        EXPECT_EQ(h.row_text(8, 67, 74), "Mono/LCD");
    });
    // Cancel goes back to the values the dialog opened with, here those loaded from the file, even
    // though the defaults were on show.
    p.key(ESC);
    p.key(CTRL_X);
    ASSERT_TRUE(h.start_and_run());
    const Settings& s = h.editor().settings;
    EXPECT_EQ(s.tab_width, 4);
    EXPECT_EQ(s.word_wrap, 2);
    EXPECT_EQ(s.display_color, 60);
    EXPECT_EQ(s.printer_port, 2);
    EXPECT_EQ(s.paragraph_mark, 0x14);
}

TEST_F(SetupDialog, ClicksSelectAFieldAndActTheEmptySlotIsNoField) {
    open();
    click(10, 6);  // Save Clipboard: selected and toggled
    check([&] {
        EXPECT_EQ(h.row_text(10, 29, 29), "Y");
        EXPECT_EQ(h.attr(10, 4), role_attribute(h.editor(), ColorRole::Selected));
        EXPECT_EQ(h.row_text(14, 10, 15), "<<OK>>");
    });
    click(12, 6);  // the empty slot: as elsewhere in the box, the field is let go
    check([&] {
        EXPECT_EQ(h.row_text(12, 67, 67), "N");
        EXPECT_EQ(h.attr(10, 4), role_attribute(h.editor(), ColorRole::Box));
        EXPECT_EQ(h.row_text(14, 10, 15), "<<OK>>");
    });
    click(12, 6);
    p.key(ENTER);  // OK, not the Flicker field
    check([&] { EXPECT_EQ(h.row(7).find("Setup"), std::string::npos); });
    click(1, 10);  // the dialog is closed: a click in the text
    p.alt_key(ALT_U);
    p.type("s");
    click(20, 10);  // outside the box: a beep, nothing else
    // The count covers the whole run, so it also shows that the clicks on the empty slot and in
    // the text made no sound.
    check([&] { EXPECT_EQ(p.beeps(), 1); });
    click(14, 62);  // Cancel
    p.key(CTRL_X);
    ASSERT_TRUE(h.start_and_run());
    EXPECT_EQ(h.editor().settings.flicker_adjust, 'N');
    // The first dialog was closed with OK, so its change stays; the later Cancel undoes just what
    // its own dialog did.
    EXPECT_EQ(h.editor().settings.save_clipboard, 'Y');
}

TEST_F(SetupDialog, WordWrapReWrapsAtOnceAndCancelReWrapsBack) {
    std::string line;
    // Thirty words of five characters, blank included, make 150 characters without a line end, so
    // row lengths come out as multiples of five.
    for (int i = 0; i < 30; ++i) line += "word ";
    h.write_file("t.txt", line);
    open();
    p.type("w");  // Print width: 65 columns
    check([&] {
        EXPECT_EQ(h.row_text(10, 67, 74), "Print   ");
        // The second row's start less the text's start is the length of the first row: 13 words of
        // 5 are 65.
        EXPECT_EQ(h.editor().doc().row_start[2] - h.editor().doc().text_start, 65u);
    });
    p.type("w");  // column 250: one row
    // 151 is one past the 150 characters, so the whole text is in the first row.
    check([&] { EXPECT_EQ(h.editor().doc().row_start[2] - h.editor().doc().text_start, 151u); });
    p.key(ESC);
    check([&] {
        EXPECT_EQ(h.editor().settings.word_wrap, 0);
        // Here the text has already been wrapped with the trial setting, so Cancel must wrap it
        // again: 15 words of 5 give 75. The separate Word Wrap dialog waits for OK and has no such
        // step.
        EXPECT_EQ(h.editor().doc().row_start[2] - h.editor().doc().text_start, 75u);
    });
    p.key(CTRL_X);
    ASSERT_TRUE(h.start_and_run({"t.txt"}));
}

TEST_F(SetupDialog, F1ShowsTheSetupTopicAndComesBackToTheDialog) {
    open();
    // The type size is changed first, so that the check after help can tell a dialog that kept its
    // values from one started afresh.
    p.type("z");
    p.key(KeyEvent{0x3B, 0});
    check([&] { EXPECT_NE(h.screen().find("TANDRIX.HLP not available."), std::string::npos) << h.screen(); });
    p.key(ESC);
    check([&] { EXPECT_EQ(h.row_text(9, 67, 74), "Large   "); });
    click(7, 73);  // the help mark
    check([&] { EXPECT_NE(h.screen().find("TANDRIX.HLP not available."), std::string::npos); });
    // The first Esc closes the help message and the second cancels the dialog, which is why the
    // type size ends at 0 again.
    p.key(ESC);
    p.key(ESC);
    p.key(CTRL_X);
    ASSERT_TRUE(h.start_and_run());
    EXPECT_EQ(h.editor().settings.startup_type_size, 0);
}

}  // namespace
}  // namespace tdx
