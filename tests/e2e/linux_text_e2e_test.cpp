// A Linux text file (LF line breaks) through the real program in a real
// terminal: its lines show as cat shows them, Enter inserts LF, and the saved
// file has LF breaks and no end byte.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace tdx::test {
namespace {

const std::string BINARY = TANDRIX_BINARY;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(LinuxTextE2e, AnLfFileShowsItsLinesAndEnterInsertsLf) {
    ASSERT_TRUE(TmuxSession::available()) << "tmux is required for the end-to-end tests and was not found";
    TmuxSession s("printf 'first line\\nsecond line\\n\\nfourth\\n' > lf.txt; '" + BINARY +
                  "' -n lf.txt; echo \"EDITOR-EXIT=$?\"");
    ASSERT_TRUE(s.wait_for_text("second line")) << s.capture();
    // Rows 1 to 4 hold the file's four lines from the window's first text
    // column, nothing else: no ^J, nothing joined.
    const std::vector<std::string> rows = lines_of(s.capture());
    ASSERT_GE(rows.size(), 6u) << s.capture();
    const char* want[] = {"first line", "second line", "", "fourth"};
    for (int i = 0; i < 4; ++i) {
        const std::string& row = rows[std::size_t(i + 1)];
        const std::size_t n = std::string(want[i]).size();
        EXPECT_EQ(row.substr(1, n), want[i]) << s.capture();
        EXPECT_TRUE(row.size() <= n + 1 || row[n + 1] == ' ') << "nothing joined after the line\n" << s.capture();
        EXPECT_EQ(row.find("^J"), std::string::npos) << s.capture();
    }
    // End of the first line, Enter, a word: the new line between the two.
    s.send_keys({"End"});
    s.send_keys({"Enter"});
    s.send_text("inserted");
    ASSERT_TRUE(s.wait_for_text("inserted")) << s.capture();
    EXPECT_EQ(lines_of(s.capture())[2].substr(1, 8), "inserted") << s.capture();
    s.send_keys({"C-s"});
    ASSERT_TRUE(s.wait_for_text("Save")) << s.capture();
    s.send_keys({"Enter"});  // the first save shows the dialog, its focus on OK
    ASSERT_TRUE(s.wait_for_text_gone("Save As")) << s.capture();
    s.send_keys({"C-x"});
    ASSERT_TRUE(s.wait_for_text("EDITOR-EXIT=0")) << s.capture();
    EXPECT_EQ(read_bytes(s.dir() + "/lf.txt"), "first line\ninserted\nsecond line\n\nfourth\n");
}

// A UTF-8 LF file: its letters show as cat shows them (wide ones in two
// columns), typed é and → go in as their UTF-8 bytes, and the saved file
// differs from the original only by them.
TEST(LinuxTextE2e, AUtf8FileShowsItsLettersAndTakesTypedCharacters) {
    ASSERT_TRUE(TmuxSession::available()) << "tmux is required for the end-to-end tests and was not found";
    const std::string original = "caf\xc3\xa9 na\xc3\xafve \xe2\x80\x94 \xe4\xb8\xad\xe6\x96\x87 ok\nsecond \xe2\x86\x92 line\n";
    TmuxSession s("printf 'caf\\303\\251 na\\303\\257ve \\342\\200\\224 \\344\\270\\255\\346\\226\\207 ok\\n"
                  "second \\342\\206\\222 line\\n' > u.txt; '" +
                  BINARY + "' -n u.txt; echo \"EDITOR-EXIT=$?\"");
    ASSERT_TRUE(s.wait_for_text("second")) << s.capture();
    const std::vector<std::string> rows = lines_of(s.capture());
    ASSERT_GE(rows.size(), 4u) << s.capture();
    EXPECT_EQ(rows[1].substr(1, original.find('\n')), original.substr(0, original.find('\n'))) << s.capture();
    EXPECT_EQ(rows[2].substr(1, 16), "second \xe2\x86\x92 line") << s.capture();
    // Type é and → after the wide letters (End of the first line), then save.
    s.send_keys({"End"});
    s.send_text("\xc3\xa9\xe2\x86\x92");
    ASSERT_TRUE(s.wait_for_text("\xe4\xb8\xad\xe6\x96\x87 ok\xc3\xa9\xe2\x86\x92")) << s.capture();
    EXPECT_NE(s.capture().find("  23\xe2\x94\x82"), std::string::npos) << "the column: one a letter, two a wide one\n" << s.capture();
    s.send_keys({"C-s"});
    ASSERT_TRUE(s.wait_for_text("Save")) << s.capture();
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text_gone("Save As")) << s.capture();
    s.send_keys({"C-x"});
    ASSERT_TRUE(s.wait_for_text("EDITOR-EXIT=0")) << s.capture();
    std::string expected = original;
    expected.insert(original.find('\n'), "\xc3\xa9\xe2\x86\x92");
    EXPECT_EQ(read_bytes(s.dir() + "/u.txt"), expected);
}

}  // namespace
}  // namespace tdx::test
