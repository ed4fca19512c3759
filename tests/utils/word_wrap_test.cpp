// The Word Wrap dialog through the real main loop: the three modes re-wrap a
// known text, Cancel and Esc keep the old mode, keys and clicks choose.
#include <gtest/gtest.h>

#include <string>

#include "support/editor_harness.h"
#include "support/keys.h"

namespace tdx {
namespace {

using test::EditorHarness;
using namespace test::keys;

constexpr KeyEvent ALT_U{0x16, 0};

// 30 words of five characters: "word " x 30 on one line.
std::string long_line() {
    std::string s;
    for (int i = 0; i < 30; ++i) s += "word ";
    return s + "\r\nend";
}

struct WordWrap : testing::Test {
    EditorHarness h;
    HeadlessPlatform& p = h.platform();
    void open() {
        p.alt_key(ALT_U);
        p.type("w");
    }
    void check(std::function<void()> fn) { p.check(std::move(fn)); }
    // Length of the window's first row, in bytes.
    std::size_t first_row() { return h.editor().doc().row_start[2] - h.editor().doc().row_start[1]; }
    void click(int row, int col) {
        p.mouse_at(col * 8, row * 8, true);
        p.mouse_at(col * 8, row * 8, false);
    }
};

TEST_F(WordWrap, TheThreeModesReWrapTheText) {
    h.write_file("t.txt", long_line());
    open();
    check([&] {
        EXPECT_EQ(h.row_text(9, 33, 43), "╣Word Wrap╠");
        EXPECT_EQ(h.row_text(10, 26, 44), "(•) At Screen Width");
        EXPECT_EQ(h.row_text(11, 26, 43), "( ) At Print Width");
        EXPECT_EQ(h.row_text(14, 31, 48), "<<OK>>  < Cancel >");
    });
    struct Step {
        const char* keys;
        std::uint8_t mode;
        std::size_t row;  // bytes of the first row
    };
    // Screen width: 77 columns (15 words); print width 85 - 10 - 10 = 65
    // (13 words); column 250: the whole line and its line break.
    const Step steps[] = {{"p\r", 1, 65}, {"2\r", 2, 152}, {"s\r", 0, 75}};
    for (const Step& s : steps) {
        p.type(s.keys);
        check([&] {
            EXPECT_EQ(h.editor().settings.word_wrap, s.mode) << s.keys;
            EXPECT_EQ(first_row(), s.row) << s.keys;
        });
        open();
    }
    // P then Esc: nothing changes.
    p.type("p");
    check([&] { EXPECT_EQ(h.row_text(11, 26, 28), "(•)"); });
    p.key(ESC);
    check([&] {
        EXPECT_EQ(h.editor().settings.word_wrap, 0);
        EXPECT_EQ(first_row(), 75u);
    });
    p.key(CTRL_X);
    ASSERT_TRUE(h.start_and_run({"t.txt"}));
}

TEST_F(WordWrap, ArrowsWrapRoundAltDigitAndClicksChoose) {
    h.write_file("t.txt", long_line());
    open();
    p.key(UP);  // from Screen Width up to Column 250
    check([&] { EXPECT_EQ(h.row_text(12, 26, 28), "(•)"); });
    p.key(DOWN);  // and down again to Screen Width
    check([&] { EXPECT_EQ(h.row_text(10, 26, 28), "(•)"); });
    p.alt_key(KeyEvent{0x79, 0});  // Alt+2
    check([&] { EXPECT_EQ(h.row_text(12, 26, 28), "(•)"); });
    p.alt_key(KeyEvent{0x80, 0});  // Alt+9: nothing
    check([&] { EXPECT_EQ(h.row_text(12, 26, 28), "(•)"); });
    click(11, 40);  // Print Width
    check([&] { EXPECT_EQ(h.row_text(11, 26, 28), "(•)"); });
    p.key(test::keys::TAB);
    check([&] { EXPECT_EQ(h.row_text(14, 31, 48), "< OK >  <<Cancel>>"); });
    click(14, 33);  // OK
    check([&] {
        EXPECT_EQ(h.editor().settings.word_wrap, 1);
        EXPECT_EQ(first_row(), 65u);
    });
    // Margins 10/10 on width 85, the cursor on the text's second row: the
    // window keeps the cursor's row after the wrap changes.
    open();
    const int beeps_before = 0;
    click(20, 5);  // outside the box
    check([&] { EXPECT_EQ(p.beeps(), beeps_before + 1); });
    click(14, 42);  // Cancel
    check([&] { EXPECT_EQ(h.editor().settings.word_wrap, 1); });
    p.key(CTRL_X);
    ASSERT_TRUE(h.start_and_run({"t.txt"}));
}

TEST_F(WordWrap, AChangeReWrapsTheOtherWindowToo) {
    h.write_file("a.txt", long_line());
    h.write_file("b.txt", long_line());
    open();
    p.type("2\r");
    p.key(KeyEvent{0x22, 0x07});  // Ctrl+G: file 2
    check([&] {
        EXPECT_EQ(h.editor().text.current_doc, 2);
        EXPECT_EQ(first_row(), 152u);
        EXPECT_EQ(h.editor().window.wrap_width, 250);
    });
    p.key(CTRL_X);
    ASSERT_TRUE(h.start_and_run({"a.txt", "b.txt"}));
}

TEST_F(WordWrap, HelpReturnsWithTheChoiceShownAndEscStillCancelsIt) {
    // Esc after help goes back to the mode the windows are laid out with:
    // keeping the choice without laying the windows out again would leave
    // them wrapped at one width while the setting names another.
    h.write_file("t.txt", long_line());
    open();
    p.type("p");
    p.key(KeyEvent{0x3B, 0});
    check([&] { EXPECT_NE(h.screen().find("TANDRIX.HLP not available."), std::string::npos); });
    p.key(ESC);
    check([&] { EXPECT_EQ(h.row_text(11, 26, 28), "(•)"); });
    p.key(ESC);
    check([&] {
        EXPECT_EQ(h.editor().settings.word_wrap, 0);
        EXPECT_EQ(first_row(), 75u);
    });
    // OK after help takes the choice and lays the windows out with it.
    open();
    p.type("p");
    p.key(KeyEvent{0x3B, 0});
    p.key(ESC);
    p.type("\r");
    check([&] {
        EXPECT_EQ(h.editor().settings.word_wrap, 1);
        EXPECT_EQ(first_row(), 65u);
    });
    p.key(CTRL_X);
    ASSERT_TRUE(h.start_and_run({"t.txt"}));
}

}  // namespace
}  // namespace tdx
