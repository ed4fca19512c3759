// Change with All and Verify through the real main loop, and the Change All
// loop's seam for filtered runs.
#include <gtest/gtest.h>

#include <string>

#include "platform/headless_platform.h"
#include "screen/screen_output.h"
#include "search/search.h"
#include "editor/editor.h"
#include "support/keys.h"
#include "support/editor_harness.h"
#include "support/temp_dir.h"

namespace tdx {
namespace {

using test::EditorHarness;

using namespace test::keys;
using test::keys::TAB;  // not the TAB byte of the text store

const std::string CHANGES_MADE = " changes made.";
const std::string OK_LINE = "<<  OK  >>";

TextPos cursor_at(Editor& ed) {
    return ed.doc().cursor - ed.doc().text_start;
}

// Ctrl+C, both fields, Enter on the last one moving to All.
void change_dialog(HeadlessPlatform& p, const std::string& find, const std::string& change) {
    p.key(CTRL_C);
    p.type(find);
    p.key(ENTER);
    if (!change.empty()) p.type(change);
    p.key(ENTER);
}

TEST(ChangeAll, ReplacesEveryOccurrenceFromTheCursorInTheMatchsCase) {
    struct Case {
        const char* name;
        std::string text;
        int rights;
        std::string find;
        std::string change;
        std::string result;
        int count;
    };
    const Case cases[] = {
        {"a into aa doubles every a once", "aab a", 0, "a", "aa", "aaaab aa", 3},
        {"the case of each match", "Cat CAT cat cAt", 0, "cat", "dog", "Dog DOG dog dOg", 4},
        {"equal but for case: as typed", "Cat CAT cat", 0, "cat", "CAT", "CAT CAT CAT", 3},
        {"^P and ^T in the change string", "a;b;", 0, ";", "^P^T", "a\r\n\tb\r\n\t", 2},
        {"shorter replacements", "xxabcxxABC", 0, "abc", "y", "xxyxxY", 2},
        {"the occurrence at the cursor, none before it", "abab", 2, "ab", "x", "abx", 1},
        {"no occurrence", "abc", 0, "z", "y", "abc", 0},
        {"a find string that decodes to nothing", "abc", 0, "^@", "y", "abc", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorHarness h;
        h.write_file("t.txt", c.text);
        HeadlessPlatform& p = h.platform();
        for (int i = 0; i < c.rights; ++i) p.key(RIGHT);
        change_dialog(p, c.find, c.change);
        p.key(ENTER);  // All
        p.check([&] {
            const std::string row = h.row(6);  // the button row of the Change box
            EXPECT_NE(row.find(std::to_string(c.count) + CHANGES_MADE), std::string::npos) << row;
            EXPECT_NE(row.find(OK_LINE), std::string::npos) << row;
            EXPECT_EQ(h.row_text(6, 11, 11), std::to_string(c.count).substr(0, 1));
        });
        p.key(ESC);
        h.start_and_run({"t.txt"});
        Editor& ed = h.editor();
        EXPECT_EQ(h.text(), c.result);
        EXPECT_EQ(ed.search.change_count, std::uint32_t(c.count));
        EXPECT_EQ(cursor_at(ed), TextPos(c.rights));  // back where it started
        EXPECT_EQ(ed.doc().modified, c.count > 0);
        EXPECT_FALSE(ed.selection.has_range());
        // The dialog shows the strings as typed next time.
        EXPECT_EQ(ed.search.find_string, c.find);
        EXPECT_EQ(ed.search.change_string, c.change);
        EXPECT_EQ(ed.text.check_invariants(), "");
    }
}

// "Working......" reaches the terminal before the first change is made.
TEST(ChangeAll, WorkingIsShownBeforeTheRunStarts) {
    EditorHarness h;
    h.write_file("t.txt", "a a a");
    HeadlessPlatform& p = h.platform();
    bool shown_before = false;
    p.on_present = [&] {
        if (h.screen().find("Working......") != std::string::npos && h.text() == "a a a") shown_before = true;
    };
    change_dialog(p, "a", "b");
    p.key(ENTER);  // All
    p.key(ESC);
    h.start_and_run({"t.txt"});
    EXPECT_EQ(h.text(), "b b b");
    EXPECT_TRUE(shown_before);
}

// Verify: Ctrl+C, the strings, Tab from All to Verify, Enter.
void verify_dialog(HeadlessPlatform& p, const std::string& find, const std::string& change) {
    change_dialog(p, find, change);
    p.key(TAB);
    p.key(ENTER);
}

TEST(Verify, NoToEveryQuestionChangesNothingAndEndsSilently) {
    EditorHarness h;
    h.write_file("t.txt", "a a a");
    HeadlessPlatform& p = h.platform();
    verify_dialog(p, "a", "b");
    p.check([&] { EXPECT_NE(h.row(8).find("Change this match?"), std::string::npos) << h.screen(); });
    p.type("nnn");
    p.check([&] { EXPECT_EQ(h.screen().find("Change this match?"), std::string::npos) << h.screen(); });
    h.start_and_run({"t.txt"});
    Editor& ed = h.editor();
    EXPECT_EQ(h.text(), "a a a");
    EXPECT_FALSE(ed.doc().modified);
    EXPECT_EQ(cursor_at(ed), 4u);  // on the last match shown
}

// F1 in "Change this match?": after help the screen is as it was (the box,
// its question, its buttons and the highlighted match), and the count goes
// inside the box.
TEST(Verify, HelpFromTheQuestionBoxLeavesItWhole) {
    EditorHarness h;
    h.write_file("t.txt", "a a a");
    HeadlessPlatform& p = h.platform();
    verify_dialog(p, "a", "b");
    std::vector<std::string> rows, attrs;
    auto take = [&](std::vector<std::string>& r, std::vector<std::string>& a) {
        r.clear(), a.clear();
        for (int row = 0; row < 25; ++row) r.push_back(h.row(row)), a.push_back(p.attr_row(row));
    };
    p.check([&] { take(rows, attrs); });
    p.key(KeyEvent{0x3B, 0});  // F1
    p.check([&] { EXPECT_NE(rows, std::vector<std::string>(h.platform().screen_rows())) << "help is shown"; });
    p.key(ESC);  // closes help
    p.check([&] {
        std::vector<std::string> r, a;
        take(r, a);
        EXPECT_EQ(r, rows) << h.screen();
        EXPECT_TRUE(a == attrs) << "the colours, the match highlight among them";
    });
    p.type("c");
    p.check([&] {
        EXPECT_EQ(h.row_text(8, 24, 24 + 15 - 1), "0 changes made.") << h.screen();
        EXPECT_EQ(h.row(7), rows[7]) << "the box's edge stays";
    });
    p.key(ESC);
    h.start_and_run({"t.txt"});
    EXPECT_EQ(h.text(), "a a a");
}

TEST(Verify, YesYesCancelReportsTwoChangesAndStaysOnTheLastMatch) {
    EditorHarness h;
    h.write_file("t.txt", "a a a a");
    HeadlessPlatform& p = h.platform();
    verify_dialog(p, "a", "bb");
    p.check([&] {
        // The first match is on the window's first row (the text's start), highlighted.
        EXPECT_EQ(h.attr(1, 1), 0x70);
        EXPECT_EQ(h.attr(1, 2), 0x07);
    });
    p.type("yyc");
    p.check([&] {
        EXPECT_EQ(h.row_text(8, 24, 24 + 15 - 1), "2 changes made.");
        EXPECT_NE(h.row(10).find(OK_LINE), std::string::npos) << h.screen();
    });
    p.key(ESC);
    h.start_and_run({"t.txt"});
    Editor& ed = h.editor();
    EXPECT_EQ(h.text(), "bb bb a a");
    EXPECT_EQ(ed.search.change_count, 2u);
    EXPECT_EQ(cursor_at(ed), 6u);
}

TEST(Verify, TheMatchGoesToTheWindowsSecondRowAndYesLeavesTheCursorAfterIt) {
    EditorHarness h;
    std::string text;
    for (int i = 0; i < 60; ++i) text += "row " + std::to_string(i) + "\r\n";
    text += "cat";
    h.write_file("t.txt", text);
    HeadlessPlatform& p = h.platform();
    verify_dialog(p, "CAT", "dog");
    p.check([&] {
        EXPECT_EQ(h.row_text(1, 1, 6), "row 59");
        EXPECT_EQ(h.row_text(2, 1, 3), "cat");
    });
    p.type("y");
    h.start_and_run({"t.txt"});
    Editor& ed = h.editor();
    EXPECT_EQ(h.text().substr(h.text().size() - 3), "dog");
    EXPECT_EQ(cursor_at(ed), TextPos(h.text().size()));
}

// ---- room for growing replacements ---------------------------------------------

struct ArenaGeometry {
    TextPos arena_base;
    TextPos arena_end;
};

ArenaGeometry small_arena_geometry() {
    EditorHarness probe;
    EXPECT_TRUE(probe.start({"-m", "96K"}));
    return ArenaGeometry{probe.editor().text.arena_base, probe.editor().text.arena_end};
}

// A file whose loading puts used_top on the last byte of the paragraph that
// lies `free_paragraphs` paragraphs below arena_end's.
std::string file_leaving(const ArenaGeometry& g, int free_paragraphs, const std::string& start) {
    const TextPos used_top = (g.arena_end / PARAGRAPH - TextPos(free_paragraphs)) * PARAGRAPH + PARAGRAPH - 1;
    const std::uint64_t size = used_top - g.arena_base - 1;
    return start + std::string(size - start.size(), '.');
}

TEST(ChangeAll, FewerThanFiveFreeParagraphsRefuseOnlyAGrowingReplacement) {
    const ArenaGeometry g = small_arena_geometry();
    struct Case {
        const char* name;
        std::string change;
        std::string result;
    };
    const Case cases[] = {
        {"growing", "xyz", "ab ab "},
        {"equal", "xy", "xy xy "},
        {"shrinking", "x", "x x "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorHarness h;
        const std::string file = file_leaving(g, 4, "ab ab ");
        h.write_file("t.txt", file);
        HeadlessPlatform& p = h.platform();
        change_dialog(p, "ab", c.change);
        p.key(ENTER);
        if (c.change.size() > 2)
            p.check([&] { EXPECT_NE(h.screen().find("Out of memory."), std::string::npos) << h.screen(); });
        else
            p.check([&] { EXPECT_NE(h.row(6).find(OK_LINE), std::string::npos); });
        p.key(ESC);
        // The command has ended: the main loop shows the text again.
        p.check([&] { EXPECT_EQ(h.screen().find(CHANGES_MADE), std::string::npos) << h.screen(); });
        h.start_and_run({"-m", "96K", "t.txt"});
        EXPECT_EQ(h.text().substr(0, c.result.size()), c.result);
        EXPECT_EQ(h.editor().text.check_invariants(), "");
    }
}

TEST(ChangeAll, RunningOutOfRoomKeepsTheReplacementsMadeSoFar) {
    const ArenaGeometry g = small_arena_geometry();
    EditorHarness h;
    // Five free paragraphs: the first one-byte growth still fits, then used_top
    // reaches the next paragraph and the second is refused.
    h.write_file("t.txt", file_leaving(g, 5, "a a a "));
    HeadlessPlatform& p = h.platform();
    p.key(RIGHT);
    change_dialog(p, "a", "aa");
    p.key(ENTER);
    p.check([&] { EXPECT_NE(h.screen().find("Out of memory."), std::string::npos) << h.screen(); });
    p.key(ESC);
    // No final count after the message: the main loop shows the text again.
    p.check([&] { EXPECT_EQ(h.screen().find(CHANGES_MADE), std::string::npos) << h.screen(); });
    h.start_and_run({"-m", "96K", "t.txt"});
    Editor& ed = h.editor();
    EXPECT_EQ(h.text().substr(0, 8), "a aa a .");
    EXPECT_EQ(cursor_at(ed), 1u);  // returned to where the command started
    EXPECT_TRUE(ed.doc().modified);
    EXPECT_EQ(ed.text.check_invariants(), "");
}

// ---- a key during a long run, and the loop's seam -----------------------------------

// The headless platform with a key that arrives while the editor is busy: once
// `ready` says so, the next look at the keyboard finds it waiting.
class BusyKeyPlatform : public HeadlessPlatform {
public:
    std::function<bool()> ready;

protected:
    void pump_input() override {
        if (!sent_ && ready && ready()) {
            queue_.push_back(InputEvent::make_key(KeyEvent{0x2D, 'x'}));
            sent_ = true;
        }
    }

private:
    bool sent_ = false;
};

// An editor built directly, with `text` in file 1 and the cursor at its start.
struct DirectEditor {
    test::TempDir dir;
    Editor ed;
    explicit DirectEditor(HeadlessPlatform& p, const std::string& text) : ed(p) {
        ed.text.init(4u << 20);
        ed.text.set_up_documents(dir.path(), 3);
        init_display(ed);
        ed.text.insert_block(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        ed.doc().cursor = ed.doc().text_start;
        // The count line of a box from row 2 to row 8, columns 9 to 70.
        ed.screen.box = BoxRect{9, 2, 70, 7};
        ed.dialog.content_right = 69;
    }
};

TEST(ChangeAll, AKeyPressedDuringALongRunStopsItWithTheCountSoFar) {
    BusyKeyPlatform p;
    const std::string text(20000, 'a');
    DirectEditor d(p, text);
    Editor& ed = d.ed;
    p.ready = [&] { return ed.search.change_count >= 1000; };
    std::string shown;
    p.check([&] { shown = p.screen_row(6); });  // while the final count waits
    p.key(KeyEvent{0x39, ' '});                 // closes it
    ed.search.find_string = "a";
    ed.search.change_string = "b";
    ed.search.search_from_cursor = true;
    decode_search_strings(ed);
    EXPECT_EQ(run_change_all(ed), ChangeAllEnd::KeyPressed);
    const std::uint32_t n = ed.search.change_count;
    EXPECT_GE(n, 1000u);
    EXPECT_LT(n, 20000u);
    EXPECT_EQ(ed.text.text_of(1), std::string(n, 'b') + std::string(20000 - n, 'a'));
    EXPECT_NE(shown.find(std::to_string(n) + CHANGES_MADE), std::string::npos) << shown;
    EXPECT_EQ(ed.doc().cursor, ed.doc().text_start);
    EXPECT_TRUE(p.script_done());  // the pressed key was discarded, the next one closed the box
}

TEST(ChangeAll, AFilterAndALimitChooseTheOccurrencesReplaced) {
    HeadlessPlatform p;
    // Line breaks in either order; the filter keeps those followed by a blank,
    // and the limit (moving down with each replacement) ends the run early.
    const std::string text = "one\r\ntwo\n\rthree\r\n four\r\nfive\r\nsix";
    DirectEditor d(p, text);
    Editor& ed = d.ed;
    p.key(KeyEvent{0x39, ' '});
    ed.search.find_string = "\r\n";
    ed.search.change_string = " ";
    ed.search.search_from_cursor = false;
    ChangeAllRun run;
    run.rule = MatchRule::AnyLineBreak;
    run.filter = [](Editor& e, TextPos match) {
        return e.text.byte_at(match + 2) == ' ' ? Occurrence::Skip : Occurrence::Replace;
    };
    run.limit = ed.doc().text_start + text.find("five") - 2;  // the break before "five"
    EXPECT_EQ(run_change_all(ed, run), ChangeAllEnd::NoMore);
    EXPECT_EQ(ed.text.text_of(1), "one two three\r\n four five\r\nsix");
    EXPECT_EQ(ed.search.change_count, 3u);
}

TEST(ChangeAll, TheLineBreakEscapeIsTheLfOfAnLfDocument) {
    struct Case {
        const char* what;
        bool lf_document;
        std::string text, find, change, result;
        std::uint32_t count;
    };
    const Case cases[] = {
        {"LF document: ^P finds LF", true, "ab\ncd\nef", "b^Pc", "b-c", "ab-cd\nef", 1},
        {"LF document: ^P in the change string writes LF", true, "a b c", " ", "^P", "a\nb\nc", 2},
        {"CR LF document: ^P is CR LF", false, "ab\r\ncd\nef", "^P", "-", "ab-cd\nef", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessPlatform p;
        DirectEditor d(p, c.text);
        Editor& ed = d.ed;
        ed.doc().lf_breaks = c.lf_document;
        p.key(KeyEvent{0x39, ' '});
        ed.search.find_string = c.find;
        ed.search.change_string = c.change;
        ed.search.search_from_cursor = true;
        decode_search_strings(ed);
        EXPECT_EQ(run_change_all(ed), ChangeAllEnd::NoMore);
        EXPECT_EQ(ed.text.text_of(1), c.result);
        EXPECT_EQ(ed.search.change_count, c.count);
    }
}

TEST(ChangeAll, AnyLineBreakInAnLfDocumentIsEachLf) {
    HeadlessPlatform p;
    DirectEditor d(p, "one\ntwo\r\nthree");
    Editor& ed = d.ed;
    ed.doc().lf_breaks = true;
    // Find a line break: the LF, one byte long, the CR before it an ordinary byte.
    ed.search.find_string = "\n";
    const TextPos first = find_occurrence(ed, ed.doc().text_start, MatchRule::AnyLineBreak);
    EXPECT_EQ(first, ed.doc().text_start + 3);
    ed.search.search_from_cursor = false;
    ed.doc().cursor = first;
    ASSERT_TRUE(find_next(ed, MatchRule::AnyLineBreak));
    EXPECT_EQ(ed.doc().cursor, ed.doc().text_start + 8);
    EXPECT_EQ(ed.selection.sel_end, ed.selection.sel_start) << "the match is the LF alone";
    ed.selection.clear();
}

}  // namespace
}  // namespace tdx
