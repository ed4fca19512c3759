// The file selection dialog over scripted keys and mouse events: patterns,
// directories, the lists and their keys, accepting names, and the file
// commands that run it.
#include <gtest/gtest.h>

#include <filesystem>

#include "files/file_dialog.h"
#include "files/file_list.h"
#include "files_fixture.h"
#include "platform/keys.h"

namespace tdx::test {
namespace {

namespace fsys = std::filesystem;

constexpr KeyEvent K_ENTER = keys::ENTER, K_ESC = keys::ESC, K_TAB = keys::TAB;
constexpr KeyEvent K_PGDN = keys::KP_PGDN, K_SHIFT_TAB = keys::SHIFT_TAB;

class FileDialogTest : public FilesTest {
protected:
    DialogResult run(DialogMode mode, std::string_view title = "Open") {
        FileDialogStart start;
        start.mode = mode;
        start.title = title;
        return run_file_dialog(ed, start);
    }
    void key(KeyEvent k) { p.key(k); }
    std::string row(int r) const { return p.screen_row(r); }
    // The names in a list, in order.
    std::vector<std::string> list_names(bool files) const {
        std::vector<std::string> out;
        const auto& e = ed.files.entries;
        for (std::size_t i = files ? 0 : ed.files.file_count; i < (files ? ed.files.file_count : e.size()); ++i)
            out.push_back(e[i].name);
        return out;
    }
    void click(int r, int c) {
        p.mouse_at(c * 8 + 4, r * 8 + 4, true);
        p.mouse_at(c * 8 + 4, r * 8 + 4, false);
    }
};

TEST_F(FileDialogTest, PatternFiltersTheFileListAndLastsForTheRun) {
    write("a.txt", "");
    write("b.TXT", "");
    write("c.doc", "");
    fsys::create_directory(path("docs.txt"));  // a directory is listed as one, whatever its name
    p.type("*.TXT\r");
    p.check([&] {
        EXPECT_EQ(list_names(true), (std::vector<std::string>{"a.txt", "b.TXT"}));
        EXPECT_EQ(list_names(false), (std::vector<std::string>{"..", "docs.txt"}));
        EXPECT_NE(row(6).find("Files Matching: *.TXT"), std::string::npos) << row(6);
        EXPECT_EQ(ed.dialog.focus, file_dialog::FILE_LIST);
        EXPECT_EQ(ed.files.name_field, "a.txt");  // the file list marked its first item
    });
    key(K_ESC);
    EXPECT_EQ(run(DialogMode::Open), DialogResult::Cancelled);

    p.check([&] {
        EXPECT_NE(row(6).find("Files Matching: *.TXT"), std::string::npos);
        EXPECT_NE(row(3).find("*.TXT"), std::string::npos);  // Open shows the pattern in the name field
        EXPECT_EQ(list_names(true).size(), 2u);
    });
    key(K_ESC);
    EXPECT_EQ(run(DialogMode::Open), DialogResult::Cancelled);
    EXPECT_TRUE(ed.startup.dir_changed);
}

TEST_F(FileDialogTest, DirectoriesParentAndRoot) {
    fsys::create_directories(path("sub/deeper"));
    ed.doc().dir_path = path("sub");
    p.check([&] {
        EXPECT_EQ(list_names(false), (std::vector<std::string>{"..", "deeper"}));
        EXPECT_NE(row(4).find(path("sub")), std::string::npos);
    });
    // Tab to the file list, Tab to the directory list (".." first), Enter opens it.
    key(K_TAB);
    key(K_TAB);
    key(K_ENTER);
    p.check([&] {
        EXPECT_EQ(fsys::current_path().string(), dir.path());
        EXPECT_EQ(ed.files.dialog_target.dir_path, dir.path());
        EXPECT_EQ(ed.dialog.focus, file_dialog::DIR_LIST);
    });
    key(K_ESC);
    EXPECT_EQ(run(DialogMode::Open), DialogResult::Cancelled);

    // Typed: ".." goes to the parent, "/" to the root, where ".." is not listed.
    ed.doc().dir_path = path("sub/deeper");
    p.type("..\r");
    p.check([&] { EXPECT_EQ(ed.files.dialog_target.dir_path, path("sub")); });
    p.type("/\r");
    p.check([&] {
        EXPECT_EQ(ed.files.dialog_target.dir_path, "/");
        const auto dirs = list_names(false);
        EXPECT_EQ(std::count(dirs.begin(), dirs.end(), ".."), 0);
        EXPECT_EQ(std::count(dirs.begin(), dirs.end(), "."), 0);
    });
    key(K_ESC);
    EXPECT_EQ(run(DialogMode::Open), DialogResult::Cancelled);
    // Cancel: the caller moves back to the document's directory.
}

TEST_F(FileDialogTest, TypeAheadStepsThroughTheFilesAndWraps) {
    for (const char* n : {"alpha", "r1.txt", "Rb.txt", "r3.txt", "zeta"}) write(n, "");
    key(K_TAB);  // into the file list: "alpha" is current
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        p.type("r");
        p.check([&] { seen.push_back(ed.files.name_field); });
    }
    key(K_ESC);
    EXPECT_EQ(run(DialogMode::Open), DialogResult::Cancelled);
    EXPECT_EQ(seen, (std::vector<std::string>{"r1.txt", "r3.txt", "Rb.txt", "r1.txt"}));
}

TEST_F(FileDialogTest, SixHundredFilesKeepFiveHundred) {
    fsys::create_directory(path("many"));
    for (int i = 0; i < 600; ++i) write_bytes(path("many/f" + std::to_string(1000 + i)), "");
    ed.doc().dir_path = path("many");
    std::string screen;
    capture_screen(screen);  // the message box, shown at once
    p.type("x");             // its key
    p.check([&] { EXPECT_EQ(ed.files.entries.size(), 500u); });
    key(K_ESC);
    EXPECT_EQ(run(DialogMode::Open), DialogResult::Cancelled);
    EXPECT_NE(screen.find("500 file/dir limit exceeded."), std::string::npos);
}

TEST_F(FileDialogTest, PageDownInATwentyFileList) {
    for (int i = 0; i < 20; ++i) write("f" + std::to_string(10 + i), "");
    key(K_TAB);
    key(K_PGDN);
    p.check([&] {
        const ListScroller& l = ed.files.file_list;
        EXPECT_EQ(l.list_current, 8);
        EXPECT_EQ(l.list_top, 0);
        EXPECT_EQ(ed.files.name_field, "f18");
    });
    key(K_PGDN);
    p.check([&] {
        const ListScroller& l = ed.files.file_list;
        EXPECT_EQ(l.list_top, 8);
        EXPECT_EQ(l.list_bottom, 16);
        EXPECT_EQ(l.list_current, 16);
        EXPECT_NE(row(8).find("f18"), std::string::npos);  // the old bottom item heads the page
    });
    key(K_ESC);
    EXPECT_EQ(run(DialogMode::Open), DialogResult::Cancelled);
}

TEST_F(FileDialogTest, TheDocumentsFileIsCurrentAndShown) {
    for (int i = 0; i < 12; ++i) write("f" + std::to_string(10 + i), "");
    ed.doc().file_name = "f21";
    ed.doc().untitled = false;
    p.check([&] {
        const ListScroller& l = ed.files.file_list;
        EXPECT_EQ(l.list_current, 11);
        EXPECT_EQ(l.list_bottom, 11);  // the last row of the page
        EXPECT_EQ(l.list_top, 3);
    });
    key(K_ESC);
    EXPECT_EQ(run(DialogMode::SaveAs, "Save As"), DialogResult::Cancelled);
}

TEST_F(FileDialogTest, HoldingAScrollArrowRepeatsAfterHalfASecond) {
    for (int i = 0; i < 20; ++i) write("f" + std::to_string(10 + i), "");
    key(K_TAB);
    p.mouse_at(37 * 8 + 4, 16 * 8 + 4, true);  // the file list's down arrow
    p.check([&] { EXPECT_EQ(ed.files.file_list.list_current, 1); });
    p.advance(8);
    p.check([&] { EXPECT_EQ(ed.files.file_list.list_current, 1); });  // still waiting
    p.advance(3);
    p.check([&] { EXPECT_EQ(ed.files.file_list.list_current, 4); });  // then once a tick
    p.mouse_at(37 * 8 + 4, 16 * 8 + 4, false);
    key(K_ESC);
    EXPECT_EQ(run(DialogMode::Open), DialogResult::Cancelled);
}

TEST_F(FileDialogTest, ClickMarksAndASecondClickOpens) {
    write("one.txt", "1");
    write("two.txt", "2");
    // A press on a label gives its list the focus, once, however long it is held.
    p.mouse_at(50 * 8 + 4, 6 * 8 + 4, true);
    p.check([&] { EXPECT_EQ(ed.dialog.focus, file_dialog::DIR_LIST); });
    p.mouse_at(50 * 8 + 4, 6 * 8 + 4, false);
    click(9, 20);  // the second file: the list takes the focus and marks it
    p.check([&] {
        EXPECT_EQ(ed.dialog.focus, file_dialog::FILE_LIST);
        EXPECT_EQ(ed.files.name_field, "two.txt");
    });
    click(9, 20);
    EXPECT_EQ(run(DialogMode::Open), DialogResult::Ok);
    EXPECT_EQ(ed.files.dialog_target.file_name, "two.txt");
}

TEST_F(FileDialogTest, LongNamesAreCutWithAMark) {
    const std::string a = "a-very-long-file-name-version-1.txt";
    const std::string b = "a-very-long-file-name-version-2.txt";
    EXPECT_EQ(list_row_text(FileListEntry{EntryKind::File, a, 1234}, 22), "a-very-long-file~ 1234");
    EXPECT_EQ(list_row_text(FileListEntry{EntryKind::File, "short", 7}, 22), "short                7");
    EXPECT_EQ(list_row_text(FileListEntry{EntryKind::Directory, b, 0}, 18), "a-very-long-file-~");
    EXPECT_EQ(list_row_text(FileListEntry{EntryKind::File, "big", 5'000'000'000ull}, 22),
              "big         5000000000");  // sizes stay whole
}

TEST_F(FileDialogTest, TypedNamesThatCannotBeUsed) {
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    struct Case {
        DialogMode mode;
        std::string typed;
        const char* message;
    };
    const Case cases[] = {
        {DialogMode::Open, "/dev/null", "Illegal file name."},
        {DialogMode::Open, "fifo", "Illegal file name."},
        {DialogMode::SaveAs, "fifo", "Illegal file name."},
        {DialogMode::Open, "B:", "Invalid disk drive."},
        {DialogMode::Open, "nodir/x.txt", "Path not found."},
        {DialogMode::Merge, "missing.txt", "Can't merge a non-existant file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string screen;
        p.type(c.typed + "\r");
        capture_screen(screen);
        p.type("x");  // the message's key
        p.check([&] { EXPECT_EQ(ed.files.name_field, c.typed); });  // the bad name is kept
        key(K_ESC);  // right after the error: empties the field and cancels
        EXPECT_EQ(run(c.mode), DialogResult::Cancelled);
        EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
        EXPECT_EQ(ed.files.name_field, "");
    }
    EXPECT_EQ(p.files().calls(FileOp::OpenRead), 0);
}

TEST_F(FileDialogTest, ShiftTabChecksTheTypedName) {
    std::string screen;
    p.type("/dev/null");
    key(K_SHIFT_TAB);
    capture_screen(screen);
    p.type("x");
    p.check([&] { EXPECT_EQ(ed.dialog.focus, file_dialog::NAME_FIELD); });
    p.type("later.txt");
    key(K_SHIFT_TAB);  // a missing file is no error: the focus moves on, the name waits
    p.check([&] {
        EXPECT_EQ(ed.dialog.focus, file_dialog::SIXTH);
        EXPECT_TRUE(ed.files.name_pending);
    });
    key(K_ESC);
    EXPECT_EQ(run(DialogMode::Open), DialogResult::Cancelled);
    EXPECT_NE(screen.find("Illegal file name."), std::string::npos);
}

// Too little free memory for the list store: the dialog goes on without lists.
TEST_F(FileDialogTest, NoListsWhenTheStoreDoesNotFit) {
    for (const char* n : {"a", "b", "c"}) write(n, "");
    const std::string filler(ed.text.free_bytes() - 40, 'f');
    ed.doc().cursor = ed.doc().text_start;
    ASSERT_TRUE(ed.text.insert_block({reinterpret_cast<const std::uint8_t*>(filler.data()), filler.size()}));
    std::string screen;
    capture_screen(screen);
    p.type("x");
    key(K_TAB);  // no lists to visit: straight to OK
    p.check([&] {
        EXPECT_EQ(ed.files.file_list.list_count, NO_LIST);
        EXPECT_EQ(ed.dialog.focus, file_dialog::OK_BUTTON);
    });
    key(K_ESC);
    EXPECT_EQ(run(DialogMode::Open), DialogResult::Cancelled);
    EXPECT_NE(screen.find("Not enough memory to create file list."), std::string::npos);
}

// A named document whose file is looked up in the list: with no list at all
// there is nothing to look in.
TEST_F(FileDialogTest, NoListsWithANamedDocument) {
    for (const char* n : {"a", "b", "doc.txt"}) write(n, "");
    ed.doc().file_name = "doc.txt";
    ed.doc().untitled = false;
    const std::string filler(ed.text.free_bytes() - 40, 'f');
    ed.doc().cursor = ed.doc().text_start;
    ASSERT_TRUE(ed.text.insert_block({reinterpret_cast<const std::uint8_t*>(filler.data()), filler.size()}));
    for (DialogMode mode : {DialogMode::Merge, DialogMode::SaveAs}) {
        key(K_ENTER);  // answers "Not enough memory to create file list."
        p.check([&] { EXPECT_EQ(ed.files.file_list.list_count, NO_LIST); });
        key(K_ESC);
        EXPECT_EQ(run(mode, "Save As"), DialogResult::Cancelled);
    }
}

// One entry that cannot be examined (a dangling link, a name the user may not
// look into) is listed by its name; the rest of the listing stands.
TEST_F(FileDialogTest, AnEntryThatCannotBeExaminedIsStillListed) {
    write("real.txt", "x");
    fsys::create_directory(path("sub"));
    fsys::create_symlink(path("nowhere"), path("dangling"));
    p.check([&] {
        EXPECT_EQ(list_names(true), (std::vector<std::string>{"dangling", "real.txt"}));
        EXPECT_EQ(list_names(false), (std::vector<std::string>{"..", "sub"}));
    });
    key(K_ESC);
    EXPECT_EQ(run(DialogMode::Open), DialogResult::Cancelled);
    // A failed look at the last entry: the listing is still whole.
    std::vector<DirEntry> entries;
    p.files().inject_fault(FileOp::Stat, EACCES, 3);
    EXPECT_EQ(p.files().list_dir(dir.path(), entries), 0);
    EXPECT_EQ(entries.size(), 5u);
}

// No to "Create it?" leaves the typed name in the name field, which keeps the focus.
TEST_F(FileDialogTest, NoToCreateKeepsTheFocusInTheNameField) {
    write("c1.txt", "one");
    write("c2.txt", "two");
    for (const char* answer : {"n", "\x1B"}) {
        p.type("new.txt\r");
        p.type(answer);
        p.check([&] {
            EXPECT_EQ(ed.dialog.focus, file_dialog::NAME_FIELD);
            EXPECT_TRUE(p.hw_cursor_visible());
            EXPECT_EQ(ed.files.name_field, "new.txt");
        });
        p.type("c");  // typed into the field, not a search of the list
        p.check([&] { EXPECT_EQ(ed.files.name_field, "c"); });
        key(K_ESC);
        EXPECT_EQ(run(DialogMode::Open), DialogResult::Cancelled);
    }
}

// ---- the commands around the dialog ----------------------------------------------

TEST_F(FileDialogTest, OpenByTypedNameAndCreateAMissingOne) {
    fsys::create_directory(path("sub"));
    write("sub/story.txt", "once upon");
    p.type("sub/story.txt\r");
    EXPECT_EQ(cmd_open(ed), Next::RefreshAndLoop);
    EXPECT_EQ(text(), "once upon");
    EXPECT_EQ(ed.doc().dir_path, path("sub"));
    EXPECT_EQ(ed.doc().file_name, "story.txt");
    EXPECT_EQ(fsys::current_path().string(), path("sub"));
    EXPECT_EQ(ed.doc().save_format, 0);

    std::string screen;
    p.type("new.txt\r");
    capture_screen(screen);
    p.type("y");
    cmd_open(ed);
    EXPECT_NE(screen.find("File does not exist.  Create it?"), std::string::npos);
    EXPECT_EQ(text(), "");
    EXPECT_EQ(ed.doc().file_name, "new.txt");
    EXPECT_EQ(ed.doc().dir_path, path("sub"));
    EXPECT_FALSE(ed.doc().untitled);
    EXPECT_FALSE(exists("sub/new.txt"));
}

TEST_F(FileDialogTest, MergeInsertsAtTheCursor) {
    write("base.txt", "[]");
    write("part.txt", "merged\x1A");
    load("base.txt");
    ed.doc().cursor = ed.doc().text_start + 1;
    p.type("part.txt\r");
    cmd_merge(ed);
    EXPECT_EQ(text(), "[merged]");
    EXPECT_TRUE(ed.doc().modified);
    EXPECT_EQ(ed.doc().file_name, "base.txt");  // Merge keeps the document's name
}

TEST_F(FileDialogTest, SaveAsChoosingAListedFileThenEnterTwice) {
    write("old.txt", "old contents");
    write("other.txt", "x");
    ed.doc().cursor = ed.doc().text_start;
    for (char c : std::string("new")) ASSERT_TRUE(ed.text.insert_byte(static_cast<std::uint8_t>(c)));
    key(K_TAB);    // the file list: "old.txt" is marked
    key(K_ENTER);  // its name goes into the name field, the focus to OK
    p.check([&] {
        EXPECT_EQ(ed.files.name_field, "old.txt");
        EXPECT_EQ(ed.dialog.focus, file_dialog::OK_BUTTON);
    });
    key(K_ENTER);  // OK
    std::string screen;
    capture_screen(screen);
    p.type("y");  // overwrite
    EXPECT_EQ(cmd_save_as(ed), Next::RefreshAndLoop);
    EXPECT_NE(screen.find("File exists.  Overwrite?"), std::string::npos);
    EXPECT_EQ(read("old.txt"), "new\x1A");
    EXPECT_EQ(ed.doc().file_name, "old.txt");
    EXPECT_EQ(ed.doc().save_format, 1);
    EXPECT_FALSE(ed.doc().modified);
}

TEST_F(FileDialogTest, WithLineBreaksWritesFormattedLinesAndLoadsThemAgain) {
    ed.doc().cursor = ed.doc().text_start;
    for (char c : std::string("one two\tx")) ASSERT_TRUE(ed.text.insert_byte(std::uint8_t(c)));
    ed.settings.left_margin = 0;
    ed.settings.right_margin = 0;
    ed.settings.page_width = 5;  // "one" / "two" / a tab that fits no line / "x"
    p.type("lines.txt");
    p.key(KeyEvent{0x11, 0}, shift::ALT);  // Alt+W: accept the name, then With Line Breaks
    p.advance(36);                          // the pause after a formatted run
    EXPECT_EQ(cmd_save_as(ed), Next::RefreshAndLoop);
    EXPECT_EQ(read("lines.txt"), "one\r\ntwo\r\n\r\nx\r\n\x1A");
    EXPECT_EQ(ed.text.text_of(1), "one\r\ntwo\r\n\r\nx\r\n");
    EXPECT_EQ(ed.doc().file_name, "lines.txt");
    EXPECT_EQ(ed.doc().save_format, 2);
    EXPECT_FALSE(ed.doc().untitled);
    EXPECT_FALSE(ed.doc().modified);
}

TEST_F(FileDialogTest, FirstSaveOfATitledDocumentAsksNothing) {
    write("doc.txt", "text");
    load("doc.txt");
    ed.doc().cursor = ed.doc().text_end;
    ASSERT_TRUE(ed.text.insert_byte('!'));
    p.check([&] {
        EXPECT_NE(row(2).find("Save"), std::string::npos);
        EXPECT_EQ(row(2).find("Save As"), std::string::npos);
        EXPECT_EQ(ed.dialog.focus, file_dialog::OK_BUTTON);
    });
    key(K_ENTER);
    EXPECT_EQ(cmd_save(ed), Next::RefreshAndLoop);
    EXPECT_EQ(read("doc.txt"), "text!\x1A");
    EXPECT_EQ(ed.doc().save_format, 1);
}

// "Saving......." reaches the terminal before the file is written.
TEST_F(FileDialogTest, SavingIsShownBeforeTheFileIsWritten) {
    write("doc.txt", "text");
    load("doc.txt");
    ed.doc().cursor = ed.doc().text_end;
    ASSERT_TRUE(ed.text.insert_byte('!'));
    bool shown_before = false;
    p.on_present = [&] {
        std::string screen;
        for (const std::string& r : p.screen_rows()) screen += r;
        if (screen.find("Saving.......") != std::string::npos && read("doc.txt") == "text") shown_before = true;
    };
    key(K_ENTER);
    EXPECT_EQ(cmd_save(ed), Next::RefreshAndLoop);
    p.on_present = nullptr;
    EXPECT_EQ(read("doc.txt"), "text!\x1A");
    EXPECT_TRUE(shown_before);
}

TEST_F(FileDialogTest, CancelAfterMovingAwaySavesIntoTheDocumentsDirectory) {
    fsys::create_directory(path("elsewhere"));
    write("doc.txt", "text");
    load("doc.txt");
    ed.doc().save_format = 1;  // saved before
    ed.doc().cursor = ed.doc().text_end;
    ASSERT_TRUE(ed.text.insert_byte('!'));
    p.type("elsewhere\r");
    p.check([&] { EXPECT_EQ(fsys::current_path().string(), path("elsewhere")); });
    key(K_ESC);
    cmd_save_as(ed);
    EXPECT_EQ(fsys::current_path().string(), dir.path());
    EXPECT_EQ(cmd_save(ed), Next::RefreshAndLoop);  // Ctrl+S: no dialog
    EXPECT_EQ(read("doc.txt"), "text!\x1A");
    EXPECT_FALSE(exists("elsewhere/doc.txt"));
}

TEST_F(FileDialogTest, UnsavedTextIsOfferedForSaving) {
    ed.doc().cursor = ed.doc().text_start;
    ASSERT_TRUE(ed.text.insert_byte('x'));
    std::string screen;
    capture_screen(screen);
    p.type("c");
    EXPECT_FALSE(confirm_discard(ed));
    EXPECT_NE(screen.find("This file is not saved.  Save it?"), std::string::npos);
    p.type("n");
    EXPECT_TRUE(confirm_discard(ed));
    // Yes on an untitled document runs Save As; cancelling it abandons the command.
    p.type("y");
    key(K_ESC);
    EXPECT_FALSE(confirm_discard(ed));
    EXPECT_TRUE(ed.doc().modified);
}

}  // namespace
}  // namespace tdx::test
