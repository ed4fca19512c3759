// The left mouse button in the editing window: a press on a menu title pulls
// that menu down. Clicks in the text, on the scroll bar and on the position bar
// arrive with the mouse support; until then a press elsewhere only waits for
// the button to come up again.
#include "startup/mouse_dispatch.h"

#include "editor/editor.h"
#include "startup/main_loop.h"
#include "ui/dialog.h"
#include "ui/menu.h"

namespace tdx {

void wait_button_release(Editor& ed) {
    wait_button_up(ed);
}

Next handle_mouse_click(Editor& ed) {
    const MouseState m = ed.platform.mouse();
    const int row = m.y / 8;
    const int col = m.x / 8;
    if (row == menu_bar_row(ed)) {
        if (const int menu = menu_title_at(col)) return open_menu(ed, menu);
    }
    wait_button_release(ed);
    return Next::MainLoop;
}

}  // namespace tdx
