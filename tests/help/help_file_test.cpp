// The help compiler and the viewer's reader: what one writes the other reads
// back, and a damaged file never leads the reader outside the bytes it has.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "help/help_file.h"
#include "help_fixture.h"

namespace tdx {
namespace {

using mkhelp::HelpTopic;

// Copies an entry's text out of the file's bytes. start and end are positions in the whole file,
// with end one past the last byte. An entry whose text the reader refuses gives "<missing>", so
// the damage tests can compare plain strings.
std::string text_of(const HelpFile& f, std::size_t entry) {
    const auto t = f.text(entry);
    if (!t) return "<missing>";
    return std::string(f.bytes().begin() + std::ptrdiff_t(t->start), f.bytes().begin() + std::ptrdiff_t(t->end));
}

TEST(HelpCompiler, WhatItWritesTheReaderReadsBack) {
    const std::string source =
        "# a comment before the first topic\n"
        "@topic A1 General Help\n"
        "First line.\n"
        "\n"
        "  Indented, after an empty line.\n"
        "\n\n"
        "@topic SF Find\r\n"
        "Only one line\r\n";
    const std::vector<std::uint8_t> bytes = test::compile_help(source);
    const auto f = HelpFile::open(bytes);
    ASSERT_TRUE(f);
    // Stops the test here on a wrong count, because entries 0 and 1 are read below.
    ASSERT_EQ(f->entry_count(), 2u);
    EXPECT_EQ(f->key(0), (HelpKey{'A', '1'}));
    EXPECT_EQ(f->title(0), "General Help");
    // Lines end in LF only; blank lines at a topic's end are dropped.
    EXPECT_EQ(text_of(*f, 0), "First line.\n\n  Indented, after an empty line.\n");
    EXPECT_EQ(f->title(1), "Find");
    EXPECT_EQ(text_of(*f, 1), "Only one line\n");
    EXPECT_EQ(f->find(HelpKey{'S', 'F'}), std::optional<std::size_t>(1));
    // A key without a topic gives no entry at all, not the nearest one.
    EXPECT_EQ(f->find(HelpKey{'S', 'C'}), std::nullopt);
    // The header's mark and the index place, as the layout has them.
    EXPECT_EQ(bytes[0x68], 'L');
    EXPECT_EQ(bytes[0x69], 'E');
    // The OR is 0 only when both bytes are 0.
    EXPECT_EQ(bytes[0x6A] | bytes[0x6B], 0);
}

TEST(HelpCompiler, RefusesWhatTheViewerCannotShow) {
    struct Case {
        const char* name;
        std::string source;
        const char* error;
    };
    const Case cases[] = {
        {"a line of 52 characters", "@topic A1 T\n" + std::string(52, 'x') + "\n", "test.txt:2: the line is longer"},
        {"a tab", "@topic A1 T\na\tb\n", "test.txt:2: only printable ASCII"},
        {"a byte above ASCII", "@topic A1 T\n\xC3\xA9\n", "test.txt:2: only printable ASCII"},
        {"a bad header", "@topic A T\nx\n", "test.txt:1: a topic header"},
        {"a topic without text", "@topic A1 T\n\n@topic A2 U\nx\n", "test.txt:1: the topic has no text"},
        {"a long title", "@topic A1 " + std::string(51, 't') + "\nx\n", "test.txt:1: the title is longer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<HelpTopic> topics;
        std::vector<std::string> errors;
        mkhelp::parse_help_source(c.source, "test.txt", topics, errors);
        // A case without an error ends the whole test, which keeps front() off an empty vector.
        ASSERT_FALSE(errors.empty());
        // rfind from position 0 can match only at the very start, so the message may go on after
        // the expected words.
        EXPECT_EQ(errors.front().rfind(c.error, 0), 0u) << errors.front();
    }
    // A line of exactly 51 characters is fine; a key used twice is not.
    std::vector<HelpTopic> topics;
    std::vector<std::string> errors;
    mkhelp::parse_help_source("@topic A1 T\n" + std::string(51, 'x') + "\n@topic A1 U\ny\n", "t", topics, errors);
    EXPECT_TRUE(errors.empty());
    // Parsing accepts the repeated key; it is building the file that adds the error to the same
    // vector.
    mkhelp::build_help_file(topics, errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("the key A1 is used twice"), std::string::npos);
}

TEST(HelpCompiler, TakesTheKeysOfTheCommandTable) {
    // The string is raw, so the scanner meets \x05 as the four characters of C++ source, not as a
    // control byte.
    const std::string table = R"(
const MenuItemDef FILE_ITEMS[] = {
    {"_New", "Clears the text file.",
     NO_KEY, cmd_new},
    {"-", " ",
     NO_KEY, nullptr},
    {"E_xit                     Ctrl+X", "Exit.",
     ctrl_key('X'), cmd_exit},
};

const MenuItemDef UTILITY_ITEMS[] = {
    {"\x05Turn _43/50 Lines On\x05Turn _43/50 Lines Off", "Toggle.",
     NO_KEY, cmd_43_50_lines},
};
const MenuItemDef HELP_ITEMS[] = {
    {"_Index...     F1", "An index of help topics.",
     KEY_F1, cmd_help_index},
};
)";
    // A key is the first letter of the array's name and the character after the item's first
    // underscore: FILE_ITEMS with "E_xit" gives FX. The "-" separator gives no key, and the item
    // with two labels gives U4 once.
    EXPECT_EQ(mkhelp::command_table_keys(table), (std::vector<std::string>{"FN", "FX", "U4", "HI"}));
    std::vector<HelpTopic> topics(1);
    topics[0].key = "FO";
    EXPECT_EQ(mkhelp::missing_keys(topics, {"FN", "FO"}), std::vector<std::string>{"FN"});
}

// Patches a 16-bit word of the file.
void put_word(std::vector<std::uint8_t>& b, std::size_t at, unsigned v) {
    // Low byte first: 2000 is 0x07D0 and is stored as D0 07. The caller keeps at + 1 inside the
    // vector.
    b[at] = std::uint8_t(v & 0xFF);
    b[at + 1] = std::uint8_t(v >> 8);
}

TEST(HelpReader, ADamagedFileIsAbsentOrItsEntryMissingNeverReadOutside) {
    const std::vector<std::uint8_t> good = test::compile_help("@topic A1 One\nfirst\n@topic A2 Two\nsecond\n");
    // The index starts at 0x80 with 26 bytes an entry, so this is 0x9A. The patches below add a
    // field's place to it: 16 and 18 for the title's offset and paragraph, 22 and 24 for the
    // text's paragraph and length.
    constexpr std::size_t entry1 = 0x80 + 26;  // the second index entry
    {
        SCOPED_TRACE("shorter than the header");
        // 0x77 bytes end in the middle of the word at 0x76, one byte short of holding it.
        std::vector<std::uint8_t> b(good.begin(), good.begin() + 0x77);
        EXPECT_FALSE(HelpFile::open(b));
    }
    {
        SCOPED_TRACE("no mark");
        auto b = good;
        b[0x69] = 'X';
        EXPECT_FALSE(HelpFile::open(b));
        b = good;
        b[0x6A] = 1;
        EXPECT_FALSE(HelpFile::open(b));
    }
    {
        SCOPED_TRACE("an index that runs past the end");
        auto b = good;
        // 2000 entries of 26 bytes would need 52000 bytes, far more than this file has.
        put_word(b, 0x76, 2000);
        EXPECT_FALSE(HelpFile::open(b));
        b = good;
        put_word(b, 0x74, 0xFFFF);  // the index's paragraph
        EXPECT_FALSE(HelpFile::open(b));
    }
    {
        SCOPED_TRACE("truncated inside the texts");
        // The file ends with "second\n", so the cut reaches only the last text; the index and the
        // first topic stay whole.
        std::vector<std::uint8_t> b(good.begin(), good.end() - 3);
        const auto f = HelpFile::open(b);
        ASSERT_TRUE(f);
        EXPECT_EQ(text_of(*f, 0), "first\n");
        EXPECT_EQ(text_of(*f, 1), "<missing>");
    }
    {
        SCOPED_TRACE("ranges outside the file");
        auto b = good;
        // The index itself is still sound, so the file opens, and the bad ranges show only when
        // the entry is asked for: no text, and an empty title.
        put_word(b, entry1 + 22, 0xFFFF);  // the text's paragraph
        put_word(b, entry1 + 18, 0xFFFF);  // the title's paragraph
        const auto f = HelpFile::open(b);
        ASSERT_TRUE(f);
        EXPECT_EQ(text_of(*f, 1), "<missing>");
        EXPECT_EQ(f->title(1), "");
        b = good;
        put_word(b, entry1 + 24, 0xFFFF);  // the text's length
        EXPECT_EQ(text_of(*HelpFile::open(b), 1), "<missing>");
    }
    {
        SCOPED_TRACE("a title without its NUL stops at the end of the file");
        auto b = good;
        const std::size_t end = b.size();
        // Points the title at the file's last four bytes. A position is split into paragraphs of
        // 16 bytes and a rest: with an end of 200, 196 becomes paragraph 12, offset 4.
        put_word(b, entry1 + 16, unsigned((end - 4) % 16));
        put_word(b, entry1 + 18, unsigned((end - 4) / 16));
        EXPECT_EQ(HelpFile::open(b)->title(1), "ond\n");
    }
}

TEST(HelpReader, LinesStepForwardAndBackWithinTheTopic) {
    // The lines start at 0, 3, 6 (the empty one) and 7, and the size is 9.
    const std::string t = "ab\ncd\n\nef";
    const std::span<const std::uint8_t> b(reinterpret_cast<const std::uint8_t*>(t.data()), t.size());
    EXPECT_EQ(help_next_line(b, 0, t.size()), 3u);
    EXPECT_EQ(help_next_line(b, 6, t.size()), 7u);
    EXPECT_EQ(help_next_line(b, 7, t.size()), t.size());  // the last line has no LF
    EXPECT_EQ(help_prev_line(b, 7, 0), 6u);
    // The LF at 5 ends the line being looked for, so the LF at 2 decides and the line starts at 3.
    EXPECT_EQ(help_prev_line(b, 6, 0), 3u);
    EXPECT_EQ(help_prev_line(b, 3, 0), 0u);
    EXPECT_EQ(help_prev_line(b, 0, 0), 0u);
    EXPECT_EQ(help_prev_line(b, 6, 3), 3u);  // never before the topic's start
}

TEST(HelpReader, TheBuiltHelpFileHasATopicForEveryCommandAndShortLines) {
    std::ifstream in(TANDRIX_HELP_FILE, std::ios::binary);
    ASSERT_TRUE(in) << TANDRIX_HELP_FILE;
    std::stringstream s;
    s << in.rdbuf();
    const std::string data = s.str();
    const std::span<const std::uint8_t> b(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    const auto f = HelpFile::open(b);
    ASSERT_TRUE(f);
    for (const char* key : {"A1", "A2", "HE", "FO", "SF", "UM", "US", "UW", "UR", "UH", "FM", "FA"})
        EXPECT_TRUE(f->find(HelpKey{key[0], key[1]})) << key;
    for (std::size_t i = 0; i < f->entry_count(); ++i) {
        const auto t = f->text(i);
        ASSERT_TRUE(t) << i;
        // The loop has no step of its own: it ends because each call returns a position beyond p.
        for (std::size_t p = t->start; p < t->end;) {
            const std::size_t next = help_next_line(b, p, t->end);
            // The distance to the next line counts the LF, hence the 1 added to the width.
            EXPECT_LE(next - p, std::size_t(HELP_LINE_WIDTH) + 1) << f->title(i);
            p = next;
        }
    }
}

}  // namespace
}  // namespace tdx
