// The type font file and the cells drawn from it on the graphics screen.
#include "screen/display_modes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/headless_platform.h"
#include "editor/editor.h"

namespace tdx {
namespace {

// A font file of `size` bytes whose every byte tells the set it belongs to:
// 0x11 in the first set, 0x22 in the second, 0x33 beyond.
std::vector<std::uint8_t> marked_font(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = i < FONT_SET_SIZE ? 0x11 : i < 2 * FONT_SET_SIZE ? 0x22 : 0x33;
    return bytes;
}

TEST(LoadTypeFont, FileSizeAndCodePageChooseTheSet) {
    struct Case {
        std::size_t size;
        int code_page;
        bool present;
        std::uint8_t set_mark;
        std::size_t kept;
    };
    const Case cases[] = {
        {0, 437, false, 0, 0},
        {10239, 850, false, 0, 0},                // shorter than one set: absent
        {10240, 850, true, 0x11, 10240},          // one set, whatever the code page
        {10400, 850, true, 0x11, 10400},          // not yet two sets: used whole
        {20479, 850, true, 0x11, 20479},
        {20480, 437, true, 0x11, 10240},
        {20480, 850, true, 0x22, 10240},
        {30000, 850, true, 0x22, 10240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, code page " << c.code_page);
        HeadlessPlatform p;
        Editor ed(p);
        const std::vector<std::uint8_t> file = marked_font(c.size);
        EXPECT_EQ(load_type_font(ed, file, c.code_page), c.kept);
        EXPECT_EQ(ed.screen.font_present, c.present);
        if (c.present) {
            EXPECT_EQ(ed.screen.font.front(), c.set_mark);
            EXPECT_EQ(ed.screen.font.back(), c.set_mark);
        }
    }
}

TEST(LoadTypeFont, AbsentFileClearsAnEarlierFont) {
    HeadlessPlatform p;
    Editor ed(p);
    load_type_font(ed, marked_font(FONT_SET_SIZE), 437);
    load_type_font(ed, marked_font(100), 437);
    EXPECT_FALSE(ed.screen.font_present);
    EXPECT_EQ(ed.screen.font[0], 0);
}

TEST(TypeFontFile, ShippedFileHoldsBothSets) {
    std::ifstream in(std::string(TANDRIX_SOURCE_DIR) + "/data/TANDRIX.FON", std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 2 * FONT_SET_SIZE);
    HeadlessPlatform p;
    Editor ed(p);
    load_type_font(ed, bytes, 437);
    // 0xDB is the full block in both code pages; the space is blank.
    for (int y = 0; y < 8; ++y) EXPECT_EQ(small_glyph(ed.screen, 0xDB)[y], 0xFF);
    for (int y = 0; y < 16; ++y) EXPECT_EQ(large_glyph_row(ed.screen, 0xDB, y), 0xFFFF);
    for (int y = 0; y < 16; ++y) EXPECT_EQ(large_glyph_row(ed.screen, ' ', y), 0);
    // 0x9B is a cent sign in code page 437 and an o with a stroke in 850.
    const std::array<std::uint8_t, 10240> first = ed.screen.font;
    load_type_font(ed, bytes, 850);
    EXPECT_NE(std::vector<std::uint8_t>(first.begin() + 0x9B * 8, first.begin() + 0x9C * 8),
              std::vector<std::uint8_t>(ed.screen.font.begin() + 0x9B * 8, ed.screen.font.begin() + 0x9C * 8));
    EXPECT_EQ(first[0x41 * 8 + 3], ed.screen.font[0x41 * 8 + 3]);  // 'A' alike
}

class GraphicsCellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ed.screen.screen_mode = VIDEO_MODE_GRAPHICS;
        p.set_video_mode(VIDEO_MODE_GRAPHICS);
        // Glyph 'A': small rows 0x81, 0x42, ...; large rows 0x8001 + y.
        for (int y = 0; y < 8; ++y) ed.screen.font['A' * 8 + y] = std::uint8_t(0x80 >> y | 0x01 << y);
        for (int y = 0; y < 16; ++y) {
            const std::uint16_t row = std::uint16_t(0x8000 | y);
            ed.screen.font[LARGE_GLYPHS_OFFSET + 'A' * 32 + y * 2] = std::uint8_t(row & 0xFF);
            ed.screen.font[LARGE_GLYPHS_OFFSET + 'A' * 32 + y * 2 + 1] = std::uint8_t(row >> 8);
        }
        p.graphics.bytes.fill(0x5A);  // old pixels that every cell must replace
    }
    std::uint8_t byte_at(int x, int y) const { return p.graphics.bytes[y * 80 + x / 8]; }

