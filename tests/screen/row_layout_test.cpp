// The break rule and the row table: a table of texts cut into rows at screen
// width, print width and column 250; stepping back over rows; cells to positions.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>

#include "screen/window_fixture.h"

namespace tdx {
namespace {

using test::WindowFixture;

std::string rep(char c, int n) { return std::string(std::size_t(n), c); }

RowParams screen_width() { return RowParams{77, 8, 77, 0}; }
RowParams print_width(std::uint8_t w) { return RowParams{w, 8, 77, 1}; }
RowParams column_250() { return RowParams{250, 8, 77, 2}; }

// The rows of the whole text, each as its bytes (the last one with the end byte 0x1A).
std::vector<std::string> rows_of(WindowFixture& f, const RowParams& params) {
    const Document& d = f.doc();
    std::vector<std::string> rows;
    for (TextPos p = d.text_start; p <= d.text_end;) {
        const TextPos next = next_row_start(f.ed.text, d, p, params);
        EXPECT_GT(next, p) << "a row must hold at least one byte";
        if (next <= p) break;
        rows.push_back(f.ed.text.arena.copy_out(p, std::min(next, d.text_end + 1)));
        p = next;
    }
    return rows;
}

struct BreakCase {
    const char* name;
    std::string text;
    RowParams params;
    std::vector<std::string> rows;
};

TEST(BreakRule, CutsTextsIntoRows) {
    const std::string E = "\x1A";
    const std::vector<BreakCase> cases = {
        {"empty document", "", screen_width(), {E}},
        {"77 letters and CR LF fill one row", rep('a', 77) + "\r\nx", screen_width(),
         {rep('a', 77) + "\r\n", "x" + E}},
        {"77 letters then the end mark", rep('a', 77), screen_width(), {rep('a', 77) + E}},
        {"a 78th letter wraps after the last blank", rep('a', 70) + " " + rep('b', 10), screen_width(),
         {rep('a', 70) + " ", rep('b', 10) + E}},
        {"no blank: cut after 77", rep('a', 78), screen_width(), {rep('a', 77), "a" + E}},
        {"overflowing blanks at screen width", rep('a', 77) + "   x", screen_width(),
         {rep('a', 77) + " ", "  x" + E}},
        {"overflowing blanks at print width", rep('a', 65) + "   x", print_width(65),
         {rep('a', 65) + "   ", "x" + E}},
        {"blanks then a line break at print width", rep('a', 65) + "  \r\nx", print_width(65),
         {rep('a', 65) + "  \r\n", "x" + E}},
        {"a blank and a line break at the edge", rep('a', 76) + " \r\nx", screen_width(),
         {rep('a', 76) + " \r\n", "x" + E}},
        {"LF CR is a line break too", "ab\n\rcd", screen_width(), {"ab\n\r", "cd" + E}},
        {"text ending in CR LF", "ab\r\n", screen_width(), {"ab\r\n", E}},
        {"form feeds have rows of their own", "ab\x0C\x0C" "cd", screen_width(), {"ab", "\x0C", "\x0C", "cd" + E}},
        {"form feed ends the text", "ab\x0C", screen_width(), {"ab", "\x0C", E}},
        {"a tab crossing the wrap width wraps", rep('a', 75) + "\tx", screen_width(),
         {rep('a', 75), "\tx" + E}},
        {"a control byte counts two", rep('a', 76) + "\x01" "b", screen_width(), {rep('a', 76), "\x01" "b" + E}},
        {"a control byte that fits", rep('a', 75) + "\x01", screen_width(), {rep('a', 75) + "\x01" + E}},
        {"lone CR and LF are control bytes", "a\rb\nc", screen_width(), {"a\rb\nc" + E}},
        {"a word after a tab wraps at the tab", rep('a', 70) + "\t" + rep('b', 8), screen_width(),
         {rep('a', 70) + "\t", rep('b', 8) + E}},
        {"column 250 takes the end mark at 249", rep('a', 249), column_250(), {rep('a', 249) + E}},
        {"a full row at 250 absorbs the end mark", rep('a', 250), column_250(), {rep('a', 250) + E}},
        {"a full row at 250 then more text", rep('a', 251), column_250(), {rep('a', 250), "a" + E}},
        {"width 1 still advances", "ab\t\t", print_width(1), {"a", "b", "\t", "\t" + E}},
    };
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.name);
        WindowFixture f;
        f.load(c.text);
        EXPECT_EQ(rows_of(f, c.params), c.rows);
    }
}

