// Real text files of both kinds opened, edited in the middle and saved: an LF
// + UTF-8 file of the system (copied at run time) changes only by the edit and
// gets no 0x1A; a CR LF + code page 437 file behaves as it always did.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "files_fixture.h"

namespace tdx::test {
namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return in ? s.str() : std::string();
}

std::span<const std::uint8_t> bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The first of some system files that is LF-only UTF-8 with letters beyond
// ASCII; else a plain LF licence text (ASCII is UTF-8 too); empty when none.
std::string system_lf_utf8_file() {
    const char* candidates[] = {
        "/usr/share/doc/bsdutils/copyright",     "/usr/share/doc/adduser/copyright",
        "/usr/share/doc/util-linux/copyright",   "/usr/share/doc/cmake/copyright",
        "/usr/share/doc/bash/copyright",         "/usr/share/common-licenses/GPL-3",
    };
    for (const char* c : candidates) {
        const std::string s = slurp(c);
        if (s.size() < 1000 || s.back() == '\x1A') continue;
        const TextTraits t = detect_text_traits(bytes(s));
        if (t.lf_breaks && t.utf8) return s;
    }
    return {};
}

using LinuxTextFilesTest = FilesTest;

TEST_F(LinuxTextFilesTest, ASystemLfUtf8FileChangesOnlyByTheEdit) {
    const std::string original = system_lf_utf8_file();
    if (original.empty()) GTEST_SKIP() << "no LF text file of the system to copy";
    write("copy.txt", original);
    load("copy.txt");
    ASSERT_EQ(text(), original);
    EXPECT_TRUE(ed.doc().lf_breaks);
    EXPECT_TRUE(ed.doc().utf8);

    // Saved unchanged: the same bytes.
    ASSERT_TRUE(save());
    EXPECT_EQ(read("copy.txt"), original);

    // An edit in the middle, at the start of a line: a word with letters
    // beyond ASCII and a line break of the document's own kind.
    const std::size_t middle = original.find('\n', original.size() / 2) + 1;
    const std::string edit = std::string("caf\xC3\xA9 \xE2\x86\x92") + std::string(line_break_text(ed.doc()));
    ed.doc().cursor = ed.doc().text_start + middle;
    ASSERT_TRUE(ed.text.insert_block(bytes(edit)));
    ASSERT_TRUE(save());
    const std::string saved = read("copy.txt");
    EXPECT_EQ(saved.size(), original.size() + edit.size());
    EXPECT_EQ(saved, original.substr(0, middle) + edit + original.substr(middle));
    EXPECT_NE(saved.back(), '\x1A');
}

TEST_F(LinuxTextFilesTest, ACrLfCodePageFileKeepsTheDosRules) {
    // Box drawing and accented letters of code page 437, CR LF lines, no final 0x1A.
    std::string original;
    for (int i = 0; i < 200; ++i)
        original += "\xC9\xCD\xCD\xBB caf\x82 na\x8Bve \xB0\xB1\xB2 line " + std::to_string(i) + "\r\n";
    write("dos.txt", original);
    load("dos.txt");
    ASSERT_EQ(text(), original);
    EXPECT_FALSE(ed.doc().lf_breaks);
    EXPECT_FALSE(ed.doc().utf8);
    ASSERT_TRUE(save());
    EXPECT_EQ(read("dos.txt"), original) << "unchanged: byte for byte";

    const std::size_t middle = original.find('\n', original.size() / 2) + 1;
    const std::string edit = "\x82t\x82\r\n";
    ed.doc().cursor = ed.doc().text_start + middle;
    ASSERT_TRUE(ed.text.insert_block(bytes(edit)));
    ASSERT_TRUE(save());
    EXPECT_EQ(read("dos.txt"), original.substr(0, middle) + edit + original.substr(middle) + "\x1A")
        << "edited: the edit, and the end byte a changed CR LF document gets";
}

}  // namespace
}  // namespace tdx::test
