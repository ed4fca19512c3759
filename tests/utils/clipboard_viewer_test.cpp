// The clipboard viewer: the row rule, going up a row, and the viewer's page,
// keys and mouse through the real main loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utils/utils.h"
#include "utils/utils_fixture.h"

namespace tdx {
namespace {

using test::EditorHarness;
using namespace test::keys;

ClipText over(const std::string& s) {
    ClipText t;
    t.data = reinterpret_cast<const std::uint8_t*>(s.data());
    t.first = 0;
    t.end = s.size();
    return t;
}

// The text's rows, as the viewer cuts them.
std::vector<std::string> rows_of(const std::string& s) {
    const ClipText t = over(s);
    std::vector<std::string> rows;
    for (TextPos p = 0; p < t.end;) {
        const TextPos n = clip_row_end(t, p);
        EXPECT_GT(n, p);
        if (n <= p) break;
        rows.push_back(s.substr(p, n - p));
        p = n;
    }
    return rows;
}

TEST(ClipboardRows, RowsOfAtMostFiftyCells) {
    const std::string a50(50, 'a'), b50(50, 'b');
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> rows;
    };
    const std::string words = "The quick brown fox jumps over the lazy dog again and again";
    const Case cases[] = {
        {"a line of 120 without blanks", a50 + b50 + std::string(20, 'c'), {a50, b50, std::string(20, 'c')}},
        {"a line break ends the row and belongs to it", "ab\r\ncd\n\ref", {"ab\r\n", "cd\n\r", "ef"}},
        {"words: the row ends after its last blank", words,
         {"The quick brown fox jumps over the lazy dog again ", "and again"}},
        {"a blank first does not count as a place to cut", " " + std::string(60, 'x'),
         {" " + std::string(49, 'x'), std::string(11, 'x')}},
        {"control bytes take two cells", std::string(24, '\t') + "xyz", {std::string(24, '\t') + "xy", "z"}},
        {"a control byte that would start at cell 49 waits for the next row",
         std::string(49, 'x') + "\t" + "y", {std::string(49, 'x'), "\ty"}},
        {"an embedded 0x1A is an ordinary control byte", std::string("\x1A\x1A" "ab\x1A"),
         {std::string("\x1A\x1A" "ab\x1A")}},
        {"lone CR and LF are control bytes", "a\rb\nc", {"a\rb\nc"}},
        {"a CR at the very end is not half a line break", "ab\r", {"ab\r"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rows_of(c.text), c.rows);
    }
}

TEST(ClipboardRows, GoingUpARowFindsThePreviousRowStart) {
    const std::string texts[] = {
        std::string(120, 'a') + "\r\n\r\nshort\r\n" + std::string(70, 'b') + " tail",
        "one\r\ntwo\n\rthree\r\n\r\n\r\n",
        std::string("\x1A\r\n\x1A") + std::string(200, '\x1A'),
        "x",
    };
    for (const std::string& s : texts) {
        const ClipText t = over(s);
        std::vector<TextPos> starts;
        for (TextPos p = 0; p < t.end; p = clip_row_end(t, p)) starts.push_back(p);
        starts.push_back(t.end);
        EXPECT_EQ(clip_row_above(t, 0), 0u);
        for (std::size_t i = 1; i < starts.size(); ++i) {
            EXPECT_EQ(clip_row_above(t, starts[i]), starts[i - 1]) << "row " << i;
            // Several rows at once, across lines, and more rows than there are.
            for (std::size_t n : {2u, 5u, 13u})
                EXPECT_EQ(clip_rows_above(t, starts[i], int(n)), i >= n ? starts[i - n] : 0u) << i << " up " << n;
        }
    }
}

// Loads `text` as the document, copies all of it to the clipboard and opens the viewer.
void view_clipboard_of(EditorHarness& h, HeadlessPlatform& p, const std::string& text) {
    h.write_file("clip.txt", text);
    if (!text.empty()) {
        p.key(CTRL_END, shift::CTRL | shift::LEFT_SHIFT);
        p.key(CTRL_INS, shift::CTRL);
    }
    test::edit_menu(p, 'D');
}

// Rows 4 to 16 from column 14 to 64, trailing blanks cut.
std::vector<std::string> page(EditorHarness& h) {
    std::vector<std::string> rows;
    for (int r = 4; r <= 16; ++r) {
        std::string s = h.row_text(r, 14, 64);
        s.erase(s.find_last_not_of(' ') + 1);
        rows.push_back(s);
    }
    return rows;
}

std::string numbered_lines(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += "line " + std::to_string(i) + "\r\n";
    return s;
}

TEST(ClipboardViewer, AnEmptyClipboardShowsSizeZeroAndNoKeyScrolls) {
    EditorHarness h;
    HeadlessPlatform& p = h.platform();
    view_clipboard_of(h, p, "");
    auto empty_page = [&] {
        EXPECT_EQ(page(h), std::vector<std::string>(13, ""));
        EXPECT_EQ(h.row_text(18, 14, 20), "Size: 0");
        EXPECT_EQ(h.row_text(18, 52, 63), "<<Esc=Done>>");
        EXPECT_NE(h.row(3).find("\xE2\x95\xA3" "Clipboard" "\xE2\x95\xA0"), std::string::npos) << h.row(3);
    };
    p.check(empty_page);
    for (KeyEvent k : {DOWN, PGDN, END, UP, HOME}) p.key(k);
    p.check(empty_page);
    p.type("d");
    p.check([&] { EXPECT_EQ(h.screen().find("Esc=Done"), std::string::npos) << h.screen(); });
    h.start_and_run({"clip.txt"});
}

TEST(ClipboardViewer, AnEmbeddedEndMarkShowsAsCaretZAndTheRowsGoOnPastIt) {
    EditorHarness h;
    HeadlessPlatform& p = h.platform();
    // A file of text with 0x1A bytes inside it (the document's own end mark follows).
    const std::string text = std::string("first\x1A") + "second\r\n\x1A" + "\tthird\r\n";
    view_clipboard_of(h, p, text);
    p.check([&] {
        const std::vector<std::string> rows = page(h);
        EXPECT_EQ(rows[0], "first^Zsecond");  // the line break as the default blank mark
        EXPECT_EQ(rows[1], "^Z^Ithird");
        EXPECT_EQ(rows[2], "");
        EXPECT_EQ(h.row_text(18, 14, 21), "Size: " + std::to_string(text.size()));
    });
    p.key(END);
    p.check([&] { EXPECT_EQ(page(h)[0], "first^Zsecond"); });  // fewer than 13 rows: End is Home
    p.key(ESC);
    h.start_and_run({"clip.txt"});
}

TEST(ClipboardViewer, KeysPageThroughAClipboardLongerThanTheBox) {
    EditorHarness h;
    HeadlessPlatform& p = h.platform();
    // An embedded 0x1A (after line 20) changes nothing about where rows start.
    std::string text = numbered_lines(40);
    text.insert(text.find("line 20") + 7, "\x1A");
    view_clipboard_of(h, p, text);
    auto top_is = [&](const std::string& first, const std::string& last) {
        p.check([&h, first, last] {
            const std::vector<std::string> rows = page(h);
            EXPECT_EQ(rows.front(), first) << h.screen();
            EXPECT_EQ(rows.back(), last) << h.screen();
        });
    };
    top_is("line 1", "line 13");
    p.key(DOWN);
    top_is("line 2", "line 14");
    p.key(PGDN);
    top_is("line 15", "line 27");
    p.check([&] { EXPECT_EQ(page(h)[5], "line 20^Z"); });
    p.key(UP);
    top_is("line 14", "line 26");
    p.key(KeyEvent{0x49, 0xE0});  // PgUp: 13 rows higher, at most to the start
    top_is("line 1", "line 13");
    p.key(END);
    top_is("line 28", "line 40");
    p.key(DOWN);  // the last page: no further
    top_is("line 28", "line 40");
    p.key(PGDN);
    top_is("line 28", "line 40");
    p.key(HOME);
    top_is("line 1", "line 13");
    p.key(ENTER);
    p.check([&] { EXPECT_EQ(h.screen().find("Esc=Done"), std::string::npos) << h.screen(); });
    h.start_and_run({"clip.txt"});
    EXPECT_FALSE(h.editor().doc().modified);  // nothing changed
}

TEST(ClipboardViewer, TheScrollBarAndTheMouse) {
    EditorHarness h;
    HeadlessPlatform& p = h.platform();
    view_clipboard_of(h, p, numbered_lines(200));
    auto thumb_row = [&] {
        for (int r = 5; r <= 15; ++r)
            if (h.ch(r, 65) == ' ') return r;
        return -1;
    };
    int beeps = 0;
    p.check([&] {
        EXPECT_EQ(h.ch(4, 65), 0x18);
        EXPECT_EQ(h.ch(16, 65), 0x19);
        EXPECT_EQ(thumb_row(), 5);
        beeps = p.beeps();
    });
    test::click(p, 16, 65);  // the down arrow: one row
    p.check([&] { EXPECT_EQ(page(h).front(), "line 2"); });
    test::click(p, 12, 65);  // the track below the thumb: a page
    p.check([&] { EXPECT_EQ(page(h).front(), "line 15"); });
    test::click(p, 4, 65);   // the up arrow
    p.check([&] { EXPECT_EQ(page(h).front(), "line 14"); });
    test::click(p, 10, 30);  // inside the box: nothing
    test::click(p, 1, 1);    // outside: a beep
    p.check([&] {
        EXPECT_EQ(page(h).front(), "line 14");
        EXPECT_EQ(p.beeps(), beeps + 1);
    });
    // Held on the down arrow: one row at once, nothing more for 9 ticks, then one a tick.
    p.mouse_at(65 * 8 + 4, 16 * 8 + 4, true);
    p.check([&] { EXPECT_EQ(page(h).front(), "line 15"); });
    p.advance(20);
    p.check([&] {
        const int top = std::stoi(page(h).front().substr(5));
        EXPECT_GT(top, 20);
        EXPECT_LT(top, 30);
    });
    p.mouse_at(65 * 8 + 4, 16 * 8 + 4, false);
    p.key(END);
    p.check([&] {
        EXPECT_EQ(page(h).back(), "line 200");
        EXPECT_EQ(thumb_row(), 15);
    });
    test::click(p, 18, 55);  // Done
    p.check([&] { EXPECT_EQ(h.screen().find("Esc=Done"), std::string::npos) << h.screen(); });
    h.start_and_run({"clip.txt"});
}

}  // namespace
}  // namespace tdx