// Rows cut in memory (away from the gap and the end) are the rows the rule
// gives a byte at a time: texts of every kind of byte, every setting.
TEST(BreakRule, RowsCutInMemoryAreTheRowsCutByteByByte) {
    std::mt19937 rng(3);
    const char* pieces[] = {"word", "a", "  ", " ", "\t", "\r\n", "\n\r", "\f", "\x01", "\r", "\n",
                            "longerwordwithoutanyblankinsideitatall", "\x1a"};
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        WindowFixture f;
        std::string text;
        while (text.size() < 40000) {
            const char* p = pieces[rng() % std::size(pieces)];
            text += rng() % 7 == 0 ? std::string(std::size_t(rng() % 300), ' ') : std::string(p);
        }
        f.load(text);
        Document& d = f.doc();
        d.cursor = d.text_start + rng() % (d.text_end - d.text_start);
        ASSERT_TRUE(f.ed.text.insert_byte('g'));  // the gap somewhere inside
        RowParams params = row_params(f.ed);
        params.wrap_width = std::uint8_t(std::array{77, 38, 250, 5, 1}[round % 5]);
        params.word_wrap = std::uint8_t(round % 3);
        params.tab_width = std::uint8_t(1 + round % 8);
        params.last_view_column = std::uint8_t(round % 2 ? 77 : 38);
        for (TextPos p = d.text_start; p <= d.text_end;) {
            const TextPos next = next_row_start(f.ed.text, d, p, params);
            ASSERT_EQ(next, next_row_start_by_bytes(f.ed.text, d, p, params)) << "row at " << p - d.text_start;
            // And from a place that is no row start.
            const TextPos q = p + rng() % 3;
            if (q <= d.text_end) {
                ASSERT_EQ(next_row_start(f.ed.text, d, q, params), next_row_start_by_bytes(f.ed.text, d, q, params));
            }
            p = next;
        }
    }
}

TEST(BreakRule, NeverReadsPastTheEndOfTheText) {
    // Rows beyond the end all start at the same place, even when the bytes
    // there (file 2's text) begin with a form feed.
    WindowFixture f;
    f.load("ab");
    f.ed.text.current_doc = 2;
    f.load("\x0C\x0C");
    f.ed.text.share_used_top();
    f.ed.text.current_doc = 1;
    const Document& d = f.doc();
    EXPECT_EQ(next_row_start(f.ed.text, d, d.text_end + 1, screen_width()), d.text_end + 1);
}

TEST(RowWidth, CountsCellsOfEachKind) {
    struct Case {
        std::string text;
        int width;
    };
    const std::vector<Case> cases = {
        {"", 0},                // only the end mark
        {"abc", 3},             // three letters and the end mark
        {"abcde\tfg", 10},      // the tab fills columns 5 to 7
        {"\t", 8},              // tab to column 7, end mark at 8
        {"a\x01", 3},           // a caret pair is two cells
        {"ab\r\ncd", 2},        // a line break is one cell (the row ends there)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WindowFixture f;
        f.load(c.text);
        const Document& d = f.doc();
        const TextPos next = next_row_start(f.ed.text, d, d.text_start, screen_width());
        EXPECT_EQ(row_width(f.ed.text, d, d.text_start, next, 8), c.width);
    }
    WindowFixture f;
    f.load("x");
    EXPECT_EQ(row_width(f.ed.text, f.doc(), f.doc().text_end + 1, f.doc().text_end + 1, 8), 255)
        << "an empty row";
}

