// The file commands through the real program in a real terminal (tmux).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace tdx::test {
namespace {

const std::string BINARY = TANDRIX_BINARY;

// The editor, then its exit code on the shell's screen.
std::string editor_line(const std::string& args) {
    return "'" + BINARY + "' " + args + "; echo \"EDITOR-EXIT=$?\"";
}

// With too little memory for the file list, the file dialog of a document
// that has a name opens without one (the document's file is not looked up
// in a list that is not there) and the editor goes on.
TEST(FilesE2e, FileDialogWithoutAListForANamedDocument) {
    ASSERT_TRUE(TmuxSession::available()) << "tmux is required for the end-to-end tests and was not found";
    TmuxSession s("for i in $(seq 10 29); do echo small > f$i.txt; done; head -c 91800 /dev/zero | tr '\\0' 'b' > big.txt; " +
                  editor_line("-n -m 100K big.txt"));
    // The help file beside the program leaves too little room in 100K: it is
    // left out, and start-up says so first.
    ASSERT_TRUE(s.wait_for_text("Out of memory. Can't load Help file.")) << s.capture();
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("big.txt")) << s.capture();
    s.send_text("typed");
    ASSERT_TRUE(s.wait_for_text("typedbbb")) << s.capture();
    for (const char* item : {"m", "a"}) {  // Merge, Save As
        SCOPED_TRACE(item);
        s.send_keys({"F10"});
        s.send_keys({"Enter"});
        ASSERT_TRUE(s.wait_for_text("Exit                     Ctrl+X")) << s.capture();
        s.send_keys({item});
        ASSERT_TRUE(s.wait_for_text("Not enough memory to create file list.")) << s.capture();
        s.send_keys({"Enter"});
        ASSERT_TRUE(s.wait_for_text_gone("Not enough memory to create file list.")) << s.capture();
        s.send_keys({"Escape"});
        ASSERT_TRUE(s.wait_for_text("typedbbb")) << s.capture();
    }
    EXPECT_EQ(s.capture().find("EDITOR-EXIT"), std::string::npos) << "the editor is still running";
    s.send_keys({"C-x"});
    ASSERT_TRUE(s.wait_for_text("This file is not saved.  Save it?")) << s.capture();
    s.send_keys({"n"});
    ASSERT_TRUE(s.wait_for_text("EDITOR-EXIT=0")) << s.capture();
}


// A user who may write the file but not its directory saves in place; a
// file-size limit (ulimit -f) stops the write part way: the message comes,
// and the file keeps every byte of its old contents.
TEST(FilesE2e, InPlaceSaveThatFailsLeavesTheFileWhole) {
    ASSERT_TRUE(TmuxSession::available()) << "tmux is required for the end-to-end tests and was not found";
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: the editor runs as the user nobody, who may write the file but not its directory";
    const std::string old(210000, 'o');
    TmuxSession s("chmod 755 .; mkdir d; chmod 755 d; head -c 210000 /dev/zero | tr '\\0' 'o' > d/f.txt; "
                  "chmod 666 d/f.txt; mkdir sup; chown nobody sup; "
                  "setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=\"$PWD/sup\" "
                  "sh -c 'ulimit -f 100; exec \"$0\" -n -p sup d/f.txt' '" + BINARY + "'; echo \"EDITOR-EXIT=$?\"");
    ASSERT_TRUE(s.wait_for_text("f.txt")) << s.capture();
    s.send_text("x");
    ASSERT_TRUE(s.wait_for_text("xooo")) << s.capture();
    s.send_keys({"C-s"});
    ASSERT_TRUE(s.wait_for_text("Save")) << s.capture();
    s.send_keys({"Enter"});  // the first save shows the dialog, its focus on OK
    ASSERT_TRUE(s.wait_for_text("Not enough room on the disk.")) << s.capture();
    EXPECT_NE(s.capture().find("Retry"), std::string::npos) << s.capture();
    EXPECT_TRUE(read_bytes(s.dir() + "/d/f.txt") == old) << "f.txt keeps its old contents";
    s.send_keys({"c"});
    ASSERT_TRUE(s.wait_for_text_gone("Not enough room on the disk.")) << s.capture();
    s.send_keys({"C-x"});
    ASSERT_TRUE(s.wait_for_text("This file is not saved.  Save it?")) << s.capture();
    s.send_keys({"n"});
    ASSERT_TRUE(s.wait_for_text("EDITOR-EXIT=0")) << s.capture();
    EXPECT_TRUE(read_bytes(s.dir() + "/d/f.txt") == old) << "f.txt keeps its old contents";
}


