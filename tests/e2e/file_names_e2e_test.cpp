// UTF-8 file names through the real program in a real terminal: the Open
// dialog lists café.txt by its letters, and a name typed into Save As is the
// name the file gets, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor_command.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace tdx::test {
namespace {

TEST(FileNamesE2e, OpenListsAUtf8NameAndSaveAsTakesOneTyped) {
    ASSERT_TRUE(TmuxSession::available()) << "tmux is required for the end-to-end tests and was not found";
    TmuxSession s("printf hello > \"$(printf 'caf\\303\\251.txt')\"; " + editor_command("-n"));
    ASSERT_TRUE(s.wait_for_text("Untitled")) << s.capture();
    s.send_keys({"C-o"});
    ASSERT_TRUE(s.wait_for_text("caf\xc3\xa9.txt")) << s.capture();
    // Its row in the file list (22 cells, 23 bytes): the name, then the size in
    // the list's last column.
    const std::string screen = s.capture();
    const std::size_t at = screen.find("caf\xc3\xa9.txt");
    EXPECT_EQ(screen.substr(at, screen.find('\n', at) - at).substr(0, 23), "caf\xc3\xa9.txt             5") << screen;
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text_gone("Directory:")) << s.capture();

    // Save the untitled text: the dialog's name field has the focus.
    s.send_text("x");
    s.send_keys({"C-s"});
    ASSERT_TRUE(s.wait_for_text("Directory:")) << s.capture();
    s.send_text("\xe6\x97\xa5\xe6\x9c\xac-\xc3\xa9.txt");
    ASSERT_TRUE(s.wait_for_text("File Name: \xe6\x97\xa5\xe6\x9c\xac-\xc3\xa9.txt")) << s.capture();
    s.send_keys({"Enter"});  // the name is taken, the focus goes to OK
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text_gone("Directory:")) << s.capture();
    ASSERT_TRUE(s.wait_for_text("\xe6\x97\xa5\xe6\x9c\xac-\xc3\xa9.txt")) << "the status line shows it\n" << s.capture();
    s.send_keys({"C-x"});
    ASSERT_TRUE(s.wait_for_text("EDITOR-EXIT=0")) << s.capture();
    EXPECT_TRUE(std::filesystem::exists(s.dir() + "/\xe6\x97\xa5\xe6\x9c\xac-\xc3\xa9.txt"));
    EXPECT_EQ(read_bytes(s.dir() + "/\xe6\x97\xa5\xe6\x9c\xac-\xc3\xa9.txt").substr(0, 1), "x");
}

}  // namespace
}  // namespace tdx::test
