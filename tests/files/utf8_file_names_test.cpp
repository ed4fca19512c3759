// File names are UTF-8 on Linux: through the real editor, the file dialog's
// lists, name field and directory line and the Print To question show a name
// that is valid UTF-8 by its letters, a typed name is stored as UTF-8, and a
// name of other bytes shows its code page glyphs and still opens.
#include <gtest/gtest.h>

#include <filesystem>

#include "files/file_list.h"
#include "platform/code_page.h"
#include "support/editor_harness.h"
#include "support/keys.h"

namespace tdx {
namespace {

using test::EditorHarness;
using namespace test::keys;

#define CAFE "caf\xC3\xA9"             // café
#define NIHON "\xE6\x97\xA5\xE6\x9C\xAC"  // 日本, two wide letters

constexpr KeyEvent E_ACUTE_KEY{0, 0x82, U'\u00E9'};  // é: in code page 437
constexpr KeyEvent NICHI_KEY{0, 0, U'\u65E5'};       // 日, 本: the code page lacks them
constexpr KeyEvent HON_KEY{0, 0, U'\u672C'};

// The glyphs of a row's cells from first to last (inclusive) as UTF-8: a
// cell's Unicode glyph where it has one (the right half of a wide letter adds
// nothing), else its byte's code page glyph.
std::string cells(const EditorHarness& h, int row, int first, int last) {
    const HeadlessPlatform& p = const_cast<EditorHarness&>(h).platform();
    std::string out;
    for (int c = first; c <= last; ++c) {
        const CellGlyph& g = p.text.glyph(row, c);
        if (g.cp == WIDE_TAIL) continue;
        append_utf8(out, g.cp != 0 ? g.cp : code_page_to_unicode(p.text.at(row, c).ch));
    }
    return out;
}
bool wide_tail(EditorHarness& h, int row, int col) { return h.platform().text.glyph(row, col).cp == WIDE_TAIL; }

TEST(Utf8FileNames, OpenListsNamesByTheirLettersAndOpensANameOfOtherBytes) {
    EditorHarness h;
    h.write_file(CAFE ".txt", "cafe");
    h.write_file(NIHON ".txt", "nihon");
    h.write_file("caf\xE9.txt", "latin-1");  // no UTF-8: 0xE9 shows as Θ in code page 437
    std::filesystem::create_directory(h.dir() + "/r\xC3\xA9pertoire");
    HeadlessPlatform& p = h.platform();
    p.key(CTRL_O, shift::CTRL);
    p.check([&] {
        // The file list (columns 14-35) in byte order, sizes in the last column.
        EXPECT_EQ(cells(h, 8, 14, 35), "caf\u00E9.txt             4") << h.screen();
        EXPECT_EQ(cells(h, 9, 14, 35), "caf\u0398.txt             7");
        EXPECT_EQ(cells(h, 10, 14, 35), "\u65E5\u672C.txt             5");
        EXPECT_TRUE(wide_tail(h, 10, 15));
        EXPECT_TRUE(wide_tail(h, 10, 17));
        EXPECT_EQ(cells(h, 9, 63, 63), " ");
        EXPECT_EQ(cells(h, 9, 46, 63), "r\u00E9pertoire        ");  // the directory list, after ".."
    });
    // Type-ahead with a letter the code page lacks finds the name it begins.
    p.key(keys::TAB);
    p.key(NICHI_KEY);
    p.check([&] {
        EXPECT_EQ(h.editor().files.name_field, NIHON ".txt");
        EXPECT_EQ(cells(h, 3, 23, 65), "\u65E5\u672C.txt" + std::string(35, ' '));  // the name line
        EXPECT_EQ(h.attr(10, 14), role_attribute(h.editor(), ColorRole::Selected));
    });
    p.key(UP);  // the name of other bytes, opened from the list under its exact bytes
    p.key(ENTER);
    p.check([&] {
        EXPECT_EQ(h.text(), "latin-1");
        EXPECT_EQ(h.editor().doc().file_name, "caf\xE9.txt");
        EXPECT_NE(h.row(24).find(" caf\u0398.txt "), std::string::npos) << h.row(24);
    });
    p.key(CTRL_X, shift::CTRL);
    EXPECT_TRUE(h.start_and_run());
}

TEST(Utf8FileNames, ATypedDirectoryNameChangesThereAndTheDirectoryLineShowsIt) {
    EditorHarness h;
    std::filesystem::create_directory(h.dir() + "/r\xC3\xA9pertoire");
    h.write_file("r\xC3\xA9pertoire/" NIHON, "x");
    HeadlessPlatform& p = h.platform();
    p.key(CTRL_O, shift::CTRL);
    p.type("r");
    p.key(E_ACUTE_KEY);
    p.type("pertoire\r");
    p.check([&] {
        const std::string dir_line = cells(h, 4, 23, 65);
        const std::string want = "r\u00E9pertoire";
        ASSERT_GE(dir_line.size(), want.size());
        EXPECT_NE(dir_line.find("/" + want), std::string::npos) << dir_line;
        EXPECT_EQ(cells(h, 8, 14, 35), "\u65E5\u672C                 1");
    });
    p.key(ESC);
    p.key(CTRL_X, shift::CTRL);
    EXPECT_TRUE(h.start_and_run());
}

TEST(Utf8FileNames, ANameTypedIntoSaveAsIsWrittenAsItsUtf8Bytes) {
    EditorHarness h;
    HeadlessPlatform& p = h.platform();
    p.type("x");
    p.alt_key(KeyEvent{0x21, 0});  // Alt+F, then Save As
    p.type("a");
    p.key(NICHI_KEY);
    p.key(HON_KEY);
    p.type("-");
    p.key(E_ACUTE_KEY);
    p.type(".txt");
    p.check([&] {
        // The field: two wide letters in two cells each, the cursor after the name.
        EXPECT_EQ(cells(h, 3, 23, 33), "\u65E5\u672C-\u00E9.txt ");
        EXPECT_TRUE(wide_tail(h, 3, 24));
        EXPECT_TRUE(wide_tail(h, 3, 26));
        EXPECT_EQ(p.hw_cursor_col(), 33);
    });
    p.key(ENTER);  // the name is taken: the focus goes to OK
    p.key(ENTER);
    p.check([&] { EXPECT_NE(h.row(24).find(" \u65E5\u672C-\u00E9.txt"), std::string::npos) << h.row(24); });
    p.key(CTRL_X, shift::CTRL);
    EXPECT_TRUE(h.start_and_run());
    EXPECT_TRUE(h.file_exists(NIHON "-\xC3\xA9.txt"));
    EXPECT_EQ(h.read_file(NIHON "-\xC3\xA9.txt").substr(0, 1), "x");
}

TEST(Utf8FileNames, PrintToAnExistingFileShowsItsNameWithTheQuestion) {
    EditorHarness h;
    h.write_file(CAFE ".prn", "old");
    HeadlessPlatform& p = h.platform();
    ASSERT_TRUE(h.start());
    h.editor().settings.printer_port = 5;  // Print To a named file
    p.type("new");
    p.key(KeyEvent{0x19, 0x10}, shift::CTRL);  // Ctrl+P
    p.type("caf");
    p.key(E_ACUTE_KEY);
    p.type(".prn\r");
    p.check([&] {
        EXPECT_NE(h.row(4).find("File exists.  Overwrite? "), std::string::npos) << h.screen();
        EXPECT_EQ(cells(h, 5, 12, 20), "caf\u00E9.prn ");
        EXPECT_EQ(h.platform().text.glyph(5, 15).cp, U'\u00E9');
    });
    p.type("n");
    p.key(CTRL_X, shift::CTRL);
    p.type("n");  // the text is not saved
    EXPECT_TRUE(h.run());
    EXPECT_EQ(h.read_file(CAFE ".prn"), "old");
}

TEST(Utf8FileNames, ListRowsCutANameAfterAWholeLetter) {
    struct Case {
        const char* what;
        FileListEntry entry;
        int width;
        std::string row;
    };
    const Case cases[] = {
        {"a UTF-8 name fits by cells", {EntryKind::File, CAFE, 12}, 10, CAFE "    12"},
        {"cut after a whole letter", {EntryKind::Directory, CAFE "-" CAFE, 7}, 7, CAFE "-c~"},
        {"a wide letter that does not fit leaves a blank", {EntryKind::Directory, NIHON NIHON, 0}, 4, "\xE6\x97\xA5~ "},
        {"a name of other bytes is cut a byte a cell", {EntryKind::File, "\xC3\xA9\xE9xyz", 1}, 6, "\xC3\xA9\xE9~ 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(list_row_text(c.entry, c.width), c.row);
    }
}

TEST(Utf8FileNames, TypeAheadFindsANameByTheLetterItShowsAs) {
    const std::vector<FileListEntry> entries = {
        {EntryKind::File, "Apple", 0},
        {EntryKind::File, "\xC3\xA9t\xC3\xA9", 0},  // été in UTF-8
        {EntryKind::File, "\x82" "cole", 0},         // école in code page 437
        {EntryKind::File, "\xC3" "x", 0},            // no UTF-8: 0xC3 is ├
    };
    EXPECT_EQ(find_by_initial(entries, 0, entries.size(), 3, U'a', 437), 0);
    EXPECT_EQ(find_by_initial(entries, 0, entries.size(), 0, U'\u00E9', 437), 1);
    EXPECT_EQ(find_by_initial(entries, 0, entries.size(), 1, U'\u00E9', 437), 2);
    EXPECT_EQ(find_by_initial(entries, 0, entries.size(), 0, U'\u251C', 437), 3);
    EXPECT_EQ(find_by_initial(entries, 0, entries.size(), 0, U'\u00C3', 437), -1);
}

}  // namespace
}  // namespace tdx
