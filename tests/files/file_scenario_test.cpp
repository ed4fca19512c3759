// The file commands through the real editor: start-up with command-line
// names, the keys of the main loop, the dialogs, and exit.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/keys.h"
#include "support/editor_harness.h"

namespace tdx {
namespace {

using test::EditorHarness;

using namespace test::keys;

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(FileScenario, EditAndSaveAFileNamedOnTheCommandLine) {
    EditorHarness h;
    h.write_file("notes.txt", "hello");
    h.platform().type("X");
    h.platform().key(CTRL_S, shift::CTRL);  // the first Save: its dialog, focus on OK
    h.platform().check([&] { EXPECT_NE(h.row(2).find("Save"), std::string::npos) << h.screen(); });
    h.platform().key(ENTER);
    h.platform().key(CTRL_X, shift::CTRL);  // saved: exit asks nothing
    EXPECT_TRUE(h.start_and_run({"notes.txt"}));
    EXPECT_EQ(h.read_file("notes.txt"), "Xhello\x1A");
    EXPECT_EQ(names_in(h.dir()), (std::vector<std::string>{"notes.txt", "support"}));
}

TEST(FileScenario, OpenFromASubdirectoryShowsItsText) {
    EditorHarness h;
    std::filesystem::create_directory(h.dir() + "/sub");
    h.write_file("sub/b.txt", "bee text");
    h.platform().key(CTRL_O, shift::CTRL);
    h.platform().type("sub/b.txt\r");
    h.platform().check([&] {
        EXPECT_EQ(h.text(), "bee text");
        EXPECT_NE(h.screen().find("bee text"), std::string::npos) << h.screen();
        EXPECT_EQ(std::filesystem::current_path().string(), h.dir() + "/sub");
    });
    h.platform().key(CTRL_X, shift::CTRL);
    EXPECT_TRUE(h.start_and_run());
    // A file dialog was used: the editor ends in the directory it started in.
    EXPECT_EQ(std::filesystem::current_path().string(), h.dir());
}

TEST(FileScenario, ExitOffersToSaveUnsavedText) {
    EditorHarness h;
    h.write_file("keep.txt", "kept");
    h.platform().type("!");
    h.platform().key(CTRL_X, shift::CTRL);
    h.platform().check([&] { EXPECT_NE(h.screen().find("This file is not saved.  Save it?"), std::string::npos); });
    h.platform().type("c");  // Cancel: back to editing
    h.platform().key(CTRL_X, shift::CTRL);
    h.platform().type("n");  // No: the text is given up
    EXPECT_TRUE(h.start_and_run({"keep.txt"}));
    EXPECT_EQ(h.read_file("keep.txt"), "kept");
}

}  // namespace
}  // namespace tdx
