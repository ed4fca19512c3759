// The real program in tmux, used as a person would: the sign-on box, a file's
// rows, typing and moving, the menus, saving, the clipboard and Find/Change.
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <cstdio>
#include <map>
#include <unistd.h>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "editor_command.h"
#include "support/tmux_session.h"

namespace tdx::test {
namespace {

class EditorE2e : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(TmuxSession::available()) << "tmux is required for the end-to-end tests and was not found";
    }
};

TEST_F(EditorE2e, SignOnBoxThenTheEmptyEditingScreen) {
    TmuxSession s(editor_command(""));
    ASSERT_TRUE(s.wait_for_text("Tandrix Editor 3.5a")) << s.capture();
    const std::string signon = s.capture();
    EXPECT_NE(row_of(signon, 8).find("\u2554"), std::string::npos) << signon;  // the double frame
    EXPECT_NE(row_of(signon, 9).find("Tandrix Editor 3.5a"), std::string::npos) << signon;
    ASSERT_TRUE(s.wait_for_text("(1) Untitled", 6000)) << s.capture();
    const std::string screen = s.capture();
    EXPECT_EQ(row_of(screen, 0).substr(0, 8), "  File  ") << screen;
    EXPECT_NE(row_of(screen, 24).find("Size:1 "), std::string::npos) << screen;
    s.send_keys({"C-x"});
    ASSERT_TRUE(s.wait_for_text("EDITOR-EXIT=0")) << s.capture();
}

// The file is written before the editor starts.
class FileE2e : public EditorE2e {
protected:
    std::string dir_cmd(const std::string& setup, const std::string& args) {
        return setup + "; " + editor_command(args);
    }
};

TEST_F(FileE2e, RowsTypingAndMovement) {
    const std::string setup =
        "printf 'abcdefg abcdefg abcdefg abcdefg abcdefg abcdefg abcdefg abcdefg abcdefg abcdefg end\\r\\nshort\\r\\n' > "
        "words.txt";
    TmuxSession s(dir_cmd(setup, "-n words.txt"));
    ASSERT_TRUE(s.wait_for_text("(1) words.txt")) << s.capture();
    std::string screen = s.capture();
    // 77 columns at most: the 10th word goes to the next row with "end".
    EXPECT_EQ(row_of(screen, 1).substr(1, 72),
              "abcdefg abcdefg abcdefg abcdefg abcdefg abcdefg abcdefg abcdefg abcdefg ")
        << screen;
    EXPECT_EQ(row_of(screen, 2).substr(1, 11), "abcdefg end") << screen;
    EXPECT_EQ(row_of(screen, 3).substr(1, 5), "short") << screen;
    EXPECT_NE(row_of(screen, 24).find("Size:92 "), std::string::npos) << screen;

    s.press({"Down", "Down", "End"});
    s.send_text("er");
    ASSERT_TRUE(s.wait_for_text("shorter")) << s.capture();
    s.send_keys({"BSpace"});
    ASSERT_TRUE(s.wait_for_text_gone("shorter")) << s.capture();
    s.press({"Home", "Delete", "Enter"});
    ASSERT_TRUE(s.wait_for_text("\n horte")) << s.capture();
    screen = s.capture();
    EXPECT_EQ(row_of(screen, 3).substr(0, 7), "       ") << "Enter left an empty line before the text\n" << screen;
    EXPECT_EQ(row_of(screen, 4).substr(1, 5), "horte") << screen;
    EXPECT_EQ(row_of(screen, 5).substr(0, 4), " \u2190") << "the end mark follows\n" << screen;
    s.send_keys({"C-x"});
    ASSERT_TRUE(s.wait_for_text("Save it?")) << s.capture();
    s.send_keys({"n"});
    ASSERT_TRUE(s.wait_for_text("EDITOR-EXIT=0")) << s.capture();
}

// Down past the window's last row and Up past its first scroll the window a
// row at a time; the terminal's own scrolling must leave every row right.
TEST_F(FileE2e, ScrollingByRowsKeepsEveryRowRight) {
    TmuxSession s("for i in $(seq -w 1 100); do printf 'line %s\\r\\n' $i; done > n.txt; " + editor_command("-n n.txt"));
    ASSERT_TRUE(s.wait_for_text("(1) n.txt")) << s.capture();
    auto expect_window_from = [&s](int first_line) {
        const std::string screen = s.capture();
        for (int r = 1; r <= 23; ++r) {
            char want[32];
            std::snprintf(want, sizeof want, " line %03d", first_line + r - 1);
            EXPECT_EQ(row_of(screen, r).substr(0, 9), want) << "row " << r << "\n" << screen;
        }
    };
    for (int i = 0; i < 40; ++i) s.press({"Down"});
    ASSERT_TRUE(s.wait_for_text("line 041")) << s.capture();
    expect_window_from(19);
    for (int i = 0; i < 30; ++i) s.press({"Up"});
    ASSERT_TRUE(s.wait_for_text("line 011")) << s.capture();
    expect_window_from(11);
    s.send_keys({"C-x"});
    ASSERT_TRUE(s.wait_for_text("EDITOR-EXIT=0")) << s.capture();
}

