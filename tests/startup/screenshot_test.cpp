// A picture of the editing screen for the README: a file in the "Standard"
// colours with the File menu pulled down. Written to docs/ when
// UPDATE_SCREENSHOTS=1, else to a temporary file; the test checks what the
// picture is made from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/png_writer.h"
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
    h.platform().check([&] { h.editor().settings.display_color = 10; });
    h.platform().key({0x4F, 0xE0});  // End: redraws the cursor row in the new colours
    h.platform().alt_key({0x21, 0x00});  // Alt+F
    h.platform().check([&] {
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
