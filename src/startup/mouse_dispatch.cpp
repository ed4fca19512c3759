// The left mouse button in the editing window: a press on a menu title pulls
// that menu down. Clicks in the text, on the scroll bar and on the position bar
// arrive with the mouse support; until then a press elsewhere only waits for
// the button to come up again.
#include "startup/mouse_dispatch.h"

#include "startup/editor.h"
#include "startup/main_loop.h"
#include "ui/menu.h"

namespace tdx {

namespace {

struct TitleSpan {
    int first;
    int last;
};
// Columns of the menu titles on the bar (File, Edit, Search, Print, Utility, Help).
constexpr TitleSpan TITLE_COLUMNS[] = {{1, 6}, {7, 12}, {13, 20}, {21, 27}, {28, 36}, {52, 57}};

}  // namespace

void wait_button_release(Editor& ed) {
    Platform& p = ed.platform;
    if (!p.mouse_present()) return;
    while (p.mouse().left_down) {
        p.shift_flags();
        p.wait_event_or_tick();
    }
}

Next handle_mouse_click(Editor& ed) {
    const MouseState m = ed.platform.mouse();
    const int row = m.y / 8;
    const int col = m.x / 8;
    if (row == menu_bar_row(ed)) {
        for (int i = 0; i < 6; ++i)
            if (col >= TITLE_COLUMNS[i].first && col <= TITLE_COLUMNS[i].last) return open_menu(ed, i + 1);
    }
    wait_button_release(ed);
    return Next::MainLoop;
}

}  // namespace tdx