TEST_F(FileE2e, F10AndAltFReachTheMenusWithTheirTexts) {
    TmuxSession s(editor_command("-n"));
    ASSERT_TRUE(s.wait_for_text("(1) Untitled")) << s.capture();
    s.send_keys({"F10"});
    ASSERT_TRUE(s.wait_for_text("   Tandrix Editor 3.5a")) << s.capture();  // the About line
    s.send_keys({"Enter"});  // pulls down File
    ASSERT_TRUE(s.wait_for_text("Clears the text file, but does not clear the clipboard.")) << s.capture();
    struct Menu {
        const char* label;
        const char* help;
    } menus[] = {
        {"Cut To Clipboard       Shft+Del", "Delete selected text and copy it to the clipboard."},
        {"Find...            Ctrl+F", "Search from cursor to end of file for specified text."},
        {"Print               Ctrl+P", "Print the file per the current print settings."},
        {"Count Words...            Ctrl+W", "Count bytes and words in file, bytes in clipboard, and bytes free."},
        {"General...", "Help on using Tandrix Editor."},
    };
    for (const Menu& m : menus) {
        SCOPED_TRACE(m.label);
        s.press({"Right"});
        ASSERT_TRUE(s.wait_for_text(m.help)) << s.capture();
        EXPECT_NE(s.capture().find(m.label), std::string::npos) << s.capture();
    }
    s.press({"Right", "Down"});  // back to File, Open...
    ASSERT_TRUE(s.wait_for_text("Select a file for editing.")) << s.capture();
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text_gone("Select a file for editing.")) << s.capture();

    s.send_bytes("\x1b" "f");  // Alt+F as ESC f
    ASSERT_TRUE(s.wait_for_text("Save As...")) << s.capture();
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text_gone("Save As...")) << s.capture();
    s.send_keys({"C-x"});
    ASSERT_TRUE(s.wait_for_text("EDITOR-EXIT=0")) << s.capture();
}

TEST_F(FileE2e, OpenEditSaveAndExit) {
    TmuxSession s("printf 'one\\r\\ntwo\\r\\n' > notes.txt; " + editor_command("-n"));
    ASSERT_TRUE(s.wait_for_text("(1) Untitled")) << s.capture();
    s.send_keys({"C-o"});
    ASSERT_TRUE(s.wait_for_text("File Name:")) << s.capture();
    s.send_text("notes.txt");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("(1) notes.txt")) << s.capture();
    s.send_text("new ");
    ASSERT_TRUE(s.wait_for_text("new one")) << s.capture();
    s.send_keys({"C-s"});
    ASSERT_TRUE(s.wait_for_text("Save")) << s.capture();
    s.send_keys({"Enter"});  // the name is there and OK has the focus
    ASSERT_TRUE(s.wait_for_text_gone("File Name:")) << s.capture();
    s.send_keys({"C-x"});
    ASSERT_TRUE(s.wait_for_text("EDITOR-EXIT=0")) << s.capture();
    EXPECT_EQ(read_bytes(s.dir() + "/notes.txt"), "new one\r\ntwo\r\n\x1A");
}

TEST_F(FileE2e, SelectCutMovePasteAndALargeTerminalPaste) {
    TmuxSession s("printf 'alpha beta\\r\\n' > t.txt; " + editor_command("-n t.txt"));
    ASSERT_TRUE(s.wait_for_text("(1) t.txt")) << s.capture();
    s.press({"S-Right", "S-Right", "S-Right", "S-Right", "S-Right"});  // "alpha "
    s.send_keys({"S-Delete"});
    ASSERT_TRUE(s.wait_for_text(" beta")) << s.capture();
    s.send_keys({"End"});
    s.send_keys({"S-Insert"});
    ASSERT_TRUE(s.wait_for_text("betaalpha ")) << s.capture();

    std::string big;
    while (big.size() < (1u << 20)) big += "0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz\n";
    const auto t0 = std::chrono::steady_clock::now();
    s.paste(big);
    ASSERT_TRUE(s.wait_for_text("Size:10", 20000)) << s.capture();  // the paste has begun to arrive
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Speed is the benchmarks' business; the time is recorded for the log only.
    RecordProperty("paste_1mb_seconds", std::to_string(seconds));
    // The whole megabyte arrived, each line end as CR LF: 14,365 lines of 74
    // bytes after "betaalpha " and before its CR LF, and the end byte.
    ASSERT_TRUE(s.wait_for_text("Size:1063023 ")) << s.capture();
    s.send_keys({"C-x"});
    ASSERT_TRUE(s.wait_for_text("Save it?")) << s.capture();
    s.send_keys({"n"});
    ASSERT_TRUE(s.wait_for_text("EDITOR-EXIT=0")) << s.capture();
}

