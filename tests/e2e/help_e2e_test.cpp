// The real program in tmux with the TANDRIX.HLP the build puts beside it: F1
// opens the index, Enter reads a topic, PgDn pages it, Esc returns; F1 in the
// Find dialog shows the Find topic and comes back to the dialog.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "editor_command.h"
#include "support/tmux_session.h"

namespace tdx::test {
namespace {


TEST(HelpE2e, IndexTopicPagingAndFindHelpWithTheRealHelpFile) {
    ASSERT_TRUE(TmuxSession::available()) << "tmux is required for the end-to-end tests and was not found";
    TmuxSession s(editor_command("-n"));
    ASSERT_TRUE(s.wait_for_text("(1) Untitled")) << s.capture();

    s.press({"F1"});
    ASSERT_TRUE(s.wait_for_text("Help Index")) << s.capture();
    EXPECT_TRUE(s.wait_for_text("General Help")) << s.capture();
    EXPECT_TRUE(s.wait_for_text("Esc=Done")) << s.capture();

    s.press({"Enter"});
    ASSERT_TRUE(s.wait_for_text("Tandrix Editor keeps two text files in memory at")) << s.capture();
    EXPECT_EQ(s.capture().find("Help Index"), std::string::npos) << s.capture();

    s.press({"PageDown"});
    ASSERT_TRUE(s.wait_for_text_gone("Tandrix Editor keeps two text files")) << s.capture();
    EXPECT_TRUE(s.wait_for_text("or press Alt with the first letter of a menu")) << s.capture();

    s.press({"Escape"});
    ASSERT_TRUE(s.wait_for_text_gone("Esc=Done")) << s.capture();

    s.press({"C-f"});
    ASSERT_TRUE(s.wait_for_text("To change fields")) << s.capture();
    s.send_text("abc");
    ::usleep(100 * 1000);
    s.press({"F1"});
    ASSERT_TRUE(s.wait_for_text("Find (Ctrl+F) looks for a text")) << s.capture();
    s.press({"Escape"});
    ASSERT_TRUE(s.wait_for_text("To change fields")) << s.capture();
    EXPECT_NE(s.capture().find("abc"), std::string::npos) << s.capture();
    s.press({"Escape"});
    ASSERT_TRUE(s.wait_for_text_gone("To change fields")) << s.capture();
    s.press({"C-x"});
    EXPECT_EQ(s.wait_for_exit(), 0) << s.capture();
}

}  // namespace
}  // namespace tdx::test
