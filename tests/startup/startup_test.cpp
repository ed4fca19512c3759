// Start-up and shutdown through the real start-up on the headless platform.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/keys.h"
#include "support/editor_harness.h"

namespace tdx {
namespace {

using test::EditorHarness;

using namespace test::keys;

// The harness puts "-n", "-p" and the support directory in front of these words, so the editor
// sees six, with the file name last.
TEST(StartUp, NamesAfterAnySwitchAreLoadedAndUnknownSwitchesIgnored) {
    EditorHarness h;
    h.write_file("a.txt", "alpha");
    ASSERT_TRUE(h.start({"/x", "-q", "a.txt"}));
    EXPECT_EQ(h.text(), "alpha");
    EXPECT_EQ(h.editor().doc().file_name, "a.txt");
    EXPECT_FALSE(h.editor().doc().untitled);
    EXPECT_FALSE(h.editor().doc().modified);
}

TEST(StartUp, TwoNamesFillBothDocumentsWithFileOneCurrent) {
    EditorHarness h;
    h.write_file("a.txt", "one");
    h.write_file("b.txt", "two");
    ASSERT_TRUE(h.start({"a.txt", "b.txt"}));
    // Documents are numbered from 1 here, in current_doc as in text_of.
    EXPECT_EQ(h.editor().text.current_doc, 1);
    EXPECT_TRUE(h.editor().window.split_screen);
    EXPECT_EQ(h.editor().text.text_of(1), "one");
    EXPECT_EQ(h.editor().text.text_of(2), "two");
}

TEST(StartUp, AFirstNameThatFailsStopsTheSecond) {
    EditorHarness h;
    // The first name is an existing directory, so it cannot be loaded as a file.
    std::filesystem::create_directory(h.dir() + "/sub");
    h.write_file("b.txt", "two");
    std::string shown;
    // The check and the key are queued before start(), because the message box waits inside
    // start-up. The check stands before the key, so it copies the screen while the box is still
    // up.
    h.platform().check([&] { shown = h.screen(); });
    h.platform().key({0x1C, 0x0D});  // dismisses the message
    ASSERT_TRUE(h.start({"sub", "b.txt"}));
    EXPECT_NE(shown.find("Illegal file name."), std::string::npos) << shown;
    EXPECT_TRUE(h.editor().text.file1().untitled);
    EXPECT_FALSE(h.editor().window.split_screen);
    EXPECT_EQ(h.editor().text.text_of(2), "");
}

TEST(StartUp, TooLittleMemoryReportsAndWaitsForAKey) {
    EditorHarness h;
    // start() does not catch ScriptEnded, so the key that ends the wait has to be in the script
    // beforehand.
    h.platform().key({0x1C, 0x0D});
    EXPECT_FALSE(h.start({"-m", "1000"}));
    EXPECT_NE(h.platform().teletype_output().find("Not enough memory or memory allocation error."),
              std::string::npos);
    EXPECT_NE(h.platform().teletype_output().find("Press any key to continue..."), std::string::npos);
    EXPECT_TRUE(h.platform().script_done());  // the key was waited for
}

TEST(StartUp, ConfigurationComesFromTheSupportDirectory) {
    EditorHarness h;
    // Tab width 4 and the "Blue" scheme (60), format line with margins 5,5,80.
    std::string cfg = std::string("\x00\x00\x3C\x20\x04N\x00N\r\n", 10);
    // The literal is split after the hex 10 byte, as "\x101" would be read as one longer escape.
    // The line has 18 characters and is filled with blanks to 40 before its line end. The explicit
    // length 10 above is needed too: without it the string would end at its first zero byte and be
    // empty.
    std::string line = "\x10" "1,5,5,80,3,3,60,2";
    line.resize(40, ' ');
    cfg += line + "\r\n";
    h.write_file(h.support_dir() + "/TANDRIX.CFG", cfg);
    ASSERT_TRUE(h.start());
    EXPECT_EQ(h.editor().settings.tab_width, 4);
    EXPECT_EQ(h.editor().settings.display_color, 60);
    EXPECT_EQ(h.editor().settings.left_margin, 5);
    EXPECT_EQ(h.editor().settings.printer_port, 2);
}

// A support file larger than the text memory is never read (not even into a
// buffer of its size): it counts as absent and is reported once, after the
// documents are set up.
TEST(StartUp, SupportFilesTooLargeForTheMemoryAreReportedOnce) {
    EditorHarness h;
    h.write_file(h.support_dir() + "/TANDRIX.CFG", std::string(200 * 1024, 'c'));
    // 64 GB that take no disk space.
    h.write_file(h.support_dir() + "/TANDRIX.HLP", "");
    // 64 << 30 is 2 to the 36th, which does not fit a 32-bit int, hence the 64-bit type.
    std::filesystem::resize_file(h.support_dir() + "/TANDRIX.HLP", std::uint64_t{64} << 30);
    h.write_file("a.txt", "alpha");
    int boxes = 0;
    std::string shown;
    h.platform().check([&] { shown = h.screen(); ++boxes; });
    // There is one key for one box: a second box that waited for a key would find the script used
    // up.
    h.platform().key({0x1C, 0x0D});
    ASSERT_TRUE(h.start({"-m", "80K", "a.txt"}));
    EXPECT_NE(shown.find("Out of memory. Can't load Help file."), std::string::npos) << shown;
    EXPECT_TRUE(h.platform().script_done());
    EXPECT_EQ(h.text(), "alpha");  // start-up went on
    EXPECT_EQ(boxes, 1);
}

TEST(StartUp, TheTypeFontIsFoundBesideTheProgram) {
    EditorHarness h;
    // The support directory is empty in this test. The harness sets the program path inside the
    // source tree's data folder, and the font is picked up from there.
    ASSERT_TRUE(h.start());
    EXPECT_TRUE(h.editor().screen.font_present);
}

TEST(StartUp, SignOnBoxWaitsForAKeyThatIsThenDiscarded) {
    EditorHarness h;
    HeadlessPlatform& p = h.platform();
    p.check([&] {
        EXPECT_NE(h.row(9).find("Tandrix Editor 3.5a"), std::string::npos);
    });
    p.type("q");  // ends the sign-on wait and is thrown away
    p.type("w");
    // With plain set the harness adds no words, so "-n" is absent and the box appears, but "-p"
    // has to be given by hand. Only "w" is left for run(), which ends when the script does.
    EXPECT_TRUE(h.start({"-p", h.support_dir()}, true));
    h.run();
    EXPECT_EQ(h.text(), "w");
}

TEST(StartUp, SignOnBoxEndsByItselfAfter36Ticks) {
    EditorHarness h;
    // 40 ticks are four more than the box waits for, and no key is queued that could end it
    // instead.
    h.platform().advance(40);
    EXPECT_TRUE(h.start({"-p", h.support_dir()}, true));
}

TEST(ShutDown, ExitRestoresTheStartDirectoryOnlyAfterAFileDialog) {
    EditorHarness h;
    h.platform().key(CTRL_X);
    EXPECT_TRUE(h.start_and_run());
    // No file dialog was opened, so the directory must still be the harness's own. This has to be
    // looked at before h is destroyed, since its destructor goes back to the old directory.
    EXPECT_EQ(std::filesystem::current_path().string(), std::filesystem::path(h.dir()).string());
}

}  // namespace
}  // namespace tdx