TEST_F(FileE2e, FindAndChangeAll) {
    TmuxSession s("printf 'cat dog\\r\\nCat bird\\r\\nthe cat\\r\\n' > pets.txt; " + editor_command("-n pets.txt"));
    ASSERT_TRUE(s.wait_for_text("(1) pets.txt")) << s.capture();
    s.send_keys({"C-f"});
    ASSERT_TRUE(s.wait_for_text("Find:")) << s.capture();
    s.send_text("bird");
    s.send_keys({"Enter", "Enter"});
    ASSERT_TRUE(s.wait_for_text_gone("Find:")) << s.capture();
    // The cursor stands on the match: the column indicator says column 5.
    ASSERT_TRUE(s.wait_for_text("  5\u2502")) << s.capture();

    s.send_keys({"C-Home", "C-c"});
    ASSERT_TRUE(s.wait_for_text("Change:")) << s.capture();
    s.send_text("cat");
    s.send_keys({"Tab"});
    s.send_text("cow");
    // From a field, Alt+A moves to All; Enter there acts on it.
    s.press({"M-a", "Enter"});
    ASSERT_TRUE(s.wait_for_text("3 changes made.")) << s.capture();
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("Cow bird")) << s.capture();
    EXPECT_NE(s.capture().find("the cow"), std::string::npos) << s.capture();
    s.send_keys({"C-x"});
    ASSERT_TRUE(s.wait_for_text("Save it?")) << s.capture();
    s.send_keys({"n"});
    ASSERT_TRUE(s.wait_for_text("EDITOR-EXIT=0")) << s.capture();
}

// The screen as tmux holds it, cell by cell, in the colours a person sees
// (reverse video swaps them; a blank has no foreground). Read from
// `capture-pane -e -N`, whose colour state carries from one line to the next.
// tmux leaves out erased cells at a row's end, so blanks there are dropped.
struct SeenCell {
    std::string glyph;
    int fg = -1, bg = -1;
    bool inverse = false;  // reverse video over the default colours (no colours to swap)
    bool operator==(const SeenCell&) const = default;
};
using SeenScreen = std::vector<std::vector<SeenCell>>;

// The first cell where two screens differ, in words ("" when they agree). One
// cell may show its colours swapped or its reverse video changed: the
// blinking editing cursor.
std::string first_difference(const SeenScreen& a, const SeenScreen& b) {
    int swapped = 0;
    for (std::size_t r = 0; r < std::max(a.size(), b.size()); ++r) {
        const std::size_t width = std::max(r < a.size() ? a[r].size() : 0, r < b.size() ? b[r].size() : 0);
        for (std::size_t c = 0; c < width; ++c) {
            auto at = [&](const SeenScreen& s) -> const SeenCell* {
                return r < s.size() && c < s[r].size() ? &s[r][c] : nullptr;
            };
            auto describe = [](const SeenCell* cell) {
                if (!cell) return std::string("nothing");
                return "'" + cell->glyph + "' fg " + std::to_string(cell->fg) + " bg " + std::to_string(cell->bg) +
                       (cell->inverse ? " inverse" : "");
            };
            const SeenCell *x = at(a), *y = at(b);
            if (x && y && *x == *y) continue;
            // (A blank shows no foreground, so its background alone may differ.)
            const bool blinked = x && y && x->glyph == y->glyph &&
                                 (x->glyph == " " || (x->fg == y->bg && x->bg == y->fg) || x->inverse != y->inverse);
            if (blinked && ++swapped == 1) continue;
            return "row " + std::to_string(r) + " col " + std::to_string(c) + ": " + describe(x) + " / " + describe(y);
        }
    }
    return "";
}