TEST(WrapWidth, FollowsTheWordWrapSettingInEightBits) {
    struct Case {
        std::uint8_t word_wrap, page_width, left, right, video_mode;
        int width;
    };
    const std::vector<Case> cases = {
        {0, 85, 10, 10, VIDEO_MODE_COLOR, 77},
        {0, 85, 10, 10, VIDEO_MODE_GRAPHICS, 38},
        {1, 85, 10, 10, VIDEO_MODE_COLOR, 65},
        {1, 85, 10, 10, VIDEO_MODE_GRAPHICS, 65},
        {1, 10, 10, 10, VIDEO_MODE_COLOR, 246},   // -10 wraps round
        {1, 255, 0, 0, VIDEO_MODE_COLOR, 250},    // 251 and more give 250
        {1, 250, 0, 0, VIDEO_MODE_COLOR, 250},
        {2, 85, 10, 10, VIDEO_MODE_COLOR, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.word_wrap) << " " << int(c.page_width) << " " << int(c.video_mode));
        WindowFixture f;
        f.ed.settings.word_wrap = c.word_wrap;
        f.ed.settings.page_width = c.page_width;
        f.ed.settings.left_margin = c.left;
        f.ed.settings.right_margin = c.right;
        Document d;
        d.video_mode = c.video_mode;
        EXPECT_EQ(wrap_width_for(f.ed, d), c.width);
    }
}

// A text of several paragraphs, some wrapped into several rows, one empty.
std::string paragraphs() {
    std::string t;
    for (int i = 0; i < 6; ++i) {
        for (int w = 0; w < 3 + 14 * (i % 3); ++w) t += "word" + std::to_string(i) + " ";
        t += "\r\n";
        if (i == 2) t += "\r\n";
    }
    return t;
}

TEST(ScrollBackRows, StepsBackOverWrappedLines) {
    WindowFixture f;
    f.load(paragraphs());
    Document& d = f.doc();
    // The truth: the rows as laid out forwards from the start.
    std::vector<TextPos> starts;
    for (TextPos p = d.text_start; p <= d.text_end; p = next_row_start(f.ed.text, d, p, row_params(f.ed)))
        starts.push_back(p);
    ASSERT_GT(starts.size(), 12u);
    for (std::size_t i = 1; i < starts.size(); ++i) {
        for (int k : {1, 2, 5, 22}) {
            SCOPED_TRACE(testing::Message() << "row " << i << " back " << k);
            d.row_start[1] = starts[i];
            EXPECT_TRUE(scroll_back_rows(f.ed, k));
            const std::size_t target = i > std::size_t(k) ? i - std::size_t(k) : 0;
            EXPECT_EQ(d.row_start[1], starts[target]);
            EXPECT_EQ(d.row_start[0], target > 0 ? starts[target - 1] : d.text_start);
        }
    }
}

TEST(ScrollBackRows, FromTheEndAndAtTheTop) {
    WindowFixture f;
    f.load("one\r\ntwo\r\n");
    Document& d = f.doc();
    // From just past the end (as Ctrl+End does): the row of the end mark is one row back.
    d.row_start[1] = d.text_end + 1;
    EXPECT_TRUE(scroll_back_rows(f.ed, 1));
    EXPECT_EQ(d.row_start[1], d.text_end);
    EXPECT_EQ(d.row_start[0], d.text_start + 5);
    // At the start nothing moves, whatever k.
    reset_window_to_text_start(f.ed);
    d.row_start[2] = 12345;
    EXPECT_FALSE(scroll_back_rows(f.ed, 3));
    EXPECT_EQ(d.row_start[1], d.text_start);
    EXPECT_EQ(d.row_start[2], 12345u);
}

