// What a loaded file's bytes make of a document (LF or CR LF line breaks,
// UTF-8 or the code page), the one line-break rule of the store for both kinds
// of document, and the clipboard's conversion between them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/text_arena.h"

namespace tdx {
namespace {

// Follows line breaks through the text store, from detection on load to editing, saving and the
// clipboard. The detection table hands byte strings straight to detect_text_traits, while the
// other tests share a fixture whose open() goes through begin_load and finish_load, so a document
// gets its break rule from its own bytes. Positions are taken from the current document, so
// current_doc has to be right before at() or doc() is used.
std::span<const std::uint8_t> bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(TextTraits, DetectionTable) {
    struct Case {
        const char* what;
        std::string file;
        // One CR LF or LF CR pair makes lf false, however many lone LFs surround it, and a lone CR
        // counts for neither side. Pure ASCII suits both encodings, so utf8 then follows lf:
        // "one\ntwo\n" expects true, "one\r\ntwo\r\n" false.
        bool lf, utf8;
    };
    // Beyond ASCII the two answers are independent: the overlong \xC0\xAF\n is still an LF text
    // but not UTF-8. The 16 letters before \xC3\xA9 check that a long plain run does not hide a
    // later sequence.
    const Case cases[] = {
        {"LF only, ASCII", "one\ntwo\n", true, true},
        {"LF only, one line without a final LF", "one\ntwo", true, true},
        {"CR LF", "one\r\ntwo\r\n", false, false},
        {"LF CR", "one\n\rtwo", false, false},
        {"mixed CR LF and LF", "one\r\ntwo\nthree\n", false, false},
        {"a CR LF only at the very end", "one\ntwo\r\n", false, false},
        {"an LF CR only at the very start", "\n\rone\ntwo", false, false},
        {"no line break", "one two", false, false},
        {"empty", "", false, false},
        {"lone CR only", "one\rtwo", false, false},
        {"lone CR beside lone LF breaks", "a\rb\nc\n", true, true},
        {"0x1A inside an LF text", "a\nb\x1A" "c\n", true, true},
        {"UTF-8 without a line break", "caf\xC3\xA9", false, true},
        {"UTF-8 with CR LF", "caf\xC3\xA9\r\n", false, true},
        {"UTF-8 LF", "caf\xC3\xA9 \xE2\x86\x92 \xF0\x9F\x98\x80\n", true, true},
        {"BOM and LF", "\xEF\xBB\xBFone\n", true, true},
        {"BOM alone", "\xEF\xBB\xBF", false, true},
        {"code page 437 byte, LF", "caf\x82\n", true, false},
        {"code page 437 byte, CR LF", "caf\x82\r\n", false, false},
        {"truncated sequence at the end", "caf\xC3", false, false},
        {"overlong form", "\xC0\xAF\n", true, false},
        {"surrogate", "\xED\xA0\x80\n", true, false},
        {"past U+10FFFF", "\xF4\x90\x80\x80\n", true, false},
        {"lone continuation byte", "a\x80" "b\n", true, false},
        {"ASCII run of more than eight bytes then UTF-8", "abcdefghijklmnop\xC3\xA9", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TextTraits t = detect_text_traits(bytes(c.file));
        EXPECT_EQ(t.lf_breaks, c.lf);
        EXPECT_EQ(t.utf8, c.utf8);
    }
}

class BreakRuleTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs on a store
        // that has no memory.
        ASSERT_TRUE(store.init(MIN_ARENA_SIZE));
        store.set_up_documents("/", 3);
    }
    // Loads `text` into the current document as Open would.
    void open(const std::string& text) {
        std::span<std::uint8_t> gap = store.begin_load(LoadMode::Open);
        // The copy itself checks no bounds, so the text must fit the gap; the few bytes used in
        // these tests do.
        std::copy(text.begin(), text.end(), gap.begin());
        store.finish_load(LoadMode::Open, text.size());
    }
    TextPos at(std::uint64_t offset) const { return store.doc().text_start + offset; }
    TextStore store;
};

TEST_F(BreakRuleTest, LineBreaksOfBothKindsOfDocument) {
    struct Case {
        const char* what;
        std::string text;
        bool lf_document;
        // A break counts at its first byte here and after its last byte in `before`. In "a\r\nb\n"
        // as a CR LF document, the pair at offsets 1 and 2 gives lengths[1] = 2 and before[2] = 2,
        // while the lone LF at offset 4 gives 0.
        std::vector<int> lengths;  // line_break_length at each offset
        std::vector<int> before;   // line_break_before at each offset + 1
    };
    const Case cases[] = {
        {"CR LF document", "a\r\nb\n", false, {0, 2, 0, 0, 0}, {0, 0, 2, 0, 0}},
        {"LF document", "a\nb\n\nc", true, {0, 1, 0, 1, 1, 0}, {0, 1, 0, 1, 1, 0}},
        {"a CR in an LF document is no break", "a\r\nb\n", true, {0, 0, 1, 0, 1}, {0, 0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.text);
        // Overrides what the load detected: "a\r\nb\n" contains a pair and would load as CR LF,
        // but the last row needs the same bytes under the LF rule.
        store.doc().lf_breaks = c.lf_document;
        for (std::size_t i = 0; i < c.lengths.size(); ++i) {
            EXPECT_EQ(store.line_break_length(at(i)), c.lengths[i]) << "at " << i;
            EXPECT_EQ(store.line_break_before(at(0), at(i + 1)), c.before[i]) << "before " << i + 1;
        }
        EXPECT_EQ(store.line_break_before(at(0), at(0)), 0);
    }
}

TEST_F(BreakRuleTest, EachDocumentKeepsItsOwnRule) {
    open("a\nb\n");  // file 1: LF
    // File 2 is relocated before it becomes current. The way back has the other order: current_doc
    // first, then share_used_top.
    store.relocate_file2();
    store.current_doc = 2;
    open("c\r\nd\n\re");  // file 2: CR LF
    store.current_doc = 1;
    store.share_used_top();
    const Document& f1 = store.docs[0];
    const Document& f2 = store.docs[1];
    EXPECT_TRUE(f1.lf_breaks);
    EXPECT_FALSE(f2.lf_breaks);
    EXPECT_EQ(store.line_break_length(f1.text_start + 1), 1);
    // File 1 is current here, so the rule must come from the document that holds the position, not
    // from current_doc.
    EXPECT_EQ(store.line_break_length(f2.text_start + 1), 2);
    EXPECT_EQ(store.line_break_length(f2.text_start + 4), 2) << "LF CR";
    // The clipboard is a CR LF text whatever the documents are.
    EXPECT_FALSE(store.lf_breaks_at(store.clip_start));
}

TEST_F(BreakRuleTest, EndByteOfASaveFollowsTheKindOfDocument) {
    struct Case {
        const char* what;
        std::string file;
        bool edited;
        bool end_byte;
    };
    const Case cases[] = {
        {"LF, unchanged", "a\nb\n", false, false},
        {"LF, edited", "a\nb\n", true, false},
        {"LF with a final 0x1A keeps it", "a\nb\n\x1A", true, true},
        {"CR LF, unchanged, no final 0x1A", "a\r\nb", false, false},
        {"CR LF, edited", "a\r\nb", true, true},
        {"no break, edited", "ab", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.file);
        if (c.edited) {
            // Inserting and deleting one byte restores the loaded text but still counts as an
            // edit. That alone turns the expected end byte for "a\r\nb" from false to true.
            ASSERT_TRUE(store.insert_byte('x'));
            store.delete_byte_before_cursor();
        }
        EXPECT_EQ(saves_end_marker(store.doc()), c.end_byte);
    }
}

TEST_F(BreakRuleTest, ClipboardKeepsCrLfAndEachDocumentGetsItsOwnBreaks) {
    open("one\ntwo\nthree");
    ASSERT_TRUE(store.doc().lf_breaks);
    // Both ends are inclusive: offsets 0 to 7 are 8 bytes, which become 10 in the clipboard as
    // each LF gains a CR.
    ASSERT_TRUE(store.copy_to_clipboard(at(0), at(7)));  // "one\ntwo\n"
    EXPECT_EQ(store.clipboard_text(), "one\r\ntwo\r\n");
    ASSERT_TRUE(store.append_to_clipboard(at(8), at(12)));
    EXPECT_EQ(store.clipboard_text(), "one\r\ntwo\r\nthree");

    // Into the LF document the clipboard's breaks come back as LF.
    store.doc().cursor = at(0);
    ASSERT_TRUE(store.paste_fits());
    store.paste_clipboard();
    EXPECT_EQ(store.text_of(1), "one\ntwo\nthreeone\ntwo\nthree");
    // The cursor moves by the bytes that land in the document, 13, not by the 15 the clipboard
    // holds.
    EXPECT_EQ(store.doc().cursor, at(13));

    // Into a CR LF document they stay as they are.
    store.relocate_file2();
    store.current_doc = 2;
    open("x\r\ny");
    store.doc().cursor = store.doc().text_start + 3;
    store.paste_clipboard();
    EXPECT_EQ(store.text_of(2), "x\r\none\r\ntwo\r\nthreey");
    // And copied from there, nothing changes on the way.
    ASSERT_TRUE(store.copy_to_clipboard(store.doc().text_start, store.doc().text_start + 2));
    EXPECT_EQ(store.clipboard_text(), "x\r\n");
    EXPECT_EQ(store.check_invariants(), "");
}

TEST_F(BreakRuleTest, NewDocumentsFollowTheSwitch) {
    EXPECT_FALSE(store.doc().lf_breaks);
    store.new_documents_lf = true;
    // The fixture set up its document before the switch was turned on, so a reset is needed to get
    // one that follows it.
    store.reset_document();
    EXPECT_TRUE(store.doc().lf_breaks);
    open("a\r\nb");
    EXPECT_FALSE(store.doc().lf_breaks) << "a loaded file decides for itself";
    // The switch is still on, so an empty loaded file differs from an empty new document.
    open("");
    EXPECT_FALSE(store.doc().lf_breaks) << "an empty file is a CR LF document";
}

}  // namespace
}  // namespace tdx
