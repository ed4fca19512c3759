// Large type and the 43/50-line mode through the main loop: the graphics
// screen read back glyph by glyph, the messages, the type size of each window.
#include "screen/display_modes.h"

#include "display_fixture.h"
#include "screen/row_layout.h"

namespace tdx {
namespace {

using test::CTRL_G;
using test::CTRL_L;
using test::CTRL_T;
using test::DisplayScenario;
using test::numbered_lines;
using namespace test::keys;


// Keys and checks queue up on the platform and run in order once h.run enters the main loop, so
// each check sees the screen as the keys before it left it. The lambdas capture the locals by
// reference, so these must live until h.run returns.
TEST(LargeType, OnForBothDocumentsWithTheCursorRowFirstAndOffAgain) {
    DisplayScenario h;
    h.write_file("a.txt", numbered_lines(30));
    HeadlessPlatform& p = h.platform();
    Editor& ed = h.editor();
    // Set from inside the queue, so that the value is in place after start-up and before Ctrl+L
    // has to save it.
    p.check([&] { ed.settings.display_color = 10; });  // Standard colours before
    for (int i = 0; i < 4; ++i) p.key(DOWN);
    p.key(CTRL_L);
    p.check([&] {
        EXPECT_EQ(ed.screen.screen_mode, VIDEO_MODE_GRAPHICS);
        EXPECT_EQ(p.video_mode(), VIDEO_MODE_GRAPHICS);
        EXPECT_EQ(ed.text.file1().video_mode, VIDEO_MODE_GRAPHICS);
        EXPECT_EQ(ed.text.file2().video_mode, VIDEO_MODE_GRAPHICS);
        // The graphics screen runs with scheme 0 while the user's 10 waits in saved_display_color;
        // the second Ctrl+L puts it back.
        EXPECT_EQ(ed.settings.display_color, 0);
        EXPECT_EQ(ed.screen.saved_display_color, 10);
        // Large cells are 16 pixels wide and start at x 8, so column 38 covers x 616 to 631 and
        // the last 8 pixels stay outside the large text. Normal type ends at column 77.
        EXPECT_EQ(ed.doc().last_view_column, 38);
        // The cursor's row (line 5) is the first row; entry 0 the row above it.
        EXPECT_EQ(h.large_text(1, 0, 6), "line05");
        EXPECT_EQ(h.large_text(11, 0, 6), "line15");
        EXPECT_TRUE(h.large_inverted(1, 0));  // the cursor cell
        EXPECT_FALSE(h.large_inverted(1, 1));
        // A numbered line is 8 bytes, six characters and CR LF. Three lines, 24 bytes, lie before
        // entry 0, which therefore starts line04, the row that UP brings in below.
        EXPECT_EQ(ed.doc().row_start[0] - ed.doc().text_start, 3u * 8);
        // The menu bar and the status line stay in small characters.
        EXPECT_EQ(h.small_text(0, 2, 4), "File");
    });
    h.save_png_check("large-type.png");
    p.key(UP);  // scrolls back over entry 0
    p.check([&] { EXPECT_EQ(h.large_text(1, 0, 6), "line04"); });
    p.key(CTRL_L);
    p.check([&] {
        EXPECT_EQ(ed.screen.screen_mode, VIDEO_MODE_COLOR);
        EXPECT_EQ(ed.text.file2().video_mode, VIDEO_MODE_COLOR);
        EXPECT_EQ(ed.settings.display_color, 10);
        EXPECT_EQ(ed.doc().last_view_column, 77);
        EXPECT_EQ(h.row_text(1, 1, 6), "line04") << h.screen();  // the first row kept
    });
    h.run({"a.txt"});
}

// The text line is 74 characters long, ten words of 6 with their blank and two of 7, so it needs
// two rows in large type but fits one row of 77.
TEST(LargeType, LongLinesWrapAtThirtyEightColumnsAndBack) {
    DisplayScenario h;
    std::string words;
    for (int i = 0; i < 12; ++i) words += "word" + std::to_string(i) + " ";
    h.write_file("a.txt", words + "\r\nnext\r\n");
    HeadlessPlatform& p = h.platform();
    p.key(CTRL_L);
    p.check([&] {
        // Six words with their blanks fill columns 0 to 35. The next word would take columns 36 to
        // 40 and cross the wrap width of 38, so it moves whole to row 2.
        EXPECT_EQ(h.large_text(1, 0, 36), "word0 word1 word2 word3 word4 word5 ");
        EXPECT_EQ(h.large_text(2, 0, 6), "word6 ");
    });
    p.key(CTRL_L);
    p.check([&] { EXPECT_EQ(h.row_text(1, 1, 12), "word0 word1 ") << h.screen(); });
    h.run({"a.txt"});
}

// A refused switch must show its message and leave the modes, the row count and the text as they
// were. MCGA is refused 43/50 lines with the same words as CGA.
TEST(LargeType, MessagesWhenTheDisplayCannot) {
    struct Case {
        const char* name;
        AdapterClass adapter;
        bool font;
        bool large_type;  // Ctrl+L, else the 43/50 item
        const char* message;
    };
    const Case cases[] = {
        {"mono", AdapterClass::Mono, true, true, "Not available with mono."},
        {"no font", AdapterClass::Vga, false, true, "TANDRIX.FON not available."},
        {"43/50 on CGA", AdapterClass::Cga, true, false, "Can't use 43/50 line mode with mono or CGA."},
        {"43/50 on MCGA", AdapterClass::Mcga, true, false, "Can't use 43/50 line mode with mono or CGA."},
        {"43/50 on mono", AdapterClass::Mono, true, false, "Can't use 43/50 line mode with mono or CGA."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayScenario h(c.font);
        // Moves the program's path into the test's own directory, so that the shipped font is not
        // found beside the program.
        if (!c.font) h.platform().set_program_path(h.dir() + "/tandrix");
        h.write_file("a.txt", "alpha\r\n");
        HeadlessPlatform& p = h.platform();
        p.set_adapter(c.adapter);
        // The adapter class alone does not change the current video mode, so the mono case sets
        // both before the editor starts.
        if (c.adapter == AdapterClass::Mono) p.set_video_mode(VIDEO_MODE_MONO);
        if (c.large_type)
            p.key(CTRL_L);
        else
            h.utility_menu('4');
        h.expect_on_screen(c.message);
        // Closes the message, so that the check below reads the text window again.
        p.key(ENTER);
        p.check([&] {
            Editor& ed = h.editor();
            EXPECT_NE(ed.screen.screen_mode, VIDEO_MODE_GRAPHICS);
            EXPECT_NE(ed.doc().video_mode, VIDEO_MODE_GRAPHICS);
            EXPECT_FALSE(ed.screen.lines_43_50_on);
            EXPECT_EQ(p.text_rows(), 25);
            EXPECT_EQ(h.row_text(1, 1, 5), "alpha") << h.screen();
        });
        h.run({"a.txt"});
    }
}

// Two files on the command line open a split screen, where each document has its own type size.
// With one window Ctrl+L changes both documents, as the later steps show.
TEST(LargeType, SplitScreenMixesLargeAndNormalWindowsAndUnsplittingMatchesThem) {
    DisplayScenario h;
    h.write_file("a.txt", "alpha one\r\n");
    h.write_file("b.txt", "bravo two\r\n");
    HeadlessPlatform& p = h.platform();
    Editor& ed = h.editor();
    p.key(CTRL_L);  // file 1 only: the screen is split
    p.check([&] {
        EXPECT_EQ(ed.text.file1().video_mode, VIDEO_MODE_GRAPHICS);
        EXPECT_EQ(ed.text.file2().video_mode, VIDEO_MODE_COLOR);
        EXPECT_EQ(h.large_text(1, 0, 9), "alpha one");
        // Window 2 in small characters below the divider row.
        EXPECT_EQ(h.small_text(13, 1, 9), "bravo two");
    });
    h.save_png_check("split-large-and-normal.png");
    p.key(CTRL_G);
    p.type("x");
    p.check([&] {
        EXPECT_EQ(h.small_text(13, 1, 10), "xbravo two");
        EXPECT_EQ(h.large_text(1, 0, 9), "alpha one");
        // The wrap width follows the document the cursor is in: 77 for normal file 2, although
        // file 1 beside it is still large.
        EXPECT_EQ(ed.window.wrap_width, 77);
    });
    p.key(CTRL_T);  // from normal file 2: file 1 becomes normal too
    p.check([&] {
        EXPECT_EQ(ed.text.file1().video_mode, VIDEO_MODE_COLOR);
        // No document is large any more, so the screen itself leaves the graphics mode.
        EXPECT_EQ(ed.screen.screen_mode, VIDEO_MODE_COLOR);
        EXPECT_EQ(h.row_text(1, 1, 10), "xbravo two") << h.screen();
    });
    p.key(CTRL_L);  // one window: both large
    p.key(CTRL_T);  // split: both windows large, the cursor in window 2
    p.check([&] {
        EXPECT_EQ(ed.text.file1().video_mode, VIDEO_MODE_GRAPHICS);
        EXPECT_EQ(ed.text.current_doc, 2);
        EXPECT_EQ(h.large_text(1, 0, 9), "alpha one");
        // Window 2 starts six large rows down, so its row 1 is large row 7.
        EXPECT_EQ(h.large_text(7, 0, 10), "xbravo two");
        // The cursor still stands after the typed x, at column 1, through unsplitting, the change
        // of type and splitting again.
        EXPECT_TRUE(h.large_inverted(7, 1));
    });
    h.run({"a.txt", "b.txt"});
}

// A scheme chosen in large type must not reach the graphics screen: display_color stays 0, and
// chosen_display_color reports the 60 that is applied on the way back.
TEST(LargeType, ColourChosenMeanwhileWaitsForTheTextScreen) {
    DisplayScenario h;
    h.write_file("a.txt", "alpha\r\n");
    HeadlessPlatform& p = h.platform();
    Editor& ed = h.editor();
    p.key(CTRL_L);
    p.check([&] {
        choose_display_color(ed, 60);
        EXPECT_EQ(ed.settings.display_color, 0);
        EXPECT_EQ(chosen_display_color(ed), 60);
    });
    p.key(CTRL_L);
    p.check([&] {
        EXPECT_EQ(ed.settings.display_color, 60);
        // Scheme 60 is row 6 of the table, and entry 1 is the text role. Column 3 lies away from
        // the cursor cell, whose attribute differs.
        EXPECT_EQ(h.attr(1, 3), COLOR_SCHEMES[6][1]) << h.screen();
    });
    h.run({"a.txt"});
}

TEST(StartUpTypeSize, LargeTypeOr4350LinesFromTheSettings) {
    for (const int size : {1, 2}) {
        SCOPED_TRACE(size);
        DisplayScenario h;
        h.write_file("a.txt", "alpha\r\n");
        ASSERT_TRUE(h.start({"a.txt"}));
        // As if the configuration had asked for it (the configuration file's own
        // format is tested with the configuration).
        Editor& ed = h.editor();
        ed.settings.startup_type_size = std::uint8_t(size);
        // Called directly after start, so the checks queued next see its effect before any key.
        apply_startup_type_size(ed);
        h.platform().check([&] {
            if (size == 1) {
                EXPECT_EQ(ed.screen.screen_mode, VIDEO_MODE_GRAPHICS);
                EXPECT_EQ(ed.text.file2().video_mode, VIDEO_MODE_GRAPHICS);
                EXPECT_EQ(h.large_text(1, 0, 5), "alpha");
            } else {
                EXPECT_TRUE(ed.screen.lines_43_50_on);
                EXPECT_EQ(h.platform().text_rows(), 50);
                EXPECT_EQ(h.row_text(1, 1, 5), "alpha");
            }
        });
        // The base class's run, because start has already opened the file; DisplayScenario's own
        // run takes the file names to start with.
        h.EditorHarness::run();
    }
}

TEST(Lines4350, UsesTheTerminalsRowsAndOffPutsTheCursorRowFirst) {
    DisplayScenario h;
    h.write_file("a.txt", numbered_lines(60));
    HeadlessPlatform& p = h.platform();
    Editor& ed = h.editor();
    h.utility_menu('4');
    p.check([&] {
        EXPECT_TRUE(ed.screen.lines_43_50_on);
        EXPECT_EQ(p.text_rows(), 50);
        // Of 50 rows, row 0 is the menu bar and row 49 the status line, which leaves 48 for text.
        EXPECT_EQ(h.row_text(48, 1, 6), "line48") << h.screen();
        EXPECT_NE(h.row(49).find("a.txt"), std::string::npos) << h.screen();
    });
    h.save_png_check("lines-50.png");
    for (int i = 0; i < 39; ++i) p.key(DOWN);  // row 40
    p.check([&] { EXPECT_EQ(h.lit(40), std::vector<int>{0}); });
    h.utility_menu('4');
    p.check([&] {
        EXPECT_FALSE(ed.screen.lines_43_50_on);
        EXPECT_EQ(p.text_rows(), 25);
        EXPECT_EQ(ed.screen.screen_layout, ScreenLayout::Lines25);
        EXPECT_EQ(h.row_text(1, 1, 6), "line40") << h.screen();
        EXPECT_EQ(h.lit(1), std::vector<int>{0});
        // Line40 comes first, so entry 0 starts line39, with 38 lines of 8 bytes before it.
        EXPECT_EQ(ed.doc().row_start[0] - ed.doc().text_start, 38u * 8);
    });
    h.run({"a.txt"});
}

TEST(Lines4350, EgaGivesFortyThreeRowsAndLargeTypeEndsFirst) {
    DisplayScenario h;
    h.write_file("a.txt", numbered_lines(60));
    HeadlessPlatform& p = h.platform();
    Editor& ed = h.editor();
    p.set_adapter(AdapterClass::Ega);
    p.key(CTRL_L);
    // Chosen while large type is on: both documents return to normal type before the rows change.
    h.utility_menu('4');
    p.check([&] {
        EXPECT_EQ(ed.screen.screen_mode, VIDEO_MODE_COLOR);
        EXPECT_EQ(ed.text.file1().video_mode, VIDEO_MODE_COLOR);
        EXPECT_EQ(ed.text.file2().video_mode, VIDEO_MODE_COLOR);
        EXPECT_TRUE(ed.screen.lines_43_50_on);
        EXPECT_EQ(ed.screen.screen_layout, ScreenLayout::Lines43);
        EXPECT_EQ(p.text_rows(), 43);
        // With 43 rows the text ends at row 41, above the status line on row 42.
        EXPECT_EQ(h.row_text(41, 1, 6), "line41") << h.screen();
    });
    p.key(CTRL_L);  // large type ends the 43/50-line mode
    p.check([&] {
        EXPECT_FALSE(ed.screen.lines_43_50_on);
        EXPECT_EQ(ed.screen.screen_mode, VIDEO_MODE_GRAPHICS);
    });
    h.run({"a.txt"});
}

// The text grid under a pointer position: large cells in a large-type
// document's text area, with window 2 of a split screen six large rows down;
// small cells in normal type and outside the large area.
TEST(LargeType, MousePixelsMapToTextCells) {
    // No main loop here: the document modes and the split flag are set by hand, and the mapping is
    // called directly.
    test::EditorHarness h;
    ASSERT_TRUE(h.start());
    Editor& ed = h.editor();
    ed.text.docs[0].video_mode = VIDEO_MODE_GRAPHICS;
    ed.text.docs[1].video_mode = VIDEO_MODE_GRAPHICS;
    struct Case {
        int x, y, window;
        bool split;
        int row, col, offset;
        bool large;
    };
    // Large column is (x - 8) / 16 and large row 1 + (y - 12) / 16. For 631, 187 that gives column
    // 38 and row 11; an offset of 6 makes it row 5 of window 2. Small cells are 8 pixels each way,
    // so 632, 100 is column 79, row 12.
    const Case cases[] = {
        {24, 12, 1, false, 1, 1, 0, true},     // x 24 is large column 1
        {7, 27, 1, false, 1, 0, 0, true},      // left of x 8: column 0
        {8, 28, 1, false, 2, 0, 0, true},
        {631, 187, 2, true, 11, 38, 6, true},  // window 2 of a split screen
        {631, 187, 2, false, 11, 38, 0, true}, // file 2 alone: no offset
        {632, 100, 1, false, 12, 79, 0, false},  // the scroll bar column stays small
        {24, 196, 1, false, 24, 3, 0, false},    // and the status row
        {-5, -5, 1, false, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        ed.window.split_screen = c.split;
        const TextCell t = text_cell_from_pixel(ed, c.x, c.y, c.window);
        EXPECT_EQ(t.row, c.row);
        EXPECT_EQ(t.col, c.col);
        EXPECT_EQ(t.row_offset, c.offset);
        EXPECT_EQ(t.large, c.large);
    }
    ed.window.split_screen = false;
    ed.text.docs[0].video_mode = VIDEO_MODE_COLOR;
    // Document 2 is still large, but window 1's document decides. In large type this point would
    // be row 1, column 1.
    const TextCell small = text_cell_from_pixel(ed, 24, 20, 1);
    EXPECT_EQ(small.col, 3);
    EXPECT_EQ(small.row, 2);
    EXPECT_FALSE(small.large);
}

}  // namespace
}  // namespace tdx
