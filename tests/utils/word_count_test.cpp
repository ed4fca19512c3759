// Count Words: the word rule over pieces of text, and the box through the real
// main loop.
#include <gtest/gtest.h>

#include <string>

#include "utils/utils.h"
#include "utils/utils_fixture.h"

namespace tdx {
namespace {

using test::EditorHarness;
using namespace test::keys;

// Checks the word rule on WordCounter alone, then the Count Words box in a running editor. The
// counter tests feed it byte views, whole and in two pieces, to show that its state carries over
// from one add to the next. The box tests queue keys and checks first and run them with
// start_and_run, reading sizes and counts from fixed screen rows. The view made here doesn't own
// its bytes, so the string must outlive it.
std::span<const std::uint8_t> bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(WordCounter, WordsAreRunsOfBytesAboveBlank) {
    struct Case {
        const char* name;
        std::string text;
        std::uint64_t words;
    };
    // The control byte case passes its length of 7 because the text contains a zero byte, where a
    // plain literal would end.
    const Case cases[] = {
        {"empty", "", 0},
        {"blanks only", "   \t\r\n", 0},
        {"punctuation belongs to the word", "hello world\r\ntwo-words", 3},
        {"tabs and lone line-break bytes", "a\tb\rc\nd", 4},
        {"control bytes separate", std::string("a\x01" "b\x1A" "c\0d", 7), 4},
        {"bytes from 0x80 up are word bytes", "\x82t\xE9 \xB0\xB1", 2},
        {"DEL is a word byte", "\x7F", 1},
        {"ends mid-word", "  one two", 2},
        {"starts mid-word", "one  ", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WordCounter whole;
        whole.add(bytes(c.text));
        EXPECT_EQ(whole.words, c.words);
        // Cut anywhere, the pieces count the same: a word across the cut is one word.
        for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
            WordCounter pieces;
            // The temporary string lives until add returns, just long enough for the view.
            pieces.add(bytes(c.text.substr(0, cut)));
            pieces.add(bytes(c.text.substr(cut)));
            EXPECT_EQ(pieces.words, c.words) << "cut at " << cut;
        }
    }
}

TEST(CountWords, AnEmptyNewDocumentCountsTheEndMarkOnly) {
    EditorHarness h;
    HeadlessPlatform& p = h.platform();
    p.key(KeyEvent{0x11, 0x17}, shift::CTRL);  // Ctrl+W
    p.check([&] {
        Editor& ed = h.editor();
        const std::string free = std::to_string(ed.text.free_bytes());
        EXPECT_NE(h.row(3).find("     Size: 1"), std::string::npos) << h.screen();
        EXPECT_NE(h.row(4).find("    Words: 0"), std::string::npos) << h.screen();
        EXPECT_NE(h.row(5).find("Clipboard: 0"), std::string::npos) << h.screen();
        EXPECT_NE(h.row(6).find("     Free: " + free + " "), std::string::npos) << h.screen();
        EXPECT_NE(h.row(8).find("<<  OK  >>"), std::string::npos) << h.screen();
        EXPECT_NE(h.row(2).find("Count Words"), std::string::npos) << h.screen();
        // The free count of the default arena has 9 digits: the box grows evenly
        // around its usual middle so that the exact number fits with a blank to spare.
        const int left = 38 - (11 + int(free.size()) + 4) / 2;
        EXPECT_EQ(h.ch(2, left), 0xC9) << h.screen();
        EXPECT_EQ(h.ch(2, 38 + (38 - left)), 0xBB) << h.screen();
        EXPECT_EQ(h.row_text(6, left + 2, left + 13 + int(free.size())), "     Free: " + free + " ");
    });
    p.key(ESC);
    p.check([&] { EXPECT_EQ(h.screen().find("Words:"), std::string::npos) << h.screen(); });
    h.start_and_run();
}

TEST(CountWords, ALoadedFileWithoutEndMarkShowsItsExactSizeAndTheClipboard) {
    EditorHarness h;
    h.write_file("t.txt", "hello world\r\ntwo-words");
    HeadlessPlatform& p = h.platform();
    p.key(KeyEvent{0x11, 0x17}, shift::CTRL);
    p.check([&] {
        EXPECT_NE(h.row(3).find("     Size: 22"), std::string::npos) << h.screen();
        EXPECT_NE(h.row(4).find("    Words: 3"), std::string::npos) << h.screen();
    });
    p.key(ESC);
    // One step highlights two bytes because both ends belong to the selection.
    p.key(RIGHT, shift::LEFT_SHIFT);  // "he"
    p.key(CTRL_INS, shift::CTRL);
    p.type("x");                      // changed: saving would add the end mark
    test::utility_menu(p, 'C');
    p.check([&] {
        // 22 bytes, the typed x and the end mark make 24, so typing left the highlighted "he" in
        // the text.
        EXPECT_NE(h.row(3).find("     Size: 24"), std::string::npos) << h.screen();
        EXPECT_NE(h.row(4).find("    Words: 3"), std::string::npos) << h.screen();
        EXPECT_NE(h.row(5).find("Clipboard: 2"), std::string::npos) << h.screen();
    });
    p.key(ENTER);
    h.start_and_run({"t.txt"});
}

TEST(CountWords, TheBoxMovesDownWithTheSecondWindowOfASplitScreen) {
    EditorHarness h;
    h.write_file("a.txt", "one");
    h.write_file("b.txt", "two three");
    HeadlessPlatform& p = h.platform();
    p.key(KeyEvent{0x22, 0x07}, shift::CTRL);  // Ctrl+G: file 2
    p.key(KeyEvent{0x11, 0x17}, shift::CTRL);
    p.check([&] {
        // The box's usual top row is 2; the other rows move down by the same distance. Two words
        // also shows that b.txt is counted, since a.txt has one.
        const int shift = h.editor().screen.box.box_top - 2;
        EXPECT_GT(shift, 0) << h.screen();
        EXPECT_NE(h.row(4 + shift).find("    Words: 2"), std::string::npos) << h.screen();
    });
    p.key(ESC);
    h.start_and_run({"a.txt", "b.txt"});
}

}  // namespace
}  // namespace tdx
