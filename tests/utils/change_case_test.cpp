// Change Case: the byte rule and the dialog through the real main loop.
#include <gtest/gtest.h>

#include <string>

#include "ui/message_box.h"
#include "utils/utils.h"
#include "utils/utils_fixture.h"

namespace tdx {
namespace {

using test::EditorHarness;
using namespace test::keys;
using test::keys::TAB;

std::string converted(CaseMode mode, const std::string& s) {
    std::string out = s;
    // The cast to unsigned matters where char is signed: 0x82 must arrive as 130, not as a
    // negative number.
    for (char& c : out) c = char(convert_case_byte(mode, std::uint8_t(c)));
    return out;
}

// The text ends in the neighbours of the letter ranges: "@" and "[" enclose A to Z, "`" and "{"
// enclose a to z. A range check that is off by one would change one of them.
TEST(ConvertCaseByte, OnlyAsciiLettersChange) {
    // Letters of the code pages beyond ASCII (0x80 up: é, Ä, ß, ...) keep their case.
    const std::string mixed = "Hello, World 42! \x82\x8E\xE1\x9A\xA4\x1A[`{@";
    EXPECT_EQ(converted(CaseMode::Upper, mixed), "HELLO, WORLD 42! \x82\x8E\xE1\x9A\xA4\x1A[`{@");
    EXPECT_EQ(converted(CaseMode::Lower, mixed), "hello, world 42! \x82\x8E\xE1\x9A\xA4\x1A[`{@");
    EXPECT_EQ(converted(CaseMode::Opposite, mixed), "hELLO, wORLD 42! \x82\x8E\xE1\x9A\xA4\x1A[`{@");
    // The counter is an int because an 8-bit one would wrap from 0xFF to 0 and the loop would not
    // end.
    for (int b = 0x80; b <= 0xFF; ++b)
        for (CaseMode m : {CaseMode::Upper, CaseMode::Lower, CaseMode::Opposite})
            EXPECT_EQ(convert_case_byte(m, std::uint8_t(b)), b);
}

// `rights` is also the cursor offset expected at the end. Both ends of the selection are
// inclusive, and sel_first may be the larger one for a selection made backwards. `modified` is
// kept apart from the result because a command can mark the text changed and leave its bytes
// alone.
struct CaseRun {
    const char* name;
    std::string text;
    int rights;            // cursor moves before the command
    int sel_first = -1;    // highlighted range, -1 for none
    int sel_last = -1;
    std::vector<KeyEvent> keys;  // in the dialog
    std::string result;
    bool modified;
};

TEST(ChangeCase, TheDialogConvertsTheSelectionOrTheCharacterUnderTheCursor) {
    const KeyEvent U{0x16, 'u'}, L{0x26, 'l'}, O{0x18, 'o'}, C{0x2E, 'c'};
    const KeyEvent ALT_O{0x18, 0}, SHIFT_TAB{0x0F, 0};
    // The focus starts on Upper and goes through Lower, Opposite and Cancel, wrapping at both
    // ends. Right, Right, Left therefore stops on Lower, and four Tabs come back to Upper. The
    // backwards case covers offsets 1 to 5, so "ABC DEF" becomes "Abc deF".
    const CaseRun cases[] = {
        {"opposite on a selection", "Hello, World", 0, 0, 11, {O}, "hELLO, wORLD", true},
        {"upper on part of a line", "abc def", 0, 4, 5, {U}, "abc DEf", true},
        {"lower, selection made backwards", "ABC DEF", 0, 5, 1, {L}, "Abc deF", true},
        {"no selection: the character under the cursor", "abc", 1, -1, -1, {U}, "aBc", true},
        {"no selection on a line break: only marks the text changed", "ab\r\ncd", 2, -1, -1, {U}, "ab\r\ncd", true},
        {"no selection at the end of the text", "ab", 2, -1, -1, {U}, "ab", true},
        {"Cancel", "abc", 0, 0, 2, {C}, "abc", false},
        {"Esc", "abc", 0, 0, 2, {ESC}, "abc", false},
        {"Enter acts on the focused button: Upper first", "abc", 0, 0, 2, {ENTER}, "ABC", true},
        {"Tab twice and Enter: Opposite", "aBc", 0, 0, 2, {TAB, TAB, ENTER}, "AbC", true},
        {"Right and Left move the focus too", "aBc", 0, 0, 2, {RIGHT, RIGHT, LEFT, ENTER}, "abc", true},
        {"Shift+Tab from Upper wraps to Cancel", "abc", 0, 0, 2, {SHIFT_TAB, ENTER}, "abc", false},
        {"Tab from Cancel wraps to Upper", "abc", 0, 0, 2, {TAB, TAB, TAB, TAB, ENTER}, "ABC", true},
        {"Alt with a hot letter", "aBc", 0, 0, 2, {ALT_O}, "AbC", true},
    };
    for (const CaseRun& c : cases) {
        SCOPED_TRACE(c.name);
        // A new harness for each case keeps text, selection and leftover events from reaching the
        // next one. The events below are only queued; start_and_run plays them.
        EditorHarness h;
        h.write_file("t.txt", c.text);
        HeadlessPlatform& p = h.platform();
        for (int i = 0; i < c.rights; ++i) p.key(RIGHT);
        if (c.sel_first >= 0) test::select_range(p, h, TextPos(c.sel_first), TextPos(c.sel_last));
        test::utility_menu(p, 'H');
        p.check([&] {
            EXPECT_NE(h.row(2).find("Change Case Of Selected Text"), std::string::npos) << h.screen();
            // Double brackets mark the focused button. The text is 46 cells wide, which is exactly
            // columns 17 to 62.
            EXPECT_EQ(h.row_text(3, 17, 62), "<<Upper>>  < Lower >  < Opposite >  < Cancel >") << h.screen();
        });
        for (const KeyEvent& k : c.keys) {
            // Alt+O and plain O share scan code 0x18, and only the zero character tells them
            // apart. Shift+Tab also needs its shift state sent along with the key.
            if (k.ch == 0 && k.scan == 0x18)
                p.alt_key(k);
            else
                p.key(k, k.scan == 0x0F && k.ch == 0 ? shift::LEFT_SHIFT : 0);
        }
        p.check([&] {
            EXPECT_EQ(h.screen().find("Change Case Of"), std::string::npos) << h.screen();
        });
        h.start_and_run({"t.txt"});
        Editor& ed = h.editor();
        EXPECT_EQ(h.text(), c.result);
        EXPECT_EQ(ed.doc().modified, c.modified);
        EXPECT_EQ(ed.doc().cursor - ed.doc().text_start, TextPos(c.rights));
        if (c.modified) {
            // A conversion drops the selection; in the cases that started without one this holds
            // anyway.
            EXPECT_FALSE(ed.selection.has_range());
        } else if (c.sel_first >= 0) {
            EXPECT_TRUE(ed.selection.has_range());  // Cancel leaves the selection as it was
        }
    }
}

TEST(ChangeCase, TheMouseBeepsOutsideTheBoxAndActsOnAButton) {
    EditorHarness h;
    h.write_file("t.txt", "Mixed Case");
    HeadlessPlatform& p = h.platform();
    test::select_range(p, h, 0, 9);
    test::utility_menu(p, 'H');
    int beeps = 0;
    // The count is taken when the dialog is already open, so beeps from opening it do not matter.
    // The variable is captured by reference and gets its value during the run.
    p.check([&] { beeps = p.beeps(); });
    test::click(p, 10, 40);  // outside the box
    test::click(p, 3, 20);   // Upper (columns 17-25)
    // Exactly one more beep shows that the click on Upper made none.
    p.check([&] { EXPECT_EQ(p.beeps(), beeps + 1); });
    h.start_and_run({"t.txt"});
    EXPECT_EQ(h.text(), "MIXED CASE");
}

TEST(ChangeCase, AClickBesideTheButtonsDoesNothing) {
    EditorHarness h;
    h.write_file("t.txt", "Mixed");
    HeadlessPlatform& p = h.platform();
    test::select_range(p, h, 0, 4);
    test::utility_menu(p, 'H');
    // Upper ends at column 25. Had this click acted on it, the text would be "MIXED"; the result
    // "mIXED" shows that the dialog stayed open for the click on Opposite.
    test::click(p, 3, 26);  // between Upper and Lower
    test::click(p, 3, 40);  // Opposite
    h.start_and_run({"t.txt"});
    EXPECT_EQ(h.text(), "mIXED");
}

}  // namespace
}  // namespace tdx

