// View Layout and Print To Display through the real main loop: the frames,
// page numbers and dots on the graphics screen, paging through a document,
// the text screen with its rules, and the pictures for the documentation
// (written to docs/ when UPDATE_SCREENSHOTS=1).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/png_writer.h"
#include "print/layout_view.h"
#include "support/editor_harness.h"
#include "support/keys.h"

namespace tdx {
namespace {

constexpr KeyEvent CTRL_V{0x2F, 0x16};
constexpr KeyEvent KEY_X{0x2D, 'x'};

struct GeometryCase {
    int page_width, page_length;
    LayoutGeometry want;
};

TEST(LayoutGeometry, ScaleFramesAndTop) {
    const GeometryCase cases[] = {
        {85, 66, {2, 171, 3, 36}},
        {85, 86, {1, 86, 7, 59}},
        {85, 250, {1, 86, 7, -23}},  // taller than the screen: the top is above it
        {250, 10, {2, 501, 1, 92}},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.page_length);
        Settings s;
        s.page_width = std::uint8_t(c.page_width);
        s.page_length = std::uint8_t(c.page_length);
        const LayoutGeometry g = layout_geometry(s);
        EXPECT_EQ(g.scale, c.want.scale);
        EXPECT_EQ(g.frame_width, c.want.frame_width);
        EXPECT_EQ(g.frames_per_screen, c.want.frames_per_screen);
        EXPECT_EQ(g.frame_top, c.want.frame_top);
    }
}

// A letter of about three printed pages.
std::string letter() {
    std::string s =
        "TANDRIX TRADING COMPANY\r\n12 Harbour Road\r\nPortsmouth\r\n\r\n3 March\r\n\r\nDear Ms Ellison,\r\n\r\n";
    const char* paragraphs[] = {
        "Thank you for your letter of last week and for the samples of the new paper, which arrived in good "
        "order. We have tried them on both of our printers and the results are very pleasing.",
        "As you asked, we set out below the quantities we expect to need over the coming year. The figures "
        "are estimates only, but they rest on the orders of the last three years and should not be far out.",
        "We would be glad to hear whether you can supply the heavier paper in the same sizes, and at what "
        "price, since several of our customers have asked for it for their letterheads and reports.",
    };
    for (int i = 0; i < 12; ++i) s += std::string(paragraphs[i % 3]) + "\r\n\r\n";
    s += "\tYours sincerely,\r\n\r\n\r\n\tBen Carter\r\n\tPURCHASING\r\n";
    return s;
}

std::string numbered(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += "Line " + std::to_string(i) + "\r\n";
    return s;
}

std::string picture_path(const test::TempDir& tmp, const std::string& name) {
    const char* update = std::getenv("UPDATE_SCREENSHOTS");
    return update && std::string(update) == "1" ? std::string(TANDRIX_SOURCE_DIR) + "/docs/" + name : tmp.file(name);
}

int dots_in_row(const GraphicsMemory& g, int y, int x0, int x1) {
    int n = 0;
    for (int x = x0; x <= x1; ++x) n += g.pixel(x, y) ? 1 : 0;
    return n;
}

TEST(ViewLayout, ThreeFramesWithPageNumbersThenAFreshScreenForTheFourthPage) {
    test::EditorHarness h;
    std::string text;
    for (int i = 1; i <= 170; ++i) text += i % 2 ? "CAPITALS 123\r\n" : "small letters.\r\n";
    h.write_file("pages.txt", text);
    HeadlessPlatform& p = h.platform();
    const GraphicsMemory& g = p.graphics;
    p.key(CTRL_V);
    p.check([&] {
        EXPECT_EQ(p.video_mode(), VIDEO_MODE_GRAPHICS);
        // The frames: top edge at 36 (513 pixels and the last side's first),
        // bottom at 36 + 132 + 1, sides every 171 pixels.
        EXPECT_EQ(dots_in_row(g, 36, 0, 639), 514);
        EXPECT_EQ(dots_in_row(g, 169, 0, 639), 513);
        for (int x : {0, 171, 342, 513}) EXPECT_TRUE(g.pixel(x, 100)) << x;
        // Page numbers on text row 3 at columns 10, 32, 53 (glyph cells of 8 x 8).
        for (int col : {10, 32, 53}) {
            int ink = 0;
            for (int y = 24; y < 32; ++y) ink += dots_in_row(g, y, col * 8, col * 8 + 7);
            EXPECT_GT(ink, 0) << col;
        }
        // Line 1 (capitals) is a bar two pixels high, line 2 (small letters) one.
        const int x = 1 + 10 * 2;  // the left margin
        const int y1 = 36 + 6 * 2 - 1 + 1 * 2, y2 = 36 + 6 * 2 - 1 + 2 * 2;
        EXPECT_TRUE(g.pixel(x, y1) && g.pixel(x, y1 + 1));
        EXPECT_FALSE(g.pixel(x, y2));
        EXPECT_TRUE(g.pixel(x, y2 + 1));
    });
    p.key(KEY_X);  // the fourth page waits for a key
    p.check([&] {
        EXPECT_TRUE(g.pixel(1 + 20, 36 + 11 + 2));  // its first line in the first frame
        EXPECT_FALSE(g.pixel(171 + 1 + 20, 36 + 11 + 2));  // the other frames are empty
    });
    p.key(KEY_X);  // the end of the text
    p.check([&] { EXPECT_EQ(p.video_mode(), VIDEO_MODE_COLOR); });
    h.start_and_run({"pages.txt"});
    EXPECT_TRUE(p.script_done());
    EXPECT_FALSE(h.editor().doc().modified);
}

TEST(ViewLayout, PagesTallerThanTheScreenAreClippedToIt) {
    test::EditorHarness h;
    h.write_file("tall.txt", numbered(400));
    HeadlessPlatform& p = h.platform();
    p.check([&] {
        h.editor().settings.page_length = 250;  // the frames start above the screen
        h.editor().settings.bottom_margin = 0;
    });
    p.key(CTRL_V);
    p.check([&] {
        EXPECT_EQ(layout_geometry(h.editor().settings).frame_top, -23);
        EXPECT_TRUE(p.graphics.pixel(0, 199));  // a frame's side runs off the bottom
    });
    for (int i = 0; i < 4; ++i) p.key(KEY_X);
    h.start_and_run({"tall.txt"});
    EXPECT_TRUE(p.script_done());
}

TEST(ViewLayout, IsNotAvailableOnAMonochromeDisplay) {
    test::EditorHarness h;
    HeadlessPlatform& p = h.platform();
    p.set_adapter(AdapterClass::Mono);
    p.key(CTRL_V);
    std::string screen;
    p.check([&] { screen = h.screen(); });
    p.key(test::keys::ENTER);
    h.start_and_run();
    EXPECT_NE(screen.find("Not available with mono."), std::string::npos) << screen;
    EXPECT_EQ(p.video_mode(), VIDEO_MODE_MONO);
}

TEST(ViewLayout, APictureOfALetter) {
    test::EditorHarness h;
    test::TempDir tmp;
    h.write_file("letter.txt", letter());
    std::string path = picture_path(tmp, "view_layout.png");
    h.platform().key(CTRL_V);
    h.platform().check([&] { ASSERT_TRUE(write_screen_png(h.platform(), h.editor().screen, path)); });
    h.platform().key(test::keys::ESC);
    h.start_and_run({"letter.txt"});
    EXPECT_GT(std::filesystem::file_size(path), 500u);
}

TEST(PrintToDisplay, RulesBetweenPagesContinuedPartsAndAFullScreenWaits) {
    test::EditorHarness h;
    h.write_file("wide.txt", std::string(100, 'w') + "\r\nshort\r\n");
    HeadlessPlatform& p = h.platform();
    p.check([&] {
        Settings& s = h.editor().settings;
        s.left_margin = 0;
        s.right_margin = 0;
        s.page_width = 100;  // a net width of 100: a full line takes two rows
        s.page_length = 4;
        s.top_margin = 0;
        s.bottom_margin = 0;
    });
    p.alt_key({0x19, 0});  // Alt+P
    p.type("d");
    p.advance(10);
    p.check([&] {
        EXPECT_EQ(h.row_text(0, 0, 14), "Display Mode:  ");
        EXPECT_EQ(h.row_text(1, 34, 42), "─ Page 1 ");
        EXPECT_EQ(h.row_text(2, 0, 2), "www");
        EXPECT_EQ(h.row_text(3, 0, 19), std::string(20, 'w'));
        EXPECT_EQ(h.attr(3, 0), role_attribute(h.editor(), ColorRole::Highlight));
        EXPECT_EQ(h.attr(2, 0), role_attribute(h.editor(), ColorRole::Text));
        EXPECT_EQ(h.row_text(4, 0, 4), "short");
    });
    p.key(test::keys::ESC);
    h.start_and_run({"wide.txt"});
    EXPECT_TRUE(p.script_done());
}

TEST(PrintToDisplay, APictureOfALetter) {
    test::EditorHarness h;
    test::TempDir tmp;
    h.write_file("letter.txt", letter());
    std::string path = picture_path(tmp, "print_to_display.png");
    h.platform().alt_key({0x19, 0});
    h.platform().type("d");
    h.platform().advance(40);
    h.platform().check([&] {
        EXPECT_NE(h.screen().find("Page 1"), std::string::npos) << h.screen();
        ASSERT_TRUE(write_screen_png(h.platform(), h.editor().screen, path));
    });
    h.platform().key(test::keys::ESC);
    h.start_and_run({"letter.txt"});
    EXPECT_GT(std::filesystem::file_size(path), 500u);
}

}  // namespace
}  // namespace tdx
