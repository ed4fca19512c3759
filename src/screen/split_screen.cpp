// Switching between the two documents and giving each window its layout.
#include "screen/split_screen.h"

#include "screen/display_modes.h"
#include "screen/row_layout.h"
#include "screen/status_line.h"
#include "screen/window_render.h"
#include "editor/editor.h"

namespace tdx {

void select_doc_layout(Editor& ed) {
    Document& d = ed.doc();
    if (d.video_mode == VIDEO_MODE_GRAPHICS) {
        ed.screen.screen_layout = ScreenLayout::LargeType;
        d.last_view_column = 38;
    } else {
        if (ed.screen.screen_layout == ScreenLayout::LargeType) ed.screen.screen_layout = ScreenLayout::Lines25;
        d.last_view_column = 77;
    }
    ed.window.wrap_width = wrap_width_for(ed, d);
}

void flip_current_doc(Editor& ed) {
    if (ed.text.current_doc == 2) {
        ed.text.share_used_top();
        ed.text.current_doc = 1;
    } else {
        ed.text.relocate_file2();
        ed.text.current_doc = 2;
    }
    select_doc_layout(ed);
    relayout_window(ed);
}

void switch_document(Editor& ed) {
    ed.selection.clear();
    const std::string old_dir = ed.doc().dir_path;
    flip_current_doc(ed);
    if (ed.doc().dir_path != old_dir && !ed.doc().dir_path.empty())
        ed.platform.files().change_dir(ed.doc().dir_path);
    redraw_windows(ed);
    locate_cursor(ed);
    request_status_refresh(ed);
}

namespace {

// When the cursor's row lies below the current window (which just became
// smaller), the row above the cursor's row becomes the window's first row;
// entry 0 stays the row above that one, found by the break rule.
void bring_cursor_row_into_window(Editor& ed) {
    relayout_window(ed);
    if (locate_cursor(ed)) return;
    place_row_in_window(ed, ed.doc().cursor, 2);
    relayout_window(ed);
    locate_cursor(ed);
}

}  // namespace

void toggle_split(Editor& ed) {
    ed.window.split_screen = !ed.window.split_screen;
    select_doc_layout(ed);
    if (ed.window.split_screen) {
        bring_cursor_row_into_window(ed);
        if (ed.text.current_doc == 1) {
            switch_document(ed);
            // File 2's cursor may also lie below its smaller window.
            bring_cursor_row_into_window(ed);
        }
        return;
    }
    // One window again: both documents share the current one's type size.
    const int other = 3 - ed.text.current_doc;
    if (ed.text.docs[std::size_t(other - 1)].video_mode != ed.doc().video_mode) {
        flip_current_doc(ed);
        switch_document_type_size(ed);
        flip_current_doc(ed);
    }
    relayout_window(ed);
    locate_cursor(ed);
}

}  // namespace tdx
