// Switching between the two documents and giving each window its layout.
#include "screen/split_screen.h"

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

}  // namespace tdx
