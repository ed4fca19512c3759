// Save As With Line Breaks: the formatted file, the reload, Esc in the middle,
// a failed write that leaves the old file, a reload that would not fit.
#include <cerrno>

#include "files/file_commands.h"
#include "files/file_identity.h"
#include "print_fixture.h"

namespace tdx::test {
namespace {

using keys::ENTER;
using keys::ESC;

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(PrintTest, SavedWithLineBreaksTheFileHoldsBrokenLinesAndTheDocumentIsLoadedFromIt) {
    ed.settings.page_width = 30;  // net width 10
    set_text("alpha beta gamma\tz\x01\fend");
    ed.doc().cursor = ed.doc().text_start + 12;
    ed.doc().dir_path = dir.path();
    ed.doc().file_name = "out.txt";
    ed.doc().untitled = false;
    p.advance(36);
    ASSERT_TRUE(save_with_line_breaks(ed, path("out.txt")));
    // The caret pair does not fit after "z": the line breaks at the tab, which
    // starts the next one. The form feed blanks the rest of its page of 60 lines.
    std::string want = "alpha beta\r\ngamma\r\n        z\r\n^A\r\n";
    for (int i = 0; i < 56; ++i) want += "\r\n";
    want += "end\r\n\x1A";
    EXPECT_EQ(read("out.txt"), want);
    EXPECT_EQ(text(), want.substr(0, want.size() - 1));
    EXPECT_EQ(ed.doc().cursor, ed.doc().text_start + 12);
    EXPECT_EQ(ed.doc().save_format, 2);
    EXPECT_EQ(ed.doc().file_name, "out.txt");
    EXPECT_FALSE(ed.doc().modified);
    // Saved again, the file does not change (no line is added at the end).
    p.advance(36);
    ASSERT_TRUE(save_with_line_breaks(ed, path("out.txt")));
    EXPECT_EQ(read("out.txt"), want);
}

TEST_F(PrintTest, AnLfDocumentIsSavedWithLfLineBreaksAndNoEndByte) {
    ed.settings.page_width = 30;  // net width 10
    set_text("alpha beta gamma\nz");
    ed.doc().lf_breaks = true;
    ed.doc().dir_path = dir.path();
    ed.doc().file_name = "out.txt";
    ed.doc().untitled = false;
    p.advance(36);
    ASSERT_TRUE(save_with_line_breaks(ed, path("out.txt")));
    EXPECT_EQ(read("out.txt"), "alpha beta\ngamma\nz\n");
    EXPECT_EQ(text(), "alpha beta\ngamma\nz\n");
    EXPECT_TRUE(ed.doc().lf_breaks) << "the reloaded file is an LF document again";
}

TEST_F(PrintTest, AfterSaveWithLineBreaksAPlainSaveAsksNothing) {
    ed.settings.page_width = 30;
    set_text("alpha beta gamma");
    ed.doc().dir_path = dir.path();
    ed.doc().file_name = "out.txt";
    ed.doc().untitled = false;
    write("out.txt", "alpha beta gamma");  // as if loaded from it
    remember_file(ed, path("out.txt"));
    p.advance(36);
    ASSERT_TRUE(save_with_line_breaks(ed, path("out.txt")));
    // The reloaded file is the document's own: Save (still with line breaks)
    // writes it without asking whether another program changed it.
    ed.doc().cursor = ed.doc().text_start;
    ASSERT_TRUE(ed.text.insert_byte('X'));
    ed.doc().modified = true;
    p.advance(36);
    cmd_save(ed);
    EXPECT_EQ(read("out.txt"), "Xalpha\r\nbeta\r\ngamma\r\n\x1A");
    EXPECT_FALSE(ed.doc().modified);
}

TEST_F(PrintTest, EscDuringSaveWithLineBreaksKeepsTheDocumentAndWritesNoFile) {
    const std::string body = numbered_lines(2000);
    set_text(body);
    ed.doc().modified = true;
    p.type("new.txt");
    // Alt+W accepts the name; Esc is already waiting when the lines are written.
    p.events_together({InputEvent::make_key(KeyEvent{0x11, 0}, shift::ALT), InputEvent::make_key(ESC)});
    std::string screen;
    capture_screen(screen);
    p.key(ENTER);
    EXPECT_FALSE(save_document_as(ed));
    EXPECT_NE(screen.find("Save stopped.  The file was not changed."), std::string::npos) << screen;
    EXPECT_EQ(text(), body);
    EXPECT_TRUE(ed.doc().modified);
    EXPECT_NE(ed.doc().save_format, 2);
    EXPECT_FALSE(exists("new.txt"));
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{});  // no temp file left behind
}

TEST_F(PrintTest, AFailedWriteLeavesTheOldFileAndRetryWritesItWhole) {
    write("old.txt", "old bytes");
    set_text("new text");
    ed.platform.files().inject_fault(FileOp::Rename, EIO);
    std::string screen;
    capture_screen(screen);
    p.key(ENTER);   // the message box
    p.type("c");    // Cancel in the Retry/Cancel box
    EXPECT_FALSE(save_with_line_breaks(ed, path("old.txt")));
    EXPECT_NE(screen.find("Disk write error."), std::string::npos) << screen;
    EXPECT_EQ(read("old.txt"), "old bytes");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"old.txt"});
    EXPECT_EQ(text(), "new text");

    ed.platform.files().inject_fault(FileOp::Write, ENOSPC);
    p.key(ENTER);
    p.type("r");    // Retry: written whole this time
    p.advance(36);
    EXPECT_TRUE(save_with_line_breaks(ed, path("old.txt")));
    EXPECT_EQ(read("old.txt"), "new text\r\n\x1A");
}

class SmallArenaPrintTest : public PrintTest {
protected:
    SmallArenaPrintTest() : PrintTest(1 << 17) {}
};

TEST_F(SmallArenaPrintTest, AReloadThatWouldNotFitKeepsTheDocument) {
    std::string body;
    for (int i = 0; i < 30000; ++i) body += "a\t";  // tabs grow to blanks: the file is far larger
    set_text(body);
    ed.doc().modified = true;
    std::string screen;
    p.advance(36);
    capture_screen(screen);
    p.key(ENTER);
    EXPECT_TRUE(save_with_line_breaks(ed, path("wide.txt")));
    EXPECT_NE(screen.find("Not enough memory for this file."), std::string::npos) << screen;
    EXPECT_GT(read("wide.txt").size(), std::size_t(1 << 17));
    EXPECT_EQ(text(), body);
    EXPECT_TRUE(ed.doc().modified);
}

}  // namespace
}  // namespace tdx::test
