// Change: the replacement of one match in the case of the text it replaces,
// the Change All loop (shared with Remove Carriage Returns) and Verify.
#include <algorithm>
#include <string>
#include <string_view>

#include "screen/screen_output.h"
#include "screen/status_line.h"
#include "screen/window_render.h"
#include "search/search.h"
#include "search/search_text.h"
#include "editor/editor.h"
#include "ui/keyboard.h"
#include "editor/loop.h"
#include "text/cursor_movement.h"
#include "text/selection.h"
#include "ui/dialog.h"
#include "ui/message_box.h"

namespace tdx {

namespace {

constexpr std::string_view WORKING = "Working......";
constexpr std::string_view CHANGES_MADE = " changes made.";
constexpr std::string_view CHANGE_THIS_MATCH = "Change this match?";
// A growing replacement needs this many free paragraphs between the texts and
// the clipboard.
constexpr std::uint64_t GROWTH_RESERVE_PARAGRAPHS = 5;
// The running count of Change All is written at the first match, then every
// this many matches or when the clock ticks, so that writing it costs nothing
// next to the replacements. Waiting keys are looked for at the same moments.
constexpr std::uint32_t COUNT_INTERVAL = 256;
// Help on the Change command: item C of menu S.
constexpr std::uint16_t CHANGE_HELP_TOPIC = help_topic_of('S', 'C');

std::uint8_t byte(int v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0, 0xFF));
}

// Writes `text` at `pos` in role 0 and clears the rest of the row to content_right.
void write_row_text(Editor& ed, ScreenPos pos, std::string_view text) {
    ed.screen.current_role = ColorRole::Box;
    put_string_at(ed, pos, text);
    ed.screen.clear_limit_col = ed.dialog.content_right;
    if (ed.screen.output_pos.col <= ed.dialog.content_right) clear_to_column(ed);
    ed.screen.clear_limit_col = 79;
}

std::string count_text(std::uint32_t n) {
    return std::to_string(n) + std::string(CHANGES_MADE);
}

// The count line of Change All: the row above the box's bottom edge.
ScreenPos count_pos(const Editor& ed) {
    const BoxRect& b = ed.screen.box;
    return ScreenPos{byte(b.box_bottom - 1), byte(b.box_left + 2)};
}

void wait_key_or_click(Editor& ed) {
    read_key_or_mouse(ed);
}

// The final report of a loop: the count, "<<  OK  >>" in role 5 centred on the
// same row, the rest of the row cleared, and a wait for a key or a click.
void final_count(Editor& ed, ScreenPos pos) {
    write_row_text(ed, pos, count_text(ed.search.change_count));
    ed.screen.current_role = ColorRole::Selected;
    const int ok_col = (79 - int(OK_LINE.size())) / 2;
    put_string_at(ed, ScreenPos{pos.row, byte(ok_col)}, OK_LINE);
    ed.screen.current_role = ColorRole::Box;
    ed.screen.clear_limit_col = ed.dialog.content_right;
    if (ed.screen.output_pos.col <= ed.dialog.content_right) clear_to_column(ed);
    ed.screen.clear_limit_col = 79;
    wait_key_or_click(ed);
}

void change_all(Editor& ed) {
    const BoxRect& b = ed.screen.box;
    // The hint row (the box's bottom edge now) is cleared inside the box, and
    // "Working......" takes the place of the buttons.
    set_output_pos(ed, ScreenPos{b.box_bottom, byte(b.box_left + 1)});
    ed.screen.current_role = ColorRole::Box;
    ed.screen.clear_limit_col = ed.dialog.content_right;
    clear_to_column(ed);
    ed.screen.clear_limit_col = 79;
    write_row_text(ed, ScreenPos{ed.dialog.button_row, byte(b.box_left + 2)}, WORKING);
    ed.platform.present();  // shown while the changes are made, not after
    run_change_all(ed);
}

// The "Change this match?" box, shifted with the window in a split screen.
void draw_question_box(Editor& ed) {
    ed.screen.current_role = ColorRole::Box;
    ed.screen.box.help_mark = false;
    draw_dialog_box(ed, BoxSpec{23, 34, 9, 2}, BoxStyle::Double, 7, window_offset(ed));
    layout_defaults(ed);
    ed.screen.current_role = ColorRole::Box;
    draw_centred(ed, ed.screen.box.box_top + 1, CHANGE_THIS_MATCH);
}

// Shows the match on the window's second row, highlighted, and asks.
Answer ask_about_match(Editor& ed) {
    place_cursor_row(ed, 2);
    redraw_windows(ed);
    locate_cursor(ed);
    ed.status.status_refresh_pending = true;
    refresh_status(ed);

    DialogState& dlg = ed.dialog;
    const DialogStateScope scope(dlg, dialog_part::RESTART | dialog_part::HELP_TOPIC);
    dlg.help_topic = CHANGE_HELP_TOPIC;
    dlg.dialog_restart = [&ed] {
        redraw_windows(ed);
        draw_question_box(ed);
    };
    dlg.button_role_normal = ColorRole::Box;
    dlg.button_role_focused = ColorRole::Selected;
    draw_question_box(ed);
    return query_box(ed);
}

