/*
 * Tests the one-line field editor by scripting keys, mouse events and pastes on a headless
 * platform, then calling an edit function that uses them up until one ends the field. Events and
 * screen checks are queued before the call, and a check runs at its place in the script, when the
 * editor next waits. The call changes the caller's string and returns the event that ended the
 * field. TextFieldTest supplies the dialog settings, and FieldDisplayTest narrows the field so
 * that scrolling and cursor columns can be checked.
 */
#include "ui/text_field.h"

#include "platform/code_page.h"
#include "ui/dialog.h"
#include "ui_fixture.h"

namespace tdx::test {
namespace {

constexpr int ROW = 5;
// edit_text_field is given a row only, so the screen checks need the column in which it starts the
// field.
constexpr int COL = TEXT_FIELD_COLUMN;

class TextFieldTest : public UiTest {
protected:
    TextFieldTest() {
        ed.dialog.content_right = 69;
        // A hot key's action is its position here, counted from 1: F is 1, H is 2. Z is absent,
        // and the Alt+Z case below depends on that.
        ed.dialog.hotkey_string = "FHAVC\x09\x0F\x0D\x1B";
    }
    void type(const std::string& s) {
        // The scan code is the same for each character, so tests that use this can only depend on
        // the character byte.
        for (char c : s) key(0x10, static_cast<std::uint8_t>(c));
    }
    void press_key(KeyEvent k) { p.key(k); }
};

TEST_F(TextFieldTest, KeysEditTheText) {
    // The keys include the one that should end the field, and `end` names it again for the
    // comparison with the returned key.
    struct Case {
        const char* name;
        std::string before;
        bool overtype;
        std::vector<KeyEvent> keys;
        std::string after;
        KeyEvent end;
    };
    const KeyEvent a{0x1E, 'a'}, x{0x2D, 'x'};
    // Fifty characters fill the field: an insert at the end is dropped, while overtype still works
    // because the length stays the same.
    const std::string fifty(50, 'q');
    // The cursor starts behind the text, so Left, Left, x goes from offset 3 to 1 and turns "old"
    // into "oxld". Only a first printable key replaces the old text; after an editing key such as
    // Right, typing adds to it. In the Esc case 'a' first replaces "old", then Esc empties the
    // field, whereas Esc as the very first key keeps the text.
    const Case cases[] = {
        {"the first printable key replaces the old text", "old", false, {x, K_ENTER}, "x", K_ENTER},
        {"Backspace first works on the old text", "old", false, {K_BACKSPACE, K_ENTER}, "ol", K_ENTER},
        {"Right first keeps the text", "old", false, {K_RIGHT, x, K_TAB}, "oldx", K_TAB},
        {"Home and Del", "old", false, {K_HOME, K_DEL, K_ENTER}, "ld", K_ENTER},
        {"Del at the end does nothing", "old", false, {K_DEL, K_ENTER}, "old", K_ENTER},
        {"Backspace at the start does nothing", "old", false, {K_HOME, K_BACKSPACE, K_ENTER}, "old", K_ENTER},
        {"Left and insert", "old", false, {K_LEFT, K_LEFT, x, K_ENTER}, "oxld", K_ENTER},
        {"overtype replaces inside the text", "old", true, {K_HOME, x, K_ENTER}, "xld", K_ENTER},
        {"overtype appends at the end", "old", true, {K_END, x, K_ENTER}, "oldx", K_ENTER},
        {"Ctrl+Backspace empties", "old", false, {K_LEFT, K_CTRL_BACKSPACE, a, K_ENTER}, "a", K_ENTER},
        {"Esc after typing empties", "old", false, {a, K_ESC}, "", K_ESC},
        {"Esc first keeps the text", "old", false, {K_ESC}, "old", K_ESC},
        {"Enter first keeps the text", "old", false, {K_ENTER}, "old", K_ENTER},
        {"a full field takes no more", fifty, false, {K_END, x, K_ENTER}, fifty, K_ENTER},
        {"a full field in overtype replaces", fifty, true, {K_HOME, x, K_ENTER}, "x" + fifty.substr(1), K_ENTER},
        {"control characters are ignored", "old", false, {K_END, {0x2E, 0x03}, K_ENTER}, "old", K_ENTER},
        {"Up, PgUp and F2 are ignored", "old", false, {K_UP, {0x49, 0}, {0x3C, 0}, K_ENTER}, "old", K_ENTER},
        {"Shift+Tab ends, text kept", "old", false, {K_LEFT, K_SHIFT_TAB}, "old", K_SHIFT_TAB},
        {"F1 ends, text kept", "old", false, {K_F1}, "old", K_F1},
        {"Alt+Z is no hot key", "old", false, {K_END, {0x2C, 0}, K_ENTER}, "old", K_ENTER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mode lives in the editor and outlasts a call, so without this a case would inherit
        // the mode of the one before.
        ed.edit.overtype = c.overtype;
        for (KeyEvent k : c.keys) p.key(k);
        std::string text = c.before;
        const FieldEnd end = edit_text_field(ed, text, ROW);
        EXPECT_EQ(text, c.after);
        EXPECT_EQ(end.key, classify_key(c.end));
        // An empty script proves that the last key ended the field and not an earlier one; a
        // leftover key would also run into the next case.
        EXPECT_TRUE(p.script_done());
        EXPECT_FALSE(p.hw_cursor_visible());
    }
}

TEST_F(TextFieldTest, AnAltHotKeyEndsTheFieldWithItsAction) {
    alt(0x23);  // Alt+H: position 2 of "FHAVC"
    std::string text = "abc";
    const FieldEnd end = edit_text_field(ed, text, ROW);
    EXPECT_EQ(end.action, 2);
    EXPECT_EQ(text, "abc");
}

TEST_F(TextFieldTest, AButtonPressEndsTheFieldButItsReleaseDoesNot) {
    press(20, 20);
    std::string text = "abc";
    // The press is the only event queued, at a cell outside the field, so the call has to return
    // on it. The release is queued afterwards for the second call.
    EXPECT_TRUE(edit_text_field(ed, text, ROW).key.mouse);
    EXPECT_EQ(text, "abc");

    release(20, 20);  // the release of that press comes while the next field is edited
    // "abc" becomes "z" and not "abcz", so the release before it does not count as the first key.
    type("z");
    press_key(K_ENTER);
    EXPECT_EQ(edit_text_field(ed, text, ROW).key, classify_key(K_ENTER));
    EXPECT_EQ(text, "z");
}

TEST_F(TextFieldTest, FileNameFieldTakesWhatALinuxNameMayHold) {
    type("a b+=;[x].txt");
    press_key(K_ENTER);
    std::string text;
    edit_file_name_field(ed, text, ScreenPos{ROW, 10});
    EXPECT_EQ(text, "a b+=;[x].txt");
}

TEST_F(TextFieldTest, RefusedCharactersChangeNothing) {
    type(" +=n");
    press_key(K_ENTER);
    std::string text = "old";
    // The refused set is passed in directly here. It holds the blank, + and =, which
    // edit_file_name_field accepted in the test above.
    edit_field(ed, text, ScreenPos{ROW, 10}, 79, DOS_FILE_NAME_REFUSED, FieldKind::FileName);
    EXPECT_EQ(text, "n");  // the refused first key still emptied the field
}

TEST_F(TextFieldTest, FileNameFieldEndsOnAControlCharacterAsFirstKey) {
    press_key({0x18, 0x0F});  // Ctrl+O: a hot key of the file dialog
    std::string text = "name";
    const FieldEnd end = edit_file_name_field(ed, text, ScreenPos{ROW, 10});
    EXPECT_EQ(end.key.code, 0x0F);
    // The code is the character here, not a scan code. 0x0F is also the scan code of Shift+Tab, so
    // this flag is what tells the two apart.
    EXPECT_FALSE(end.key.extended);
    EXPECT_EQ(text, "name");

    press_key({0x18, 0x0F});  // the text field passes it to the editor, which ignores it
    press_key(K_ENTER);
    text = "name";
    EXPECT_EQ(edit_text_field(ed, text, ROW).key, classify_key(K_ENTER));
}

TEST_F(TextFieldTest, EscFirstAfterAnErrorEmptiesTheFileNameField) {
    press_key(K_ESC);
    std::string text = "bad|name";
    // The last argument marks a field shown again after an error. Without such a flag, Esc as
    // first key keeps the text, as the table in KeysEditTheText shows for text fields.
    edit_file_name_field(ed, text, ScreenPos{ROW, 10}, true);
    EXPECT_EQ(text, "");
}

TEST_F(TextFieldTest, InsSwitchesTheEditorWideModeAndTheStatusLineShowsIt) {
    auto status_shows = [&](const char* mode) {
        // The blanks around the mode name keep the search from matching letters inside a longer
        // word of the status line.
        return p.screen_row(24).find(mode) != std::string::npos;
    };
    check([&] { EXPECT_TRUE(status_shows(" Ins ")); });
    press_key(K_INS);
    check([&] { EXPECT_TRUE(status_shows(" Ovr ")); });
    press_key(K_ENTER);
    std::string text = "abc";
    edit_text_field(ed, text, ROW);
    EXPECT_TRUE(p.script_done());
    // The mode must still be set after the field has ended, since it belongs to the editor and not
    // to the field.
    EXPECT_TRUE(ed.edit.overtype);
}

// The base constructor runs first and sets content_right to 69; this class then overrides it. The
// column is inclusive, so COL to COL + 9 are the field's cells.
class FieldDisplayTest : public TextFieldTest {
protected:
    FieldDisplayTest() { ed.dialog.content_right = COL + 9; }  // a field of ten cells
};

TEST_F(FieldDisplayTest, ShowsControlCharactersAsTwoCellsAndPlacesTheCursor) {
    check([&] {
        EXPECT_EQ(cells(ROW, COL, COL + 9), "a^Ab      ");
        // Before the first key the whole field is highlighted, including the blank cells behind
        // the text.
        EXPECT_TRUE(has_role(ROW, COL + 9, ColorRole::Selected));
        EXPECT_EQ(p.hw_cursor_row(), ROW);
        EXPECT_EQ(p.hw_cursor_col(), COL + 4);
    });
    press_key(K_ENTER);
    // The literal is split because "\x01b" would be read as the single character 0x1B. The text
    // takes 1 + 2 + 1 cells, which puts the cursor at COL + 4.
    std::string text = "a\x01" "b";
    edit_text_field(ed, text, ROW);
}

TEST_F(FieldDisplayTest, ScrollsToKeepTheCursorInTheField) {
    const std::string letters = "abcdefghijklmnopqrst";
    check([&] {
        // Cursor at the end: it takes the last cell, after "lmnopqrst".
        EXPECT_EQ(cells(ROW, COL, COL + 9), "lmnopqrst ");
        EXPECT_EQ(p.hw_cursor_col(), COL + 9);
    });
    press_key(K_HOME);
    check([&] { EXPECT_EQ(cells(ROW, COL, COL + 9), "abcdefghij"); });
    press_key(K_END);
    // The cursor goes from offset 20 to 11, the "l" in the first visible cell, so the view does
    // not have to scroll yet.
    for (int i = 0; i < 9; ++i) press_key(K_LEFT);
    check([&] {
        EXPECT_EQ(cells(ROW, COL, COL), "l");
        EXPECT_EQ(p.hw_cursor_col(), COL);
    });
    // Backspace there deletes "k" and shows two more characters on the left.
    press_key(K_BACKSPACE);
    check([&] {
        // With "k" gone, "l" is at offset 10 and the view starts at offset 9, which shows "j" and
        // leaves the cursor on "l" in the second cell.
        EXPECT_EQ(cells(ROW, COL, COL + 9), "jlmnopqrst");
        EXPECT_EQ(p.hw_cursor_col(), COL + 1);
    });
    press_key(K_ENTER);
    std::string text = letters;
    edit_text_field(ed, text, ROW);
    EXPECT_EQ(text, "abcdefghijlmnopqrst");
}

TEST_F(FieldDisplayTest, ScrollCountsTwoCellsPerControlCharacter) {
    check([&] {
        // Eight control characters need 16 cells. Five would fill all ten and leave no cell for
        // the cursor, so four are shown, with the cursor at COL + 8.
        EXPECT_EQ(cells(ROW, COL, COL + 9), "^A^A^A^A  ");
        EXPECT_EQ(p.hw_cursor_col(), COL + 8);
    });
    press_key(K_ENTER);
    std::string text(8, '\x01');
    edit_text_field(ed, text, ROW);
}

// A file name field holds UTF-8: typed letters go in as their bytes, the
// editing keys work on whole characters; a name of other bytes is edited a
// byte at a time in the code page, as a text field always is.
TEST_F(TextFieldTest, NameFieldsTypeAndEditUtf8ByWholeCharacters) {
    // The second value is the code page byte and the third the Unicode letter. The two Japanese
    // letters have no byte, and alt_130 has only a byte (130 is 0x82).
    const KeyEvent e_acute{0, 0x82, U'\u00E9'}, nichi{0, 0, U'\u65E5'}, hon{0, 0, U'\u672C'};
    const KeyEvent x{0x2D, 'x'}, alt_130{0, 0x82};
    struct Case {
        const char* name;
        std::string before;
        bool overtype;
        std::vector<KeyEvent> keys;
        std::string after;
    };
    // Whether bytes or letters go in depends on the text at that moment. "caf\xE9" is not valid
    // UTF-8, so é goes in as 0x82 and a letter without a byte is dropped. Once Backspace has
    // removed 0xE9, "caf" is valid and the same letter goes in as three bytes.
    const Case cases[] = {
        {"typed letters are stored as UTF-8", "", false, {e_acute, nichi, hon}, "\xC3\xA9\xE6\x97\xA5\xE6\x9C\xAC"},
        {"a letter the code page lacks replaces the old text", "old", false, {nichi}, "\xE6\x97\xA5"},
        {"Backspace removes a whole letter", "a\xE6\x97\xA5" "b", false, {K_LEFT, K_BACKSPACE}, "ab"},
        {"Left, Right and Del step over whole letters", "a\xE6\x97\xA5" "b", false, {K_LEFT, K_LEFT, K_DEL}, "ab"},
        {"a letter and its mark are one", "e\xCC\x81x", false, {K_HOME, K_DEL}, "x"},
        {"overtype replaces a whole letter", "\xE6\x97\xA5" "b", true, {K_HOME, e_acute}, "\xC3\xA9" "b"},
        {"a code page byte typed goes in as its letter", "", false, {alt_130}, "\xC3\xA9"},
        {"a name of other bytes takes code page bytes", "caf\xE9", false, {K_HOME, e_acute, nichi}, "\x82" "caf\xE9"},
        {"deleting the byte that was no UTF-8 makes it a UTF-8 name", "caf\xE9", false, {K_BACKSPACE, nichi},
         "caf\xE6\x97\xA5"},
        {"a name of other bytes: the cursor steps a byte", "\xE9\xC3\xA9", false, {K_LEFT, K_DEL, x}, "\xE9\xC3x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ed.edit.overtype = c.overtype;
        for (KeyEvent k : c.keys) p.key(k);
        p.key(K_ENTER);
        std::string text = c.before;
        EXPECT_EQ(edit_file_name_field(ed, text, ScreenPos{ROW, 10}).key, classify_key(K_ENTER));
        EXPECT_EQ(text, c.after);
        EXPECT_TRUE(p.script_done());
    }
    ed.edit.overtype = false;

    // A full field counts bytes: a two-byte letter does not go into one byte of room.
    p.key(K_END);
    p.key(e_acute);
    p.key(K_ENTER);
    std::string text = "abcd";
    // The limit is 5 bytes and four are used, so é would make 6. It is refused whole and never cut
    // to its first byte.
    edit_field(ed, text, ScreenPos{ROW, 10}, 5, "", FieldKind::Text, FieldText::Name);
    EXPECT_EQ(text, "abcd");

    // Find and Change fields stay in the code page.
    p.key(e_acute);
    p.key(nichi);
    p.key(K_ENTER);
    text = "";
    edit_text_field(ed, text, ROW);
    EXPECT_EQ(text, "\x82");
}

TEST_F(TextFieldTest, APasteIntoANameFieldGoesInAsUtf8) {
    // The paste carries a code page form and a UTF-8 form of the text. The first has "?" for the
    // letter the code page lacks; the name field must take the second.
    p.event(InputEvent::make_paste("?\x82", "\xE6\x97\xA5\xC3\xA9\r\nrest"));
    p.key(K_ENTER);
    std::string text = "old";
    edit_file_name_field(ed, text, ScreenPos{ROW, 10});
    EXPECT_EQ(text, "\xE6\x97\xA5\xC3\xA9");
    EXPECT_EQ(p.beeps(), 1);  // for the rest after the line break
}

TEST_F(FieldDisplayTest, AUtf8NameShowsItsLettersAndCountsCellsForTheCursorAndScroll) {
    // A cell whose glyph has code point 0 is described by its character byte alone, so that byte
    // is the fallback.
    auto glyph = [&](int col) {
        const CellGlyph& g = p.text.glyph(ROW, col);
        return g.cp != 0 ? g.cp : char32_t(p.text.at(ROW, col).ch);
    };
    // Eight wide letters (16 cells) in ten cells: the last four and the cursor after them.
    std::string text;
    for (char32_t c = U'\u65E5'; c < U'\u65E5' + 8; ++c) append_utf8(text, c);
    check([&] {
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(glyph(COL + 2 * i), U'\u65E5' + 4 + char32_t(i));
            EXPECT_EQ(p.text.glyph(ROW, COL + 2 * i + 1).cp, WIDE_TAIL);
        }
        EXPECT_EQ(cells(ROW, COL + 8, COL + 9), "  ");
        EXPECT_TRUE(has_role(ROW, COL + 1, ColorRole::Selected));
        EXPECT_EQ(p.hw_cursor_col(), COL + 8);
    });
    press_key(K_LEFT);
    // One Left moves a whole letter, which is two cells.
    check([&] { EXPECT_EQ(p.hw_cursor_col(), COL + 6); });
    press_key(K_HOME);
    check([&] {
        EXPECT_EQ(glyph(COL), U'\u65E5');
        // With the cursor at the front no cell is needed behind the text, so a fifth wide letter
        // fits in the last two cells.
        EXPECT_EQ(glyph(COL + 8), U'\u65E5' + 4);
        EXPECT_EQ(p.hw_cursor_col(), COL);
    });
    press_key(K_ENTER);
    edit_file_name_field(ed, text, ScreenPos{ROW, COL});
}

}  // namespace
}  // namespace tdx::test