// Long paragraphs keep checkpoints of their rows; stepping back must give
// exactly the rows laid out from the text's start, after edits before, inside
// and after the checkpoints and after a change of the wrap width.
TEST(ScrollBackRows, LongParagraphsGiveTheSameRowsAfterEdits) {
    WindowFixture f(4 << 20);
    std::mt19937 rng(7);
    std::string text;
    const char* words[] = {"a", "quick", "brown", "fox", "jumps", "over", "the", "lazy", "dog,", "\t", "  "};
    while (text.size() < 150000) text += std::string(words[rng() % std::size(words)]) + " ";
    const TextPos unbroken = text.size() + 2;  // a paragraph without a blank: no row ever falls in step again
    text += "\r\n" + std::string(150000, 'x') + "\r\nshort\r\n";
    while (text.size() < 400000) text += std::string(words[rng() % std::size(words)]) + " ";
    f.load(text);
    Document& d = f.doc();
    for (int round = 0; round < 160; ++round) {
        SCOPED_TRACE(round);
        // An edit somewhere, now and then.
        // The first rounds stay in the unbroken paragraph, so that its
        // checkpoints are used again after each edit.
        const bool stay = round < 60;
        if (round % 3 == 1) {
            d.cursor = d.text_start + (stay || rng() % 2 ? unbroken + rng() % 140000 : rng() % (d.text_end - d.text_start));
            switch (rng() % (stay ? 2 : 4) + (stay && rng() % 3 == 0 ? 3 : 0)) {
            case 0: ASSERT_TRUE(f.ed.text.insert_byte(std::uint8_t("ab \t"[rng() % 4]))); break;
            case 1: f.ed.text.delete_byte_before_cursor(); break;
            case 2: ASSERT_TRUE(f.ed.text.insert_block({reinterpret_cast<const std::uint8_t*>("\r\n"), 2})); break;
            default: f.ed.text.arena.set_byte(d.cursor, 'z'); break;
            }
        }
        if (round == 80) f.ed.window.wrap_width = 60;
        if (round == 120) f.ed.settings.tab_width = 4;
        std::vector<TextPos> starts;
        for (TextPos p = d.text_start; p <= d.text_end; p = next_row_start(f.ed.text, d, p, row_params(f.ed)))
            starts.push_back(p);
        // Often a row of the unbroken paragraph, after its first checkpoints.
        const auto in_unbroken = std::lower_bound(starts.begin(), starts.end(), d.text_start + unbroken + 100000);
        const std::size_t i = round % 5 == 0 && !stay ? starts.size()
                              : stay || round % 2 == 0 ? std::size_t(in_unbroken - starts.begin()) + rng() % 100
                                               : 1 + rng() % (starts.size() - 1);
        const int k = std::array{1, 2, 23, 300}[rng() % 4];
        d.row_start[1] = i == starts.size() ? d.text_end + 1 : starts[i];
        ASSERT_TRUE(scroll_back_rows(f.ed, k));
        const std::size_t target = i > std::size_t(k) ? i - std::size_t(k) : 0;
        ASSERT_EQ(d.row_start[1], starts[target]) << "row " << i << " back " << k;
        ASSERT_EQ(d.row_start[0], target > 0 ? starts[target - 1] : d.text_start);
    }
}

// Paragraphs longer than the look back for their start: the rows near the
// window come from where the rows cut from nearby places meet, and only a
// text without blanks needs the paragraph's start.
TEST(ScrollBackRows, ParagraphsOfMegabytesGiveTheSameRows) {
    WindowFixture f(16 << 20);
    std::mt19937 rng(9);
    std::string text = "head\r\n";
    const char* words[] = {"a", "quick", "brown", "fox", "jumps", "over", "the", "lazy", "dog,", "\t"};
    while (text.size() < 2500000) text += std::string(words[rng() % std::size(words)]) + " ";
    const TextPos unbroken = text.size() + 2;
    text += "\r\n" + std::string(2300000, 'x');
    f.load(text);
    Document& d = f.doc();
    std::vector<TextPos> starts;
    auto lay_out = [&] {
        starts.clear();
        for (TextPos p = d.text_start; p <= d.text_end; p = next_row_start(f.ed.text, d, p, row_params(f.ed)))
            starts.push_back(p);
    };
    lay_out();
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE(round);
        if (round % 4 == 3) {  // an edit near where the window is
            d.cursor = std::max(d.row_start[1], d.text_start + 1) - 1;
            if (rng() % 2) ASSERT_TRUE(f.ed.text.insert_byte(' '));
            else f.ed.text.delete_byte_before_cursor();
            lay_out();
        }
        // The end (Ctrl+End), a place deep in either paragraph, or right after the first.
        const std::size_t unbroken_row = std::size_t(
            std::lower_bound(starts.begin(), starts.end(), d.text_start + unbroken) - starts.begin());
        const std::size_t i = std::array<std::size_t, 4>{starts.size(), unbroken_row - 1 - rng() % 20000,
                                                         unbroken_row + 28000 + rng() % 1500,
                                                         unbroken_row + 1}[round % 4];
        const int k = std::array{1, 22, 700}[rng() % 3];
        d.row_start[1] = i == starts.size() ? d.text_end + 1 : starts[i];
        ASSERT_TRUE(scroll_back_rows(f.ed, k));
        const std::size_t target = i > std::size_t(k) ? i - std::size_t(k) : 0;
        ASSERT_EQ(d.row_start[1], starts[target]) << "row " << i << " back " << k;
        ASSERT_EQ(d.row_start[0], target > 0 ? starts[target - 1] : d.text_start);
    }
}