    HeadlessPlatform p;
    Editor ed{p};
};

TEST_F(GraphicsCellTest, SmallCellIsInvertedForRolesWithBlackForeground) {
    struct Case {
        ColorRole role;
        bool inverted;
    };
    const Case cases[] = {
        {ColorRole::Box, true},      {ColorRole::Text, false},        {ColorRole::Highlight, true},
        {ColorRole::Error, false},   {ColorRole::Status, true},       {ColorRole::Selected, false},
        {ColorRole::HotLetter, false}, {ColorRole::HotSelected, true}, {ColorRole::Unused9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.role));
        put_cell(ed, ScreenPos{2, 3}, 'A', c.role);
        for (int y = 0; y < 8; ++y) {
            const std::uint8_t glyph = ed.screen.font['A' * 8 + y];
            EXPECT_EQ(byte_at(24, 16 + y), c.inverted ? std::uint8_t(~glyph) : glyph) << y;
        }
        EXPECT_EQ(ed.screen.pointer_exclusion_top, 16);
    }
    EXPECT_EQ(byte_at(16, 16), 0x5A);  // the neighbours stay
    EXPECT_EQ(byte_at(24, 24), 0x5A);
}

TEST_F(GraphicsCellTest, LargeCellIsPlacedByTheLargeGridAndInvertedForEvenRoles) {
    ed.screen.large_cell = true;
    put_cell(ed, ScreenPos{1, 0}, 'A', ColorRole::Text);
    for (int y = 0; y < 16; ++y) {
        EXPECT_EQ(byte_at(8, 12 + y), 0x80) << y;
        EXPECT_EQ(byte_at(16, 12 + y), y) << y;
    }
    EXPECT_EQ(byte_at(0, 12), 0x5A);
    EXPECT_EQ(byte_at(8, 11), 0x5A);
    EXPECT_EQ(byte_at(8, 28), 0x5A);
    EXPECT_EQ(ed.screen.pointer_exclusion_top, 12);

    put_cell(ed, ScreenPos{11, 38}, 'A', ColorRole::Highlight);  // the last large cell
    EXPECT_EQ(byte_at(616, 172), 0x7F);
    EXPECT_EQ(byte_at(624, 187), 0xF0);
    EXPECT_EQ(byte_at(632, 172), 0x5A);

    const GraphicsMemory before = p.graphics;
    put_cell(ed, ScreenPos{0, 0}, 'A', ColorRole::Text);    // above the large rows
    put_cell(ed, ScreenPos{12, 0}, 'A', ColorRole::Text);   // below them
    put_cell(ed, ScreenPos{1, 39}, 'A', ColorRole::Text);   // right of them
    EXPECT_EQ(p.graphics.bytes, before.bytes);
}

TEST_F(GraphicsCellTest, ClearScreenBlanksTheBitmapBlack) {
    set_output_pos(ed, ScreenPos{5, 5});
    clear_screen(ed);
    for (std::uint8_t b : p.graphics.bytes) ASSERT_EQ(b, 0x00);
    EXPECT_EQ(ed.screen.output_pos, (ScreenPos{0, 0}));
}

TEST_F(GraphicsCellTest, ShadowsAreShadeCharactersWhateverTheScheme) {
    ed.settings.display_color = 10;
    ed.screen.font[0xB1 * 8] = 0xAA;
    ed.screen.box = BoxRect{2, 2, 6, 4};
    draw_box(ed, BoxStyle::Single);
    EXPECT_EQ(byte_at(7 * 8, 3 * 8), 0xAA);  // role 1: not inverted
    EXPECT_EQ(byte_at(3 * 8, 5 * 8), 0xAA);
}

TEST_F(GraphicsCellTest, ScrollMovesLargeRowsOfTheWindowBySixteenPixels) {
    ed.doc().video_mode = VIDEO_MODE_GRAPHICS;
    ed.screen.screen_layout = ScreenLayout::LargeType;
    ed.screen.large_cell = true;
    put_cell(ed, ScreenPos{2, 0}, 'A', ColorRole::Text);
    ed.screen.large_cell = false;
    scroll_text_window(ed, 1);
    for (int y = 0; y < 16; ++y) EXPECT_EQ(byte_at(16, 12 + y), y) << y;  // now on large row 1
    EXPECT_EQ(byte_at(0, 12), 0x5A);     // x 0-7 is outside the window
    EXPECT_EQ(byte_at(8, 188), 0x5A);    // so is the band below row 11
    EXPECT_EQ(byte_at(8, 8), 0x5A);      // and the band above row 1
    EXPECT_EQ(byte_at(8, 172), 0x00);    // the freed row 11 (role 1: black)

    // Split, window 2: large rows 7-11 only.
    ed.window.split_screen = true;
    ed.text.current_doc = 2;
    ed.doc().video_mode = VIDEO_MODE_GRAPHICS;
    p.graphics.bytes.fill(0x5A);
    scroll_text_window(ed, -1);
    EXPECT_EQ(byte_at(8, 107), 0x5A);
    EXPECT_EQ(byte_at(8, 108), 0x00);  // freed row 7
    EXPECT_EQ(byte_at(8, 124), 0x5A);
}

}  // namespace
}  // namespace tdx
