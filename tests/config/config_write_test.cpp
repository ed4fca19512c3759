// Writing TANDRIX.CFG to the support directory: the bytes, the directory made
// on first use, the colour stored in large type, and failures that leave the
// old file as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "config/config_file.h"
#include "files/document_io.h"
#include "platform/headless_platform.h"
#include "editor/editor.h"
#include "support/temp_dir.h"

namespace tdx {
namespace {

namespace fs = std::filesystem;

const std::string DEFAULT_FILE = std::string("\x00\x00\x00\x20\x08\x4E\x00\x4E\r\n", 10) + "\x10" +
                                 "0,10,10,85,6,6,66,1" + std::string(20, ' ') + "\r\n";
// As written while a new document is current: with the final 0x1A a document gets.
const std::string DEFAULT_WRITTEN = DEFAULT_FILE + "\x1A";

struct ConfigWrite : testing::Test {
    test::TempDir dir;
    HeadlessPlatform platform;
    Editor ed{platform};
    ConfigWrite() {
        ed.text.init(1 << 20);
        ed.text.set_up_documents(dir.path(), 3);
    }
    // The "Saving......." pause before each write.
    bool write() {
        platform.advance(4);
        return write_config(ed, write_support_file);
    }
    std::string cfg_path() const { return ed.startup.support_dir + "/TANDRIX.CFG"; }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(ed.startup.support_dir)) names.push_back(e.path().filename());
        return names;
    }
};

TEST_F(ConfigWrite, FirstSaveMakesThePrivateDirectoryAndWritesEverySetting) {
    ed.startup.support_dir = dir.path() + "/config/tandrix";
    ASSERT_TRUE(write());
    EXPECT_EQ(test::read_bytes(cfg_path()), DEFAULT_WRITTEN);
    EXPECT_EQ(fs::status(ed.startup.support_dir).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(entries(), std::vector<std::string>{"TANDRIX.CFG"});

    // Later saves patch the image that was built.
    ed.settings.printer_port = 2;
    ed.settings.left_margin = 0;
    store_general_settings(ed);
    ASSERT_TRUE(write());
    std::string expected = DEFAULT_WRITTEN;
    expected[29] = '2';
    EXPECT_EQ(test::read_bytes(cfg_path()), expected);

    // A current document without a final 0x1A: the file has none either.
    ed.doc().omit_eof_marker = true;
    ASSERT_TRUE(write());
    EXPECT_EQ(test::read_bytes(cfg_path()), expected.substr(0, 52));
}

TEST_F(ConfigWrite, LargeTypeStoresTheUsersSchemeNotTheOneShown) {
    ed.startup.support_dir = dir.path();
    ed.screen.screen_mode = VIDEO_MODE_GRAPHICS;
    ed.settings.display_color = 0;
    ed.screen.saved_display_color = 60;
    ASSERT_TRUE(write());
    EXPECT_EQ(test::read_bytes(cfg_path())[2], char(60));
}

TEST_F(ConfigWrite, AFailedStepLeavesTheOldFileAndNothingElse) {
    ed.startup.support_dir = dir.path();
    for (FileOp op : {FileOp::Create, FileOp::Write, FileOp::Sync, FileOp::Rename}) {
        SCOPED_TRACE(int(op));
        test::write_bytes(cfg_path(), "old");
        platform.files().inject_fault(op, ENOSPC);
        platform.key({0x2E, 'c'});  // Cancel in the Retry/Cancel box
        EXPECT_FALSE(write());
        EXPECT_NE(platform.screen_rows()[4].find("Not enough room on the disk."), std::string::npos);
        platform.files().clear_faults();
        EXPECT_EQ(test::read_bytes(cfg_path()), "old");
        EXPECT_EQ(entries(), std::vector<std::string>{"TANDRIX.CFG"});
    }
    // The image keeps what was stored, so the next try writes it; Retry in
    // the box after a failure writes it too.
    platform.files().inject_fault(FileOp::Write, EIO);
    platform.key({0x13, 'r'});
    ASSERT_TRUE(write());
    EXPECT_EQ(test::read_bytes(cfg_path()), DEFAULT_WRITTEN);
}

TEST_F(ConfigWrite, ALinkedFileStaysALink) {
    ed.startup.support_dir = dir.path() + "/sup";
    fs::create_directory(ed.startup.support_dir);
    test::write_bytes(dir.file("real.cfg"), "old");
    fs::create_symlink(dir.file("real.cfg"), cfg_path());
    ASSERT_TRUE(write());
    EXPECT_TRUE(fs::is_symlink(cfg_path()));
    EXPECT_EQ(test::read_bytes(dir.file("real.cfg")), DEFAULT_WRITTEN);
}

TEST_F(ConfigWrite, NoSupportDirectoryOrOneThatIsAFileFails) {
    EXPECT_FALSE(write());
    test::write_bytes(dir.file("plain"), "x");
    ed.startup.support_dir = dir.file("plain");
    EXPECT_FALSE(write());
    EXPECT_EQ(test::read_bytes(dir.file("plain")), "x");
}

}  // namespace
}  // namespace tdx
