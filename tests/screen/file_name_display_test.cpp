// How a file name shows on the screen: its form (UTF-8 characters or code
// page bytes), the characters the cursor steps over, the cells they take, and
// the cells and glyphs put_name_text writes.
#include <gtest/gtest.h>

#include <vector>

#include "platform/code_page.h"
#include "platform/headless_platform.h"
#include "screen/screen_output.h"
#include "editor/editor.h"

namespace tdx {
namespace {

// Characters used below, as UTF-8.
#define E_ACUTE "\xC3\xA9"      // é, in code page 437 as 0x82
#define NIHON "\xE6\x97\xA5"    // 日, two cells wide
#define ACUTE_MARK "\xCC\x81"   // a combining acute accent

// The byte offsets where each character of the name starts, stepping forward.
std::vector<std::size_t> starts(std::string_view name, NameForm form) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < name.size(); i = name_char_end(name, i, form)) out.push_back(i);
    return out;
}

TEST(FileNameDisplay, FormCharactersAndCells) {
    struct Case {
        const char* what;
        std::string name;
        NameForm form;
        std::vector<std::size_t> starts;
        int cells;
    };
    const Case cases[] = {
        {"ASCII", "a.txt", NameForm::CodePage, {0, 1, 2, 3, 4}, 5},
        {"UTF-8 letters", "caf" E_ACUTE ".t", NameForm::Utf8, {0, 1, 2, 3, 5, 6}, 6},
        {"a wide letter takes two cells", NIHON "x", NameForm::Utf8, {0, 3}, 3},
        {"a mark joins the letter before", "e" ACUTE_MARK "x", NameForm::Utf8, {0, 3}, 2},
        {"a mark with no letter has a cell", ACUTE_MARK "x", NameForm::Utf8, {0, 2}, 2},
        {"not UTF-8: a byte a cell", "caf\xE9" NIHON, NameForm::CodePage, {0, 1, 2, 3, 4, 5, 6}, 7},
        {"a lone continuation byte", "a\x80", NameForm::CodePage, {0, 1}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(name_form(c.name), c.form);
        EXPECT_EQ(starts(c.name, c.form), c.starts);
        EXPECT_EQ(name_cells(c.name, 0, c.name.size(), c.form), c.cells);
        // Stepping back visits the same boundaries.
        std::vector<std::size_t> back;
        for (std::size_t i = c.name.size(); i > 0;) back.insert(back.begin(), i = name_char_start(c.name, i, c.form));
        EXPECT_EQ(back, c.starts);
    }
    // A control byte: its glyph in one cell, or a caret pair in two.
    EXPECT_EQ(name_cells("a\x01" E_ACUTE, 0, 4, NameForm::Utf8, ControlShow::Glyph), 3);
    EXPECT_EQ(name_cells("a\x01" E_ACUTE, 0, 4, NameForm::Utf8, ControlShow::Caret), 4);
}

TEST(FileNameDisplay, StepsBackOverALongRunOfLetters) {
    // Far more multi-byte letters than the backward walk looks at first.
    std::string name;
    for (int i = 0; i < 100; ++i) name += NIHON;
    name += "e" ACUTE_MARK;
    EXPECT_EQ(name_char_start(name, name.size(), NameForm::Utf8), 300u);
    EXPECT_EQ(name_char_start(name, 300, NameForm::Utf8), 297u);
    EXPECT_EQ(name_cells(name, 0, name.size(), NameForm::Utf8), 201);
}

class NameDrawTest : public ::testing::Test {
protected:
    // A cell's glyph: its Unicode glyph where it has one, else its code page byte's.
    char32_t glyph(int col) const {
        const CellGlyph& g = p.text.glyph(ROW, col);
        return g.cp != 0 ? g.cp : code_page_to_unicode(p.text.at(ROW, col).ch);
    }
    static constexpr int ROW = 3;
    HeadlessPlatform p;
    Editor ed{p};
};

TEST_F(NameDrawTest, WritesLettersWideCellsMarksAndStopsAtTheLimit) {
    const std::string name = "c" E_ACUTE NIHON "e" ACUTE_MARK "z";
    EXPECT_EQ(put_file_name(ed, ScreenPos{ROW, 10}, name, 20, ColorRole::Box), 6);
    EXPECT_EQ(glyph(10), U'c');
    EXPECT_EQ(glyph(11), U'\u00E9');
    EXPECT_EQ(p.text.at(ROW, 11).ch, 0x82);  // the code page's form where Unicode cannot be drawn
    EXPECT_EQ(glyph(12), U'\u65E5');
    EXPECT_EQ(p.text.glyph(ROW, 13).cp, WIDE_TAIL);
    EXPECT_EQ(p.text.glyph(ROW, 14), (CellGlyph{U'e', {U'\u0301', 0, 0}}));
    EXPECT_EQ(glyph(15), U'z');
    EXPECT_EQ(p.text.at(ROW, 15).attr, role_attribute(ed, ColorRole::Box));

    // A wide letter that would pass the limit is left out, and all after it.
    for (Cell& c : p.text.cells) c = Cell{'x', 0x07};
    EXPECT_EQ(put_file_name(ed, ScreenPos{ROW, 10}, name, 3, ColorRole::Box), 2);
    EXPECT_EQ(p.text.at(ROW, 12).ch, 'x');
}

TEST_F(NameDrawTest, NameOfOtherBytesShowsTheCodePageAndNoControlReachesTheTerminal) {
    // 0xE9 alone is no UTF-8: the whole name is code page bytes, Θ in 437.
    EXPECT_EQ(put_file_name(ed, ScreenPos{ROW, 0}, "\xE9" E_ACUTE, 10, ColorRole::Box), 3);
    EXPECT_EQ(glyph(0), U'\u0398');
    EXPECT_EQ(glyph(1), code_page_to_unicode(0xC3));
    EXPECT_EQ(p.text.glyph(ROW, 1).cp, 0u);

    // A C1 control in a UTF-8 name shows as '?', never as its code point.
    EXPECT_EQ(put_file_name(ed, ScreenPos{ROW, 0}, "\xC2\x9B" E_ACUTE, 10, ColorRole::Box), 2);
    EXPECT_EQ(p.text.at(ROW, 0).ch, '?');
    EXPECT_EQ(p.text.glyph(ROW, 0).cp, 0u);

    // Caret pairs for control bytes.
    EXPECT_EQ(put_name_text(ed, ScreenPos{ROW, 0}, "\x01" E_ACUTE, NameForm::Utf8, 10, ColorRole::Box,
                            ControlShow::Caret),
              3);
    EXPECT_EQ(glyph(0), U'^');
    EXPECT_EQ(glyph(1), U'A');
    EXPECT_EQ(glyph(2), U'\u00E9');
}

}  // namespace
}  // namespace tdx
