// A picture of the help viewer for the documentation: the Find topic of the
// real TANDRIX.HLP, opened by F1 in the Find dialog, in the "Standard"
// colours. Written to docs/ when UPDATE_SCREENSHOTS=1, else to a temporary
// file; the test checks what the picture is made from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/png_writer.h"
#include "support/editor_harness.h"

namespace tdx {
namespace {

TEST(HelpScreenshot, TheFindTopicOverTheText) {
    test::EditorHarness h;
    std::filesystem::copy_file(TANDRIX_HELP_FILE, h.support_dir() + "/TANDRIX.HLP");
    h.write_file("notes.txt", "Find looks from the cursor to the end of the file.\r\n\r\nA tab:\there.\r\n");
    std::string path;
    h.platform().check([&] { h.editor().settings.display_color = 10; });
    h.platform().key({0x21, 0x06});  // Ctrl+F
    h.platform().key({0x3B, 0x00});  // F1
    h.platform().check([&] {
        const char* update = std::getenv("UPDATE_SCREENSHOTS");
        test::TempDir tmp;
        path = update && std::string(update) == "1" ? std::string(TANDRIX_SOURCE_DIR) + "/docs/help.png"
                                                    : tmp.file("help.png");
        EXPECT_NE(h.screen().find("Find (Ctrl+F) looks for a text"), std::string::npos) << h.screen();
        EXPECT_NE(h.row(3).find("Help"), std::string::npos) << h.screen();
        ASSERT_TRUE(write_screen_png(h.platform(), h.editor().screen, path));
        EXPECT_GT(std::filesystem::file_size(path), 1000u);
    });
    h.start_and_run({"notes.txt"});
    EXPECT_FALSE(path.empty());
}

}  // namespace
}  // namespace tdx
