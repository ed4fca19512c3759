// Find and Repeat Last Find through the real main loop and the search dialog.
#include <gtest/gtest.h>

#include <string>

#include "screen/screen_output.h"
#include "search/search.h"
#include "support/keys.h"
#include "support/editor_harness.h"

namespace tdx {
namespace {

using test::EditorHarness;

using namespace test::keys;

const std::string NOT_FOUND = "Did not find the search string.";

// Gives the cursor as a byte offset from the start of the text, so expectations can be counted
// straight from the file contents a test writes. A multi-byte character therefore counts as
// several positions.
TextPos cursor_at(Editor& ed) {
    return ed.doc().cursor - ed.doc().text_start;
}

// Ctrl+F, the pattern typed into the field, Enter to OK, Enter to search.
void find(HeadlessPlatform& p, const std::string& pattern) {
    // The calls here only queue input. Nothing happens until start_and_run plays the script, so
    // whatever must be seen between two keys has to be queued with p.check at that point.
    p.key(CTRL_F);
    p.type(pattern);
    p.key(ENTER);
    p.key(ENTER);
}

// One row of the table below. `found` is a byte offset from the start of the text, and `name`
// labels a failure through SCOPED_TRACE.
struct FindCase {
    const char* name;
    std::string text;
    std::string pattern;
    int rights;      // cursor moves before the search
    TextPos found;   // NULL_POS: not found
};

TEST(Find, FindsTheFirstMatchAfterTheCursor) {
    // The search begins one position past the cursor, so with the cursor at 0 every expected match
    // lies at 1 or later. For ^P in "a\n\rb\r\nc", the LF CR at 1 is passed over and the CR LF at
    // 4 is the match.
    const FindCase cases[] = {
        {"letters without case", "xx ABC", "abc", 0, 3},
        {"upper-case pattern", "xx aBc", "ABC", 0, 3},
        {"a high byte finds only itself", "\xC1\xE1\x81\xE1", "\xE1", 0, 1},
        {"a high byte is not folded", "\xE1\xE1", "\xC1", 0, NULL_POS},
        {"a match at the cursor is skipped", "abc abc", "abc", 0, 4},
        {"^P finds CR LF, not LF CR", "a\n\rb\r\nc", "^P", 0, 4},
        {"^M finds only a lone CR", "a\r\nb\rc", "^M", 0, 4},
        {"^^ finds one caret", "x^y^^", "^^", 0, 1},
        {"a trailing caret is dropped", "xab", "ab^", 0, 1},
        {"a match on the last bytes", "xxabc", "abc", 0, 2},
        {"nothing beyond the end", "xxabc", "abcd", 0, NULL_POS},
        {"^T finds a tab", "a b\tc", "^T", 0, 3},
    };
    // Each case gets its own harness, so no remembered search string or cursor position carries
    // over from the case before.
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.name);
        EditorHarness h;
        h.write_file("t.txt", c.text);
        HeadlessPlatform& p = h.platform();
        for (int i = 0; i < c.rights; ++i) p.key(RIGHT);
        find(p, c.pattern);
        // Only a failed search puts up a message, and it needs a key to close it. Esc is queued
        // for that case alone.
        if (c.found == NULL_POS) {
            p.check([&] { EXPECT_NE(h.screen().find(NOT_FOUND), std::string::npos) << h.screen(); });
            p.key(ESC);
        }
        // The queued checks hold references to `h` and `c`, so the script has to be played before
        // this iteration ends.
        h.start_and_run({"t.txt"});
        Editor& ed = h.editor();
        // A failed search leaves the cursor where the Right keys had put it.
        EXPECT_EQ(cursor_at(ed), c.found == NULL_POS ? TextPos(c.rights) : c.found);
        EXPECT_FALSE(ed.selection.has_range());
        EXPECT_EQ(h.text(), c.text);
        // The field keeps the typed form.
        EXPECT_EQ(ed.search.find_string, c.pattern);
    }
}

// Letters as the terminal sends them: the code page byte and the character.
constexpr KeyEvent E_ACUTE{0, 0x82, U'\u00E9'};
// Both byte fields are zero, so the character itself is all that identifies this key.
constexpr KeyEvent ARROW{0, 0, U'\u2192'};  // not in the code page

