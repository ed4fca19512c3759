// LF documents on the screen and under the keys: the single LF byte is the
// line break for the row layout, the movement keys, Enter, Backspace, Delete,
// overtype and the selection, and the layout is the one of the same text with
// CR LF breaks.
#include <gtest/gtest.h>

#include <random>

#include "screen/window_fixture.h"
#include "support/editor_harness.h"
#include "support/keys.h"
#include "text/editing.h"
#include "text/selection.h"
#include "ui/keyboard.h"

namespace tdx {
namespace {

using test::WindowFixture;

struct LfFixture : WindowFixture {
    explicit LfFixture(bool lf = true) { ed.doc().lf_breaks = lf; }
    void key(std::uint8_t scan_code) { move_cursor(ed, scan_code); }
    void type(std::string_view s) {
        for (char c : s) {
            ed.loop.typing = true;
            type_char(ed, std::uint8_t(c));
            ed.loop.typing = false;
        }
    }
};

// Row starts of the whole text as offsets, by the break rule alone.
std::vector<std::uint64_t> all_rows(WindowFixture& f) {
    std::vector<std::uint64_t> rows;
    const Document& d = f.doc();
    const RowParams params = row_params(f.ed);
    for (TextPos p = d.text_start; p <= d.text_end; p = next_row_start(f.ed.text, d, p, params))
        rows.push_back(p - d.text_start);
    return rows;
}

// The text with every LF widened to CR LF, and where each offset lands there.
std::string widened(const std::string& lf_text, std::vector<std::uint64_t>& map) {
    std::string out;
    map.clear();
    for (char c : lf_text) {
        map.push_back(out.size());  // an LF: its break starts at the CR
        if (c == '\n') out += '\r';
        out += c;
    }
    map.push_back(out.size());  // the end mark
    return out;
}

TEST(LfDocument, RowsShowEachLineAndTheBreakAsOneCell) {
    LfFixture f;
    f.ed.settings.paragraph_mark = 0x14;
    f.load("one\ntwo\n\nthree");
    EXPECT_EQ(f.row_text(1), "one\x14");
    EXPECT_EQ(f.row_text(2), "two\x14");
    EXPECT_EQ(f.row_text(3), "\x14");
    EXPECT_EQ(f.row_text(4), "three\x1B");
    EXPECT_EQ(f.row_text(5), "");
    // The same bytes in a CR LF document show the LF bytes in caret form on one row.
    LfFixture dos(false);
    dos.load("one\ntwo\n\nthree");
    EXPECT_EQ(dos.row_text(1), "one^Jtwo^J^Jthree\x1B");
}

TEST(LfDocument, LayoutMatchesTheSameTextWithCrLf) {
    // Words, blanks, tabs, form feeds and line breaks at random, long enough
    // for the rows cut in memory and those cut byte by byte near the end.
    std::mt19937 gen(21);
    std::string text;
    while (text.size() < 40000) {
        const unsigned r = gen() % 100;
        if (r < 6) text += '\n';
        else if (r < 8) text += "\n\n";
        else if (r < 9) text += '\t';
        else if (r == 9 && gen() % 8 == 0) text += '\f';
        else if (r < 25) text += ' ';
        else if (r < 27) text += std::string(std::size_t(gen() % 300), 'w');  // over a row's width, unbroken
        else text += char('a' + gen() % 26);
    }
    for (const std::uint8_t ww : {0, 2}) {
        SCOPED_TRACE(int(ww));
        LfFixture lf;
        LfFixture dos(false);
        for (WindowFixture* f : {static_cast<WindowFixture*>(&lf), static_cast<WindowFixture*>(&dos)}) {
            f->ed.settings.word_wrap = ww;
            f->ed.window.wrap_width = wrap_width_for(f->ed, f->doc());
        }
        std::vector<std::uint64_t> map;
        lf.load(text);
        dos.load(widened(text, map));
        const std::vector<std::uint64_t> lf_rows = all_rows(lf);
        const std::vector<std::uint64_t> dos_rows = all_rows(dos);
        ASSERT_EQ(lf_rows.size(), dos_rows.size());
        for (std::size_t i = 0; i < lf_rows.size(); ++i) {
            // A row start past the end mark is the one place past it in both.
            const std::uint64_t expect = lf_rows[i] < map.size() ? map[lf_rows[i]] : dos_rows[i];
            ASSERT_EQ(expect, dos_rows[i]) << "row " << i;
        }
        // Stepping back over rows finds the same rows from deep in the text.
        for (const std::uint64_t pick : {lf_rows.size() / 2, lf_rows.size() - 3}) {
            lf.doc().row_start[1] = lf.doc().text_start + lf_rows[pick];
            ASSERT_TRUE(scroll_back_rows(lf.ed, 5));
            EXPECT_EQ(lf.doc().row_start[1] - lf.doc().text_start, lf_rows[pick - 5]);
            EXPECT_EQ(lf.doc().row_start[0] - lf.doc().text_start, lf_rows[pick - 6]);
        }
    }
}

TEST(LfDocument, MovementCrossesTheBreakAsOneStep) {
    LfFixture f;
    f.load("abc\nde\n\nfgh");
    f.put_cursor(1);
    f.key(scan::END);
    EXPECT_EQ(f.cursor_offset(), 3u) << "End stops on the line break, after the row's text";
    EXPECT_EQ(f.ed.window.cursor_cell, (ScreenPos{1, 3}));
    f.key(scan::RIGHT);
    EXPECT_EQ(f.cursor_offset(), 4u);
    EXPECT_EQ(f.ed.window.cursor_cell, (ScreenPos{2, 0}));
    f.key(scan::LEFT);
    EXPECT_EQ(f.cursor_offset(), 3u);
    f.key(scan::LEFT);
    EXPECT_EQ(f.cursor_offset(), 2u);
    f.put_cursor(6);  // the first LF of the blank line pair
    f.key(scan::RIGHT);
    EXPECT_EQ(f.cursor_offset(), 7u) << "the blank line's own break";
    f.key(scan::DOWN);
    EXPECT_EQ(f.cursor_offset(), 8u);
    EXPECT_EQ(f.ed.window.cursor_cell, (ScreenPos{4, 0}));
    f.key(scan::UP);
    f.key(scan::UP);
    EXPECT_EQ(f.ed.window.cursor_cell.row, 2);
}

TEST(LfDocument, EnterBackspaceDeleteAndOvertype) {
    LfFixture f;
    f.load("abcd\nef");
    f.put_cursor(2);
    insert_line_break(f.ed);
    EXPECT_EQ(f.text(), "ab\ncd\nef") << "Enter inserts one LF";
    EXPECT_EQ(f.cursor_offset(), 3u);
    EXPECT_EQ(f.row_text(2), "cd");
    delete_before(f.ed);
    EXPECT_EQ(f.text(), "abcd\nef") << "Backspace removes the LF";
    EXPECT_EQ(f.cursor_offset(), 2u);
    f.put_cursor(4);
    delete_at(f.ed);
    EXPECT_EQ(f.text(), "abcdef") << "Delete joins the lines";
    EXPECT_EQ(f.row_text(1), "abcdef\x1B");
    f.put_cursor(4);
    insert_line_break(f.ed);
    f.ed.edit.overtype = true;
    f.put_cursor(3);
    f.type("XY");
    EXPECT_EQ(f.text(), "abcXY\nef") << "overtype replaces the letter, then inserts before the break";
    f.ed.edit.overtype = false;
    EXPECT_TRUE(f.doc().modified);
    EXPECT_EQ(f.ed.text.check_invariants(), "");
}

TEST(LfDocument, SelectionTakesTheBreakAsOneByte) {
    LfFixture f;
    f.load("ab\ncd");
    f.put_cursor(2);
    select_char_at_cursor(f.ed);
    EXPECT_EQ(f.ed.selection.sel_start, f.doc().text_start + 2);
    EXPECT_EQ(f.ed.selection.sel_end, f.doc().text_start + 2) << "the LF alone";
    f.ed.selection.clear();
    f.put_cursor(0);
    start_selection(f.ed);
    f.key(scan::END);
    update_selection(f.ed);
    EXPECT_EQ(f.ed.selection.sel_end, f.doc().text_start + 2);
    f.ed.selection.clear();
}

TEST(LfDocument, EnterInARunningEditorFollowsTheDocument) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string file;  // empty: no file, a new document
        std::string result;
    };
    const Case cases[] = {
        {"a new document", {}, "", "\r\nx"},
        {"a new document with -u", {"-u"}, "", "\nx"},
        {"an LF file", {"lf.txt"}, "a\nb\n", "\nxa\nb\n"},
        {"an LF file with -u", {"-u", "lf.txt"}, "a\nb\n", "\nxa\nb\n"},
        {"a CR LF file with -u", {"-u", "lf.txt"}, "a\r\nb\r\n", "\r\nxa\r\nb\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::EditorHarness h;
        if (!c.file.empty()) h.write_file("lf.txt", c.file);
        h.platform().key(test::keys::ENTER);
        h.platform().type("x");
        ASSERT_TRUE(h.start(c.args));
        h.run();
        EXPECT_EQ(h.text(), c.result);
    }
}

}  // namespace
}  // namespace tdx