// A file-size limit fails the write of a save like a full disk: the editor
// is not killed, the old file stays and no half-written new file is left.
TEST(FilesE2e, FileSizeLimitFailsASaveLikeAFullDisk) {
    ASSERT_TRUE(TmuxSession::available()) << "tmux is required for the end-to-end tests and was not found";
    const std::string old(210000, 'o');
    TmuxSession s("head -c 210000 /dev/zero | tr '\\0' 'o' > f.txt; (ulimit -f 100; " + editor_line("-n f.txt") + ")");
    ASSERT_TRUE(s.wait_for_text("f.txt")) << s.capture();
    s.send_text("x");
    ASSERT_TRUE(s.wait_for_text("xooo")) << s.capture();
    s.send_keys({"C-s"});
    ASSERT_TRUE(s.wait_for_text("Save")) << s.capture();
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("Not enough room on the disk.")) << s.capture();
    EXPECT_TRUE(read_bytes(s.dir() + "/f.txt") == old);
    s.send_keys({"c"});
    s.send_keys({"C-x"});
    ASSERT_TRUE(s.wait_for_text("This file is not saved.  Save it?")) << s.capture();
    s.send_keys({"n"});
    ASSERT_TRUE(s.wait_for_text("EDITOR-EXIT=0")) << s.capture();
    for (const auto& e : std::filesystem::directory_iterator(s.dir()))
        EXPECT_EQ(e.path().filename().string().rfind(".tandrix-save-", 0), std::string::npos) << e.path();
}


// Root edits another user's file in a shared (sticky, world-writable)
// directory; meanwhile that user puts a link to a root-only file in its
// place. The save asks, and the root-only file is never written.
TEST(FilesE2e, ALinkPutInPlaceOfTheFileIsNotFollowedBySave) {
    ASSERT_TRUE(TmuxSession::available()) << "tmux is required for the end-to-end tests and was not found";
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: another user (nobody) replaces the file root edits";
    TmuxSession s("chmod 755 .; mkdir sticky; chmod 1777 sticky; echo victim > sticky/victim.txt; "
                  "chown nobody sticky/victim.txt; echo secret > secret.txt; chmod 600 secret.txt; " +
                  editor_line("-n sticky/victim.txt"));
    ASSERT_TRUE(s.wait_for_text("victim.txt")) << s.capture();
    s.send_text("x");
    ASSERT_TRUE(s.wait_for_text("xvictim")) << s.capture();
    const std::string swap = "cd '" + s.dir() + "' && setpriv --reuid=65534 --regid=65534 --clear-groups "
                             "sh -c 'rm sticky/victim.txt && ln -s ../secret.txt sticky/victim.txt'";
    ASSERT_EQ(std::system(swap.c_str()), 0);
    s.send_keys({"C-s"});
    ASSERT_TRUE(s.wait_for_text("Save")) << s.capture();
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("File is now a link elsewhere.  Replace it?")) << s.capture();
    s.send_keys({"n"});
    ASSERT_TRUE(s.wait_for_text_gone("File is now a link elsewhere.")) << s.capture();
    EXPECT_EQ(read_bytes(s.dir() + "/secret.txt"), "secret\n");
    EXPECT_TRUE(std::filesystem::is_symlink(s.dir() + "/sticky/victim.txt"));
    s.send_keys({"C-x"});
    ASSERT_TRUE(s.wait_for_text("This file is not saved.  Save it?")) << s.capture();
    s.send_keys({"n"});
    ASSERT_TRUE(s.wait_for_text("EDITOR-EXIT=0")) << s.capture();
    EXPECT_EQ(read_bytes(s.dir() + "/secret.txt"), "secret\n");
}

}  // namespace
}  // namespace tdx::test
