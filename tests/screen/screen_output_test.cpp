// The screen output layer on the headless platform: cells, strings, labels,
// clearing, boxes and their shadows, scroll bars, window scrolling, the beep
// and the display's start-up.
#include "screen/screen_output.h"

#include <gtest/gtest.h>

#include "platform/code_page.h"
#include "platform/headless_platform.h"
#include "editor/editor.h"

namespace tdx {
namespace {

// Checks the text drawing calls by running them against an in-memory platform and reading back its
// grid of cells. A typical test fills the grid with a marker, sets scheme, role and position in
// the editor's state, makes a drawing call, then compares glyphs, attributes and the state left
// behind. That state carries over from one call to the next inside a test, so the order of
// settings and calls matters. Clock time is scripted: advance() queues ticks, and the wait calls
// use them up later.
class ScreenOutputTest : public ::testing::Test {
protected:
    // A screen of 'x' in attribute 0x1E, so that every written cell shows.
    void fill_screen() {
        for (Cell& c : p.text.cells) c = Cell{'x', 0x1E};
    }
    const Cell& at(int row, int col) const { return p.text.at(row, col); }
    // The glyphs of `n` cells of a row from `col` on, as UTF-8.
    std::string cells(int row, int col, int n) const {
        // Converting each code page byte to UTF-8 lets the tests spell out frames with
        // line-drawing characters. The count n is in cells, not bytes: a frame glyph takes three
        // bytes in the result but counts as one.
        std::string out;
        for (int c = col; c < col + n; ++c) out += code_page_to_utf8(at(row, c).ch);
        return out;
    }
    // The corners are inclusive: left 10 and right 20 give a box eleven columns wide, borders
    // included.
    void set_box(int left, int top, int right, int bottom) {
        ed.screen.box.box_left = std::uint8_t(left);
        ed.screen.box.box_top = std::uint8_t(top);
        ed.screen.box.box_right = std::uint8_t(right);
        ed.screen.box.box_bottom = std::uint8_t(bottom);
    }

