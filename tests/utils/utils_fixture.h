// Helpers shared by the text utilities' scenario tests.
#pragma once

#include <string>

#include "platform/headless_platform.h"
#include "editor/editor.h"
#include "support/editor_harness.h"
#include "support/keys.h"

namespace tdx::test {

// Alt+U or Alt+E, then the item's hot letter.
inline void utility_menu(HeadlessPlatform& p, char item) {
    p.alt_key(KeyEvent{0x16, 0});
    p.type(std::string(1, item));
}
inline void edit_menu(HeadlessPlatform& p, char item) {
    p.alt_key(KeyEvent{0x12, 0});
    p.type(std::string(1, item));
}

// Highlights [first, last] of the current document (offsets from its start) once
// the editor waits, as a drag of the mouse would have left it.
inline void select_range(HeadlessPlatform& p, EditorHarness& h, TextPos first, TextPos last) {
    p.check([&h, first, last] {
        Editor& ed = h.editor();
        ed.selection.sel_start = ed.doc().text_start + first;
        ed.selection.sel_end = ed.doc().text_start + last;
        ed.selection.sel_anchor = ed.selection.sel_start;
    });
}

// A press and release of the left button on a screen cell.
inline void click(HeadlessPlatform& p, int row, int col) {
    p.mouse_at(col * 8 + 4, row * 8 + 4, true);
    p.mouse_at(col * 8 + 4, row * 8 + 4, false);
}

}  // namespace tdx::test