void verify_changes(Editor& ed) {
    SearchState& s = ed.search;
    s.change_count = 0;
    for (;;) {
        if (!find_next(ed)) return;  // no more: ends silently
        switch (ask_about_match(ed)) {
        case Answer::Yes:
            if (!replace_match(ed)) {
                out_of_memory_box(ed);
                return;
            }
            ++s.change_count;
            s.search_from_cursor = true;
            relayout_from_first_row(ed);
            break;
        case Answer::No:
            s.search_from_cursor = false;  // on from one byte after the match's start
            break;
        case Answer::Cancel: {
            const BoxRect& b = ed.screen.box;
            write_row_text(ed, ScreenPos{byte(b.box_top + 1), 24}, count_text(s.change_count));
            set_output_pos(ed, ScreenPos{ed.dialog.button_row, 23});
            ed.screen.clear_limit_col = ed.dialog.content_right;
            clear_to_column(ed);
            ed.screen.clear_limit_col = 79;
            ed.screen.current_role = ColorRole::Selected;
            draw_centred(ed, ed.dialog.button_row, OK_LINE);
            ed.screen.current_role = ColorRole::Box;
            wait_key_or_click(ed);
            return;
        }
        }
    }
}

}  // namespace

bool replace_match(Editor& ed) {
    SearchState& s = ed.search;
    TextStore& store = ed.text;
    Document& d = store.doc();
    const std::uint64_t find_len = s.find_string.size();

    char matched[64];
    std::string matched_large;
    char* m = matched;
    if (find_len > sizeof matched) {
        matched_large.resize(find_len);
        m = matched_large.data();
    }
    store.arena.read(d.cursor, find_len, reinterpret_cast<std::uint8_t*>(m));
    adapt_change_case(s.find_string, s.change_string, std::string_view(m, find_len), s.adapted_change);
    const std::uint64_t change_len = s.adapted_change.size();

    if (change_len > find_len) {
        const std::uint64_t growth = change_len - find_len;
        const std::uint64_t used_paragraph = store.used_top() / PARAGRAPH;
        const std::uint64_t clip_paragraph = store.clip_start / PARAGRAPH;
        if (clip_paragraph < used_paragraph + GROWTH_RESERVE_PARAGRAPHS ||
            store.used_top() + growth >= store.clip_start)
            return false;
        store.open_gap(d.cursor, growth);
    } else if (change_len < find_len) {
        store.remove_range(d.cursor, d.cursor + (find_len - change_len) - 1);
    }
    if (change_len > 0)
        store.arena.write(d.cursor, reinterpret_cast<const std::uint8_t*>(s.adapted_change.data()), change_len);
    d.cursor += change_len;
    d.modified = true;
    d.omit_eof_marker = false;
    ed.status.status_refresh_pending = true;
    return true;
}

ChangeAllEnd run_change_all(Editor& ed, const ChangeAllRun& run) {
    SearchState& s = ed.search;
    Document& d = ed.doc();
    const TextPos start = d.cursor;
    const ScreenPos pos = count_pos(ed);
    // (For any line break the find string holds the document's line break.)
    const std::uint64_t find_len = s.find_string.size();
    TextPos limit = run.limit;
    s.change_count = 0;

    ChangeAllEnd end = ChangeAllEnd::NoMore;
    std::uint32_t since_check = 0;
    std::uint32_t tick = ed.platform.ticks();
    for (bool first = true;; first = false) {
        // Between two replacements: the count and the keyboard, now and then.
        const std::uint32_t now = ed.platform.ticks();
        if (first || now != tick || ++since_check >= COUNT_INTERVAL) {
            since_check = 0;
            write_row_text(ed, pos, count_text(s.change_count));
            if (now != tick) ed.platform.present();
            tick = now;
            if (key_waiting(ed)) {
                flush_type_ahead(ed);
                end = ChangeAllEnd::KeyPressed;
                break;
            }
        }
        if (!find_next(ed, run.rule)) break;
        if (limit != NULL_POS && d.cursor > limit) break;
        if (run.filter && run.filter(ed, d.cursor) == Occurrence::Skip) {
            s.search_from_cursor = false;
            continue;
        }
        if (!replace_match(ed)) {
            out_of_memory_box(ed);
            d.cursor = start;
            end = ChangeAllEnd::OutOfMemory;
            break;
        }
        ++s.change_count;
        if (limit != NULL_POS) limit = limit + s.adapted_change.size() - find_len;
        // Go on right after the replacement, so that it is never searched again.
        s.search_from_cursor = true;
    }
    ed.text.sync_documents();
    ed.selection.clear_range();
    if (end == ChangeAllEnd::OutOfMemory) return end;
    d.cursor = start;
    final_count(ed, pos);
    return end;
}

Next cmd_change(Editor& ed) {
    if (!search_dialog(ed, SearchMode::Change)) return Next::RefreshAndLoop;
    const bool all = ed.dialog.focus == search_element::ALL;
    SearchState& s = ed.search;
    s.search_from_cursor = true;  // an occurrence at the cursor is changed too
    decode_search_strings(ed);
    if (all)
        change_all(ed);
    else
        verify_changes(ed);
    restore_search_strings(ed);
    s.search_from_cursor = false;
    ed.text.sync_documents();
    ed.selection.clear();
    return Next::RefreshAndLoop;
}

}  // namespace tdx
