// The scrolling list of the dialogs: the current item, the visible page and
// the keys that move through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace tdx {

constexpr int NO_LIST = 0xFFFF;

// A list shown one page at a time. The dialog gives the drawing callbacks; the
// keys move list_current and the page (list_top .. list_bottom).
struct ListScroller {
    int page_span = 0;                         // visible rows - 1
    std::function<void(int)> unmark_item;      // draw an item plain
    std::function<void(int)> mark_item;        // draw an item highlighted
    std::function<void()> redraw_page;         // draw list_top .. list_bottom
    std::function<void()> go_to_first;         // draw the first page (list_top is 0 already)
    int list_top = 0;
    int list_bottom = 0;
    int list_current = 0;
    int list_count = NO_LIST;                  // NO_LIST: no list at all
    int list_left_col = 0;
    int list_right_col = 0;
    std::size_t list_base = 0;                 // where the dialog keeps its entries
};

// Up, Down, PgUp, PgDn, Home and End (extended scan codes); any other key does
// nothing. Returns true when the key is one of these.
bool list_key(ListScroller& list, std::uint8_t scan_code);

}  // namespace tdx
