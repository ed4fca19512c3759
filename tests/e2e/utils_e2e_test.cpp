// The text utilities in the real program in tmux: each one from its menu on a
// known file, with the screen text checked.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "support/temp_dir.h"
#include "editor_command.h"
#include "support/tmux_session.h"

namespace tdx::test {
namespace {

// Builds the shell command that writes a known file and then starts the editor on it. The text is
// a printf format inside single quotes, so a C++ "\\r\\n" reaches printf as \r\n and becomes the
// two bytes CR LF; a quote or a percent sign in the text would need escaping.
std::string editor_on(const std::string& printf_text, const std::string& file) {
    return "printf '" + printf_text + "' > " + file + "; " + editor_command("-n " + file);
}

class UtilsE2e : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(TmuxSession::available()) << "tmux is required for the end-to-end tests and was not found";
    }
    // Alt and a letter as a terminal sends it: ESC and the letter.
    static void alt(TmuxSession& s, char letter) {
        // Both bytes go in one send, so that they are read as one Alt chord and not as the Escape
        // key followed by a plain letter.
        s.send_bytes(std::string("\x1b") + letter);
        ::usleep(60 * 1000);
    }
    // Needs a changed document, since it waits for the question about saving. A failed ASSERT here
    // returns from this helper only, not from the test, so the tests call it last.
    static void quit_without_saving(TmuxSession& s) {
        s.send_keys({"C-x"});
        ASSERT_TRUE(s.wait_for_text("Save it?")) << s.capture();
        s.send_keys({"n"});
        ASSERT_TRUE(s.wait_for_text("EDITOR-EXIT=0")) << s.capture();
    }
};

// The five words are hello, world, two-words, and, more: a hyphen does not split a word.
TEST_F(UtilsE2e, CountWordsFromTheMenuAndWithCtrlW) {
    TmuxSession s(editor_on("hello world\\r\\ntwo-words and more\\r\\n", "w.txt"));
    ASSERT_TRUE(s.wait_for_text("(1) w.txt")) << s.capture();
    alt(s, 'u');
    ASSERT_TRUE(s.wait_for_text("Count Words...")) << s.capture();
    s.send_keys({"c"});
    ASSERT_TRUE(s.wait_for_text("Words: 5")) << s.capture();
    // 11 + 2 bytes for the first line and 18 + 2 for the second, with CR and LF both counted.
    EXPECT_NE(s.capture().find("Size: 33"), std::string::npos) << s.capture();  // no final 0x1A in the file
    EXPECT_NE(s.capture().find("Clipboard: 0"), std::string::npos) << s.capture();
    s.send_keys({"Enter"});
    // The first window must be gone, or the next wait could match its old text and pass without
    // Ctrl+W having worked.
    ASSERT_TRUE(s.wait_for_text_gone("Words:")) << s.capture();
    s.send_keys({"C-w"});
    ASSERT_TRUE(s.wait_for_text("Words: 5")) << s.capture();
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text_gone("Words:")) << s.capture();
    // Counting changed nothing, so the editor exits without asking about saving.
    s.send_keys({"C-x"});
    ASSERT_TRUE(s.wait_for_text("EDITOR-EXIT=0")) << s.capture();
}

TEST_F(UtilsE2e, ChangeCaseOfASelection) {
    TmuxSession s(editor_on("Hello, World\\r\\n", "c.txt"));
    ASSERT_TRUE(s.wait_for_text("(1) c.txt")) << s.capture();
    // The cursor starts at the top of the file, so this selects the whole first line.
    s.send_keys({"S-End"});
    alt(s, 'u');
    ASSERT_TRUE(s.wait_for_text("Change Case Of Selected Text...")) << s.capture();
    s.send_keys({"h"});
    ASSERT_TRUE(s.wait_for_text("< Opposite >")) << s.capture();
    s.send_keys({"o"});
    // Each letter's case is flipped; the comma and the space stay as they are.
    ASSERT_TRUE(s.wait_for_text("hELLO, wORLD")) << s.capture();
    quit_without_saving(s);
}

TEST_F(UtilsE2e, RemoveCarriageReturnsJoinsTheLinesOfEachParagraph) {
    TmuxSession s(editor_on("one\\r\\ntwo\\r\\nthree\\r\\n\\r\\nfour\\r\\nfive\\r\\n", "r.txt"));
    ASSERT_TRUE(s.wait_for_text("(1) r.txt")) << s.capture();
    alt(s, 'u');
    ASSERT_TRUE(s.wait_for_text("Remove Carriage Returns...")) << s.capture();
    s.send_keys({"r"});
    ASSERT_TRUE(s.wait_for_text("Those followed by a space or a tab.")) << s.capture();
    s.send_keys({"a"});
    // The breaks after one, two and four each become a space; those around the blank line stay,
    // which keeps the two paragraphs apart.
    ASSERT_TRUE(s.wait_for_text("3 changes made.")) << s.capture();
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("one two three")) << s.capture();
    EXPECT_NE(s.capture().find("four five"), std::string::npos) << s.capture();
    quit_without_saving(s);
}

TEST_F(UtilsE2e, DisplayClipboardShowsWhatWasCopied) {
    TmuxSession s(editor_on("copied text\\r\\nsecond line\\r\\n", "d.txt"));
    ASSERT_TRUE(s.wait_for_text("(1) d.txt")) << s.capture();
    // From the start of the first line, this selects that line and its break.
    s.press({"S-Down"});
    s.send_keys({"C-IC"});  // Ctrl+Insert: copy
    ::usleep(100 * 1000);
    alt(s, 'e');
    ASSERT_TRUE(s.wait_for_text("Display Clipboard...")) << s.capture();
    s.send_keys({"d"});
    ASSERT_TRUE(s.wait_for_text("Esc=Done")) << s.capture();
    const std::string screen = s.capture();
    EXPECT_NE(screen.find("Clipboard"), std::string::npos) << screen;
    EXPECT_NE(screen.find("copied text"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Size: "), std::string::npos) << screen;
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text_gone("Esc=Done")) << s.capture();
    // Copying leaves the document unchanged, so no question about saving comes before the exit.
    s.send_keys({"C-x"});
    ASSERT_TRUE(s.wait_for_text("EDITOR-EXIT=0")) << s.capture();
}

}  // namespace
}  // namespace tdx::test
