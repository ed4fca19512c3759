// Save As With Line Breaks: the document through the print formatter into a
// file (lines of at most the net width, CR LF, no margins, a final 0x1A), then
// loaded again from it.
#include <algorithm>

#include "files/document_io.h"
#include "files/file_identity.h"
#include "print/print.h"
#include "print/print_output.h"
#include "screen/row_layout.h"
#include "screen/screen_output.h"
#include "screen/status_line.h"
#include "screen/window_render.h"
#include "editor/editor.h"
#include "text/cursor_movement.h"
#include "ui/message_box.h"

namespace tdx {

bool save_with_line_breaks(Editor& ed, const std::string& path) {
    if (refuse_illegal_layout(ed)) return false;
    for (;;) {
        ed.print.run = start_run(ed, LayoutMode::Print, OutputKind::LineBreakFile);
        LineFormatter formatter(document_text(ed), ed.print.run.net_width, ed.settings.tab_width);
        formatter.set_lf_breaks(ed.doc().lf_breaks);
        const FormatToFileEnd e = format_and_save(ed, formatter, OutputKind::LineBreakFile, path);
        if (e.stopped) {
            // The old file (if any) is as it was; the document keeps its text.
            message_box(ed, "Save stopped.  The file was not changed.");
            return false;
        }
        if (e.error == 0) break;
        const std::string text = error_message_text(ed, e.error);
        message_box(ed, text);
        error_box(ed, text);
        if (retry_cancel_box(ed) != 2) return false;
        redraw_windows(ed);
    }
    wait_ticks_36(ed);

    // The document now becomes the file's broken lines, but only when they
    // fit: a reload that cannot fit must not leave the document empty.
    const ProbeResult probe = probe_name(ed, path);
    if (!probe.found()) {
        dos_error_notice(ed, message_for(ed, probe.error));
        return true;
    }
    if (!ed.text.load_fits(probe.info.size, LoadMode::Open)) {
        dos_error_notice(ed, MSG_NOT_ENOUGH_MEMORY_FOR_FILE);
        return true;
    }
    Document& doc = ed.doc();
    const TextPos offset = doc.cursor - doc.text_start;
    const std::string dir_path = doc.dir_path;
    const std::string file_name = doc.file_name;
    ed.selection.sel_start = ed.selection.sel_end = ed.selection.sel_anchor = NULL_POS;
    ed.selection.selecting = false;
    ed.text.reset_document();
    reset_window_to_text_start(ed);
    ed.window.cursor_cell = ScreenPos{1, 0};
    ed.window.wanted_column = 0;
    if (const MessageValue v = read_into_document(ed, path, LoadMode::Open, probe.info.size)) {
        // The file holds the text; the document is left empty and untitled.
        dos_error_notice(ed, v);
        request_status_refresh(ed);
        return true;
    }
    Document& loaded = ed.doc();
    loaded.dir_path = dir_path;
    loaded.file_name = file_name;
    loaded.modified = false;
    loaded.untitled = false;
    loaded.save_format = 2;
    // The file on disk is now the one this document was loaded from: the next
    // save must not take it for a change made by another program.
    remember_file(ed, path);
    reset_window_to_text_start(ed);
    loaded.cursor = std::min(loaded.text_start + offset, loaded.text_end);
    place_row_in_window(ed, loaded.cursor, 1);
    locate_cursor(ed);
    request_status_refresh(ed);
    return true;
}

}  // namespace tdx
