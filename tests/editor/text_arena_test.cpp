// The text store at its boundaries: the layout after start-up, exact room
// checks, loading and merging files, the clipboard's limits and the gap.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/text_arena.h"

namespace tdx {
namespace {

std::span<const std::uint8_t> bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

class TextStoreTest : public testing::Test {
protected:
    void start(std::uint64_t size = MIN_ARENA_SIZE) {
        ASSERT_TRUE(store.init(size));
        store.set_up_documents("/home/ann", 3);
    }
    void type(const std::string& s) { ASSERT_TRUE(store.insert_block(bytes(s))); }
    void switch_to(int n) {
        if (n == 2) {
            store.relocate_file2();
            store.current_doc = 2;
        } else {
            store.current_doc = 1;
            store.share_used_top();
        }
    }
    // Fills the current document until exactly `left` bytes are free.
    void fill_until_free(std::uint64_t left) {
        ASSERT_GE(store.free_bytes(), left);
        type(std::string(store.free_bytes() - left, 'x'));
        ASSERT_EQ(store.free_bytes(), left);
    }
    // Open or Merge of `file` as the file commands do it; false when it does not fit.
    bool load(const std::string& file, LoadMode mode) {
        if (mode == LoadMode::Open) store.reset_document();
        if (!store.load_fits(file.size(), mode)) return false;
        std::span<std::uint8_t> gap = store.begin_load(mode);
        EXPECT_GE(gap.size(), file.size());
        std::copy(file.begin(), file.end(), gap.begin());
        store.finish_load(mode, file.size());
        return true;
    }
    void expect_sound() { EXPECT_EQ(store.check_invariants(), ""); }

