// The status lines: the fields and their columns, the numbers that do not fit,
// the lock and insert states, the column indicator and its thumb, and the
// placement of both lines of a split screen.
#include <gtest/gtest.h>

#include "screen/status_line.h"
#include "text/editing.h"
#include "screen/window_fixture.h"

namespace tdx {
namespace {

using test::WindowFixture;

// The field is 25 cells, of which " Size:" and " Free:" take 12, leaving 13 for both numbers. Free
// is shortened first, to the smallest of K, M and G that fits without reading zero; when none
// does, Size moves up a unit and Free is tried again from exact bytes.
TEST(SizeFreeField, ExactWhenBothFitElseTheSmallestUnitThatFitsAndNeverNoneForSomeFree) {
    struct Case {
        std::uint64_t size, free;
        std::string text;
    };
    // Units are powers of 1024 and fractions are dropped. For 104857601 and 536870000 the size
    // takes 9 cells, leaving 4: 524287K needs 7, 511M fits. For 123456789012 the free space fits
    // neither beside the exact size nor beside 120563270K, so the size goes on to 117737M, and
    // 4656G then fits the 6 cells left.
    const std::vector<Case> cases = {
        {1, 1000, " Size:1 Free:1000"},
        {1234, 536870000, " Size:1234 Free:536870000"},  // exactly 25 cells
        {12345, 536870000, " Size:12345 Free:524287K"},
        {10001, (4ull << 30) - 10001, " Size:10001 Free:4194294K"},
        {10001, (512ull << 20) - 10001, " Size:10001 Free:524278K"},  // moves as the text grows
        {104857601, 536870000, " Size:104857601 Free:511M"},
        {104857601, 5368709120, " Size:104857601 Free:5G"},
        {1234567, 2000000, " Size:1234567 Free:1953K"},
        {123456789, 900000, " Size:123456789 Free:878K"},
        {123456789, 90000000, " Size:123456789 Free:85M"},
        {123456789012, 5000000000000, " Size:117737M Free:4656G"},
        {12345678901234, 5000000000000000, " Size:11497G Free:4656612G"},  // cut at the field's end
        // A 1 GB file with 300 MB free: Free in G would read 0G, so Size goes to K first.
        {1000000000, 314572800, " Size:976562K Free:300M"},
        {1000000000, 1000, " Size:976562K Free:1000"},  // not "Free:0K"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string expected = c.text;
        expected.resize(25, ' ');
        EXPECT_EQ(size_free_field(c.size, c.free), expected);
    }
}

struct StatusFixture : WindowFixture {
    std::string line(int row) const { return cells(row, 0, 79); }
    // The lock keys change as the main loop sees it: the change arrives and is read.
    void set_locks(std::uint8_t flags) {
        p.event(InputEvent::make_shift(flags));
        p.wait_event_or_tick();
        p.shift_flags();
    }
};

TEST(StatusLine, ShowsEachFieldInItsColumns) {
    StatusFixture f;
    f.load("abc");
    f.set_locks(shift::NUM_LOCK);
    request_status_refresh(f.ed);
    const std::string s = f.line(24);
    EXPECT_EQ(s.substr(0, 17), "(1) Untitled     ");
    // The prefix " Size:4 Free:" is 13 characters, so the padding is 25 - 13 less the digits of
    // the free count, which is read from the arena at run time. Size is 4 because the end byte
    // counts with abc.
    EXPECT_EQ(s.substr(17, 25), " Size:4 Free:" + std::to_string(f.ed.text.free_bytes()) +
                                   std::string(25 - 13 - std::to_string(f.ed.text.free_bytes()).size(), ' '));
    EXPECT_EQ(s.substr(42, 16), "  Num      Ins  ");
    EXPECT_EQ(s.substr(58, 3), "  1");
    // The casts are needed where char is signed: the cell 0xB3 would come back as -77 and not
    // equal 179.
    EXPECT_EQ(std::uint8_t(s[61]), 0xB3);
    EXPECT_EQ(std::uint8_t(s[62]), 0x1B);
    EXPECT_EQ(std::uint8_t(s[78]), 0x1A);
    EXPECT_EQ(std::uint8_t(s[79]), 0xB3);
    EXPECT_EQ(s[63], ' ') << "column 1 puts the thumb in column 63";
    for (int c = 64; c <= 77; ++c) EXPECT_EQ(std::uint8_t(s[std::size_t(c)]), 0xB0) << c;
    EXPECT_TRUE(f.has_role(24, 63, ColorRole::Text));
    EXPECT_TRUE(f.has_role(24, 10, ColorRole::Status));
}

TEST(StatusLine, RedrawsOnlyWhenItsInputsChanged) {
    StatusFixture f;
    f.load("");
    refresh_status(f.ed);  // the first pass always draws
    EXPECT_EQ(f.line(24).substr(17, 8), " Size:1 ") << "a new empty document holds the end byte";
    put_cell(f.ed, ScreenPos{24, 5}, '#', ColorRole::Status);
    refresh_status(f.ed);
    EXPECT_EQ(f.p.text.at(24, 5).ch, '#') << "nothing changed: nothing drawn";

    f.set_locks(shift::CAPS_LOCK);
    refresh_status(f.ed);
    EXPECT_EQ(f.line(24).substr(42, 10), "      Caps") << "a lock key alone redraws the line";

    f.ed.edit.overtype = true;
    request_status_refresh(f.ed);
    EXPECT_EQ(f.line(24).substr(52, 5), " Ovr ");
    f.doc().omit_eof_marker = true;
    request_status_refresh(f.ed);
    EXPECT_EQ(f.line(24).substr(17, 8), " Size:0 ") << "saved without the end byte";
}

TEST(StatusLine, SizeFollowsEditsThatLeaveTheColumnWhereItIs) {
    StatusFixture f;
    f.load("abc");
    request_status_refresh(f.ed);
    EXPECT_EQ(f.line(24).substr(17, 8), " Size:4 ");
    delete_at(f.ed);  // the column stays at 1, the size goes down
    // No request is made here, so refresh_status has to notice by itself that the size changed,
    // although the column number did not.
    refresh_status(f.ed);
    EXPECT_EQ(f.line(24).substr(17, 8), " Size:3 ");
    EXPECT_EQ(f.line(24).substr(58, 3), "  1");
    // The field drawn over, then asked for again with the same numbers.
    put_cells(f.ed, ScreenPos{24, 17}, "#########", ColorRole::Status);
    // A request must rewrite the field even though the size is still 3; a plain refresh would see
    // nothing new and leave the marks.
    request_status_refresh(f.ed);
    EXPECT_EQ(f.line(24).substr(17, 8), " Size:3 ");
    type_char(f.ed, 'x');
    refresh_status(f.ed);
    EXPECT_EQ(f.line(24).substr(17, 8), " Size:4 ");
    EXPECT_EQ(f.line(24).substr(58, 3), "  2");
}

TEST(ColumnIndicator, ThumbFollowsTheColumnAcrossTheWrapWidth) {
    StatusFixture f;
    f.load(std::string(300, 'x'));
    request_status_refresh(f.ed);
    struct Case {
        int hscroll, wanted;
        std::string number;
        int thumb;
    };
    // The number is hscroll + wanted + 1, so 100 + 50 + 1 gives 151. Columns 1 to 77 map onto the
    // 15 thumb cells 63 to 77, and a column beyond that range stays at the last one.
    const std::vector<Case> cases = {
        {0, 0, "  1", 63},
        {0, 76, " 77", 77},
        {100, 50, "151", 77},  // beyond the wrap width
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        f.doc().hscroll = std::uint16_t(c.hscroll);
        f.ed.window.wanted_column = std::uint8_t(c.wanted);
        draw_column_indicator(f.ed);
        const std::string s = f.line(24);
        EXPECT_EQ(s.substr(58, 3), c.number);
        for (int col = 63; col <= 77; ++col) {
            if (col == c.thumb)
                EXPECT_EQ(s[std::size_t(col)], ' ') << col;
            else
                EXPECT_EQ(std::uint8_t(s[std::size_t(col)]), 0xB0) << col;
        }
        EXPECT_EQ(f.ed.status.hbar_thumb_col, c.thumb);
    }
}

TEST(StatusLine, SplitScreenPlacesBothLines) {
    StatusFixture f;
    f.load("x");
    f.ed.window.split_screen = true;
    // File 1 is current: its full line closes window 1 at row 12 and file 2's short line is at row
    // 24. Once file 2 is current, the full line is at 24 and file 1's short line goes up to row 0.
    request_status_refresh(f.ed);
    EXPECT_EQ(status_row(f.ed), 12);
    EXPECT_EQ(f.line(12).substr(0, 20), "(1) Untitled      Si");
    EXPECT_EQ(f.line(24), "(2) Untitled" + std::string(68, ' ')) << "the other window: number and name only";

    // Loading x into file 1 moved file 2's text, so its positions are brought up to date before it
    // becomes the current document.
    f.ed.text.relocate_file2();
    f.ed.text.current_doc = 2;
    request_status_refresh(f.ed);
    EXPECT_EQ(status_row(f.ed), 24);
    EXPECT_EQ(f.line(0), "(1) Untitled" + std::string(68, ' '));
    EXPECT_EQ(f.line(24).substr(0, 20), "(2) Untitled      Si");
}

TEST(StatusLine, LongNamesAreCutAtTheSizeField) {
    StatusFixture f;
    f.load("x");
    // The name field has 17 cells and the "(1) " prefix takes 4, so 13 characters of the name
    // remain.
    f.doc().file_name = "a-rather-long-file-name.txt";
    request_status_refresh(f.ed);
    EXPECT_EQ(f.line(24).substr(0, 23), "(1) a-rather-long Size:");
}

}  // namespace
}  // namespace tdx
