// Remove Carriage Returns: joins the lines of each paragraph by replacing the
// line breaks inside it with a blank, through the Change All loop with a filter
// that keeps the breaks between paragraphs, before indented lines and at the end.
#include <algorithm>
#include <array>
#include <string_view>

#include "screen/screen_output.h"
#include "screen/window_render.h"
#include "search/search.h"
#include "editor/editor.h"
#include "editor/loop.h"
#include "text/cursor_movement.h"
#include "text/selection.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "utils/utils.h"

namespace tdx {

namespace {

constexpr std::string_view TITLE = "_Remove Carriage Returns...";
constexpr std::array<std::string_view, 10> EXPLANATION = {
    " ",
    "This command will remove all carriage returns except:",
    "     1.  Those preceded by a carriage return,",
    "     2.  Those followed by a carriage return,",
    "     3.  Those followed by a space or a tab.",
    "This can make files that have carriage returns after",
    "every line easier to edit.  To restore the carriage",
    "returns to the saved file, choose the 'With line breaks'",
    "option from the 'Save As' menu.",
    " ",
};
constexpr std::string_view WORKING = "Working......";
// Columns 10 to 69, rows 4 to 17, the rule on row 15; never shifted.
constexpr BoxSpec BOX_SPEC{11, 57, 15, 11};
constexpr int BOX_TOP = 4;
constexpr int TEXT_ROW = 5;
constexpr int TEXT_COL = 12;
constexpr int WORKING_ROW = 16;
constexpr std::uint16_t HELP_TOPIC = help_topic_of('U', 'R');

void draw_dialog(Editor& ed) {
    redraw_windows(ed);
    ed.screen.current_role = ColorRole::Box;
    ed.screen.box.help_mark = true;
    draw_dialog_box(ed, BOX_SPEC, BoxStyle::Double, BOX_TOP, 0);
    draw_title(ed, TITLE);
    layout_defaults(ed);
    ed.screen.current_role = ColorRole::Box;
    for (std::size_t i = 0; i < EXPLANATION.size(); ++i)
        put_string_at(ed, ScreenPos{std::uint8_t(TEXT_ROW + int(i)), TEXT_COL}, EXPLANATION[i]);
}

// Puts the window back over the cursor after the text below it changed.
void lay_out_from_cursor(Editor& ed) {
    Document& d = ed.doc();
    if (d.cursor < d.row_start[1]) {
        place_cursor_row(ed, 1);
        return;
    }
    relayout_from_first_row(ed);
    if (cursor_below_window(ed)) place_cursor_row(ed, 1);
    locate_cursor(ed);
}

}  // namespace

bool line_break_stays(const Editor& ed, TextPos p) {
    const TextStore& t = ed.text;
    const Document& d = t.doc();
    // Preceded by a line break: the end of a blank line.
    if (t.line_break_before(d.text_start, p)) return true;
    // The last line break of the text, or one before a 0x1A byte inside it.
    const TextPos after = p + TextPos(std::max(1, t.line_break_length(p)));
    if (after >= d.text_end) return true;
    const std::uint8_t next = t.byte_at(after);
    if (next == END_MARKER || next == ' ' || next == TAB) return true;
    // Followed by a line break: the start of a blank line.
    return after < d.text_end && t.is_line_break(after);
}

Next cmd_remove_carriage_returns(Editor& ed) {
    DialogState& dlg = ed.dialog;
    const auto restart_before = dlg.dialog_restart;
    const std::uint16_t topic_before = dlg.help_topic;
    dlg.help_topic = HELP_TOPIC;
    dlg.dialog_restart = [&ed] { draw_dialog(ed); };
    draw_dialog(ed);
    const Answer answer = all_selected_box(ed);
    dlg.dialog_restart = restart_before;
    dlg.help_topic = topic_before;

    Document& d = ed.doc();
    SelectionState& sel = ed.selection;
    if (answer == Answer::Cancel) return Next::RefreshAndLoop;
    if (answer == SELECTED_TEXT && !sel.has_range()) return Next::RefreshAndLoop;

    TextPos start = d.text_start;
    ChangeAllRun run;
    run.rule = MatchRule::AnyLineBreak;
    if (answer == SELECTED_TEXT) {
        start = std::min(sel.sel_start, sel.sel_end);
        run.limit = std::max(sel.sel_start, sel.sel_end);
    }
    // A line break that stays is passed over whole, so that its second byte
    // never starts a pair with the byte after it (a blank line's LF and CR).
    run.filter = [](Editor& e, TextPos match) {
        if (!line_break_stays(e, match)) return Occurrence::Replace;
        e.doc().cursor = match + 1;
        return Occurrence::Skip;
    };
    d.cursor = start;

    // The box's count row, and the layout the Change All loop writes into.
    layout_defaults(ed);
    ed.screen.current_role = ColorRole::Box;
    put_string_at(ed, ScreenPos{WORKING_ROW, TEXT_COL}, WORKING);
    ed.screen.clear_limit_col = dlg.content_right;
    clear_to_column(ed);
    ed.screen.clear_limit_col = 79;
    ed.platform.present();  // shown while the line breaks are removed, not after

    SearchState& s = ed.search;
    restore_search_strings(ed);
    s.find_string.assign(line_break_text(d));
    s.change_string = " ";
    s.search_from_cursor = false;  // the byte at the start of the range is not examined
    run_change_all(ed, run);

    // The remembered Find and Change strings are not kept.
    s.find_string.clear();
    s.change_string.clear();
    s.typed_find.clear();
    s.typed_change.clear();
    s.decoded = false;
    s.search_from_cursor = false;
    d.cursor = start;
    ed.text.sync_documents();
    sel.clear();
    lay_out_from_cursor(ed);
    return Next::RefreshAndLoop;
}

}  // namespace tdx
