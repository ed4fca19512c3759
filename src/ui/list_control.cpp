// The list control's keys.
#include "ui/list_control.h"

#include <algorithm>

#include "ui/keyboard.h"

namespace tdx {

namespace {

// An empty std::function throws when called, so both overloads test it first; a dialog may
// therefore leave a callback unset.
void call(const std::function<void(int)>& f, int item) {
    if (f) f(item);
}

void call(const std::function<void()>& f) {
    if (f) f();
}

// Moves the current item within the page: the old one is unmarked first.
void move_within_page(ListScroller& l, int item) {
    call(l.unmark_item, l.list_current);
    l.list_current = item;
    call(l.mark_item, item);
}

}  // namespace

// A true result means only that the key belongs to the list, not that anything moved. The caller
// must keep list_top <= list_current <= list_bottom, since the page tests rely on it.
bool list_key(ListScroller& l, std::uint8_t scan_code) {
    const bool known = scan_code == scan::UP || scan_code == scan::DOWN || scan_code == scan::PGUP ||
                       scan_code == scan::PGDN || scan_code == scan::HOME || scan_code == scan::END;
    if (!known) return false;
    // NO_LIST is a positive number, so the <= 0 test alone would let it through as a huge list.
    if (l.list_count == NO_LIST || l.list_count <= 0) return true;
    const int last = l.list_count - 1;
    const int span = l.page_span;
    switch (scan_code) {
    case scan::UP: {
        if (l.list_current == 0) break;
        const int item = l.list_current - 1;
        if (item < l.list_top) {
            // No unmark is needed here because the whole page is redrawn, and list_current is
            // already the new item by then.
            l.list_top = item;
            l.list_bottom = std::min(item + span, last);
            l.list_current = item;
            call(l.redraw_page);
            call(l.mark_item, item);
        } else {
            move_within_page(l, item);
        }
        break;
    }
    case scan::DOWN: {
        if (l.list_current >= last) break;
        const int item = l.list_current + 1;
        if (item > l.list_bottom) {
            ++l.list_top;
            ++l.list_bottom;
            // The redraw runs while list_current still names the old item; move_within_page then
            // unmarks that item at its new row and marks the next one.
            call(l.redraw_page);
        }
        move_within_page(l, item);
        break;
    }
    case scan::PGUP:
        if (l.list_current == 0) break;
        // The first press only goes to the top of the page; a press made there turns the page.
        if (l.list_current != l.list_top) {
            move_within_page(l, l.list_top);
            break;
        }
        // With a span of 9, top 20 gives page 11 to 20, keeping the old top as the bottom row; top
        // 5 is clamped to page 0 to 9.
        l.list_top = std::max(0, l.list_top - span);
        l.list_bottom = std::min(l.list_top + span, last);
        l.list_current = l.list_top;
        call(l.redraw_page);
        call(l.mark_item, l.list_current);
        break;
    case scan::PGDN:
        if (l.list_current >= last) break;
        if (l.list_current != l.list_bottom) {
            move_within_page(l, l.list_bottom);
            break;
        }
        // The old bottom item stays on the new page, as its top.
        l.list_top = l.list_bottom;
        // With 25 items and a span of 9, page 9 to 18 becomes 18 to 24, a short page.
        l.list_bottom = std::min(l.list_top + span, last);
        l.list_current = l.list_bottom;
        call(l.redraw_page);
        call(l.mark_item, l.list_current);
        break;
    case scan::HOME:
        if (l.list_current == 0) break;
        if (l.list_top == 0) {
            move_within_page(l, 0);
            break;
        }
        l.list_current = 0;
        l.list_top = 0;
        l.list_bottom = std::min(span, last);
        // The page fields are set first, as go_to_first expects list_top to be 0 already.
        call(l.go_to_first);
        call(l.mark_item, 0);
        break;
    case scan::END:
        if (l.list_current >= last) break;
        if (l.list_bottom == last) {
            move_within_page(l, last);
            break;
        }
        l.list_current = l.list_bottom = last;
        // Counting back from the end gives a full page: last 24 and span 9 show 15 to 24.
        l.list_top = std::max(0, last - span);
        call(l.redraw_page);
        call(l.mark_item, last);
        break;
    }
    return true;
}

}  // namespace tdx
