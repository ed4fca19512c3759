// UTF-8 documents under the keys: a valid UTF-8 sequence is one character for
// the movement keys, Backspace, Delete, overtype and the selection, typed
// characters go in as their UTF-8 bytes, and the column counts characters.
// An invalid byte is a character of its own; code-page documents keep bytes.
#include <gtest/gtest.h>

#include "platform/code_page.h"
#include "screen/status_line.h"
#include "screen/window_fixture.h"
#include "support/editor_harness.h"
#include "support/keys.h"
#include "text/editing.h"
#include "text/selection.h"
#include "ui/keyboard.h"

namespace tdx {
namespace {

using test::WindowFixture;

// "é" (2 bytes), "→" (3), "😀" (4), and an invalid lone continuation byte.
constexpr const char* E_ACUTE = "\xC3\xA9";
// U+2192 in three bytes; this code point has no code page byte, so the typing, paste and clipboard
// tests use it for characters that the other encoding has to refuse or replace.
constexpr const char* ARROW = "\xE2\x86\x92";
constexpr const char* SMILE = "\xF0\x9F\x98\x80";

// A window fixture whose document gets its encoding flag at construction, so the flag already
// stands when a test calls load(). With false it is a code-page document, where the same keys and
// queries work on single bytes. key() hands a scan code straight to move_cursor(), with no main
// loop in between.
struct Utf8Fixture : WindowFixture {
    explicit Utf8Fixture(bool utf8 = true) { ed.doc().utf8 = utf8; }
    void key(std::uint8_t scan_code) { move_cursor(ed, scan_code); }
};

// Checks the step in both directions from one byte offset. A length of 1 stands for ASCII and also
// for a byte that belongs to no valid sequence, so the cursor can still get past malformed text; 0
// backward means that nothing lies before the position.
TEST(Utf8Characters, StoreStepsOverWholeSequences) {
    struct Case {
        const char* what;
        std::string text;
        std::uint64_t at;
        int forward;   // char_length at `at`
        int backward;  // char_length_before at `at`
    };
    // Byte offsets: a at 0, é at 1 and 2, the arrow at 3 to 5, the emoji at 6 to 9, the invalid
    // 0x80 at 10, b at 11. At 10 the character behind is the four-byte emoji, and 0x80 is not
    // counted as a fifth byte of it.
    const std::string mixed = std::string("a") + E_ACUTE + ARROW + SMILE + "\x80" + "b";
    const Case cases[] = {
        {"ASCII", mixed, 0, 1, 0},
        {"two bytes", mixed, 1, 2, 1},
        {"three bytes", mixed, 3, 3, 2},
        {"four bytes", mixed, 6, 4, 3},
        {"a lone continuation byte", mixed, 10, 1, 4},
        {"after the invalid byte", mixed, 11, 1, 1},
        {"overlong form", "\xC0\xAF" "x", 0, 1, 0},
        {"surrogate", "\xED\xA0\x80", 0, 1, 0},
        {"cut short by the end", "a\xE2\x86", 1, 1, 1},
        {"truncated, then ASCII", "\xE2\x86" "x", 2, 1, 1},
        {"a sequence right before the end", std::string("x") + ARROW, 4, 1, 3},
        {"a run of continuation bytes", "\x80\x80\x80\x80\x80", 5, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Utf8Fixture f;
        f.load(c.text);
        const TextPos p = f.doc().text_start + c.at;
        // The two cases that stand at the end of the text (offset 4 of 4 and 5 of 5) have no
        // character ahead, so their forward values are not compared.
        if (p < f.doc().text_end) {
            EXPECT_EQ(f.ed.text.char_length(p), c.forward);
        }
        // The start of the text is the lower bound of the search backward, which is how offset 0
        // comes to give 0.
        EXPECT_EQ(f.ed.text.char_length_before(f.doc().text_start, p), c.backward);
        // In a code-page document every byte is one character.
        Utf8Fixture cp(false);
        cp.load(c.text);
        const TextPos q = cp.doc().text_start + c.at;
        if (q < cp.doc().text_end) {
            EXPECT_EQ(cp.ed.text.char_length(q), 1);
        }
        EXPECT_EQ(cp.ed.text.char_length_before(cp.doc().text_start, q), c.at == 0 ? 0 : 1);
    }
}

TEST(Utf8Characters, EncodeMatchesDecode) {
    // Several values sit on the edges of the encoded lengths: U+07FF is the last with two bytes,
    // U+0800 the first with three, U+10FFFF the last with four.
    for (const char32_t cp : {U'A', U'\u00E9', U'\u07FF', U'\u0800', U'\u2192', U'\uFFFD', U'\U0001F600', U'\U0010FFFF'}) {
        std::uint8_t b[4];
        const int n = utf8_encode(cp, b);
        // utf8_sequence_length() gives 0 for a single ASCII byte, not 1, so a caller must take 0
        // as "step one byte". It is an ASSERT because the decoding below relies on the n bytes
        // being one whole sequence.
        ASSERT_EQ(utf8_sequence_length(b, std::size_t(n)), n == 1 ? 0 : n);
        if (n > 1) {
            EXPECT_EQ(utf8_decode(b, n), cp);
        }
    }
}

TEST(Utf8Document, MovementTakesOneCharacterAStep) {
    Utf8Fixture f;
    const std::string text = std::string("a") + E_ACUTE + ARROW + "\xFF" + SMILE + " word";
    f.load(text);
    // The offsets after a, é, the arrow, the lone 0xFF, the emoji and the space: 1, 1+2, 3+3, 6+1,
    // 7+4, 11+1.
    const std::uint64_t right_stops[] = {1, 3, 6, 7, 11, 12};
    for (std::uint64_t stop : right_stops) {
        f.key(scan::RIGHT);
        EXPECT_EQ(f.cursor_offset(), stop);
    }
    EXPECT_EQ(f.ed.window.cursor_cell, (ScreenPos{1, 7})) << "each character one column, the wide emoji two";
    // The walk back starts one stop before the last, because the cursor already stands at 12;
    // offset 0 is not in the list and gets a step of its own below.
    for (auto it = std::rbegin(right_stops) + 1; it != std::rend(right_stops); ++it) {
        f.key(scan::LEFT);
        EXPECT_EQ(f.cursor_offset(), *it);
    }
    f.key(scan::LEFT);
    EXPECT_EQ(f.cursor_offset(), 0u);
    f.key(scan::END);
    EXPECT_EQ(f.ed.window.cursor_cell.col, 11) << "End: after the row's ten characters (eleven cells)";
    f.key(scan::HOME);
    EXPECT_EQ(f.cursor_offset(), 0u);
    f.key(scan::CTRL_RIGHT);
    EXPECT_EQ(f.cursor_offset(), 12u) << "word right: over the multi-byte word to the next";
    f.key(scan::CTRL_LEFT);
    EXPECT_EQ(f.cursor_offset(), 0u);
    // The column under Down/Up is a character column.
    Utf8Fixture g;
    // The three é start at 0, 2 and 4 and the line break takes 6 and 7, so "abc" starts at 8. Were
    // the column counted in bytes, Down from offset 4 would aim at column 4, past the end of
    // "abc".
    g.load(std::string(E_ACUTE) + E_ACUTE + E_ACUTE + "\r\nabc");
    g.put_cursor(4);  // the third é: column 2
    EXPECT_EQ(g.ed.window.cursor_cell.col, 2);
    g.key(scan::DOWN);
    EXPECT_EQ(g.cursor_offset(), 8u + 2u) << "the 'c' below";
}

TEST(Utf8Document, CodePageDocumentStillStepsByBytes) {
    Utf8Fixture f(false);
    f.load(std::string("a") + E_ACUTE + "b");
    // The é takes two steps here, with a stop at 2 between its bytes, and fills two columns.
    for (std::uint64_t stop : {1, 2, 3}) {
        f.key(scan::RIGHT);
        EXPECT_EQ(f.cursor_offset(), stop);
    }
    EXPECT_EQ(f.ed.window.cursor_cell.col, 3);
}

TEST(Utf8Document, BackspaceDeleteAndOvertypeTakeWholeCharacters) {
    Utf8Fixture f;
    // The arrow covers offsets 3 to 5, so the cursor at 6 is on the invalid 0x80. Backspace must
    // take three bytes and leave the cursor at 3, still on 0x80, for the Delete that follows.
    f.load(std::string("a") + E_ACUTE + ARROW + "\x80" + "b");
    f.put_cursor(6);  // after the arrow
    delete_before(f.ed);
    // The literal is split because b is a hex digit: written in one piece it would be read as part
    // of the \x80 escape.
    EXPECT_EQ(f.text(), std::string("a") + E_ACUTE + "\x80" "b");
    EXPECT_EQ(f.cursor_offset(), 3u);
    delete_at(f.ed);
    EXPECT_EQ(f.text(), std::string("a") + E_ACUTE + "b") << "the invalid byte alone";
    f.put_cursor(1);
    delete_at(f.ed);
    EXPECT_EQ(f.text(), "ab");
    // Overtype: one character replaces one, whatever their lengths.
    f.doc().cursor = f.doc().text_start;
    // Two deletes empty the "ab" document, so that the next load starts from nothing.
    delete_at(f.ed);
    delete_at(f.ed);
    ASSERT_EQ(f.text(), "");
    // Overtyping has to change the byte count both ways here: a three-byte arrow replaces the
    // two-byte é, and later a two-byte é replaces the four-byte emoji.
    f.load(std::string(E_ACUTE) + "x" + SMILE + "\r\n");
    f.ed.edit.overtype = true;
    f.put_cursor(0);
    type_code_point(f.ed, U'\u2192');
    EXPECT_EQ(f.text(), std::string(ARROW) + "x" + SMILE + "\r\n");
    type_char(f.ed, 'y');
    EXPECT_EQ(f.text(), std::string(ARROW) + "y" + SMILE + "\r\n");
    type_code_point(f.ed, U'\u00E9');
    EXPECT_EQ(f.text(), std::string(ARROW) + "y" + E_ACUTE + "\r\n");
    // The cursor now stands on the CR, so in spite of overtype mode z is inserted and the line
    // grows by one character.
    type_char(f.ed, 'z');
    EXPECT_EQ(f.text(), std::string(ARROW) + "y" + E_ACUTE + "z\r\n") << "the line break is never overwritten";
    f.ed.edit.overtype = false;
    type_code_point(f.ed, U'\U0001F600');
    EXPECT_EQ(f.text(), std::string(ARROW) + "y" + E_ACUTE + "z" + SMILE + "\r\n");
    EXPECT_EQ(f.ed.window.cursor_cell.col, 6) << "after four narrow characters and a wide one";
    EXPECT_EQ(f.ed.text.check_invariants(), "");
}

TEST(Utf8Document, SelectionNeverSplitsACharacter) {
    Utf8Fixture f;
    f.load(std::string("a") + ARROW + "b");
    f.put_cursor(1);
    // sel_end is the offset of the last selected byte, not one past it: the arrow at 1 to 3 gives
    // 3 - 1 = 2.
    select_char_at_cursor(f.ed);
    EXPECT_EQ(f.ed.selection.sel_end - f.ed.selection.sel_start, 2u) << "all three bytes of the arrow";
    f.ed.selection.clear();
    f.put_cursor(0);
    start_selection(f.ed);
    f.key(scan::RIGHT);
    // The cursor is at offset 1, the arrow's first byte. The selection includes the character
    // under the cursor, so its end must move on to 3, the last byte of that character.
    update_selection(f.ed);
    EXPECT_EQ(f.ed.selection.sel_end - f.doc().text_start, 3u) << "the range ends on the arrow's last byte";
    f.ed.selection.clear();
}

TEST(Utf8Document, TypedCharactersReachTheDocumentAsUtf8) {
    struct Case {
        const char* what;
        std::string file;
        std::string result;
        bool beeps;
    };
    // é is in the code page (0x82); → only as a control code's glyph; € not at all.
    const Case cases[] = {
        {"a UTF-8 LF file", "x\n", std::string(E_ACUTE) + ARROW + "\xE2\x82\xAC" "x\n", false},
        {"a CR LF code page file", "x\r\n", "\x82x\r\n\x1A", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::EditorHarness h;
        h.write_file("t.txt", c.file);
        // A key event carries the code page byte and the code point side by side; a byte of 0
        // marks a character that the code page cannot give.
        h.platform().key(KeyEvent{0, 0x82, U'\u00E9'});
        h.platform().key(KeyEvent{0, 0, U'\u2192'});
        h.platform().key(KeyEvent{0, 0, U'\u20AC'});
        h.platform().key(test::keys::CTRL_S, shift::CTRL);  // the first Save: its dialog
        h.platform().key(test::keys::ENTER);
        h.platform().key(test::keys::CTRL_X, shift::CTRL);
        // The calls above only queue input; the editor opens the file and works through the queue
        // here, so the results can be read only afterwards.
        ASSERT_TRUE(h.start_and_run({"t.txt"}));
        EXPECT_EQ(h.read_file("t.txt"), c.result);
        EXPECT_EQ(h.platform().beeps() > 0, c.beeps);
    }
}

TEST(Utf8Document, PastedTextGoesInAsUtf8) {
    struct Case {
        const char* what;
        std::string file;
        std::string result;
    };
    // The paste's CR LF becomes the line break of the document: a bare LF in the first file, CR LF
    // in the second.
    const Case cases[] = {
        {"a UTF-8 LF file", "x\n", "\xC3\xA9\xE2\x86\x92\nx\n"},
        {"a CR LF code page file", "x\r\n", "\x82\r\nx\r\n\x1A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::EditorHarness h;
        h.write_file("t.txt", c.file);
        // A paste event holds the text twice, in the code page and in UTF-8. The arrow is in the
        // second form alone, so the result tells which form the document took.
        h.platform().event(InputEvent::make_paste("\x82\r\n", "\xC3\xA9\xE2\x86\x92\r\n"));
        h.platform().key(test::keys::CTRL_S, shift::CTRL);
        h.platform().key(test::keys::ENTER);
        h.platform().key(test::keys::CTRL_X, shift::CTRL);
        ASSERT_TRUE(h.start_and_run({"t.txt"}));
        EXPECT_EQ(h.read_file("t.txt"), c.result);
    }
    // A paste in the code page alone: its characters as UTF-8.
    test::EditorHarness h;
    h.write_file("t.txt", "x\n");
    // Without a UTF-8 form the bytes are converted on the way in: 0x82 becomes é and 0xE1 becomes
    // ß.
    h.platform().paste("\x82\xE1");
    h.platform().key(test::keys::CTRL_S, shift::CTRL);
    h.platform().key(test::keys::ENTER);
    h.platform().key(test::keys::CTRL_X, shift::CTRL);
    ASSERT_TRUE(h.start_and_run({"t.txt"}));
    EXPECT_EQ(h.read_file("t.txt"), "\xC3\xA9\xC3\x9Fx\n");
}

TEST(Utf8Document, StatusColumnCountsCharacters) {
    test::EditorHarness h;
    // Six characters in ten bytes: after End the one-based column is 7, where a count of bytes
    // would give 11. The split literal keeps "abc" out of the \xB1 escape.
    h.write_file("t.txt", std::string(E_ACUTE) + ARROW + "\xC3\xB1" "abc\n");
    h.platform().key(test::keys::END);
    h.platform().check([&] { EXPECT_EQ(h.row(24).substr(58, 3), "  7") << h.screen(); });
    h.platform().key(test::keys::CTRL_X, shift::CTRL);
    ASSERT_TRUE(h.start_and_run({"t.txt"}));
}

}  // namespace
}  // namespace tdx

namespace tdx {
namespace {

// The clipboard between a UTF-8 and a code-page document: its characters are
// converted where the other side can show them ('?' where the code page lacks one).
TEST(Utf8Clipboard, PasteConvertsBetweenEncodings) {
    struct Case {
        const char* what;
        bool from_utf8, to_utf8;
        std::string copied;
        std::string pasted;
    };
    // The first case shows the limits: é and β have a code page byte, € and the arrow turn into
    // '?', and the invalid 0xFF passes through as it is. The way back is not symmetric, since β
    // goes to 0xE1 but 0xE1 comes back as ß.
    const Case cases[] = {
        {"UTF-8 into the code page", true, false, "caf\xC3\xA9 \xE2\x82\xAC \xE2\x86\x92 \xCE\xB2\xFF\r\n", "caf\x82 ? ? \xE1\xFF\r\n"},
        {"the code page into UTF-8", false, true, "caf\x82 \xB0\r\n", "caf\xC3\xA9 \xE2\x96\x91\r\n"},
        {"UTF-8 into UTF-8: as it is", true, true, "\xE2\x82\xAC", "\xE2\x82\xAC"},
        {"the code page into the code page: as it is", false, false, "\x82\x1A", "\x82\x1A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::WindowFixture f;
        f.doc().utf8 = c.from_utf8;
        f.load(c.copied);
        // The end of the range is inclusive, hence text_end - 1 for the whole text.
        ASSERT_TRUE(f.ed.text.copy_to_clipboard(f.doc().text_start, f.doc().text_end - 1));
        // The clipboard keeps the encoding of its source, because the document's own flag may
        // differ by the time of the paste.
        EXPECT_EQ(f.ed.text.clipboard_utf8, c.from_utf8);
        // The other document: emptied, in the other encoding.
        f.ed.text.remove_selection(f.doc().text_start, f.doc().text_end - 1);
        // One document plays both sides. It is emptied before the flag changes, so no old bytes
        // are read in the wrong encoding.
        f.doc().utf8 = c.to_utf8;
        cmd_paste(f.ed);
        EXPECT_EQ(f.text(), c.pasted);
        EXPECT_EQ(f.ed.text.clipboard_text(), c.copied) << "the clipboard itself is untouched";
    }
}

}  // namespace
}  // namespace tdx

namespace tdx {
namespace {

// File names are UTF-8 on Linux: the status line shows a valid UTF-8 name's
// letters; any other name a byte a cell in the code page, as always.
TEST(Utf8FileNames, StatusLineShowsTheNamesLetters) {
    struct Case {
        const char* what;
        std::string name;
        std::string shown;
    };
    // The row is compared as UTF-8 text. A wide letter appears in it once, with no filler for its
    // second cell.
    const Case cases[] = {
        {"a UTF-8 name", "caf\xC3\xA9.txt", " caf\xC3\xA9.txt "},
        {"a wide letter takes two cells", "\xE4\xB8\xAD.txt", " \xE4\xB8\xAD.txt "},
        {"not UTF-8: the code page glyph", "caf\xE9.txt", " caf\xCE\x98.txt "},  // 0xE9 is Θ
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::EditorHarness h;
        // The file is created under the raw bytes of the name, and the same bytes go in as the
        // argument below.
        h.write_file(c.name, "x\n");
        h.platform().check([&] { EXPECT_NE(h.row(24).find(c.shown), std::string::npos) << h.row(24); });
        h.platform().key(test::keys::CTRL_X, shift::CTRL);
        ASSERT_TRUE(h.start_and_run({c.name}));
    }
}

}  // namespace
}  // namespace tdx
