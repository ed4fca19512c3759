// Selecting with Shift and select mode, and the clipboard commands, through the
// real main loop on the headless platform.
#include <gtest/gtest.h>

#include <string>

#include "screen/screen_output.h"
#include "support/keys.h"
#include "support/editor_harness.h"
#include "text/selection.h"

namespace tdx {
namespace {

using test::EditorHarness;

using namespace test::keys;
// Scripts whole editor sessions: keys and checks are queued on the headless platform, and
// start_and_run then plays them through the main loop. Nothing happens when a key is queued, so
// checks in the middle of a session are lambdas that run at their place in the queue, while the
// plain expectations after start_and_run see the final state. Selection ends are inclusive here:
// sel_end is the last selected byte, not the one after it. The later tests shrink the arena and
// size a file to the byte, so that append and paste meet the limits of the free space.
constexpr std::uint8_t SHIFT = shift::LEFT_SHIFT;

constexpr std::uint8_t PLAIN = 0x07;      // text role in the default scheme
constexpr std::uint8_t HIGHLIGHT = 0x70;  // cursor and selection

// Positions relative to the current document's start.
TextPos at(Editor& ed, TextPos p) {
    // Only the document's start is subtracted, so the result can be compared with offsets counted
    // in the test's file text.
    return p - ed.doc().text_start;
}

void copy(HeadlessPlatform& p) {
    p.key(CTRL_INS, shift::CTRL);
}
void paste(HeadlessPlatform& p) {
    p.key(INS, SHIFT);
}

TEST(Selection, ShiftRightOnceSelectsTheStartCharacterAndTheNext) {
    EditorHarness h;
    h.write_file("t.txt", "abcd");
    HeadlessPlatform& p = h.platform();
    // The plain Right puts the cursor on b at offset 1. Shift+Right then anchors there and moves
    // to c, so the range is 1 to 2 with both ends included.
    p.key(RIGHT);
    p.key(RIGHT, SHIFT);
    p.check([&] {
        Editor& ed = h.editor();
        EXPECT_TRUE(ed.selection.selecting);
        EXPECT_EQ(at(ed, ed.selection.sel_start), 1u);
        EXPECT_EQ(at(ed, ed.selection.sel_end), 2u);
        // Screen column 1 holds text column 0, so a at offset 0 is read from column 1 and d at
        // offset 3 from column 4.
        EXPECT_EQ(h.attr(1, 1), PLAIN);  // a
        EXPECT_EQ(h.attr(1, 2), HIGHLIGHT);  // b
        EXPECT_EQ(h.attr(1, 3), HIGHLIGHT);  // c, under the cursor
        EXPECT_EQ(h.attr(1, 4), PLAIN);  // d
    });
    h.start_and_run({"t.txt"});
}

TEST(Selection, CopyWithNothingHighlightedTakesTheCursorsCharacter) {
    struct Case {
        const char* name;
        int rights;
        std::string clipboard;
    };
    // Right crosses the CR LF in one press: five presses visit 1, 2, 4, 5 and 6, where the end
    // mark is. In that last case the clipboard must still hold the "cd" copied earlier.
    const Case cases[] = {
        {"a character", 1, "b"},
        {"a whole line break", 2, "\r\n"},
        {"the end mark copies nothing", 5, "cd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorHarness h;
        h.write_file("t.txt", "ab\r\ncd");
        HeadlessPlatform& p = h.platform();
        // The clipboard first holds "cd": selected from the end mark backwards.
        p.key(CTRL_END);
        // Selecting back from the end mark anchors on the mark itself, yet the copy yields only
        // "cd": the mark adds no byte.
        p.key(LEFT, SHIFT);
        p.key(LEFT, SHIFT);
        copy(p);
        p.key(CTRL_HOME);
        for (int i = 0; i < c.rights; ++i) p.key(RIGHT);
        copy(p);
        h.start_and_run({"t.txt"});
        Editor& ed = h.editor();
        EXPECT_EQ(ed.text.clipboard_text(), c.clipboard);
        EXPECT_FALSE(ed.selection.has_range());
        EXPECT_FALSE(ed.doc().modified);
        EXPECT_EQ(h.text(), "ab\r\ncd");
    }
}

TEST(Selection, ALineSelectedThroughItsLineBreakCopiesTheCrLf) {
    EditorHarness h;
    h.write_file("t.txt", "one\r\ntwo");
    HeadlessPlatform& p = h.platform();
    p.key(END, SHIFT);  // onto the line-break cell
    // The cursor stands on the CR at 3, but the range runs to 4, so the LF is taken along with it.
    p.check([&] { EXPECT_EQ(at(h.editor(), h.editor().selection.sel_end), 4u); });
    copy(p);
    h.start_and_run({"t.txt"});
    EXPECT_EQ(h.editor().text.clipboard_text(), "one\r\n");
}

TEST(Selection, CutAndDeleteOnTheEndMarkChangeNothing) {
    struct Case {
        const char* name;
        bool select_mode;
        KeyEvent key;
        std::uint8_t modifiers;
    };
    const Case cases[] = {
        {"Shift+Del, nothing highlighted", false, DEL, SHIFT},
        {"Shift+Del in select mode", true, DEL, SHIFT},
        {"Del in select mode", true, DEL, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorHarness h;
        h.write_file("t.txt", "ab");
        HeadlessPlatform& p = h.platform();
        // Copying a first gives the clipboard known contents, so a cut that wrongly stored an
        // empty range would show up.
        copy(p);  // the clipboard holds "a"
        p.key(CTRL_END);
        // In select mode there is a range on the end mark, while without it nothing is
        // highlighted; both ways must leave text, flag and clipboard alone.
        if (c.select_mode) p.key(CTRL_M);
        p.key(c.key, c.modifiers);
        h.start_and_run({"t.txt"});
        Editor& ed = h.editor();
        EXPECT_EQ(h.text(), "ab");
        EXPECT_FALSE(ed.doc().modified);
        EXPECT_EQ(ed.text.clipboard_text(), "a");
        EXPECT_EQ(at(ed, ed.doc().cursor), 2u);
        EXPECT_FALSE(ed.selection.has_range());
        EXPECT_EQ(ed.text.check_invariants(), "");
    }
}

TEST(Selection, CutRemovesTheRangeAndKeepsItInTheClipboard) {
    EditorHarness h;
    h.write_file("t.txt", "one\r\ntwo\r\n");
    HeadlessPlatform& p = h.platform();
    // The range covers offsets 0 to 4, the three letters and the break, so the cut joins nothing
    // and "two" moves up to offset 0.
    p.key(END, SHIFT);
    p.key(DEL, SHIFT);
    h.start_and_run({"t.txt"});
    Editor& ed = h.editor();
    EXPECT_EQ(h.text(), "two\r\n");
    EXPECT_EQ(ed.text.clipboard_text(), "one\r\n");
    EXPECT_TRUE(ed.doc().modified);
    EXPECT_EQ(at(ed, ed.doc().cursor), 0u);
    EXPECT_EQ(ed.text.check_invariants(), "");
}

TEST(Selection, CuttingARangeThatStartsAboveTheWindowBringsTheCursorsRowToTheTop) {
    EditorHarness h;
    std::string lines;
    for (int i = 0; i < 100; ++i) lines += "line " + std::to_string(i) + "\r\n";
    h.write_file("t.txt", lines);
    HeadlessPlatform& p = h.platform();
    p.key(PGDN);
    p.key(PGDN);          // the window well into the text
    p.key(PGDN, SHIFT);
    p.key(PGDN, SHIFT);   // a selection whose start has scrolled out of the window
    p.key(DEL, SHIFT);
    h.start_and_run({"t.txt"});
    Editor& ed = h.editor();
    const std::string rest = h.text();
    // The cut leaves the cursor at the old start of the range, which was above the window. The
    // window therefore has to be laid out again with that place as the start of row 1.
    EXPECT_EQ(ed.doc().row_start[1], ed.doc().cursor);
    EXPECT_EQ(ed.window.cursor_cell.row, 1);
    EXPECT_EQ(h.row_text(1, 1, 6), rest.substr(at(ed, ed.doc().cursor), 6));
    // The clipboard followed by what remains from the cursor on must rebuild the original from the
    // same offset, which shows that no byte was lost or doubled at the seam.
    EXPECT_EQ(ed.text.clipboard_text() + rest.substr(at(ed, ed.doc().cursor)), lines.substr(at(ed, ed.doc().cursor)));
}

TEST(Selection, AppendKeepsTheOldClipboardFirstAndACopyReplacesBoth) {
    EditorHarness h;
    h.write_file("t.txt", "abc");
    HeadlessPlatform& p = h.platform();
    copy(p);                  // "a"
    p.key(RIGHT);
    p.key(CTRL_M);            // select mode: "b" highlighted
    p.key(ENTER);             // Enter while selecting appends
    p.check([&] {
        Editor& ed = h.editor();
        EXPECT_EQ(ed.text.clipboard_text(), "ab");
        EXPECT_FALSE(ed.selection.has_range());
        EXPECT_FALSE(ed.selection.select_mode);
    });
    // The append left the cursor on b, so one Right reaches c. The plain copy then replaces "ab"
    // instead of adding to it.
    p.key(RIGHT);
    copy(p);
    h.start_and_run({"t.txt"});
    EXPECT_EQ(h.editor().text.clipboard_text(), "c");
    EXPECT_EQ(h.text(), "abc");
}

TEST(Selection, PastingTwiceInsertsTheClipboardTwice) {
    EditorHarness h;
    h.write_file("t.txt", "xy");
    HeadlessPlatform& p = h.platform();
    // One Shift+Right selects two characters, so the clipboard holds "xy". Each paste adds two
    // bytes and leaves the cursor behind them: 2, 4, 6.
    p.key(RIGHT, SHIFT);
    copy(p);
    p.key(CTRL_END);
    paste(p);
    paste(p);
    h.start_and_run({"t.txt"});
    Editor& ed = h.editor();
    EXPECT_EQ(h.text(), "xyxyxy");
    EXPECT_EQ(ed.text.clipboard_text(), "xy");
    EXPECT_EQ(at(ed, ed.doc().cursor), 6u);
    EXPECT_TRUE(ed.doc().modified);
}

TEST(Selection, CtrlMEndsAShiftSelectionAndThenTurnsSelectModeOn) {
    EditorHarness h;
    h.write_file("t.txt", "abcd");
    HeadlessPlatform& p = h.platform();
    p.key(RIGHT, SHIFT);
    // The first Ctrl+M only drops the Shift selection. The second one starts select mode at the
    // cursor, offset 1, and not at the old anchor at 0.
    p.key(CTRL_M);
    p.check([&] {
        EXPECT_FALSE(h.editor().selection.has_range());
        EXPECT_FALSE(h.editor().selection.select_mode);
    });
    p.key(CTRL_M);
    p.check([&] {
        Editor& ed = h.editor();
        EXPECT_TRUE(ed.selection.select_mode);
        EXPECT_EQ(at(ed, ed.selection.sel_start), 1u);
        EXPECT_EQ(at(ed, ed.selection.sel_end), 1u);
    });
    p.key(RIGHT);  // select mode extends without Shift
    h.start_and_run({"t.txt"});
    Editor& ed = h.editor();
    EXPECT_EQ(at(ed, ed.selection.sel_start), 1u);
    EXPECT_EQ(at(ed, ed.selection.sel_end), 2u);
}

// ---- an arena nearly full ----------------------------------------------------

constexpr const char* SMALL_ARENA = "96K";

// Figures of an editor started with the small arena, from which the tests below work out file
// sizes that leave an exact amount of room.
struct ArenaGeometry {
    TextPos arena_base;
    TextPos arena_end;
    std::uint64_t free_empty;  // free bytes with both documents empty
};

ArenaGeometry small_arena_geometry() {
    EditorHarness probe;
    // The probe must use the same -m value as the tests that rely on its figures. EXPECT is used
    // because ASSERT cannot return from a function that gives back a value.
    EXPECT_TRUE(probe.start({"-m", SMALL_ARENA}));
    const TextStore& t = probe.editor().text;
    return ArenaGeometry{t.arena_base, t.arena_end, t.free_bytes()};
}

TEST(Selection, AppendRefusedForLackOfRoomKeepsTheRangeHighlighted) {
    const ArenaGeometry g = small_arena_geometry();
    EditorHarness h;
    // Three characters are selected below and two bytes are free, so the append falls short by a
    // single byte.
    h.write_file("full.txt", std::string(g.free_empty - 2, 'a'));  // two bytes stay free
    HeadlessPlatform& p = h.platform();
    p.key(RIGHT, SHIFT);
    p.key(RIGHT, SHIFT);  // three characters
    p.key(ENTER);
    p.check([&] { EXPECT_NE(h.screen().find("Out of memory."), std::string::npos) << h.screen(); });
    p.key(ESC);
    p.check([&] {
        Editor& ed = h.editor();
        EXPECT_EQ(ed.text.free_bytes(), 2u);
        EXPECT_TRUE(ed.selection.has_range());
        // After the refusal the range stays highlighted but is no longer being extended. That is
        // why the Shift+Right below moves the cursor from 2 to 3 while the range remains 0 to 2.
        EXPECT_FALSE(ed.selection.selecting);
        EXPECT_EQ(ed.text.clipboard_size(), 0u);
    });
    p.key(RIGHT, SHIFT);  // moves the cursor; the range stays as it was
    h.start_and_run({"-m", SMALL_ARENA, "full.txt"});
    Editor& ed = h.editor();
    EXPECT_EQ(at(ed, ed.doc().cursor), 3u);
    EXPECT_EQ(at(ed, ed.selection.sel_start), 0u);
    EXPECT_EQ(at(ed, ed.selection.sel_end), 2u);
    EXPECT_FALSE(ed.doc().modified);
}

TEST(Selection, PasteNeedsTheClipboardsParagraphsFreeAboveTheText) {
    // A 17-byte clipboard takes two paragraphs; with used_top at the start of
    // the fourth paragraph below arena_end the paste is refused (although the
    // bytes would fit), one byte less text and it goes in.
    const ArenaGeometry g = small_arena_geometry();
    const TextPos arena_para = g.arena_end / PARAGRAPH;
    const TextPos used_top = (arena_para - 4) * PARAGRAPH;
    // The size is chosen to put the top of the text exactly on used_top; the first check in the
    // session confirms that it does.
    const std::uint64_t size = used_top - g.arena_base - 1;
    EditorHarness h;
    h.write_file("full.txt", std::string(size, 'a'));
    HeadlessPlatform& p = h.platform();
    // Sixteen presses select 17 characters, because the one at the anchor counts too.
    for (int i = 0; i < 16; ++i) p.key(RIGHT, SHIFT);
    copy(p);
    p.key(CTRL_END);
    paste(p);
    p.check([&] {
        Editor& ed = h.editor();
        EXPECT_EQ(ed.text.used_top(), used_top);
        // More than 17 bytes are free at the moment of refusal, so it is whole paragraphs that
        // count and not the number of bytes.
        EXPECT_GT(ed.text.free_bytes(), 17u);
        EXPECT_NE(h.screen().find("Out of memory."), std::string::npos) << h.screen();
    });
    p.key(ESC);
    p.check([&] {
        EXPECT_EQ(h.text().size(), size);
        EXPECT_EQ(h.editor().text.clipboard_size(), 17u);
    });
    // Backspace takes one byte off the text, so its top drops just below the paragraph boundary
    // and the same paste is accepted. The final size is one less plus the 17 pasted bytes.
    p.key(BACKSPACE);
    paste(p);
    h.start_and_run({"-m", SMALL_ARENA, "full.txt"});
    Editor& ed = h.editor();
    EXPECT_EQ(h.text().size(), size - 1 + 17);
    EXPECT_EQ(ed.text.clipboard_size(), 17u);
    EXPECT_EQ(ed.text.check_invariants(), "");
}

TEST(Selection, PasteBelowTheWindowMakesTheCursorsRowTheLastRow) {
    EditorHarness h;
    std::string lines;
    for (int i = 0; i < 100; ++i) lines += "line " + std::to_string(i) + "\r\n";
    h.write_file("t.txt", lines);
    HeadlessPlatform& p = h.platform();
    // The clipboard spans more rows than the window shows, so pasting it moves the cursor below
    // the last row.
    p.key(PGDN, SHIFT);
    p.key(PGDN, SHIFT);  // two windows of lines, up to the first letter of a line
    copy(p);
    paste(p);            // at the cursor, on the window's first row
    h.start_and_run({"t.txt"});
    Editor& ed = h.editor();
    const int last = text_rows(ed);
    EXPECT_EQ(ed.window.cursor_cell.row, last);
    // Together the two comparisons place the cursor inside the last row: at or after its start and
    // before the start of the next.
    EXPECT_LE(ed.doc().row_start[std::size_t(last)], ed.doc().cursor);
    EXPECT_GT(ed.doc().row_start[std::size_t(last) + 1], ed.doc().cursor);
    // The row shows the pasted text's last letter and the line it went into.
    const std::string row = h.text().substr(at(ed, ed.doc().row_start[std::size_t(last)]), 6);
    // The inclusive range ended on the first letter of a line, so the pasted text ends in a lone
    // l. It lands in front of the "line" the cursor stood on, which gives "lline".
    EXPECT_EQ(row.substr(0, 5), "lline");
    EXPECT_EQ(h.row_text(last, 1, 6), row);
}

}  // namespace
}  // namespace tdx