    // The platform must stay declared before the editor, because members are built in declaration
    // order and the editor is constructed from it.
    HeadlessPlatform p;
    Editor ed{p};
};

TEST_F(ScreenOutputTest, RoleAttributeFollowsSchemeAndFallsBackToSchemeZero) {
    // A role has no fixed colour; the attribute is looked up at each call from the scheme set
    // here, so changing display_color between calls is enough to change the result.
    ed.settings.display_color = 10;
    EXPECT_EQ(role_attribute(ed, ColorRole::Box), 0x8F);
    EXPECT_EQ(role_attribute(ed, ColorRole::Text), 0x03);
    ed.settings.display_color = 70;
    EXPECT_EQ(role_attribute(ed, ColorRole::Selected), 0x7E);
    ed.settings.display_color = 80;  // no such scheme
    EXPECT_EQ(role_attribute(ed, ColorRole::Box), 0x70);
    EXPECT_EQ(role_attribute(ed, ColorRole::Text), 0x07);
}

TEST_F(ScreenOutputTest, PutCellOutsideTheGridIsIgnored) {
    fill_screen();
    const TextMemory before = p.text;
    put_cell(ed, ScreenPos{25, 0}, 'A', ColorRole::Box);   // below the 25 rows
    put_cell(ed, ScreenPos{3, 80}, 'A', ColorRole::Box);   // would be row 4, column 0
    // Column 200 of row 3 is offset 440 in an 80-column grid, which is row 5, column 40. The
    // offset lies inside the grid, so only a check on the column itself rejects it.
    put_cell(ed, ScreenPos{3, 200}, 'A', ColorRole::Box);
    EXPECT_EQ(p.text.cells, before.cells);
    // The last valid cell, to show that the bounds are not one too tight.
    put_cell(ed, ScreenPos{24, 79}, 'A', ColorRole::Box);
    EXPECT_EQ(at(24, 79), (Cell{'A', 0x70}));
}

TEST_F(ScreenOutputTest, StringsAdvanceAndStopAtTheScreenEdge) {
    fill_screen();
    put_string_role(ed, ColorRole::Status, ScreenPos{2, 76}, "abcdef");
    EXPECT_EQ(cells(2, 76, 4), "abcd");
    EXPECT_EQ(at(2, 76).attr, 0x70);
    EXPECT_EQ(at(3, 0).ch, 'x');  // nothing spills into the next row
    // Only four of the six characters fit, yet the position advances by all six: 76 + 6 = 82.
    // After a clipped string the column can therefore lie beyond the grid.
    EXPECT_EQ(ed.screen.output_pos, (ScreenPos{2, 82}));
    // The view is given its length of 5 so that it really contains the zero byte and "cd"; output
    // still ends at the zero byte.
    put_string_at(ed, ScreenPos{5, 0}, std::string_view("ab\0cd", 5));
    EXPECT_EQ(cells(5, 0, 4), "abxx");
}

TEST_F(ScreenOutputTest, PutCharNWrapsToTheNextRowAtColumnEighty) {
    struct Case {
        int start_col;
        int n;
        // Where the output position must be afterwards, as row and column; last_written is the
        // last column of row 4 that must hold the character.
        ScreenPos end;
        int last_written;
    };
    const Case cases[] = {
        {70, 3, {4, 73}, 72},
        {75, 5, {5, 0}, 79},   // ends exactly at column 80
        {75, 9, {5, 0}, 79},   // passes it: column 0, not the overflow column
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start_col << " n " << c.n);
        // Refilled for each case, since dashes from the case before would hide a missing or
        // surplus cell.
        fill_screen();
        ed.screen.current_role = ColorRole::Box;
        set_output_pos(ed, ScreenPos{4, std::uint8_t(c.start_col)});
        put_char_n(ed, '-', c.n);
        EXPECT_EQ(ed.screen.output_pos, c.end);
        for (int col = c.start_col; col <= c.last_written; ++col) EXPECT_EQ(at(4, col), (Cell{'-', 0x70}));
        // With column 79 as the last one written there is no neighbour to the right in this row.
        if (c.last_written < 79) {
            EXPECT_EQ(at(4, c.last_written + 1).ch, 'x');
        }
        // Wrapping moves the position only. The characters past the edge are dropped, not
        // continued on the next row.
        EXPECT_EQ(at(5, 0).ch, 'x');
    }
}

TEST_F(ScreenOutputTest, LabelDrawsHotLetterInItsOwnRoleAndEndsAtControlByte) {
    fill_screen();
    ed.screen.current_role = ColorRole::Box;
    put_string_at(ed, ScreenPos{1, 0}, "");
    // The underscore is a marker and takes no cell: it switches the next letter to the hot role.
    // The newline ends the label, so four cells are drawn and the position stops at column 4.
    put_label(ed, "_Open\nrest");
    EXPECT_EQ(cells(1, 0, 6), "Openxx");
    EXPECT_EQ(at(1, 0).attr, 0x07);  // role 6 in scheme 0
    EXPECT_EQ(at(1, 1).attr, 0x70);
    EXPECT_EQ(ed.screen.output_pos, (ScreenPos{1, 4}));
    // The hot letter borrows another role for one cell, and the caller's role must be back in
    // force afterwards.
    EXPECT_EQ(ed.screen.current_role, ColorRole::Box);

    ed.settings.display_color = 10;
    // The hot role depends on the current role: a label in Selected uses a different one from a
    // label in Box.
    ed.screen.current_role = ColorRole::Selected;
    set_output_pos(ed, ScreenPos{2, 0});
    put_label(ed, "Sa_ve");
    EXPECT_EQ(cells(2, 0, 5), "Savex");
    EXPECT_EQ(at(2, 2).attr, 0x0E);  // role 7
    EXPECT_EQ(at(2, 1).attr, 0x0F);  // role 5
}

TEST_F(ScreenOutputTest, ClearToColumnHonoursItsLimitOnce) {
    fill_screen();
    ed.screen.current_role = ColorRole::Text;
    set_output_pos(ed, ScreenPos{3, 70});
    clear_to_column_78(ed);
    // Columns 68 and 69 lie before the position, 70 to 78 are the nine cleared cells, and 79 keeps
    // its marker.
    EXPECT_EQ(cells(3, 68, 12), "xx         x");
    EXPECT_EQ(ed.screen.output_pos, (ScreenPos{3, 70}));
    // The limit is exclusive: 79 means that column 78 is the last one cleared.
    EXPECT_EQ(ed.screen.clear_limit_col, 79);

    // Right of the limit: nothing is written, the position stays, the limit resets.
    ed.screen.clear_limit_col = 40;
    set_output_pos(ed, ScreenPos{6, 50});
    clear_to_column(ed);
    EXPECT_EQ(cells(6, 0, 80), std::string(80, 'x'));
    EXPECT_EQ(ed.screen.output_pos, (ScreenPos{6, 50}));
    EXPECT_EQ(ed.screen.clear_limit_col, 79);
}

TEST_F(ScreenOutputTest, ClearScreenUsesTextRoleAndHomesThePosition) {
    fill_screen();
    ed.settings.display_color = 10;
    set_output_pos(ed, ScreenPos{7, 7});
    clear_screen(ed);
    // ASSERT rather than EXPECT stops at the first wrong cell instead of reporting up to 2000 of
    // them.
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col) ASSERT_EQ(at(row, col), (Cell{' ', 0x03})) << row << "," << col;
    EXPECT_EQ(ed.screen.output_pos, (ScreenPos{0, 0}));
}