TEST(LastTextRow, FindsTheRowOfTheEndMark) {
    std::string long_text;
    for (int i = 0; i < 30; ++i) long_text += "line\r\n";
    struct Case {
        std::string text;
        int row;
    };
    const std::vector<Case> cases = {
        {"a\r\nb\r\n", 3},  // "a", "b", the end mark alone
        {"a\r\nb", 2},
        {"", 1},
        {long_text, 25},  // the end lies below the window: text_rows + 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        WindowFixture f;
        f.load(c.text);
        EXPECT_EQ(last_text_row(f.ed), c.row);
    }
}

TEST(PosFromCell, FindsTheByteCoveringAColumn) {
    WindowFixture f;
    f.load("ab\tc\x01" "d\r\nxy");
    const TextPos s = f.doc().text_start;
    struct Case {
        int col;
        std::uint64_t offset;
    };
    // Columns: a0 b1 tab2-7 c8 ^9A10 d11 break12.
    const std::vector<Case> cases = {{0, 0}, {1, 1}, {2, 2}, {7, 2}, {8, 3}, {9, 4}, {10, 4}, {11, 5}, {12, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.col);
        f.ed.window.cursor_cell = ScreenPos{1, std::uint8_t(c.col)};
        pos_from_cell(f.ed);
        EXPECT_EQ(f.doc().cursor, s + c.offset);
    }
    // With the row entirely left of the window, the row's last unit.
    f.doc().hscroll = 40;
    f.ed.window.cursor_cell = ScreenPos{1, 5};
    pos_from_cell(f.ed);
    EXPECT_EQ(f.doc().cursor, s + 6);
}

TEST(RelayoutWindow, KeepsTheFirstRowAndRebuildsTheRest) {
    WindowFixture f;
    f.load(paragraphs());
    Document& d = f.doc();
    const auto table = d.row_start;
    for (int i = 2; i < ROW_START_ENTRIES; ++i) d.row_start[i] = 0;
    relayout_window(f.ed);
    for (int i = 0; i <= text_rows(f.ed) + 1; ++i) EXPECT_EQ(d.row_start[i], table[i]) << i;
}

// The window keeps the last row end it worked out and gives it again while
// nothing it was worked out from has changed. After each such change the row
// is the break rule's answer anew (each change moves this row's end).
TEST(RowStartTable, ARowAskedForAgainFollowsWhatItDependsOn) {
    const std::string words = "\xc3\xa9t\xc3\xa9 ab\tcd" + std::string(" word") + rep('w', 30) + "\nmore" +
                              std::string(" text of the row") + rep('x', 40) + "\r\nnext line\r\n";
    struct Change {
        const char* name;
        std::function<void(WindowFixture&)> apply;
    };
    const Change changes[] = {
        {"a blank typed in the row", [](WindowFixture& f) {
             f.doc().cursor = f.doc().text_start + 20;
             ASSERT_TRUE(f.ed.text.insert_byte(' '));
         }},
        {"its line break overwritten", [](WindowFixture& f) { f.ed.text.arena.set_byte(f.doc().text_start + 46, 'q'); }},
        {"the wrap width", [](WindowFixture& f) { f.ed.window.wrap_width = 30; }},
        {"the tab width", [](WindowFixture& f) { f.ed.settings.tab_width = 16; }},
        {"LF line breaks", [](WindowFixture& f) { f.doc().lf_breaks = !f.doc().lf_breaks; }},
        {"UTF-8", [](WindowFixture& f) { f.doc().utf8 = !f.doc().utf8; }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        WindowFixture f;
        f.ed.window.wrap_width = 46;  // the first line, 45 cells, just fits
        f.doc().lf_breaks = true;
        f.doc().utf8 = true;
        f.load(words);
        Document& d = f.doc();
        compute_next_row_start(f.ed, 1);
        const TextPos before = d.row_start[2];
        compute_next_row_start(f.ed, 1);  // nothing changed: the same end
        ASSERT_EQ(d.row_start[2], before);
        change.apply(f);
        compute_next_row_start(f.ed, 1);
        EXPECT_EQ(d.row_start[2], next_row_start(f.ed.text, d, d.row_start[1], row_params(f.ed)));
        EXPECT_NE(d.row_start[2], before);
    }
}

}  // namespace
}  // namespace tdx
