// A picture of the editing screen for the README: a file in the "Standard"
// colours with the File menu pulled down. Written to docs/ when
// UPDATE_SCREENSHOTS=1, else to a temporary file; the test checks what the
// picture is made from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/png_writer.h"
#include "screen/screen_output.h"
#include "screen/status_line.h"
#include "screen/window_render.h"
#include "text/cursor_movement.h"
#include "support/editor_harness.h"

namespace tdx {
namespace {

TEST(Screenshot, EditingScreenWithTheFileMenu) {
    test::EditorHarness h;
    h.write_file("letter.txt",
                 "Dear Ann,\r\n\r\nThe new editor keeps both of our files in memory at once, shares one "
                 "clipboard between them and saves every byte exactly as it was read.\r\n\r\n"
                 "\tRegards,\r\n\tBen\r\n");
    std::string path;
    h.platform().check([&] {
        // The "Standard" scheme, then the whole screen drawn again in it.
        Editor& ed = h.editor();
        ed.settings.display_color = 10;
        clear_screen(ed);
        redraw_windows(ed);
        locate_cursor(ed);
        request_status_refresh(ed);
    });
    h.platform().key({0x4F, 0xE0});  // End
    h.platform().alt_key({0x21, 0x00});  // Alt+F
    h.platform().check([&] {
        // One scheme: the text right of the menu, the status line and the
        // menu bar each in their role's colours of that scheme.
        Editor& ed = h.editor();
        const std::uint8_t text = role_attribute(ed, ColorRole::Text);
        const std::uint8_t highlight = role_attribute(ed, ColorRole::Highlight);
        for (int row = 1; row <= 23; ++row)
            for (int col = 40; col <= 77; ++col) {
                const std::uint8_t a = h.attr(row, col);
                ASSERT_TRUE(a == text || a == highlight) << "row " << row << " col " << col << ": " << int(a);
            }
        EXPECT_EQ(h.attr(24, 20), role_attribute(ed, ColorRole::Status));
        EXPECT_EQ(h.attr(0, 60), role_attribute(ed, ColorRole::Box));
        const char* update = std::getenv("UPDATE_SCREENSHOTS");
        test::TempDir tmp;
        path = update && std::string(update) == "1" ? std::string(TANDRIX_SOURCE_DIR) + "/docs/editing.png"
                                                    : tmp.file("editing.png");
        EXPECT_NE(h.screen().find("Save As..."), std::string::npos) << h.screen();
        EXPECT_NE(h.screen().find("files in memory at once"), std::string::npos) << h.screen();
        ASSERT_TRUE(write_screen_png(h.platform(), h.editor().screen, path));
        EXPECT_GT(std::filesystem::file_size(path), 1000u);
    });
    h.start_and_run({"letter.txt"});
    EXPECT_FALSE(path.empty());
}

}  // namespace
}  // namespace tdx