TEST_F(ScreenOutputTest, BoxInSchemeZeroHasShadeShadowBelowAndRight) {
    fill_screen();
    ed.screen.current_role = ColorRole::Box;
    set_box(10, 3, 20, 6);
    draw_box(ed, BoxStyle::Single);
    EXPECT_EQ(cells(3, 10, 12), "┌─────────┐x");
    EXPECT_EQ(cells(4, 9, 13), "x│         │▒");
    EXPECT_EQ(cells(6, 10, 12), "└─────────┘▒");
    // The bottom shadow is shifted one column right: under a box in columns 10 to 20 it covers 11
    // to 21, and column 10 stays untouched.
    EXPECT_EQ(cells(7, 9, 14), "xx▒▒▒▒▒▒▒▒▒▒▒x");
    EXPECT_EQ(at(4, 15).attr, 0x70);
    EXPECT_EQ(at(4, 21), (Cell{0xB1, 0x07}));  // role 1
    EXPECT_EQ(at(7, 21), (Cell{0xB1, 0x07}));
    EXPECT_EQ(at(7, 22).ch, 'x');
}

TEST_F(ScreenOutputTest, BoxInColourSchemeDarkensWhatLiesUnderTheShadow) {
    fill_screen();
    ed.settings.display_color = 10;
    ed.screen.current_role = ColorRole::Box;
    set_box(10, 3, 20, 6);
    draw_box(ed, BoxStyle::Double);
    EXPECT_EQ(cells(3, 10, 11), "╔═════════╗");
    EXPECT_EQ(at(3, 10).attr, 0x8F);
    // Here the shadow keeps the glyph and changes only the attribute, unlike scheme 0, which
    // overwrites the cell with a shade character. The right part starts one row below the top edge
    // and runs one row past the bottom edge, so rows 4 to 7 for a box in rows 3 to 6.
    for (int row = 4; row <= 7; ++row) EXPECT_EQ(at(row, 21), (Cell{'x', 0x08})) << row;
    for (int col = 11; col <= 21; ++col) EXPECT_EQ(at(7, col), (Cell{'x', 0x08})) << col;
    EXPECT_EQ(at(3, 21), (Cell{'x', 0x1E}));  // no shadow on the top row
    EXPECT_EQ(at(7, 10), (Cell{'x', 0x1E}));
}

TEST_F(ScreenOutputTest, BoxAgainstColumn79GetsNoRightShadowAndClippedBottomShadow) {
    // Both ways of drawing a shadow, the shade glyph and the darkened attribute, have to clip at
    // the edge.
    for (int scheme : {0, 10}) {
        SCOPED_TRACE(scheme);
        fill_screen();
        ed.settings.display_color = std::uint16_t(scheme);
        set_box(60, 2, 79, 5);
        draw_box(ed, BoxStyle::Single);
        // Column 80 of a row would be column 0 of the next: it stays untouched.
        for (int row = 2; row <= 7; ++row) EXPECT_EQ(at(row, 0), (Cell{'x', 0x1E})) << row;
        EXPECT_EQ(at(6, 60), (Cell{'x', 0x1E}));
        // The shadow would span columns 61 to 80; the part up to 79 is still drawn. The test asks
        // only that the cell changed, because the two schemes change it differently.
        for (int col = 61; col <= 79; ++col) EXPECT_NE(at(6, col), (Cell{'x', 0x1E})) << col;
    }
}

