// Editing at the cursor: insert and overtype, Enter, Backspace and Delete, the
// room checks, and the incremental re-layout checked against a full layout.
#include <gtest/gtest.h>

#include <random>

#include "screen/window_fixture.h"
#include "ui/keyboard.h"
#include "text/editing.h"

namespace tdx {
namespace {

using test::WindowFixture;

// Drives the editing functions directly on a fixture editor and compares text, flags, row table
// and screen afterwards. The first tests use small texts with hand-computed offsets; the arena
// tests fill the store to within a byte or two and expect a refused edit to leave the text as it
// was. The last test runs long random sequences of edits and moves, and after each step sets the
// incrementally updated window against one laid out afresh. For a refusal the error box has to be
// scripted before the edit, because the edit itself waits for the key that closes it.
std::string rep(char c, int n) { return std::string(std::size_t(n), c); }

struct EditFixture : WindowFixture {
    using WindowFixture::WindowFixture;
    // The typing flag is raised around each character, and only the last character's result is
    // returned; an empty string gives MainLoop.
    Next type(std::string_view s) {
        Next next = Next::MainLoop;
        for (char c : s) {
            ed.loop.typing = true;
            next = type_char(ed, std::uint8_t(c));
            ed.loop.typing = false;
        }
        return next;
    }
    // Leaves exactly `free` bytes of the arena unused.
    void fill_arena_to(std::uint64_t free) {
        // The filler goes in at the end of the text, and the cursor is put back afterwards. `free`
        // must not exceed the bytes now free: the subtraction is unsigned and would wrap to a huge
        // block size.
        const std::uint64_t cursor = cursor_offset();
        put_cursor(text().size());
        const std::vector<std::uint8_t> block(ed.text.free_bytes() - free, 'z');
        ASSERT_TRUE(ed.text.insert_block(block));
        redraw_window(ed);
        put_cursor(cursor);
        ASSERT_EQ(ed.text.free_bytes(), free);
    }
    // Expects the "Out of memory." box while the editor waits for its key, then dismisses it.
    void expect_out_of_memory_box() {
        // The check is queued ahead of the key, so it looks at the screen while the box is still
        // up. Queued the other way round, the box would be gone before the search.
        p.check([this] {
            bool shown = false;
            for (int r = 0; r < 25; ++r) shown = shown || p.screen_row(r).find("Out of memory.") != std::string::npos;
            EXPECT_TRUE(shown) << "the error box";
        });
        p.key(KeyEvent{0x1C, 0x0D});
    }
};

TEST(Editing, OvertypeReplacesButNeverALineBreakOrTheEnd) {
    EditFixture f;
    // From cursor 1, X and Y replace b and c and leave the cursor on the CR at 3. Z then has to
    // insert, or the two lines would run together.
    f.load("abc\r\nd");
    f.ed.edit.overtype = true;
    f.put_cursor(1);
    f.type("XY");
    EXPECT_EQ(f.text(), "aXY\r\nd");
    f.type("Z");
    EXPECT_EQ(f.text(), "aXYZ\r\nd") << "on the line break it inserts";
    insert_line_break(f.ed);
    EXPECT_EQ(f.text(), "aXYZ\r\n\r\nd") << "Enter inserts in overtype mode too";
    f.put_cursor(f.text().size());
    f.type("e");
    EXPECT_EQ(f.text(), "aXYZ\r\n\r\nde") << "at the end it appends";
    EXPECT_TRUE(f.doc().modified);
    EXPECT_TRUE(f.ed.status.status_refresh_pending);
}

TEST(Editing, BackspaceAndDeleteRemoveALineBreakWhole) {
    struct Case {
        const char* name;
        std::string text;
        std::uint64_t cursor;
        bool backspace;
        std::string result;
        std::uint64_t cursor_after;
    };
    // The cursor values are offsets in the text before the edit. In "ab\r\ncd" the break is at 2
    // and 3 and c is at 4, so Backspace from 4 takes two bytes and ends at 2; the LF CR order
    // gives the same result.
    const std::vector<Case> cases = {
        {"backspace after CR LF joins", "ab\r\ncd", 4, true, "abcd", 2},
        {"backspace after LF CR joins", "ab\n\rcd", 4, true, "abcd", 2},
        {"delete on CR LF joins", "ab\r\ncd", 2, false, "abcd", 2},
        {"backspace removes one byte", "abc", 2, true, "ac", 1},
        {"delete removes one byte", "abc", 1, false, "ac", 1},
        {"backspace at the start does nothing", "abc", 0, true, "abc", 0},
        {"delete at the end does nothing", "abc", 3, false, "abc", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditFixture f;
        f.load(c.text);
        f.put_cursor(c.cursor);
        EXPECT_EQ(c.backspace ? delete_before(f.ed) : delete_at(f.ed), Next::MainLoop);
        EXPECT_EQ(f.text(), c.result);
        EXPECT_EQ(f.cursor_offset(), c.cursor_after);
        // A key that removes nothing must leave the modified flag off, as in the two cases at the
        // ends of the text.
        EXPECT_EQ(f.doc().modified, c.result != c.text);
    }
}

TEST(Editing, BackspacePullsAWordBackOntoTheRowAbove) {
    EditFixture f;
    // The x's and the blank take 71 columns. "abcdefg" would make 78, over the 77 allowed, so it
    // wraps; without the a the total is exactly 77 and the word fits again.
    f.load(rep('x', 70) + " abcdefg rest");
    ASSERT_EQ(f.row_text(2), "abcdefg rest\x1B");
    f.put_cursor(72);  // on the b
    delete_before(f.ed);
    EXPECT_EQ(f.row_text(1), rep('x', 70) + " bcdefg") << "the row above is redrawn";
    EXPECT_EQ(f.row_text(2), "rest\x1B");
    EXPECT_EQ(f.ed.window.cursor_cell, (ScreenPos{1, 71}));
}

TEST(Editing, TypingWrapsTheRowAndScrollsAtTheBottom) {
    EditFixture f;
    std::string text;
    for (int i = 0; i < 30; ++i) text += "line\r\n";
    f.load(text);
    const int n = text_rows(f.ed);
    // A line is 6 bytes long, so row n starts at 6 * (n - 1), and adding 4 reaches its line break.
    f.put_cursor(std::uint64_t(6 * (n - 1) + 4));  // end of the last window row
    // The 80 w's need two rows of 77 and 3, so the window scrolls by two and "line" moves from row
    // n to row n - 2.
    f.type(" " + rep('w', 80));
    EXPECT_EQ(f.ed.window.cursor_cell.row, n) << "the cursor's new row scrolled into view";
    // The long word cannot stay after "line ": it starts a row and is cut at 77.
    EXPECT_EQ(f.row_text(n - 2), "line");
    EXPECT_EQ(f.row_text(n - 1), rep('w', 77));
    EXPECT_EQ(f.row_text(n), rep('w', 3));
}

TEST(Editing, FormFeedIsARowOfItsOwn) {
    EditFixture f;
    f.load("ab");
    f.put_cursor(1);
    f.type("\x0C");
    // The literal is split because b is a hex digit: written as one string, \x0Cb would be read as
    // a single escape.
    EXPECT_EQ(f.text(), "a\x0C" "b");
    EXPECT_EQ(f.row_text(1), "a");
    EXPECT_EQ(f.row_text(2), rep('.', 77));
    EXPECT_EQ(f.row_text(3), "b\x1B");
}

TEST(Editing, TypingLeftOfTheWindowResetsTheSideways) {
    EditFixture f;
    f.ed.settings.word_wrap = 2;
    f.ed.window.wrap_width = 250;
    f.load(rep('x', 200));
    f.put_cursor(150);
    ASSERT_GT(f.doc().hscroll, 0);
    // Assigning the cursor directly leaves hscroll as it was for column 150; put_cursor would have
    // brought the window along.
    f.doc().cursor = f.doc().text_start + 10;  // left of the window (a click or a search puts it there)
    f.type("y");
    EXPECT_EQ(f.doc().hscroll, 0);
    EXPECT_EQ(f.ed.window.cursor_cell, (ScreenPos{1, 11}));
}

TEST(Editing, EnterNeedsTwoFreeBytes) {
    EditFixture f(1 << 17);
    f.load("ab");
    f.put_cursor(1);
    // One free byte is enough for the CR but not for the LF, so an edit storing its bytes one at a
    // time would leave half a break behind.
    f.fill_arena_to(1);
    const std::string before = f.text();
    f.expect_out_of_memory_box();
    EXPECT_EQ(insert_line_break(f.ed), Next::RefreshAndLoop);
    EXPECT_EQ(f.text(), before) << "nothing stored, not even the CR";

    f.put_cursor(0);
    // Deleting the a raises the free space from one byte to two, exactly what Enter needs, and the
    // arena ends up with none free.
    EXPECT_EQ(delete_at(f.ed), Next::MainLoop);  // now two bytes are free
    EXPECT_EQ(insert_line_break(f.ed), Next::MainLoop);
    EXPECT_EQ(f.text().substr(0, 3), "\r\nb");
    EXPECT_EQ(f.ed.text.free_bytes(), 0u);
}

TEST(Editing, TypingIntoAFullArenaChangesNothing) {
    EditFixture f(1 << 17);
    f.load("ab");
    f.doc().omit_eof_marker = true;  // loaded without a final end byte
    f.fill_arena_to(1);
    EXPECT_EQ(f.type("x"), Next::MainLoop);  // the last free byte
    // Both flags are set to known values after the accepted x, so the checks at the end show what
    // the refused y did to them.
    f.doc().modified = false;
    f.doc().omit_eof_marker = true;
    const std::string before = f.text();
    f.expect_out_of_memory_box();
    EXPECT_EQ(f.type("y"), Next::RefreshAndLoop);
    EXPECT_EQ(f.text(), before);
    EXPECT_FALSE(f.doc().modified) << "a refused key is no change";
    EXPECT_TRUE(f.doc().omit_eof_marker);
}

// After every operation the row table and the screen must be what a full
// layout from the window's first row gives, row 0 must be the row above it,
// and the cursor's cell must be where locate_cursor finds it.
void expect_consistent(EditFixture& f, int step) {
    SCOPED_TRACE(testing::Message() << "step " << step);
    Editor& ed = f.ed;
    Document& d = f.doc();
    const int n = text_rows(ed);
    // The rows, screen cells and cursor cell are noted before redraw_window lays out the window
    // again; read later, they would only be compared with themselves.
    const auto table = d.row_start;
    std::vector<std::string> screen;
    for (int r = 1; r <= n; ++r) screen.push_back(f.cells(r, 0, 78));
    const ScreenPos cell = ed.window.cursor_cell;
    // A window that begins at the start of the text has no row above it, so there is no entry 0 to
    // check.
    if (d.row_start[1] != d.text_start) {
        ASSERT_EQ(next_row_start(ed.text, d, d.row_start[0], row_params(ed)), d.row_start[1]) << "row 0";
    }
    redraw_window(ed);
    // Entry n + 1 is compared as well: it is the start of the first row below the window.
    for (int r = 1; r <= n + 1; ++r) ASSERT_EQ(table[std::size_t(r)], d.row_start[std::size_t(r)]) << "entry " << r;
    for (int r = 1; r <= n; ++r) ASSERT_EQ(screen[std::size_t(r - 1)], f.cells(r, 0, 78)) << "screen row " << r;
    ASSERT_TRUE(locate_cursor(ed)) << "the cursor is in the window";
    ASSERT_EQ(cell.row, ed.window.cursor_cell.row);
}

void random_edits(std::uint8_t word_wrap, unsigned seed, bool split) {
    EditFixture f;
    f.ed.window.split_screen = split;  // window 1 of a split screen: 11 rows
    f.ed.settings.word_wrap = word_wrap;
    f.ed.settings.page_width = 50;  // print width 30
    // This comes after the word wrap and page width settings, since the width is worked out from
    // the editor's settings.
    f.ed.window.wrap_width = wrap_width_for(f.ed, f.doc());
    std::string text;
    // Three lines in four are 29 or 30 characters long, right at the print width of 30, so that a
    // single typed character can push a word to the next row.
    for (int i = 0; i < 60; ++i) text += "some words of line " + std::to_string(i) + (i % 4 ? " and more\r\n" : "\r\n");
    f.load(text);
    std::mt19937 rng(seed);
    const std::uint8_t moves[] = {scan::UP,       scan::DOWN,      scan::LEFT,      scan::RIGHT,     scan::PGDN,
                                  scan::PGUP,     scan::HOME,      scan::END,       scan::CTRL_LEFT, scan::CTRL_RIGHT,
                                  scan::CTRL_END, scan::CTRL_HOME, scan::CTRL_PGUP, scan::CTRL_PGDN};
    // Out of 100 draws, 45 type a character, 7 press Enter, 12 Backspace, 6 Delete, 2 switch
    // overtype and 28 move the cursor. The fixed seed makes a failing step number repeatable.
    for (int step = 0; step < 1000; ++step) {
        const int r = int(rng() % 100);
        if (r < 45) {
            // Subtracting 1 from sizeof leaves out the terminating NUL. Four of the 15 characters
            // are blanks, which gives the word wrap frequent places to break.
            const char pool[] = "abcdefgh    \t\x0C\x01";
            f.type(std::string(1, pool[rng() % (sizeof pool - 1)]));
        } else if (r < 52) {
            insert_line_break(f.ed);
        } else if (r < 64) {
            delete_before(f.ed);
        } else if (r < 70) {
            delete_at(f.ed);
        } else if (r < 72) {
            f.ed.edit.overtype = !f.ed.edit.overtype;
        } else {
            move_cursor(f.ed, moves[rng() % std::size(moves)]);
        }
        expect_consistent(f, step);
        // A failed ASSERT returns only from expect_consistent, so the loop has to stop itself;
        // otherwise the remaining steps would run on a state already known to be wrong.
        if (testing::Test::HasFatalFailure()) return;
    }
}

TEST(Relayout, IncrementalEditsMatchAFullLayout) {
    struct Config {
        std::uint8_t word_wrap;
        bool split;
    };
    // The seed depends on the word wrap alone, so the split and unsplit runs with word wrap 0 go
    // through the same sequence of operations on windows of different height.
    for (const Config c : {Config{0, false}, Config{1, false}, Config{2, false}, Config{0, true}}) {
        SCOPED_TRACE(testing::Message() << "word wrap " << int(c.word_wrap) << " split " << c.split);
        random_edits(c.word_wrap, 17u + c.word_wrap, c.split);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace tdx