namespace tdx {
namespace {

// A help viewer that shows which topic it was asked for, in a message box.
void topic_viewer(Editor& ed, std::uint16_t topic) {
    // A topic is two letters packed in 16 bits, the first in the high byte: 0x5548 is shown as
    // "topic UH".
    message_box(ed, std::string("topic ") + char(topic >> 8) + char(topic & 0xFF));
}

TEST(ChangeCase, F1AndTheHelpMarkOpenTheCommandsTopicAndTheDialogComesBack) {
    EditorHarness h;
    h.write_file("t.txt", "abc");
    HeadlessPlatform& p = h.platform();
    // The viewer is installed by a script step, which comes before the F1 that needs it.
    p.check([&] { h.editor().dialog.help_viewer = topic_viewer; });
    p.key(RIGHT);
    test::utility_menu(p, 'H');
    p.key(KeyEvent{0x3B, 0});  // F1
    p.check([&] { EXPECT_NE(h.screen().find("topic UH"), std::string::npos) << h.screen(); });
    p.key(ESC);
    // The mouse position is in pixels: column 61 and row 2 give 61 * 8 + 4 = 492 and 2 * 8 + 4 =
    // 20, the centre of the cell.
    p.mouse_at(61 * 8 + 4, 2 * 8 + 4, true);  // a press on the help mark
    p.check([&] { EXPECT_NE(h.screen().find("topic UH"), std::string::npos) << h.screen(); });
    p.mouse_at(61 * 8 + 4, 2 * 8 + 4, false);  // the release closes the topic's box
    p.check([&] { EXPECT_NE(h.row(3).find("<<Upper>>"), std::string::npos) << h.screen(); });
    // The letter still acts as the hot key of Opposite after two visits to the help. The cursor
    // was moved to "b" at the start, so only that character changes.
    p.type("o");
    h.start_and_run({"t.txt"});
    EXPECT_EQ(h.text(), "aBc");
}

}  // namespace
}  // namespace tdx