TEST_F(ScreenOutputTest, BoxFlagsAreOneShotAndHelpMarkSitsInTheTopEdge) {
    fill_screen();
    set_box(10, 3, 30, 6);
    ed.screen.box.no_shadow = true;
    ed.screen.box.help_mark = true;
    draw_box(ed, BoxStyle::Double);
    EXPECT_EQ(cells(3, 10, 21), "╔═══════════════╣?╠═╗");
    // The recorded position is that of the question mark itself, three columns left of the right
    // border: 30 - 3 = 27.
    EXPECT_EQ(ed.screen.box.help_mark_pos, (ScreenPos{3, 27}));
    EXPECT_EQ(at(4, 31).ch, 'x');
    EXPECT_FALSE(ed.screen.box.no_shadow);
    EXPECT_FALSE(ed.screen.box.help_mark);

    // Same box, flags not set again: the first draw must have used them up.
    fill_screen();
    draw_box(ed, BoxStyle::Double);  // flags gone: shadow, no mark
    EXPECT_EQ(at(4, 31).ch, 0xB1);
    EXPECT_EQ(at(3, 27).ch, 0xCD);
}

TEST_F(ScreenOutputTest, ScrollBarLeavesTheThumbRowForTheCaller) {
    fill_screen();
    ed.screen.current_role = ColorRole::Status;
    // Rows 1 to 6 of column 79, with the thumb on row 3. The thumb is given as a screen row, not
    // as an offset from the top.
    draw_scroll_bar(ed, 1, 6, 79, 3);
    std::string column;
    for (int row = 0; row <= 7; ++row) column += char(at(row, 79).ch);
    // Row 3 still shows the marker, so the caller has to draw the thumb there. Rows 0 and 7 prove
    // that the bar stays within its ends.
    EXPECT_EQ(column, "x\x18\xB0x\xB0\xB0\x19x");
    EXPECT_EQ(at(2, 79).attr, 0x70);
}

TEST(ScrollThumbOffset, StaysBetweenTheArrows) {
    struct Case {
        // The result is an offset from the top arrow's row, so 1 is the first cell below it and 9
        // the last above the lower arrow.
        std::uint64_t pos, size;
        int expected;
    };
    // Rows 2-12: nine cells between the arrows.
    const Case cases[] = {
        {0, 100, 1}, {100, 100, 9}, {250, 100, 9}, {50, 100, 5}, {25, 100, 3}, {0, 0, 1}, {5, 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pos << "/" << c.size);
        EXPECT_EQ(scroll_thumb_offset(c.pos, c.size, 2, 12), c.expected);
    }
    for (std::uint64_t size : {1ull, 7ull, 1000ull, 1ull << 40}) {
        // Small sizes are walked one by one to three past the end, larger ones in coarser steps.
        for (std::uint64_t pos = 0; pos <= size + 3 && pos < 2000; pos += size > 100 ? size / 50 + 1 : 1) {
            const int off = scroll_thumb_offset(pos, size, 2, 12);
            EXPECT_GE(off, 1);
            EXPECT_LE(off, 9);
        }
    }
    // Just before the end of a very large size the thumb is in the last of 19 cells. Position
    // times cells exceeds 32 bits here, so the arithmetic needs 64.
    EXPECT_EQ(scroll_thumb_offset((1ull << 40) - 1, 1ull << 40, 0, 20), 19);
}

TEST_F(ScreenOutputTest, LayoutRowsFollowTheLayoutAndTheCurrentWindow) {
    EXPECT_EQ(layout_row(ed, 0), 12);
    EXPECT_EQ(layout_row(ed, 1), 24);
    EXPECT_EQ(text_rows(ed), 23);
    ed.screen.screen_layout = ScreenLayout::Lines50;
    ed.window.split_screen = true;
    // In 50 lines the two halves differ: the first window has 24 rows of text, the second 23. The
    // count therefore depends on the current document once the screen is split.
    EXPECT_EQ(text_rows(ed), 24);
    ed.text.current_doc = 2;
    EXPECT_EQ(text_rows(ed), 23);
    EXPECT_EQ(layout_row(ed, 1), 49);
}

