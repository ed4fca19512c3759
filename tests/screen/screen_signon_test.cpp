// The sign-on box, its wait, and the screen picture written from it.
#include "screen/signon.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/code_page.h"
#include "platform/headless_platform.h"
#include "support/png_writer.h"
#include "screen/screen_output.h"
#include "editor/editor.h"
#include "support/temp_dir.h"

namespace tdx {
namespace {

// Tests the sign-on box on the headless platform, then the PNG written from a screen, by decoding
// the file again and looking at its pixels. The box call blocks until its ticks run out or a key
// waits, so the tests queue clock ticks and input before making it. Text is compared through the
// cell grid and pictures through read_png, which gives an empty picture on failure. The tests
// therefore assert the size before they read a pixel.
std::string cells(const Platform& p, int row, int col, int n) {
    std::string out;
    for (int c = col; c < col + n; ++c) out += code_page_to_utf8(p.text.at(row, c).ch);
    return out;
}

// A PNG read back as RGB, empty when the file is not a valid PNG.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    // Rows are packed without padding, three bytes to a pixel: in a 640-wide picture (5, 14)
    // starts at byte (14 * 640 + 5) * 3 = 26895. There is no bounds check.
    std::array<std::uint8_t, 3> pixel(int x, int y) const {
        const std::size_t at = (std::size_t(y) * width + x) * 3;
        return {rgb[at], rgb[at + 1], rgb[at + 2]};
    }
};

Picture read_png(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Picture pic;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return pic;
    // The format must be chosen before the buffer is sized, since PNG_IMAGE_SIZE depends on it;
    // libpng then converts whatever the file holds to RGB.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    // Decoding goes into a local buffer, so a failure here still returns a picture with zero size.
    // The row stride of 0 asks for the packed rows that pixel() relies on.
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return pic;
    pic.width = int(image.width);
    pic.height = int(image.height);
    pic.rgb = std::move(rgb);
    return pic;
}

class SignOnTest : public ::testing::Test {
protected:
    // Start-up clears the screen and selects scheme 0, which the attributes and colours expected
    // below depend on.
    void SetUp() override { init_display(ed); }
    HeadlessPlatform p;
    Editor ed{p};
};

TEST_F(SignOnTest, DrawsTheBoxAndCentresTheProductLineOnTheScreen) {
    p.advance(36);
    show_signon_box(ed);
    // The line glyph is several bytes in UTF-8, so std::string's repeat constructor cannot build
    // the edge and a loop does. The box spans columns 20 to 58: two corners and 37 line cells.
    EXPECT_EQ(cells(p, 8, 20, 39), "╔" + [] {
        std::string s;
        for (int i = 0; i < 37; ++i) s += "═";
        return s;
    }() + "╗");
    EXPECT_EQ(cells(p, 12, 58, 2), "╝▒");
    EXPECT_EQ(cells(p, 9, 29, 21), " Tandrix Editor 3.5a ");
    EXPECT_EQ(p.text.at(9, 30).attr, 0x70);
    // The banner line sits inside the frame, centred on the screen too.
    const std::string banner = cells(p, 10, 21, 37);
    const std::size_t first = banner.find_first_not_of(' ');
    const std::size_t last = banner.find_last_not_of(' ');
    ASSERT_NE(first, std::string::npos);
    // The two offsets plus 21 are the screen columns of the first and last glyph. Centred on
    // column 39 they add up to 78; a difference of one is allowed because a text of even length
    // cannot be centred exactly.
    EXPECT_LE(int(first) + 21 + int(last) + 21 - 78, 1);
    EXPECT_GE(int(first) + 21 + int(last) + 21 - 78, -1);
    EXPECT_EQ(cells(p, 13, 21, 38), [] {
        std::string s;
        for (int i = 0; i < 38; ++i) s += "▒";
        return s;
    }());
}

TEST_F(SignOnTest, WaitEndsAfter36TicksWithoutAKey) {
    p.advance(50);
    show_signon_box(ed);
    // Fourteen of the 50 queued ticks must be left over: the wait stops by itself.
    EXPECT_EQ(p.ticks(), 36u);
}

TEST_F(SignOnTest, WaitingKeyEndsTheWaitAndStaysQueued) {
    p.advance(3);
    p.event(InputEvent::make_mouse(MouseState{8, 8, false}));  // not a key: the wait goes on
    p.key(KeyEvent{0x1E, 'a'});
    p.advance(50);
    show_signon_box(ed);
    // Three ticks came before the key in the script, and none after it may be used.
    EXPECT_EQ(p.ticks(), 3u);
    ASSERT_TRUE(p.key_waiting());
    EXPECT_EQ(p.read_key(), (KeyEvent{0x1E, 'a'}));
}

TEST_F(SignOnTest, ScreenPictureIsAValidPngWithGlyphsAndColours) {
    p.advance(36);
    show_signon_box(ed);
    test::TempDir tmp;
    // The picture goes to a temporary directory unless the variable is exactly "1", which rewrites
    // the one in the source tree. The first getenv guards the second, since a std::string must not
    // be built from a null pointer.
    const bool update = std::getenv("UPDATE_SCREENSHOTS") && std::string(std::getenv("UPDATE_SCREENSHOTS")) == "1";
    const std::string path = update ? std::string(TANDRIX_SOURCE_DIR) + "/docs/signon.png" : tmp.file("signon.png");
    if (update) std::filesystem::create_directories(std::string(TANDRIX_SOURCE_DIR) + "/docs");
    ASSERT_TRUE(write_screen_png(p, ed.screen, path));

    const Picture pic = read_png(path);
    ASSERT_EQ(pic.width, 640);
    ASSERT_EQ(pic.height, 25 * 16);
    const std::array<std::uint8_t, 3> black{0, 0, 0};
    const std::array<std::uint8_t, 3> grey{0xAA, 0xAA, 0xAA};
    // The 'T' of the product line, role 0 (black on grey): both colours appear.
    int ink = 0;
    int ground = 0;
    // Character cells are 8 by 16 pixels, so row 9, column 30 covers y 144 to 159 and x 240 to
    // 247.
    for (int y = 9 * 16; y < 10 * 16; ++y)
        for (int x = 30 * 8; x < 31 * 8; ++x) {
            if (pic.pixel(x, y) == black) ++ink;
            if (pic.pixel(x, y) == grey) ++ground;
        }
    EXPECT_GT(ink, 8);
    EXPECT_GT(ground, 8);
    // The two colours must fill all 128 pixels of the cell, which rules out blended shades.
    EXPECT_EQ(ink + ground, 8 * 16);
    EXPECT_EQ(pic.pixel(0, 0), black);  // the cleared screen, role 1: grey on black, blank
}

TEST(ScreenPng, GraphicsModeIsTheBitmapWithDoubledRows) {
    HeadlessPlatform p;
    Editor ed(p);
    // Setting the mode directly is enough to make the writer use the bitmap instead of the text
    // cells.
    ed.screen.screen_mode = VIDEO_MODE_GRAPHICS;
    p.graphics.set_pixel(5, 7, true);
    test::TempDir tmp;
    ASSERT_TRUE(write_screen_png(p, ed.screen, tmp.file("g.png")));
    const Picture pic = read_png(tmp.file("g.png"));
    ASSERT_EQ(pic.width, 640);
    ASSERT_EQ(pic.height, 400);
    const std::array<std::uint8_t, 3> white{0xFF, 0xFF, 0xFF};
    // Bitmap row 7 becomes picture rows 14 and 15, and 16 already belongs to row 8. Columns are
    // not doubled, so x stays 5.
    EXPECT_EQ(pic.pixel(5, 14), white);
    EXPECT_EQ(pic.pixel(5, 15), white);
    EXPECT_NE(pic.pixel(5, 16), white);
    EXPECT_NE(pic.pixel(6, 14), white);
}

TEST(ScreenPng, UnwritablePathIsReported) {
    HeadlessPlatform p;
    Editor ed(p);
    EXPECT_FALSE(write_screen_png(p, ed.screen, "/nonexistent-dir/x.png"));
}

}  // namespace
}  // namespace tdx
