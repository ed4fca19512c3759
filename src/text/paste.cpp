// Inserting a block at the cursor: Paste From Clipboard and text pasted
// through the terminal. Both insert with one gap opening and re-lay the window
// once, however long the block is.
#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "screen/row_layout.h"
#include "screen/screen_output.h"
#include "editor/editor.h"
#include "editor/loop.h"
#include "platform/code_page.h"
#include "text/cursor_movement.h"
#include "text/editing.h"
#include "text/selection.h"

namespace tdx {

namespace {

std::string crlf_to_lf(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out.push_back(text[i]);
    }
    return out;
}

// After a block went in at the cursor: the window's rows are laid out again
// and, when the cursor now lies below the window, the cursor's row becomes
// the window's last row.
void show_cursor_after_insert(Editor& ed) {
    Document& d = ed.doc();
    d.modified = true;
    d.omit_eof_marker = false;
    ed.status.status_refresh_pending = true;
    relayout_from_first_row(ed);
    if (cursor_below_window(ed)) place_cursor_row(ed, text_rows(ed));
    locate_cursor(ed);
}

}  // namespace

Next cmd_paste(Editor& ed) {
    TextStore& store = ed.text;
    if (store.clipboard_size() == 0) return Next::RefreshAndLoop;
    if (!store.paste_fits()) {
        report_no_room(ed);
        return Next::RefreshAndLoop;
    }
    if (store.clipboard_utf8 != ed.doc().utf8) {
        const std::string clip = store.clipboard_text();
        const bool ascii = std::all_of(clip.begin(), clip.end(), [](char c) { return static_cast<std::uint8_t>(c) < 0x80; });
        if (!ascii) {
            // Between a UTF-8 and a code-page document the characters are converted.
            const std::string block = convert_encoding(clip, ed.doc().utf8, ed.platform.code_page());
            const SelectionState kept = ed.selection;
            insert_pasted_text(ed, block);
            ed.selection = kept;
            ed.selection.clear_range();
            return Next::RefreshAndLoop;
        }
    }
    store.paste_clipboard();
    show_cursor_after_insert(ed);
    // The paste only inserts: a highlighted range is dropped, not replaced, and
    // a selection in progress or select mode keep their state.
    ed.selection.clear_range();
    return Next::RefreshAndLoop;
}

Next insert_pasted_text(Editor& ed, const std::string& text) {
    cancel_selection(ed);
    if (text.empty()) return Next::MainLoop;
    // The terminal's text comes with CR LF line breaks: an LF document takes LF.
    std::string lf_text;
    const std::string& block = ed.doc().lf_breaks ? (lf_text = crlf_to_lf(text)) : text;
    const auto* data = reinterpret_cast<const std::uint8_t*>(block.data());
    // One block, as much room as typing it would need; nothing goes in when it does not fit.
    if (!ed.text.insert_block(std::span<const std::uint8_t>(data, block.size()))) {
        report_no_room(ed);
        return Next::RefreshAndLoop;
    }
    show_cursor_after_insert(ed);
    return Next::RefreshAndLoop;
}

}  // namespace tdx