    TextStore store;
};

TEST(TextArena, ReserveRefusesLessThanTheMinimumAndRoundsToParagraphs) {
    TextArena a;
    EXPECT_FALSE(a.reserve(MIN_ARENA_SIZE - 1));
    EXPECT_TRUE(a.reserve(MIN_ARENA_SIZE + 15));
    EXPECT_EQ(a.size(), MIN_ARENA_SIZE);
    TextStore s;
    EXPECT_FALSE(s.init(~std::uint64_t{0} & ~(PARAGRAPH - 1)));  // more address space than exists
}

TEST_F(TextStoreTest, BothDocumentsEmptyHoldTwoMarkersBelowAnEmptyClipboard) {
    start();
    const Document& f1 = store.docs[0];
    const Document& f2 = store.docs[1];
    EXPECT_EQ(f1.text_start, store.arena_base);
    EXPECT_EQ(f2.text_start, store.arena_base + 1);
    EXPECT_EQ(store.byte_at(store.arena_base), END_MARKER);
    EXPECT_EQ(store.byte_at(store.arena_base + 1), END_MARKER);
    EXPECT_EQ(store.used_top(), store.arena_base + 1);
    EXPECT_EQ(store.arena_end, MIN_ARENA_SIZE - PARAGRAPH);
    EXPECT_EQ(store.clip_start, store.arena_end);
    EXPECT_EQ(store.clipboard_size(), 0u);
    EXPECT_EQ(store.byte_at(store.arena_end), END_MARKER);
    EXPECT_EQ(store.free_bytes(), store.clip_start - store.arena_base - 2);
    EXPECT_EQ(f1.file_name, "Untitled");
    EXPECT_EQ(f2.dir_path, "/home/ann");
    EXPECT_TRUE(f1.untitled);
    expect_sound();
}

TEST_F(TextStoreTest, SupportDataStartsOnParagraphsAndEndsWith1A) {
    ASSERT_TRUE(store.init(MIN_ARENA_SIZE));
    const TextPos cfg = store.add_support_data(bytes("CFG"), 160);
    const TextPos fon = store.add_support_data(bytes(std::string(20480, 'F')));
    const TextPos hlp = store.add_support_data({});
    EXPECT_EQ(cfg, 0u);
    EXPECT_EQ(store.byte_at(3), END_MARKER);
    EXPECT_EQ(fon, 176u);  // 3 + 1 + 160 rounded up to a paragraph
    EXPECT_EQ(store.byte_at(fon + 20480), END_MARKER);
    EXPECT_EQ(hlp % PARAGRAPH, 0u);
    EXPECT_EQ(store.arena_base, hlp + 1);

    store.trim_support_data(10240);  // an empty last block has nothing to give back
    EXPECT_EQ(store.arena_base, hlp + 1);
    expect_sound();

    // The font given back: the unused set is returned to the text.
    TextStore s2;
    ASSERT_TRUE(s2.init(MIN_ARENA_SIZE));
    const TextPos f = s2.add_support_data(bytes(std::string(20480, 'F')));
    s2.trim_support_data(10240);
    EXPECT_EQ(s2.byte_at(f + 10240), END_MARKER);
    EXPECT_EQ(s2.arena_base, f + 10241);
    EXPECT_EQ(s2.check_invariants(), "");

    // The last block may leave just both markers and one paragraph of free text.
    const TextPos base = store.arena_base;
    const TextPos next = (base + PARAGRAPH - 1) / PARAGRAPH * PARAGRAPH;
    const std::uint64_t most = store.clip_start - next - 3 - PARAGRAPH;
    EXPECT_EQ(store.add_support_data(bytes(std::string(most + 1, 'H'))), NULL_POS);
    EXPECT_EQ(store.arena_base, base);
    EXPECT_EQ(store.add_support_data(bytes(std::string(most, 'H'))), next);
    EXPECT_EQ(store.free_bytes(), PARAGRAPH);
    expect_sound();
    store.set_up_documents("/", 3);
    type("a");
    EXPECT_EQ(store.add_support_data(bytes("late")), NULL_POS);
    expect_sound();
}

TEST_F(TextStoreTest, OneFreeByteTakesOneCharacterAndNoLineBreak) {
    start();
    fill_until_free(1);
    EXPECT_FALSE(store.insert_byte(CR));  // the LF would find no room
    EXPECT_EQ(store.free_bytes(), 1u);
    EXPECT_TRUE(store.insert_byte('a'));
    EXPECT_EQ(store.free_bytes(), 0u);
    EXPECT_FALSE(store.insert_byte('b'));
    expect_sound();
    EXPECT_EQ(store.text_of(1).back(), 'a');

    store.delete_byte_before_cursor();
    store.delete_byte_before_cursor();
    ASSERT_EQ(store.free_bytes(), 2u);
    EXPECT_TRUE(store.insert_byte(CR));
    EXPECT_TRUE(store.insert_byte(LF));
    EXPECT_EQ(store.text_of(1).substr(store.text_of(1).size() - 2), "\r\n");
    expect_sound();
}

TEST_F(TextStoreTest, EditingFile1KeepsFile2AndItsCursor) {
    start();
    switch_to(2);
    type("second document");
    store.doc().cursor = store.doc().text_start + 7;  // on the 'd'
    store.doc().row_start[0] = store.doc().text_start;
    store.doc().row_start[1] = store.doc().text_start + 7;
    switch_to(1);
    type("first");
    store.doc().cursor = store.doc().text_start + 2;
    store.insert_byte('X');
    store.remove_selection(store.doc().text_start, store.doc().text_start);
    type(std::string(300, 'y'));
    expect_sound();

    switch_to(2);
    const Document& f2 = store.docs[1];
    EXPECT_EQ(store.text_of(2), "second document");
    EXPECT_EQ(store.byte_at(f2.cursor), 'd');
    EXPECT_EQ(f2.row_start[0], f2.text_start);
    EXPECT_EQ(f2.row_start[1], f2.text_start + 7);
    EXPECT_EQ(store.docs[0].used_top, store.used_top());  // shared again when file 1 is current
    switch_to(1);
    EXPECT_EQ(store.docs[0].used_top, f2.used_top);
    expect_sound();
}

TEST_F(TextStoreTest, IsLineBreakKnowsBothOrders) {
    start();
    type("\r\n\n\r\r\r\n\nx");
    const TextPos s = store.doc().text_start;
    const bool expected[] = {true, false, true, false, false, true, false, false, false};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(store.is_line_break(s + i), expected[i]);
    }
}

TEST_F(TextStoreTest, LoadedFileEndRules) {
    const struct {
        const char* name;
        std::string file;
        std::string text;
        bool omit_eof_marker;
    } cases[] = {
        {"empty", "", "", false},
        {"just 1A", "\x1A", "", false},
        {"1A 1A", "\x1A\x1A", "\x1A", false},
        {"no final 1A", "ab\r\n", "ab\r\n", true},
        {"final 1A", "ab\x1A", "ab", false},
        {"1A inside", "a\x1A" "b", "a\x1A" "b", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();  // a fresh arena for each file
        switch_to(2);
        type("file two");
        switch_to(1);
        type("old text");
        store.doc().modified = true;
        ASSERT_TRUE(load(c.file, LoadMode::Open));
        EXPECT_EQ(store.text_of(1), c.text);
        EXPECT_EQ(store.doc().omit_eof_marker, c.omit_eof_marker);
        EXPECT_FALSE(store.doc().modified);
        EXPECT_EQ(store.doc().cursor, store.doc().text_start);
        EXPECT_EQ(store.text_of(2), "file two");
        expect_sound();
    }
}

TEST_F(TextStoreTest, LargeFileOpensIntoFile1AndFile2FollowsIt) {
    start(4 << 20);
    switch_to(2);
    type("file two");
    switch_to(1);
    std::string file(200000, 'a');
    for (std::size_t i = 0; i < file.size(); i += 97) file[i] = static_cast<char>(i % 251);
    file += '\x1A';
    ASSERT_TRUE(load(file, LoadMode::Open));
    file.pop_back();
    EXPECT_EQ(store.text_of(1), file);
    EXPECT_EQ(store.text_of(2), "file two");
    EXPECT_EQ(store.docs[1].text_start, store.docs[0].text_end + 1);
    expect_sound();
}

TEST_F(TextStoreTest, FreeingLargeBlocksKeepsEverythingElse) {
    start(16 << 20);
    const std::string two = "file two " + std::string(3 << 20, 't');
    switch_to(2);
    type(two);
    switch_to(1);
    type(std::string(2 << 20, 'x') + "kept" + std::string(3 << 20, 'y'));
    const TextPos s = store.doc().text_start;
    ASSERT_TRUE(store.copy_to_clipboard(s, s + (2 << 20) - 1));
    store.remove_selection(s + (2 << 20) + 4, store.doc().text_end);
    store.remove_selection(s, s + (2 << 20) - 1);
    EXPECT_EQ(store.text_of(1), "kept");
    EXPECT_EQ(store.text_of(2), two);
    EXPECT_EQ(store.clipboard_text(), std::string(2 << 20, 'x'));
    store.reset_document();
    switch_to(2);
    EXPECT_EQ(store.text_of(2), two);
    store.clear_clipboard();
    EXPECT_EQ(store.text_of(2), two);
    store.reset_document();
    expect_sound();
}

TEST_F(TextStoreTest, OpenFitsExactlyAndMergeNeedsRoomForAMarker) {
    start();
    type("some text that Open gives up");
    const std::uint64_t room = store.free_bytes() + store.text_of(1).size();
    EXPECT_TRUE(store.load_fits(room, LoadMode::Open));
    EXPECT_FALSE(store.load_fits(room + 1, LoadMode::Open));
    ASSERT_TRUE(load(std::string(room, 'o'), LoadMode::Open));
    EXPECT_EQ(store.free_bytes(), 0u);
    EXPECT_TRUE(store.doc().omit_eof_marker);
    expect_sound();

    store.reset_document();
    fill_until_free(10);
    EXPECT_TRUE(store.load_fits(9, LoadMode::Merge));
    EXPECT_FALSE(store.load_fits(10, LoadMode::Merge));
    expect_sound();
}

TEST_F(TextStoreTest, MergeJoinsTheFileIntoTheTextAtTheCursor) {
    start();
    switch_to(2);
    type("two");
    switch_to(1);
    type("head tail");
    store.doc().cursor = store.doc().text_start + 5;
    store.doc().omit_eof_marker = true;
    ASSERT_TRUE(load("MERGED \x1A", LoadMode::Merge));
    EXPECT_EQ(store.text_of(1), "head MERGED tail");
    EXPECT_EQ(store.doc().cursor, store.doc().text_start + 5);
    EXPECT_TRUE(store.doc().modified);
    EXPECT_FALSE(store.doc().omit_eof_marker);
    EXPECT_EQ(store.text_of(2), "two");

    // A read that fails leaves the text as it was.
    std::span<std::uint8_t> gap = store.begin_load(LoadMode::Merge);
    std::fill(gap.begin(), gap.end(), 'Z');
    store.cancel_load(LoadMode::Merge);
    EXPECT_EQ(store.text_of(1), "head MERGED tail");
    EXPECT_EQ(store.text_of(2), "two");
    expect_sound();
}

TEST_F(TextStoreTest, ResetDocumentEmptiesOnlyTheCurrentOne) {
    start();
    switch_to(2);
    type("keep me");
    switch_to(1);
    type("drop me");
    store.doc().file_name = "a.txt";
    store.doc().untitled = false;
    store.doc().save_format = 1;
    store.reset_document();
    EXPECT_EQ(store.text_of(1), "");
    EXPECT_EQ(store.doc().file_name, "Untitled");
    EXPECT_TRUE(store.doc().untitled);
    EXPECT_EQ(store.doc().save_format, 0);
    EXPECT_EQ(store.doc().dir_path, "/home/ann");
    EXPECT_EQ(store.text_of(2), "keep me");
    expect_sound();

    type("again");
    switch_to(2);
    store.reset_document();
    EXPECT_EQ(store.text_of(2), "");
    EXPECT_EQ(store.used_top(), store.docs[1].text_start);
    switch_to(1);
    EXPECT_EQ(store.text_of(1), "again");
    EXPECT_EQ(store.free_bytes(), store.clip_start - store.arena_base - 2 - 5);
    expect_sound();
}

TEST_F(TextStoreTest, SelectionEndingOnTheMarkerStopsBeforeIt) {
    start();
    type("abc");
    const TextPos s = store.doc().text_start;
    const TextPos end = store.doc().text_end;
    EXPECT_TRUE(store.copy_to_clipboard(s + 1, end));
    EXPECT_EQ(store.clipboard_text(), "bc");
    EXPECT_TRUE(store.copy_to_clipboard(end, end));  // only the marker: nothing copied
    EXPECT_EQ(store.clipboard_text(), "bc");
    EXPECT_TRUE(store.append_to_clipboard(end, end));
    EXPECT_EQ(store.clipboard_text(), "bc");
    store.remove_selection(end, end);
    EXPECT_EQ(store.text_of(1), "abc");
    store.remove_selection(s + 2, end);
    EXPECT_EQ(store.text_of(1), "ab");
    EXPECT_EQ(store.doc().cursor, s + 2);
    expect_sound();
}

TEST_F(TextStoreTest, ClipboardRoomRules) {
    start();
    type("0123456789");
    const TextPos s = store.doc().text_start;
    fill_until_free(20);
    ASSERT_TRUE(store.copy_to_clipboard(s, s + 9));
    EXPECT_EQ(store.free_bytes(), 10u);
    // Append needs clip_start - L above used_top: 10 more bytes fit, 11 do not.
    EXPECT_FALSE(store.append_to_clipboard(s, s + 10));
    EXPECT_EQ(store.clipboard_text(), "0123456789");
    ASSERT_TRUE(store.append_to_clipboard(s, s + 9));
    EXPECT_EQ(store.clipboard_text(), "01234567890123456789");
    EXPECT_EQ(store.free_bytes(), 0u);
    // Copy counts the old clipboard as free.
    EXPECT_TRUE(store.copy_to_clipboard(s, s + 19));
    EXPECT_EQ(store.clipboard_text(), "0123456789xxxxxxxxxx");
    expect_sound();

    store.clear_clipboard();
    EXPECT_EQ(store.clip_start, store.arena_end);
    EXPECT_EQ(store.byte_at(store.arena_end), END_MARKER);
    EXPECT_EQ(store.free_bytes(), 20u);
    expect_sound();
}

TEST_F(TextStoreTest, CopyRefusedWhenLongerThanTheRoomAboveTheText) {
    start();
    type(std::string(1000, 'c'));
    const TextPos s = store.doc().text_start;
    fill_until_free(999);
    EXPECT_FALSE(store.copy_to_clipboard(s, s + 999));
    EXPECT_EQ(store.clipboard_size(), 0u);
    EXPECT_TRUE(store.copy_to_clipboard(s, s + 998));
    expect_sound();
}

TEST_F(TextStoreTest, PasteCountsParagraphs) {
    start();
    type("clip me");
    const TextPos s = store.doc().text_start;
    ASSERT_TRUE(store.copy_to_clipboard(s, s + 6));
    ASSERT_TRUE(store.paste_fits());
    store.doc().cursor = s;
    store.paste_clipboard();
    store.paste_clipboard();
    EXPECT_EQ(store.text_of(1), "clip meclip meclip me");
    EXPECT_EQ(store.clipboard_text(), "clip me");
    EXPECT_EQ(store.doc().cursor, s + 14);

    // The 7-byte clipboard lies in the paragraph below arena_end, so used_top
    // must lie below the paragraph under that one: 25 free bytes are enough,
    // 24 are refused although the bytes themselves would fit.
    fill_until_free(25);
    EXPECT_TRUE(store.paste_fits());
    ASSERT_TRUE(store.insert_byte('p'));
    EXPECT_FALSE(store.paste_fits());
    expect_sound();
}

TEST_F(TextStoreTest, ClipboardFileLoadNeedsAParagraphAboveUsedTop) {
    start();
    const std::uint64_t top_paragraph = store.used_top() / PARAGRAPH;
    const std::uint64_t too_big = store.arena_end - top_paragraph * PARAGRAPH - PARAGRAPH + 1;
    EXPECT_TRUE(store.begin_clipboard_load(too_big).empty());
    EXPECT_EQ(store.clipboard_size(), 0u);

    std::span<std::uint8_t> place = store.begin_clipboard_load(5);
    ASSERT_EQ(place.size(), 5u);
    std::copy_n("hello", 5, place.begin());
    EXPECT_EQ(store.clipboard_text(), "hello");
    EXPECT_EQ(store.free_bytes(), store.clip_start - store.used_top() - 1);
    expect_sound();

    std::span<std::uint8_t> biggest = store.begin_clipboard_load(too_big - 1);
    EXPECT_EQ(biggest.size(), too_big - 1);
    expect_sound();
}

TEST_F(TextStoreTest, TheGapFollowsTheEditPoint) {
    start();
    type("abcdefghij");
    const TextPos s = store.doc().text_start;
    store.doc().cursor = s + 3;
    store.insert_byte('X');
    EXPECT_EQ(store.arena.gap_pos(), s + 4);
    store.remove_range(s + 7, s + 8);
    EXPECT_EQ(store.arena.gap_pos(), s + 7);
    EXPECT_EQ(store.text_of(1), "abcXdefij");

    // Bulk readers see at most two pieces of the text.
    std::string seen;
    int pieces = 0;
    store.arena.for_each_span(s, store.doc().text_end, [&](const std::uint8_t* p, std::size_t n) {
        seen.append(reinterpret_cast<const char*>(p), n);
        ++pieces;
    });
    EXPECT_EQ(seen, "abcXdefij");
    EXPECT_EQ(pieces, 2);
    expect_sound();
}

// The first edit far from the gap moves a large block of text; the place it
// left, now gap, must not stay in memory (the text would count twice).
TEST_F(TextStoreTest, AFarMoveOfTheGapGivesItsPagesBack) {
    start(64 << 20);
    const std::string text = "start" + std::string(16 << 20, 'm') + "end";
    type(text);
    const TextPos s = store.doc().text_start;
    store.doc().cursor = s;
    ASSERT_TRUE(store.insert_byte('>'));
    EXPECT_EQ(store.text_of(1), ">" + text);

    const std::span<std::uint8_t> gap = store.arena.gap_span();
    ASSERT_GE(gap.size(), text.size());
    const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (std::uintptr_t(gap.data()) + page - 1) / page * page;
    const std::uintptr_t last = (std::uintptr_t(gap.data()) + text.size() - 1) / page * page;
    std::vector<unsigned char> resident((last - first) / page);
    ASSERT_EQ(::mincore(reinterpret_cast<void*>(first), last - first, resident.data()), 0);
    std::size_t in_memory = 0;
    for (unsigned char r : resident) in_memory += r & 1;
    // The arena asks for large pages; a large page only partly inside the gap
    // stays (at most one at either end of it), every other page goes back.
    const std::size_t large_page_pages = std::size_t((2u << 20) / page);
    EXPECT_LE(in_memory, 2 * large_page_pages) << "of " << resident.size() << " pages where the text was";
    expect_sound();
}

// A far edit in a text larger than the free space beside it: the text lands
// partly on its own old place, and its whole pages move instead of being
// copied into the free space's fresh pages. Every byte must come out where it
// belongs, for distances that are not whole pages, in both directions, and
// the free space after the move must hold no memory.
TEST_F(TextStoreTest, AFarMoveLargerThanTheFreeSpaceKeepsEveryByte) {
    const std::uint64_t size = 48ull << 20;
    start(size + (20ull << 20) + 12345);
    std::span<std::uint8_t> dest = store.begin_load_at_top(LoadMode::Open, size);
    std::string text(size, ' ');
    for (std::uint64_t i = 0; i < size; ++i)
        text[i] = i % 61 == 60 ? '\n' : char('a' + (i * 7 + i / 4096) % 26);
    std::copy(text.begin(), text.end(), dest.begin());
    store.finish_load_at_top(LoadMode::Open, size);
    // (The first byte that differs, not 48 MiB of text, when one does.)
    auto first_difference = [&] {
        const std::string now = store.text_of(1);
        const auto m = std::mismatch(now.begin(), now.end(), text.begin(), text.end());
        return now.size() == text.size() && m.first == now.end() ? std::string("none")
                                                                 : std::to_string(m.first - now.begin());
    };
    ASSERT_EQ(first_difference(), "none");
    const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    auto resident_in_gap = [&] {
        const std::span<std::uint8_t> gap = store.arena.gap_span();
        const std::uintptr_t first = (std::uintptr_t(gap.data()) + page - 1) / page * page;
        const std::uintptr_t last = (std::uintptr_t(gap.data()) + gap.size()) / page * page;
        std::vector<unsigned char> resident((last - first) / page);
        EXPECT_EQ(::mincore(reinterpret_cast<void*>(first), last - first, resident.data()), 0);
        std::size_t n = 0;
        for (unsigned char r : resident) n += r & 1;
        return n;
    };
    const std::size_t large_page_pages = std::size_t((2u << 20) / page);
    // The end, the start, a third of the way in, the end again: each edit
    // moves more than the free space, and takes a byte of it (the distance
    // is never a whole number of pages twice alike).
    const std::uint64_t places[] = {size, 0, size / 3 + 7, size + 3};
    for (std::uint64_t at : places) {
        SCOPED_TRACE(at);
        store.doc().cursor = store.doc().text_start + at;
        ASSERT_TRUE(store.insert_byte('#'));
        text.insert(at, 1, '#');
        ASSERT_EQ(first_difference(), "none");
        EXPECT_LE(resident_in_gap(), 2 * large_page_pages) << "pages held by the free space";
        expect_sound();
    }
}

TEST_F(TextStoreTest, RawMovesWorkAcrossTheGap) {
    start();
    type("0123456789");
    const TextPos s = store.doc().text_start;
    store.doc().cursor = s + 5;
    store.insert_byte('-');  // the gap now sits inside the text
    store.delete_byte_before_cursor();
    EXPECT_EQ(store.move_down(s + 4, s + 8, s + 2), s + 6);
    EXPECT_EQ(store.text_of(1), "0145678789");
    EXPECT_EQ(store.move_up(s, s + 3, s + 6), s + 3);
    EXPECT_EQ(store.text_of(1), "0140145789");
    expect_sound();
}

}  // namespace
}  // namespace tdx
