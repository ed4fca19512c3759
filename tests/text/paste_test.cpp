// Text pasted through the terminal: one block at the cursor, as typed.
#include <gtest/gtest.h>

#include <string>

#include "screen/screen_output.h"
#include "support/keys.h"
#include "support/editor_harness.h"

namespace tdx {
namespace {

using test::EditorHarness;

using namespace test::keys;

TEST(TerminalPaste, InsertsAtTheCursorWithoutRunningCommands) {
    EditorHarness h;
    h.write_file("t.txt", "<>");
    HeadlessPlatform& p = h.platform();
    p.key(RIGHT, shift::LEFT_SHIFT);  // a selection, ended by the paste
    // Ctrl+F, Ctrl+X and Esc bytes are text here, not commands.
    p.paste("one\r\n\ttwo\x06\x18\x1b");
    p.type("!");
    h.start_and_run({"t.txt"});
    Editor& ed = h.editor();
    EXPECT_EQ(h.text(), "<one\r\n\ttwo\x06\x18\x1b!>");
    EXPECT_TRUE(ed.doc().modified);
    EXPECT_FALSE(ed.selection.has_range());
    EXPECT_FALSE(ed.selection.selecting);
    EXPECT_EQ(ed.text.check_invariants(), "");
}

TEST(TerminalPaste, AnLfDocumentTakesThePastedLineBreaksAsLf) {
    EditorHarness h;
    h.write_file("t.txt", "<>\n");
    HeadlessPlatform& p = h.platform();
    p.key(RIGHT);
    p.paste("one\r\ntwo\r\nthree\r\n");
    h.start_and_run({"t.txt"});
    EXPECT_EQ(h.text(), "<one\ntwo\nthree\n>\n");
}

TEST(TerminalPaste, AMegabyteGoesInAsOneBlockAndTheCursorStaysInView) {
    EditorHarness h;
    std::string big;
    for (int i = 0; big.size() < (1u << 20); ++i) big += "pasted line " + std::to_string(i) + "\r\n";
    HeadlessPlatform& p = h.platform();
    p.paste(big);
    h.start_and_run();
    Editor& ed = h.editor();
    EXPECT_EQ(h.text(), big);
    EXPECT_EQ(ed.doc().cursor - ed.doc().text_start, big.size());
    // The cursor (on the end mark, alone on the last row) is on the window's last row.
    EXPECT_EQ(ed.window.cursor_cell.row, text_rows(ed));
    EXPECT_EQ(ed.text.check_invariants(), "");
}

TEST(TerminalPaste, TooLargeForTheArenaInsertsNothing) {
    EditorHarness h;
    HeadlessPlatform& p = h.platform();
    p.type("x");
    p.paste(std::string(200 * 1024, 'y'));
    p.check([&] { EXPECT_NE(h.screen().find("Out of memory."), std::string::npos) << h.screen(); });
    p.key(ESC);
    h.start_and_run({"-m", "96K"});
    EXPECT_EQ(h.text(), "x");
}

}  // namespace
}  // namespace tdx