SeenScreen seen_screen(const std::string& capture) {
    SeenScreen screen(1);
    int fg = -1, bg = -1;
    bool reverse = false;
    for (std::size_t i = 0; i < capture.size();) {
        const unsigned char b = static_cast<unsigned char>(capture[i]);
        if (b == 0x1b && i + 1 < capture.size() && capture[i + 1] == '[') {
            std::size_t j = i + 2;
            while (j < capture.size() && (capture[j] < 0x40 || capture[j] > 0x7e)) ++j;
            if (j < capture.size() && capture[j] == 'm') {
                std::vector<int> p;
                std::string params = capture.substr(i + 2, j - i - 2);
                for (std::size_t k = 0; k <= params.size();) {
                    const std::size_t e = std::min(params.find(';', k), params.size());
                    p.push_back(e > k ? std::stoi(params.substr(k, e - k)) : 0);
                    k = e + 1;
                }
                for (std::size_t k = 0; k < p.size(); ++k) {
                    const int v = p[k];
                    if (v == 0) fg = bg = -1, reverse = false;
                    else if (v == 7) reverse = true;
                    else if (v == 27) reverse = false;
                    else if (v == 39) fg = -1;
                    else if (v == 49) bg = -1;
                    else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) fg = v < 90 ? v - 30 : v - 82;
                    else if ((v >= 40 && v <= 47) || (v >= 100 && v <= 107)) bg = v < 100 ? v - 40 : v - 92;
                    else if ((v == 38 || v == 48) && k + 2 < p.size() && p[k + 1] == 5) {
                        (v == 38 ? fg : bg) = p[k + 2];
                        k += 2;
                    }
                }
            }
            i = j + 1;
            continue;
        }
        if (b == '\n') {
            screen.emplace_back();
            ++i;
            continue;
        }
        const std::size_t len = b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : b >= 0xc0 ? 2 : 1;
        SeenCell cell{capture.substr(i, len), reverse ? bg : fg, reverse ? fg : bg, reverse && fg < 0 && bg < 0};
        if (cell.glyph == " ") cell.fg = -1;
        screen.back().push_back(cell);
        i += len;
    }
    for (auto& row : screen)
        while (!row.empty() && row.back().glyph == " ") row.pop_back();
    while (!screen.empty() && screen.back().empty()) screen.pop_back();
    return screen;
}

// What the editor sends after each key changes only what changed, with the
// terminal's own shifts, scrolls and erases; the screen must then be just what
// a whole redraw (forced by a resize) paints, colours included, and the blanks
// of the window's rows must be in the text's background.
TEST_F(FileE2e, EachFrameLeavesTheScreenAsAWholeRedrawWould) {
    // Lines of many lengths, so that a new page leaves long runs of blanks.
    const std::string setup =
        "for i in $(seq 1 60); do printf 'line %s with some words\\r\\n' $i; "
        "printf 'a much longer line %s that fills most of the row with words and more words\\r\\n' $i; "
        "printf 'x\\r\\n'; done > mixed.txt";
    // tmux as the 256-colour terminal it says it is; as a 16-colour one; as
    // GNU screen (no erasing in colour); as a monochrome one.
    for (const char* terminal : {"true", "export TERM=xterm", "unset TMUX; export TERM=screen", "export NO_COLOR=1"}) {
        SCOPED_TRACE(terminal);
        TmuxSession s(dir_cmd(setup + "; " + terminal, "-n mixed.txt"));
        ASSERT_TRUE(s.wait_for_text("(1) mixed.txt")) << s.capture();
        const std::vector<std::vector<std::string>> steps = {
            {"PageDown"}, {"PageDown", "PageUp"}, {"Down", "Down", "End"}, {"x", "y", "z"},
            {"Home", "Delete", "Delete"}, {"C-End"}, {"q"}, {"C-Home"},
        };
        for (std::size_t n = 0; n < steps.size(); ++n) {
            SCOPED_TRACE("step " + std::to_string(n));
            s.press(steps[n]);
            ::usleep(150 * 1000);
            const std::string before = s.capture(true, true);
            const SeenScreen incremental = seen_screen(before);
            ASSERT_GE(incremental.size(), 25u) << before;
            // Inside the window (columns 1 to 78 of rows 1 to 23) blanks are in
            // the text's background; only the cursor's cell may differ.
            std::map<int, int> blank_looks;
            for (int r = 1; r <= 23; ++r)
                for (int c = 1; c <= 78 && c < int(incremental[std::size_t(r)].size()); ++c) {
                    const SeenCell& cell = incremental[std::size_t(r)][std::size_t(c)];
                    if (cell.glyph == " ") ++blank_looks[cell.bg * 2 + cell.inverse];
                }
            ASSERT_FALSE(blank_looks.empty());
            int most = 0;
            for (const auto& [look, count] : blank_looks) most = std::max(most, count);
            int others = 0;
            for (const auto& [look, count] : blank_looks) others += count == most ? 0 : count;
            EXPECT_LE(others, 1) << "blanks that look unlike the text's\n" << before;

            s.resize(81, 25);
            ::usleep(150 * 1000);
            s.resize(80, 25);
            ::usleep(250 * 1000);
            const std::string after = s.capture(true, true);
            EXPECT_EQ(first_difference(incremental, seen_screen(after)), "")
                << "incremental:\n" << before << "\nredrawn:\n" << after;
        }
        s.send_keys({"C-x"});
        ASSERT_TRUE(s.wait_for_text("Save it?")) << s.capture();
        s.send_keys({"n"});
        ASSERT_TRUE(s.wait_for_text("EDITOR-EXIT=0")) << s.capture();
    }
}

}  // namespace
}  // namespace tdx::test