TEST(Find, TheStringsOfAUtf8DocumentAreUtf8) {
    EditorHarness h;
    h.write_file("t.txt", "the caf\xC3\xA9 \xE2\x86\x92 caf\xC3\xA9");
    HeadlessPlatform& p = h.platform();
    // Typed letters, one the code page lacks among them, are found and shown.
    p.key(CTRL_F);
    p.key(E_ACUTE);
    p.key(ENTER);
    // The letter is two bytes in the document but fills a single cell, the first of the input
    // field.
    p.check([&] { EXPECT_EQ(h.row_text(3, 19, 19), "\u00E9") << h.screen(); });
    p.key(ENTER);
    p.check([&] { EXPECT_EQ(cursor_at(h.editor()), 7u); });
    p.key(CTRL_F);
    // The field still holds the previous search string; the first character typed replaces it
    // instead of being appended.
    p.key(ARROW);
    p.key(ENTER);
    p.key(ENTER);
    p.check([&] { EXPECT_EQ(cursor_at(h.editor()), 10u); });
    // Change All with a letter in the change string.
    p.key(CTRL_C);
    p.key(E_ACUTE);
    p.key(ENTER);
    p.type("e");
    p.key(ENTER);
    p.key(ENTER);
    p.key(ESC);
    h.start_and_run({"t.txt"});
    // The change runs from the cursor, which the arrow search left at 10. The é at 7 is therefore
    // kept and only the one at 17 becomes "e".
    EXPECT_EQ(h.text(), "the caf\xC3\xA9 \xE2\x86\x92 cafe");
    EXPECT_EQ(h.editor().search.find_string, "\xC3\xA9");
}

TEST(Find, StringsTypedForACodePageDocumentFindTheirLettersInAUtf8Document) {
    EditorHarness h;
    h.write_file("t.txt", "x caf\xC3\xA9");
    HeadlessPlatform& p = h.platform();
    // The editor exists only once the script is running, so its search state is set from inside
    // the script. 0x82 is the code page byte for é, and the cleared flag marks the string as code
    // page text.
    p.act([&] {
        h.editor().search.find_string = "caf\x82";
        h.editor().search.strings_utf8 = false;
    });
    p.key(CTRL_R);
    p.check([&] { EXPECT_EQ(cursor_at(h.editor()), 2u); });
    // The dialog shows and keeps them in the document's encoding.
    p.key(CTRL_F);
    // Opening the dialog is enough to convert the strings; the conversion stays even though Esc
    // cancels the search.
    p.key(ESC);
    h.start_and_run({"t.txt"});
    EXPECT_EQ(h.editor().search.find_string, "caf\xC3\xA9");
    EXPECT_TRUE(h.editor().search.strings_utf8);
}

TEST(Find, RepeatLastFindGoesToTheNextOccurrenceAndReportsTheEnd) {
    EditorHarness h;
    h.write_file("t.txt", "cat Cat CAT");
    HeadlessPlatform& p = h.platform();
    // The cursor starts on the "cat" at 0, which is skipped, so the first find lands on 4 and the
    // repeat on 8.
    find(p, "cat");
    p.check([&] { EXPECT_EQ(cursor_at(h.editor()), 4u); });
    p.key(CTRL_R);
    p.check([&] { EXPECT_EQ(cursor_at(h.editor()), 8u); });
    p.key(CTRL_R);
    // The search does not wrap round to the matches above the cursor.
    p.check([&] { EXPECT_NE(h.screen().find(NOT_FOUND), std::string::npos) << h.screen(); });
    p.key(ESC);
    h.start_and_run({"t.txt"});
    EXPECT_EQ(cursor_at(h.editor()), 8u);
}

TEST(Find, AMatchBelowTheWindowShowsOnItsSecondRow) {
    EditorHarness h;
    std::string text;
    for (int i = 0; i < 60; ++i) text += "row " + std::to_string(i) + "\r\n";
    text += "target\r\n";
    h.write_file("t.txt", text);
    HeadlessPlatform& p = h.platform();
    find(p, "target");
    h.start_and_run({"t.txt"});
    Editor& ed = h.editor();
    EXPECT_EQ(ed.window.cursor_cell.row, 2);
    EXPECT_EQ(h.row_text(1, 1, 6), "row 59");
    EXPECT_EQ(h.row_text(2, 1, 6), "target");
}

TEST(Find, TheDialogShowsTheTypedEscapesAndEnterMovesToOk) {
    EditorHarness h;
    h.write_file("t.txt", "a\r\nb");
    HeadlessPlatform& p = h.platform();
    find(p, "^P");
    p.key(CTRL_F);
    p.check([&] {
        EXPECT_EQ(h.row_text(2, 37, 40), "Find");
        // The blank after ^P shows that the field holds the two typed characters, not the decoded
        // line break.
        EXPECT_EQ(h.row_text(3, 19, 21), "^P ");
        EXPECT_EQ(h.editor().dialog.focus, search_element::FIND_FIELD);
    });
    p.key(ENTER);
    p.check([&] {
        EXPECT_EQ(h.editor().dialog.focus, search_element::OK);
        EXPECT_EQ(h.row_text(5, 31, 36), "<<OK>>");
        EXPECT_EQ(cursor_at(h.editor()), 1u);  // nothing searched yet
    });
    p.key(ESC);
    h.start_and_run({"t.txt"});
    EXPECT_EQ(cursor_at(h.editor()), 1u);
}

