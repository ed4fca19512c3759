/*
 * Tests the message texts and the boxes that show them, by reading back screen cells, colour
 * roles, beeps and answers. A waiting box does not return before it has its input, so a test
 * queues keys, mouse events and checks first and makes the call last; a queued check therefore
 * sees the box while it is still open. For a question, error_box or dos_error_box draws the frame
 * and text and returns, then a query function puts its buttons on that box and reads the answer.
 * script_done tells whether the box took exactly the queued input.
 */
#include "ui/message_box.h"

#include "ui/dialog.h"
#include "ui_fixture.h"

namespace tdx::test {
namespace {

class MessageTextTest : public UiTest {};

// The high byte picks the table: 0x0002 is "File not found." but 0x0102 is "File exists.
// Overwrite? ". A number without an entry falls back to the unknown-error text of its own table,
// as 0x0030 and 0x010C show.
TEST_F(MessageTextTest, LooksUpBothTablesAndResolvesDeviceFailures) {
    struct Case {
        MessageValue value;
        std::uint16_t critical_record;
        const char* text;
    };
    const Case cases[] = {
        {0x0109, 0, "File does not exist.  Create it?"},
        {0x0002, 0, "File not found."},
        {0x0030, 0, "Unknown DOS error."},
        {0x010C, 0, "Unknown internal error."},
        {0x0102, 0, "File exists.  Overwrite? "},
        {0x0107, 0, "Can't merge a non-existant file."},
        // Low byte 0: the recorded device failure names the text.
        {MSG_CRITICAL, 0xFF00 + 19 + 2, "Drive is not ready."},
        {MSG_CRITICAL, 0xFF00 + 19 + 12, "Possible bad or unformatted disk."},
        {MSG_CRITICAL, 0xFF00 + 19 + 13, "Unknown DOS error."},
        // A failure that concerns no disk, and no record at all, show entry 19.
        {MSG_CRITICAL, 0xFF00, "Disk is write protected."},
        {0x0000, 0, "Disk is write protected."},
        // The failed call's high byte is not a kind: 19 is not added twice.
        {0x0100, 0xFF00 + 19 + 11, "Disk read error."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The editor is shared by all cases, so each one sets the record, even to 0; a record left
        // by an earlier case would change the low-byte-0 lookups.
        ed.files.critical_record = c.critical_record;
        EXPECT_EQ(error_message_text(ed, c.value), c.text);
    }
}


// A question in the "Error" box, then the box under test.
class QueryBoxTest : public UiTest {
protected:
    void ask() { error_box(ed, "This file is not saved.  Save it?"); }
};

TEST_F(QueryBoxTest, KeysAnswerYesNoCancel) {
    struct Case {
        const char* name;
        std::vector<KeyEvent> keys;
        Answer answer;
    };
    const Case cases[] = {
        {"Enter answers the focus, Yes at first", {K_ENTER}, Answer::Yes},
        {"Tab moves to No", {K_TAB, K_ENTER}, Answer::No},
        {"Tab from Cancel wraps to Yes", {K_TAB, K_TAB, K_TAB, K_ENTER}, Answer::Yes},
        {"Shift+Tab from Yes goes to Cancel", {K_SHIFT_TAB, K_ENTER}, Answer::Cancel},
        {"Right acts as Tab", {K_RIGHT, K_ENTER}, Answer::No},
        {"Left acts as Shift+Tab", {K_LEFT, K_LEFT, K_ENTER}, Answer::No},
        {"Esc answers Cancel whatever has the focus", {K_TAB, K_ESC}, Answer::Cancel},
        {"a lower-case letter", {{0x31, 'n'}}, Answer::No},
        {"an upper-case letter", {{0x2E, 'C'}}, Answer::Cancel},
        {"Alt+Y", {{0x15, 0}}, Answer::Yes},
        {"Alt+N", {{0x31, 0}}, Answer::No},
        {"other letters, Alt+Q and Up are ignored", {{0x2D, 'x'}, {0x10, 0}, K_UP, {0x15, 'y'}}, Answer::Yes},
        {"F1 without a topic does nothing", {K_F1, K_TAB, K_ENTER}, Answer::No},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (KeyEvent k : c.keys) p.key(k);
        ask();
        // Counted after ask(), since drawing the error box beeps by itself; from here on no key
        // may add a beep, not even an ignored one.
        const int beeps = p.beeps();
        EXPECT_EQ(query_box(ed), c.answer);
        // An ignored key that wrongly answered would leave later keys in the script, and they
        // would leak into the next case.
        EXPECT_TRUE(p.script_done());
        EXPECT_EQ(p.beeps(), beeps);
    }
}

TEST_F(QueryBoxTest, DrawsTheFocusedButtonBetweenDoubledBrackets) {
    key(K_TAB.scan, K_TAB.ch);
    check([&] {
        // Both forms of a button have the same width, so moving the focus shifts nothing: Yes
        // takes columns 27-33, No 36-41 and Cancel 44-53.
        EXPECT_EQ(cells(7, 27, 53), "< Yes >  <<No>>  < Cancel >");
        EXPECT_TRUE(has_role(7, 36, ColorRole::Selected));  // "<<No>>"
        EXPECT_TRUE(has_role(7, 38, ColorRole::HotSelected));  // its hot letter N
        EXPECT_TRUE(has_role(7, 27, ColorRole::Box));
        EXPECT_TRUE(has_role(7, 29, ColorRole::HotLetter));  // Y of "< Yes >"
    });
    key(K_ESC.scan, K_ESC.ch);
    ask();
    EXPECT_EQ(query_box(ed), Answer::Cancel);
    // Tab had put the focus on No; Esc moves it to Cancel, so the focus field and the returned
    // answer agree.
    EXPECT_EQ(ed.dialog.focus, 4);
}

TEST_F(QueryBoxTest, AllSelectedBoxHasItsOwnButtonsAndLetters) {
    // This row is 38 cells wide against 27 for Yes/No/Cancel, so it starts at column 21 instead of
    // 27.
    check([&] { EXPECT_EQ(cells(7, 21, 58), "<<All>>  < Selected Text >  < Cancel >"); });
    key(0x1F, 's');
    ask();
    EXPECT_EQ(all_selected_box(ed), SELECTED_TEXT);
    alt(0x1E);  // Alt+A
    ask();
    EXPECT_EQ(all_selected_box(ed), ALL);
    key(K_ESC.scan, K_ESC.ch);
    ask();
    EXPECT_EQ(all_selected_box(ed), Answer::Cancel);
}

// With two buttons Tab and Shift+Tab do the same. These boxes return the focus value itself, so
// the result and the dialog's focus field are compared with the same constant.
TEST_F(QueryBoxTest, TwoButtonBoxesToggleAndEscAnswersTheSecond) {
    struct Case {
        const char* name;
        std::vector<KeyEvent> keys;
        std::uint8_t focus;
    };
    const Case cases[] = {
        {"Enter: Yes", {K_ENTER}, FOCUS_FIRST},
        {"Tab toggles", {K_TAB, K_ENTER}, FOCUS_SECOND},
        {"Tab twice comes back", {K_TAB, K_TAB, K_ENTER}, FOCUS_FIRST},
        {"Shift+Tab toggles too", {K_SHIFT_TAB, K_ENTER}, FOCUS_SECOND},
        {"Esc: No", {K_ESC}, FOCUS_SECOND},
        {"letter n", {{0x31, 'n'}}, FOCUS_SECOND},
        {"letter y after Tab", {K_TAB, {0x15, 'y'}}, FOCUS_FIRST},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (KeyEvent k : c.keys) p.key(k);
        dos_error_box(ed, MSG_FILE_EXISTS_OVERWRITE);
        EXPECT_EQ(yes_no_box(ed), c.focus);
        EXPECT_EQ(ed.dialog.focus, c.focus);
    }
    // Runs in the first retry_cancel_box below, before its "r" is read. "<<Retry>>" takes columns
    // 29-37, so column 40 is the opening bracket of Cancel.
    check([&] {
        EXPECT_EQ(cells(7, 29, 49), "<<Retry>>  < Cancel >");
        EXPECT_TRUE(has_role(7, 40, ColorRole::Error));  // unfocused buttons in the error colours
        EXPECT_TRUE(has_role(7, 29, ColorRole::Box));
    });
    key(0x13, 'r');
    error_box(ed, "Disk is write protected.");
    EXPECT_EQ(retry_cancel_box(ed), FOCUS_FIRST);
    key(K_ESC.scan, K_ESC.ch);
    error_box(ed, "Disk is write protected.");
    EXPECT_EQ(retry_cancel_box(ed), FOCUS_SECOND);
}

// Plays the outer dialog by filling its fields by hand, then runs a nested query over them. The
// query needs its own letters and hot spots while it is open, and must restore the outer ones or
// the dialog would react to the wrong keys and places.
TEST_F(QueryBoxTest, AQueryInsideADialogGivesTheDialogItsKeysAndHotSpotsBack) {
    const HotspotTable outer_table{whole_screen_hotspot()};
    ed.dialog.hotkey_string = "NFDOC\x0D\x1B";
    ed.dialog.hotspot_table = &outer_table;
    ed.dialog.hotspot_row_offset = 3;
    key(K_TAB.scan, K_TAB.ch);
    key(K_ENTER.scan, K_ENTER.ch);
    dos_error_box(ed, MSG_FILE_EXISTS_OVERWRITE);
    EXPECT_EQ(yes_no_box(ed), FOCUS_SECOND);
    EXPECT_EQ(ed.dialog.hotkey_string, "NFDOC\x0D\x1B");
    EXPECT_EQ(ed.dialog.hotspot_table, &outer_table);
    EXPECT_EQ(ed.dialog.button_role_normal, ColorRole::Box);
    EXPECT_EQ(ed.dialog.focus, FOCUS_SECOND);  // the answer stays readable
    // The table is a local that dies with this test body, while the fixture's editor lives a
    // little longer and must not keep its address.
    ed.dialog.hotspot_table = nullptr;
}

class QueryMouseTest : public QueryBoxTest {};

// The box covers rows 2-8 and columns 16-62, so all four events lie outside it. Only the press
// beeps; the drags and the release belong to the same press.
TEST_F(QueryMouseTest, PressOutsideBeepsOnceEvenWhileDragging) {
    ask();
    const int beeps = p.beeps();
    press(20, 5);
    drag(21, 6);
    drag(22, 70);
    release(22, 70);
    check([&] { EXPECT_EQ(p.beeps(), beeps + 1); });
    key(K_ENTER.scan, K_ENTER.ch);
    EXPECT_EQ(query_box(ed), Answer::Yes);
    EXPECT_EQ(p.beeps(), beeps + 1);
}

TEST_F(QueryMouseTest, PressInsideTheBoxOffTheButtonsIsQuiet) {
    ask();
    const int beeps = p.beeps();
    press(4, 20);
    release(4, 20);
    press(7, 34);  // between "< Yes >" and "< No >"
    release(7, 34);
    key(K_ESC.scan, K_ESC.ch);
    EXPECT_EQ(query_box(ed), Answer::Cancel);
    EXPECT_EQ(p.beeps(), beeps);
}

// The button under the pointer at release counts, not the one that was pressed: the press is on
// Yes, the drag passes Cancel, and the release on No answers No.
TEST_F(QueryMouseTest, ReleaseOverAButtonAnswersItAndTheFocusFollowsThePointer) {
    press(7, 28);   // on Yes
    drag(7, 45);    // onto Cancel
    check([&] {
        EXPECT_EQ(ed.dialog.focus, 4);
        EXPECT_EQ(cells(7, 27, 53), "< Yes >  < No >  <<Cancel>>");
    });
    drag(7, 38);    // onto No
    release(7, 38);
    ask();
    EXPECT_EQ(query_box(ed), Answer::No);
}

// The press alone moves the focus to No and it stays there after the release elsewhere, which is
// why the later Enter answers No and not Yes.
TEST_F(QueryMouseTest, ReleaseOffTheButtonsAnswersNothing) {
    press(7, 39);   // on No: it gets the focus
    drag(3, 30);
    release(3, 30);
    key(K_ENTER.scan, K_ENTER.ch);
    ask();
    EXPECT_EQ(query_box(ed), Answer::No);
}

// The DOS error box starts at row 7, five rows below the top of the plain error box, so its
// buttons are on row 12 instead of 7.
TEST_F(QueryMouseTest, YesNoBoxButtonsSitOnTheDosErrorBox) {
    press(12, 42);  // No: columns 41-46
    release(12, 42);
    dos_error_box(ed, MSG_FILE_EXISTS_OVERWRITE);
    EXPECT_EQ(yes_no_box(ed), FOCUS_SECOND);
}

TEST_F(QueryMouseTest, RetryCancelHotSpotsMoveWithTheShiftedErrorBox) {
    split_with_file2();
    // Rows 2-8 of the box are 14-20 now: Cancel sits on row 19.
    press(7, 42);   // where Cancel would be unshifted: outside the box now
    release(7, 42);
    press(19, 42);
    release(19, 42);
    error_box(ed, "Disk is write protected.");
    // Taken after error_box has beeped, so the one extra beep can only come from the press on row
    // 7.
    const int beeps = p.beeps();
    EXPECT_EQ(retry_cancel_box(ed), FOCUS_SECOND);
    EXPECT_EQ(p.beeps(), beeps + 1);
}

// ---- boxes -------------------------------------------------------------------

class BoxTest : public UiTest {};

// The split moves the error box down 12 rows, from 2-8 to 14-20. The DOS error box keeps rows 7-13
// and is drawn across the divider.
TEST_F(BoxTest, ErrorBoxMovesBelowTheDividerButTheDosErrorBoxNever) {
    split_with_file2();
    error_box(ed, "Illegal margin settings.");
    EXPECT_EQ(ch(14, 16), 0xC9);
    EXPECT_EQ(ch(14, 62), 0xBB);
    EXPECT_EQ(ch(20, 16), 0xC8);
    EXPECT_EQ(cells(14, 36, 42), "\xB9" "Error" "\xCC");
    EXPECT_EQ(ch(18, 16), 0xBA);  // the separator row's end piece
    EXPECT_EQ(ch(18, 17), 0xC4);
    // Text is centred on column 39, the middle of 16-62: 24 characters start at 39 - 12 = 27, and
    // the 15 of "Path not found." at 39 - 7 = 32.
    EXPECT_EQ(cells(16, 27, 50), "Illegal margin settings.");
    EXPECT_EQ(cells(19, 34, 43), "<<  OK  >>");

    dos_error_box(ed, 3);
    EXPECT_EQ(ch(7, 16), 0xC9);
    EXPECT_EQ(ch(13, 16), 0xC8);
    EXPECT_EQ(ch(11, 17), 0xC4);
    EXPECT_EQ(cells(9, 32, 46), "Path not found.");
    EXPECT_TRUE(has_role(9, 32, ColorRole::Error));
}

TEST_F(BoxTest, ErrorBoxesBeepUnlessTheBeepIsOff) {
    error_box(ed, "x");
    dos_error_box(ed, 2);
    EXPECT_EQ(p.beeps(), 2);
    ed.settings.beep_off = 0xFF;
    error_box(ed, "x");
    dos_error_box(ed, 2);
    EXPECT_EQ(p.beeps(), 2);
}

TEST_F(BoxTest, DosErrorNoticeShowsTheRecordedFailureAndWaits) {
    ed.files.critical_record = 0xFF00 + 19 + 2;
    check([&] {
        EXPECT_EQ(cells(9, 30, 48), "Drive is not ready.");
        EXPECT_EQ(cells(12, 34, 43), "<<  OK  >>");
    });
    key(K_ENTER.scan, K_ENTER.ch);
    dos_error_notice(ed, MSG_CRITICAL);
    EXPECT_TRUE(p.script_done());
}

// Either form ends on the press. With ReleaseWait::Yes the notice also takes the release, so that
// it cannot reach whatever reads the mouse next; by default the release stays queued.
TEST_F(BoxTest, DosErrorNoticeVariantWaitsForTheButtonToComeUp) {
    press(30, 30);
    release(30, 30);
    dos_error_notice(ed, 2, ReleaseWait::Yes);
    EXPECT_TRUE(p.script_done());
    EXPECT_FALSE(p.mouse().left_down);

    press(30, 30);
    release(30, 30);
    dos_error_notice(ed, 2);
    EXPECT_FALSE(p.script_done());  // the press ended it; the release is still to come
}

// Unlike error_box, which returns once it has drawn, message_box does its own waiting.
TEST_F(BoxTest, MessageBoxWaitsForAKey) {
    check([&] {
        EXPECT_EQ(cells(4, 24, 53), "Printer not ready.  Try again?");
        EXPECT_EQ(cells(7, 34, 43), "<<  OK  >>");
    });
    key(K_ENTER.scan, K_ENTER.ch);
    message_box(ed, "Printer not ready.  Try again?");
    EXPECT_TRUE(p.script_done());
}

TEST_F(BoxTest, InfoBoxAndTitles) {
    info_box(ed, "_Count Words...            Ctrl+W");
    EXPECT_EQ(ch(2, 28), 0xC9);
    EXPECT_EQ(ch(9, 48), 0xBC);
    EXPECT_EQ(ch(7, 29), 0xC4);
    // The title is cut at its first "." and loses its "_"; n counts "_Count Words".
    EXPECT_EQ(cells(2, 32, 44), "\xB9" "Count Words" "\xCC");
    EXPECT_EQ(cells(8, 34, 43), "<<  OK  >>");
    EXPECT_TRUE(has_role(8, 34, ColorRole::Selected));
}

// The flag works for one box only: info_box clears it, so the second call redraws the windows. The
// "#" lies outside the box at rows 2-9, columns 28-48, so only that redraw can remove it.
TEST_F(BoxTest, KeepScreenDrawsOverTheScreenOnce) {
    put_cell(ed, ScreenPos{20, 70}, '#', ColorRole::Text);
    ed.dialog.keep_screen = true;
    info_box(ed, "Version");
    EXPECT_EQ(ch(20, 70), '#');
    EXPECT_FALSE(ed.dialog.keep_screen);
    info_box(ed, "Version");
    EXPECT_NE(ch(20, 70), '#');  // the windows were redrawn first
}

TEST_F(BoxTest, PromptBoxForPrintTo) {
    // The frame lies around the given position: top row 3 - 1 = 2, bottom 2 + 4 = 6, and 74 cells
    // between the sides put the right edge at 2 + 74 + 1 = 77.
    prompt_box(ed, "Print To: ", ScreenPos{3, 2}, 74, 4);
    EXPECT_EQ(ch(2, 2), 0xC9);
    EXPECT_EQ(ch(2, 77), 0xBB);
    EXPECT_EQ(ch(6, 2), 0xC8);
    EXPECT_EQ(cells(5, 34, 43), "Print To: ");
}

}  // namespace
}  // namespace tdx::test
