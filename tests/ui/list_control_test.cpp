/*
 * Drives the list scroller one key at a time and compares a text record of its drawing and final
 * state with the expected text. Each key empties the record and goes to list_key, whose callbacks
 * add "-i" for an unmarked item, "+i" for a marked one and "page t..b" for a redraw; the page
 * bounds and current item follow after the bar. Since the record keeps the order of the calls, the
 * tests fix the drawing order as well as the result.
 */
#include "ui/list_control.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/keyboard.h"

namespace tdx::test {
namespace {

// A list whose callbacks write what they were asked to draw into a log.
struct LoggedList {
    ListScroller list;
    std::string log;

    // The bottom is inclusive, so a span of 8 shows nine items: top 11 gives 11 + 8 = 19, while
    // five items from 0 stop at 4.
    LoggedList(int count, int span, int top, int current) {
        list.page_span = span;
        list.list_count = count;
        list.list_top = top;
        list.list_bottom = std::min(top + span, count - 1);
        list.list_current = current;
        // The callbacks capture this object's address, so a copy of a LoggedList would still write
        // into the log of the first one.
        list.unmark_item = [this](int i) { log += "-" + std::to_string(i) + " "; };
        list.mark_item = [this](int i) { log += "+" + std::to_string(i) + " "; };
        // The bounds are read at the moment of the call, so list_key has to move the page before
        // it asks for the redraw.
        list.redraw_page = [this] { log += "page " + std::to_string(list.list_top) + ".." +
                                           std::to_string(list.list_bottom) + " "; };
        // Changes nothing in the list, so the "0-8 @0" after Home shows that list_key itself
        // resets the bounds.
        list.go_to_first = [this] { log += "first "; };
    }
    // The log of one key, the list's state after it.
    std::string key(std::uint8_t scan_code) {
        log.clear();
        list_key(list, scan_code);
        return log + "| " + std::to_string(list.list_top) + "-" + std::to_string(list.list_bottom) + " @" +
               std::to_string(list.list_current);
    }
};

TEST(ListControl, PagesThroughTwentyItemsWithASpanOfEight) {
    LoggedList l(20, 8, 0, 0);
    EXPECT_EQ(l.key(scan::PGDN), "-0 +8 | 0-8 @8");
    // The old bottom item stays on the new page, as its top.
    EXPECT_EQ(l.key(scan::PGDN), "page 8..16 +16 | 8-16 @16");
    EXPECT_EQ(l.key(scan::END), "page 11..19 +19 | 11-19 @19");
    EXPECT_EQ(l.key(scan::END), "| 11-19 @19");
    EXPECT_EQ(l.key(scan::PGDN), "| 11-19 @19");
    EXPECT_EQ(l.key(scan::PGUP), "-19 +11 | 11-19 @11");
    EXPECT_EQ(l.key(scan::PGUP), "page 3..11 +3 | 3-11 @3");
    EXPECT_EQ(l.key(scan::HOME), "first +0 | 0-8 @0");
    EXPECT_EQ(l.key(scan::HOME), "| 0-8 @0");
    EXPECT_EQ(l.key(scan::PGUP), "| 0-8 @0");
}

TEST(ListControl, EachKeyFromAChosenState) {
    struct Case {
        const char* name;
        int count, span, top, current;
        std::uint8_t scan_code;
        const char* result;
    };
    const Case cases[] = {
        {"Up at item 0 does nothing", 20, 8, 0, 0, scan::UP, "| 0-8 @0"},
        {"Up within the page", 20, 8, 0, 5, scan::UP, "-5 +4 | 0-8 @4"},
        {"Up above the page starts the page there", 20, 8, 5, 5, scan::UP, "page 4..12 +4 | 4-12 @4"},
        {"Down within the page", 20, 8, 0, 3, scan::DOWN, "-3 +4 | 0-8 @4"},
        {"Down below the page moves it by one", 20, 8, 0, 8, scan::DOWN, "page 1..9 -8 +9 | 1-9 @9"},
        {"Down at the last item does nothing", 20, 8, 11, 19, scan::DOWN, "| 11-19 @19"},
        {"PgUp near the top stops at 0", 20, 8, 3, 3, scan::PGUP, "page 0..8 +0 | 0-8 @0"},
        {"Home on the first page moves in it", 20, 8, 0, 6, scan::HOME, "-6 +0 | 0-8 @0"},
        {"End on the last page moves in it", 20, 8, 11, 12, scan::END, "-12 +19 | 11-19 @19"},
        {"End in a list shorter than a page", 5, 8, 0, 1, scan::END, "-1 +4 | 0-4 @4"},
        {"PgDn in a list shorter than a page", 5, 8, 0, 1, scan::PGDN, "-1 +4 | 0-4 @4"},
        {"other keys do nothing", 20, 8, 0, 3, scan::LEFT, "| 0-8 @3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoggedList l(c.count, c.span, c.top, c.current);
        EXPECT_EQ(l.key(c.scan_code), c.result);
    }
}

// The page state stays valid here, so only the count can stop PgDn, which would otherwise log "-0
// +8".
TEST(ListControl, NoListTakesNoKey) {
    LoggedList l(20, 8, 0, 0);
    l.list.list_count = NO_LIST;
    EXPECT_EQ(l.key(scan::PGDN), "| 0-8 @0");
    l.list.list_count = 0;
    EXPECT_EQ(l.key(scan::END), "| 0-8 @0");
}

}  // namespace
}  // namespace tdx::test