TEST(Find, AnEmptyStringBeepsAndRepeatLastFindOpensTheDialog) {
    EditorHarness h;
    h.write_file("t.txt", "abc");
    HeadlessPlatform& p = h.platform();
    int beeps = 0;
    p.key(CTRL_R);  // nothing to repeat: the dialog opens
    p.check([&] {
        EXPECT_EQ(h.row_text(2, 37, 40), "Find");
        // The baseline is taken with the dialog already open, so the later comparison counts only
        // the beep for the refused empty string.
        beeps = p.beeps();
    });
    p.key(ENTER);  // to OK
    p.key(ENTER);  // refused: back to the field
    p.check([&] {
        EXPECT_EQ(p.beeps(), beeps + 1);
        EXPECT_EQ(h.editor().dialog.focus, search_element::FIND_FIELD);
    });
    p.type("c");
    p.key(ENTER);
    p.key(ENTER);
    h.start_and_run({"t.txt"});
    EXPECT_EQ(cursor_at(h.editor()), 2u);
}

TEST(Find, AtTheEndOfTheTextNothingIsFound) {
    EditorHarness h;
    h.write_file("t.txt", "abc");
    HeadlessPlatform& p = h.platform();
    p.key(CTRL_END);
    find(p, "c");
    p.check([&] { EXPECT_NE(h.screen().find(NOT_FOUND), std::string::npos); });
    p.key(ESC);
    h.start_and_run({"t.txt"});
    EXPECT_EQ(cursor_at(h.editor()), 3u);
}

// A press and release of the left button on a screen cell.
void click(HeadlessPlatform& p, int row, int col) {
    // The mouse position is given in pixels, column first, with 8 to a cell: row 5, column 33
    // becomes 264, 40.
    p.mouse_at(col * 8, row * 8, true);
    p.mouse_at(col * 8, row * 8, false);
}

TEST(Find, TheMouseActsOnTheButtonsAndBeepsOutsideTheBox) {
    EditorHarness h;
    h.write_file("t.txt", "abc abc");
    HeadlessPlatform& p = h.platform();
    p.key(CTRL_F);
    p.type("abc");
    click(p, 5, 33);  // OK
    p.check([&] { EXPECT_EQ(cursor_at(h.editor()), 4u); });
    p.key(CTRL_F);
    int beeps = 0;
    p.check([&] { beeps = p.beeps(); });
    // A click outside the box beeps but leaves the dialog open, so Cancel is still there to be
    // clicked.
    click(p, 15, 5);  // outside the box
    p.check([&] {
        EXPECT_EQ(p.beeps(), beeps + 1);
        EXPECT_EQ(h.row_text(2, 37, 40), "Find");
    });
    click(p, 5, 40);  // Cancel
    p.check([&] { EXPECT_EQ(h.screen().find("Find:"), std::string::npos) << h.screen(); });
    h.start_and_run({"t.txt"});
    EXPECT_EQ(cursor_at(h.editor()), 4u);
}

TEST(Find, InTheLowerWindowOfASplitScreenTheDialogMovesDownWithIt) {
    EditorHarness h;
    h.write_file("one.txt", "one");
    h.write_file("two.txt", "a b c");
    HeadlessPlatform& p = h.platform();
    p.key({0x22, 0x07});  // Ctrl+G: file 2, the lower window
    p.key(CTRL_F);
    int shift = 0;
    p.check([&] {
        shift = layout_row(h.editor(), 0);  // the divider row
        EXPECT_GT(shift, 0);
        EXPECT_EQ(h.row_text(2 + shift, 37, 40), "Find");
        EXPECT_EQ(h.row_text(3 + shift, 13, 17), "Find:");
    });
    p.type("c");
    // `shift` is still 0 while the script is being queued, because the check that sets it has not
    // run yet. The row therefore needs the literal 12, and the expectation after the run confirms
    // that it matches the real divider row.
    click(p, 5 + 12, 33);  // OK, on the moved button row of the 25-line layout
    h.start_and_run({"one.txt", "two.txt"});
    Editor& ed = h.editor();
    EXPECT_EQ(ed.text.current_doc, 2);
    EXPECT_EQ(shift, 12);
    EXPECT_EQ(cursor_at(ed), 4u);
}

}  // namespace
}  // namespace tdx
