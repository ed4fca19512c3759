// Remove Carriage Returns: which line breaks stay, the dialog, the count, a key
// that stops a long run, through the real main loop.
#include <gtest/gtest.h>

#include <string>

#include "search/search.h"
#include "startup/main_loop.h"
#include "startup/startup.h"
#include "support/temp_dir.h"
#include "ui/message_box.h"
#include "utils/utils.h"
#include "utils/utils_fixture.h"

namespace tdx {
namespace {

using test::EditorHarness;
using namespace test::keys;

// Queues keystrokes and screen checks on a headless platform, then lets start_and_run play them
// through the editor and compares the text that is left. A lambda given to check runs later, at
// its place in the script, so it sees the screen and editor as they are at that moment, while
// expectations after start_and_run see the final state. The two tables of joining rules share
// run_all. The last test instead starts an editor itself and calls the command directly, on a
// platform that slips in a key during the run.
const std::string CHANGES_MADE = " changes made.";

struct JoinCase {
    const char* name;
    std::string text;
    std::string result;
    // Breaks replaced by a blank, not breaks found: "a\r\nb\r\nc\r\n" has three but counts 2,
    // because the last one stays.
    int count;
};

// Runs the command with All on `text`; returns the editor's final text and
// checks the count on row 16 and the strings forgotten afterwards.
void run_all(const JoinCase& c) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    h.write_file("t.txt", c.text);
    HeadlessPlatform& p = h.platform();
    // Both strings are filled before the menu opens; otherwise the checks for empty strings at the
    // end would pass without the command doing anything.
    p.check([&] {
        // A Find string typed before: the command forgets it.
        h.editor().search.find_string = "abc";
        h.editor().search.change_string = "xyz";
    });
    test::utility_menu(p, 'R');
    p.type("a");
    p.check([&] {
        // The last column is inclusive, hence the -1: "2 changes made." has 15 characters and
        // fills columns 12 to 26.
        EXPECT_EQ(h.row_text(16, 12, 12 + int(std::to_string(c.count).size() + CHANGES_MADE.size()) - 1),
                  std::to_string(c.count) + CHANGES_MADE)
            << h.screen();
        EXPECT_NE(h.row(16).find("<<  OK  >>"), std::string::npos) << h.screen();
    });
    p.key(ENTER);
    h.start_and_run({"t.txt"});
    Editor& ed = h.editor();
    EXPECT_EQ(h.text(), c.result);
    EXPECT_EQ(ed.search.change_count, std::uint32_t(c.count));
    EXPECT_EQ(ed.doc().cursor, ed.doc().text_start);
    // A run that replaces nothing, such as the one over two blank lines, must leave the document
    // unmodified.
    EXPECT_EQ(ed.doc().modified, c.count > 0);
    EXPECT_EQ(ed.search.find_string, "");
    EXPECT_EQ(ed.search.change_string, "");
    EXPECT_FALSE(ed.selection.has_range());
    EXPECT_EQ(ed.text.check_invariants(), "");
}

TEST(RemoveCarriageReturns, LineBreaksInsideParagraphsBecomeBlanks) {
    // In "a\r\nb\r\n\r\nc\r\nd" the first and last breaks become blanks and the two that touch
    // each other stay, so the count is 2. The literals with \x1A are split because a hex escape
    // takes in every hex digit that follows, and b is one.
    const JoinCase cases[] = {
        {"two lines of a paragraph", "one\r\ntwo", "one two", 1},
        {"several lines and the last break stays", "a\r\nb\r\nc\r\n", "a b c\r\n", 2},
        {"LF CR pairs like CR LF", "a\n\rb\n\rc", "a b c", 2},
        {"a blank line keeps the breaks around it", "a\r\nb\r\n\r\nc\r\nd", "a b\r\n\r\nc d", 2},
        {"two blank lines", "a\r\n\r\n\r\nb", "a\r\n\r\n\r\nb", 0},
        {"blank lines in LF CR form", "a\n\r\n\rb\n\rc", "a\n\r\n\rb c", 1},
        {"before an indented line: a blank", "a\r\n b\r\nc", "a\r\n b c", 1},
        {"before an indented line: a tab", "a\r\n\tb\r\nc", "a\r\n\tb c", 1},
        {"a break at the very start is not examined", "\r\na\r\nb", "\r\na b", 1},
        {"before an embedded 0x1A", std::string("a\r\n\x1A" "b\r\nc"), std::string("a\r\n\x1A" "b c"), 1},
        {"lone CR and lone LF are not line breaks", "a\rb\nc\r\nd", "a\rb\nc d", 1},
        {"no line break at all", "abc", "abc", 0},
        {"an empty text", "", "", 0},
        {"only the last break", "abc\r\n", "abc\r\n", 0},
    };
    for (const JoinCase& c : cases) run_all(c);
}

// Here a single LF is the line break, so a join swaps one byte for another and the length stays
// the same. "a\rb\nc" loses its LF, while "a\rb\nc\r\nd" in the table above keeps it, because that
// text has a CR LF pair.
TEST(RemoveCarriageReturns, LfDocumentsJoinTheirLinesByTheSameRules) {
    const JoinCase cases[] = {
        {"LF lines of a paragraph", "a\nb\nc\n", "a b c\n", 2},
        {"a blank line keeps the breaks around it", "a\nb\n\nc\nd", "a b\n\nc d", 2},
        {"two blank lines", "a\n\n\nb", "a\n\n\nb", 0},
        {"before an indented line", "a\n b\nc", "a\n b c", 1},
        {"a lone CR stays a byte", "a\rb\nc", "a\rb c", 1},
    };
    for (const JoinCase& c : cases) run_all(c);
}

// "Working......" reaches the terminal before the first line break is removed.
TEST(RemoveCarriageReturns, WorkingIsShownBeforeTheRunStarts) {
    EditorHarness h;
    h.write_file("t.txt", "a\r\nb\r\nc");
    HeadlessPlatform& p = h.platform();
    bool shown_before = false;
    p.on_present = [&] {
        // Both conditions must hold in the same frame: the message is visible and the text still
        // has its breaks. The flag is only ever set, so later frames with joined text can't clear
        // it.
        if (h.screen().find("Working......") != std::string::npos && h.text() == "a\r\nb\r\nc") shown_before = true;
    };
    test::utility_menu(p, 'R');
    p.type("a");
    p.key(ENTER);
    h.start_and_run({"t.txt"});
    EXPECT_EQ(h.text(), "a b c");
    EXPECT_TRUE(shown_before);
}

TEST(RemoveCarriageReturns, SelectedTextStopsAtTheLastSelectedByte) {
    // Offsets: a 0, b 3, c 6, d 9, e 12, with the breaks starting at 1, 4, 7 and 10. The range 3
    // to 9 therefore covers the breaks at 4 and 7 only.
    const std::string text = "a\r\nb\r\nc\r\nd\r\ne";
    struct Case {
        const char* name;
        TextPos first, last;
        std::string result;
    };
    const Case cases[] = {
        // The break whose first byte is the last selected byte is still considered.
        {"up to the CR of the second break", 0, 4, "a b c\r\nd\r\ne"},
        {"up to the byte before it", 0, 3, "a b\r\nc\r\nd\r\ne"},
        {"from the middle", 3, 9, "a\r\nb c d\r\ne"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorHarness h;
        h.write_file("t.txt", text);
        HeadlessPlatform& p = h.platform();
        // Must be queued before the menu keys, so that the range exists when S chooses Selected
        // Text.
        test::select_range(p, h, c.first, c.last);
        test::utility_menu(p, 'R');
        p.type("s");
        p.key(ENTER);
        h.start_and_run({"t.txt"});
        EXPECT_EQ(h.text(), c.result);
        // The cursor goes to the start of the selection, not of the document. The offset is still
        // valid after the run because nothing before it changed.
        EXPECT_EQ(h.editor().doc().cursor - h.editor().doc().text_start, c.first);
        EXPECT_FALSE(h.editor().selection.has_range());
    }
}

TEST(RemoveCarriageReturns, TheDialogShowsItsTextAndCancelOrNoSelectionChangesNothing) {
    // C cancels; S asks for the selected text while nothing is highlighted. Both must close the
    // dialog and leave the text alone.
    for (const char* answer : {"c", "s"}) {
        SCOPED_TRACE(answer);
        EditorHarness h;
        h.write_file("t.txt", "a\r\nb");
        HeadlessPlatform& p = h.platform();
        test::utility_menu(p, 'R');
        p.check([&] {
            EXPECT_NE(h.row(4).find("Remove Carriage Returns"), std::string::npos) << h.screen();
            EXPECT_EQ(h.row_text(6, 12, 64), "This command will remove all carriage returns except:");
            EXPECT_EQ(h.row_text(9, 12, 55), "     3.  Those followed by a space or a tab.");
            EXPECT_EQ(h.row_text(13, 12, 42), "option from the 'Save As' menu.");
            // The frame runs from row 4, column 10 to row 17, column 69; the two codes are its
            // double-line corners in code page 437.
            EXPECT_EQ(h.ch(4, 10), 0xC9);
            EXPECT_EQ(h.ch(17, 69), 0xBC);
            EXPECT_EQ(h.ch(4, 66), '?');
            EXPECT_NE(h.row(16).find("< Selected Text >"), std::string::npos) << h.screen();
        });
        p.type(answer);
        p.check([&] { EXPECT_EQ(h.screen().find("Carriage"), std::string::npos) << h.screen(); });
        h.start_and_run({"t.txt"});
        EXPECT_EQ(h.text(), "a\r\nb");
        EXPECT_FALSE(h.editor().doc().modified);
    }
}

// Takes the place of the help viewer and shows the topic number as its two letters, high byte
// first: 0x5552 gives "topic UR".
void topic_viewer(Editor& ed, std::uint16_t topic) {
    message_box(ed, std::string("topic ") + char(topic >> 8) + char(topic & 0xFF));
}

TEST(RemoveCarriageReturns, F1OpensTheCommandsHelpTopic) {
    EditorHarness h;
    h.write_file("t.txt", "a\r\nb");
    HeadlessPlatform& p = h.platform();
    p.check([&] { h.editor().dialog.help_viewer = topic_viewer; });
    test::utility_menu(p, 'R');
    p.key(KeyEvent{0x3B, 0});
    p.check([&] { EXPECT_NE(h.screen().find("topic UR"), std::string::npos) << h.screen(); });
    // Closes the message box only. The dialog is still open beneath it, so the next key can choose
    // All.
    p.key(ESC);
    p.type("a");
    p.key(ESC);
    h.start_and_run({"t.txt"});
    EXPECT_EQ(h.text(), "a b");
}

// The headless platform with a key that arrives while the editor is busy.
class BusyKeyPlatform : public HeadlessPlatform {
public:
    // Stays empty until the test sets it; pump_input checks for that first, since calling an empty
    // std::function throws.
    std::function<bool()> ready;

protected:
    // Puts the key straight into the input queue, outside the script, as soon as ready() holds.
    // Without sent_ each later call would queue another key, because the condition stays true once
    // reached.
    void pump_input() override {
        if (!sent_ && ready && ready()) {
            queue_.push_back(InputEvent::make_key(KeyEvent{0x2D, 'x'}));
            sent_ = true;
        }
    }

private:
    bool sent_ = false;
};

TEST(RemoveCarriageReturns, AKeyStopsALongRunAndTheChangesMadeStay) {
    test::TempDir dir;
    std::string text;
    // 60000 bytes with 20000 breaks. The last break always stays, so a run that nobody stops would
    // make 19999 changes.
    for (int i = 0; i < 20000; ++i) text += "w\r\n";
    test::write_bytes(dir.file("t.txt"), text);
    BusyKeyPlatform p;
    p.set_environment({"HOME=" + dir.path()});
    Editor ed(p);
    ASSERT_TRUE(start_up(ed, {"-n", "-p", dir.path(), dir.file("t.txt")}));
    // Set only after start_up, so the extra key can't arrive while the file is loading.
    p.ready = [&] { return ed.search.change_count >= 1000; };
    std::string shown;
    // The script is queued before the command is called, since the command itself reads these
    // keys: A for its dialog, Enter for the count box.
    p.type("a");                                     // All
    p.check([&] { shown = p.screen_row(16); });      // the final count
    p.key(ENTER);
    EXPECT_EQ(cmd_remove_carriage_returns(ed), Next::RefreshAndLoop);
    EXPECT_TRUE(p.script_done());  // the key that stopped the run was discarded
    const std::uint32_t n = ed.search.change_count;
    EXPECT_GE(n, 1000u);
    EXPECT_LT(n, 19999u);
    EXPECT_NE(shown.find(std::to_string(n) + CHANGES_MADE), std::string::npos) << shown;
    std::string expected;
    for (std::uint32_t i = 0; i < n; ++i) expected += "w ";
    const std::string result = ed.text.text_of(1);
    EXPECT_EQ(result.substr(0, expected.size()), expected);
    // Each join turns two bytes into one. With n = 1000 the text would be 2000 bytes of "w " and
    // 57000 of untouched lines, 59000 in all.
    EXPECT_EQ(result.size(), text.size() - n);
    EXPECT_EQ(ed.text.check_invariants(), "");
}

}  // namespace
}  // namespace tdx
