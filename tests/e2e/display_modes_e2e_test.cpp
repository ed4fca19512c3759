// The split screen, large type and the 43/50-line mode in the real program in
// tmux, which shows no pixels: large type arrives as characters read back
// from the graphics screen, each in the top-left cell of its 2 x 2 block.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "editor_command.h"
#include "support/tmux_session.h"

namespace tdx::test {
namespace {


// Switches the editor between its display modes in tmux and checks single rows of the captured
// screen. Each session's command sleeps 0.3 seconds before the editor starts, and write puts the
// files into the session's folder in that gap, so it has to be called straight after the session
// is made. After a mode key the tests wait for text to appear or vanish before they capture,
// because the screen changes some time after the key is sent.
void write(TmuxSession& s, const std::string& name, const std::string& text) {
    FILE* f = std::fopen((s.dir() + "/" + name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

class DisplayE2e : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no session is started without
    // tmux.
    void SetUp() override { ASSERT_TRUE(TmuxSession::available()) << "tmux is required for the end-to-end tests"; }
};

TEST_F(DisplayE2e, LargeTypeShowsTheCharactersInTheirBlocksAndGoesBack) {
    TmuxSession s("sleep 0.3; " + editor_command("-n a.txt"));
    write(s, "a.txt", "Hello world\r\nsecond\r\n");
    ASSERT_TRUE(s.wait_for_text("Hello world")) << s.capture();
    s.send_keys({"C-l"});
    ASSERT_TRUE(s.wait_for_text("e l l o   w o r l d")) << s.capture();
    const std::string large = s.capture();
    // Text starts in column 1 and each character takes two columns, so H is at 1, e at 3, and
    // eleven characters end at column 21. Blocks are two rows high, which puts the second line in
    // row 3.
    EXPECT_EQ(row_of(large, 1).substr(0, 22), " H e l l o   w o r l d") << large;
    EXPECT_EQ(row_of(large, 3).substr(0, 12), " s e c o n d") << large;
    EXPECT_NE(row_of(large, 0).find("File"), std::string::npos) << large;  // small characters stay
    EXPECT_NE(row_of(large, 24).find("a.txt"), std::string::npos) << large;
    s.send_keys({"x"});
    ASSERT_TRUE(s.wait_for_text("x H e l l o")) << s.capture();
    s.send_keys({"C-l"});
    ASSERT_TRUE(s.wait_for_text("xHello world")) << s.capture();
    s.send_keys({"C-x"});
    // The typed x left the file changed, so n answers the question about saving it.
    s.send_keys({"n"});
    EXPECT_GE(s.wait_for_exit(), 0);
}

TEST_F(DisplayE2e, SplitScreenFromTheCommandLineAndCtrlT) {
    TmuxSession s("sleep 0.3; " + editor_command("-n a.txt b.txt"));
    write(s, "a.txt", "alpha\r\n");
    write(s, "b.txt", "bravo\r\n");
    ASSERT_TRUE(s.wait_for_text("bravo")) << s.capture();
    std::string screen = s.capture();
    EXPECT_EQ(row_of(screen, 1).substr(1, 5), "alpha") << screen;
    EXPECT_EQ(row_of(screen, 13).substr(1, 5), "bravo") << screen;
    s.send_keys({"C-t"});
    ASSERT_TRUE(s.wait_for_text_gone("bravo")) << s.capture();
    s.send_keys({"C-t"});
    ASSERT_TRUE(s.wait_for_text("bravo")) << s.capture();
    screen = s.capture();
    EXPECT_NE(row_of(screen, 12).find("File"), std::string::npos) << screen;  // the menu bar above window 2
}

TEST_F(DisplayE2e, FiftyLinesInATallTerminalAndBackToTwentyFive) {
    // The terminal has all 50 rows from the start; only the editor's own mode changes.
    TmuxSession s("sleep 0.3; " + editor_command("-n a.txt"), 80, 50);
    std::string text;
    for (int i = 1; i <= 60; ++i) text += "line" + std::to_string(i) + "\r\n";
    write(s, "a.txt", text);
    ASSERT_TRUE(s.wait_for_text("line23")) << s.capture();
    s.send_keys({"M-u"});
    // The menu text names the change the item will make: On while 25 lines are shown, Off while 50
    // are.
    ASSERT_TRUE(s.wait_for_text("43/50 Lines On")) << s.capture();
    s.send_keys({"4"});
    // Text fills the rows between the menu bar and the bottom row, so line48 in row 48 is the last
    // to fit here, as line23 is with 25 lines.
    ASSERT_TRUE(s.wait_for_text("line48")) << s.capture();
    std::string screen = s.capture();
    EXPECT_NE(row_of(screen, 49).find("a.txt"), std::string::npos) << screen;
    s.send_keys({"M-u"});
    ASSERT_TRUE(s.wait_for_text("43/50 Lines Off")) << s.capture();
    s.send_keys({"4"});
    ASSERT_TRUE(s.wait_for_text_gone("line48")) << s.capture();
    screen = s.capture();
    EXPECT_NE(row_of(screen, 24).find("a.txt"), std::string::npos) << screen;
    // Rows 25 to 49 are no longer used and must hold nothing left over from the tall screen.
    for (int r = 25; r < 50; ++r) EXPECT_EQ(row_of(screen, r).find_first_not_of(' '), std::string::npos) << screen;
}

}  // namespace
}  // namespace tdx::test