TEST_F(ScreenOutputTest, ScrollTextWindowMovesOnlyTheCurrentWindowsArea) {
    // Each row carries its own letter, so a moved row can be told from one that stayed.
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col) p.text.at(row, col) = Cell{std::uint8_t('A' + row), 0x1E};
    ed.window.split_screen = true;
    ed.text.current_doc = 2;
    ed.screen.current_role = ColorRole::Text;
    ed.settings.display_color = 10;
    // A positive count moves text up: row 13 takes what was in row 14, and the freed row 23 is
    // blanked in the current role.
    scroll_text_window(ed, 1);
    EXPECT_EQ(at(13, 1).ch, 'A' + 14);
    EXPECT_EQ(at(22, 78).ch, 'A' + 23);
    EXPECT_EQ(at(23, 5), (Cell{' ', 0x03}));
    EXPECT_EQ(at(13, 0).ch, 'A' + 13);   // the margin column stays
    EXPECT_EQ(at(13, 79).ch, 'A' + 13);  // and so does the scroll bar column
    EXPECT_EQ(at(12, 5).ch, 'A' + 12);   // the divider
    EXPECT_EQ(at(24, 5).ch, 'A' + 24);   // the bottom row

    ed.text.current_doc = 1;
    // A negative count moves text down, freeing row 1. Row 11 takes row 10's text, and the old row
    // 11 is lost instead of running into the divider.
    scroll_text_window(ed, -1);
    EXPECT_EQ(at(1, 5), (Cell{' ', 0x03}));
    EXPECT_EQ(at(11, 5).ch, 'A' + 10);
    EXPECT_EQ(at(0, 5).ch, 'A');
    EXPECT_EQ(at(12, 5).ch, 'A' + 12);
}

TEST_F(ScreenOutputTest, BeepIsSilentWithBeepOffAndWaitsForNoTick) {
    // These ticks are only queued. A beep that waited would use some up, which ticks() and
    // script_done() would show.
    p.advance(5);
    ed.settings.beep_off = 0xFF;
    beep(ed);
    EXPECT_EQ(p.beeps(), 0);
    EXPECT_EQ(p.ticks(), 0u);
    EXPECT_FALSE(p.script_done());

    ed.settings.beep_off = 0;
    beep(ed);
    EXPECT_EQ(p.beeps(), 1);
}

TEST_F(ScreenOutputTest, WaitTicksCountsClockTicks) {
    p.advance(40);
    wait_tick(ed);
    EXPECT_EQ(p.ticks(), 1u);
    wait_ticks_36(ed);
    // The count is cumulative: one tick from the first wait plus 36 from the second, leaving three
    // of the 40 unused.
    EXPECT_EQ(p.ticks(), 37u);
}

TEST_F(ScreenOutputTest, InitDisplayChoosesTheTextModeForTheAdapter) {
    fill_screen();
    ed.settings.display_color = 30;
    init_display(ed);
    EXPECT_EQ(ed.screen.screen_mode, VIDEO_MODE_COLOR);
    EXPECT_EQ(ed.screen.adapter_class, AdapterClass::Vga);
    EXPECT_FALSE(ed.screen.video_segment_is_mono);
    // Start-up puts the scheme back to 0, so a colour chosen before this call does not survive it.
    EXPECT_EQ(ed.settings.display_color, 0);
    EXPECT_FALSE(p.hw_cursor_visible());
    EXPECT_EQ(at(10, 10), (Cell{' ', 0x07}));

    HeadlessPlatform mono;
    // The adapter is set before init_display, which picks the video mode from it.
    mono.set_adapter(AdapterClass::Mono);
    Editor med(mono);
    init_display(med);
    EXPECT_EQ(med.screen.screen_mode, VIDEO_MODE_MONO);
    EXPECT_EQ(mono.video_mode(), VIDEO_MODE_MONO);
    EXPECT_TRUE(med.screen.video_segment_is_mono);
    restore_display(med);
    EXPECT_EQ(mono.video_mode(), med.screen.initial_screen_mode);
}

}  // namespace
}  // namespace tdx
