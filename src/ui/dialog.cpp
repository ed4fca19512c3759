// The dialog engine: box layout, titles, button rows, hot keys, mouse hot spots,
// help and the standard dialog loop.
#include "ui/dialog.h"

#include "editor/editor.h"
#include "ui/message_box.h"

namespace tdx {

namespace {

// Clamps instead of wrapping, so a coordinate worked out past an edge sticks at the limit: -1
// gives 0 and 300 gives 255.
std::uint8_t byte(int v) {
    return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 0xFF ? 0xFF : v));
}

// Cells a label takes on the screen: its bytes without the "_" markers.
int label_width(std::string_view label) {
    int n = 0;
    for (char c : label)
        if (c != '_') ++n;
    return n;
}

}  // namespace

// ---- layout and drawing ----------------------------------------------------

void layout_defaults(Editor& ed) {
    // Reads the box rectangle, so the box has to be set first. A box with left 10, right 60 and
    // bottom 20 gives button_row 19, content_left 12 and content_right 59.
    const BoxRect& b = ed.screen.box;
    ed.dialog.button_row = byte(b.box_bottom - 1);
    ed.dialog.content_left = byte(b.box_left + 2);
    ed.dialog.content_right = byte(b.box_right - 1);
}

void draw_dialog_box(Editor& ed, const BoxSpec& box_spec, BoxStyle style, int nominal_top, int shift) {
    BoxRect& b = ed.screen.box;
    // The left edge is set first because the right edge is derived from it: left_plus_one 11 and
    // width_term 48 give columns 10 and 60.
    b.box_left = byte(box_spec.left_plus_one - 1);
    b.box_right = byte(b.box_left + box_spec.width_term + 2);
    b.box_top = byte(nominal_top + shift);
    // Top and bottom take the same shift, so the box keeps its height when it moves:
    // bottom_less_two 15 with shift 3 gives row 20.
    b.box_bottom = byte(box_spec.bottom_less_two + 2 + shift);
    // Read before draw_box, so the choice below follows what the caller asked for; the mark's
    // position is read after the call.
    const bool with_mark = b.help_mark;
    draw_box(ed, style);
    if (with_mark)
        ed.dialog.help_mark = b.help_mark_pos;
    else
        ed.dialog.help_mark.reset();
    if (box_spec.separator != 0) {
        // Entry 6 joins the separator to the left edge, entry 7 to the right edge, and entry 8
        // fills the columns between them.
        const auto& chars = BOX_CHARS[static_cast<int>(style)];
        const ColorRole role = ed.screen.current_role;
        const std::uint8_t row = byte(b.box_top + box_spec.separator);
        put_cell(ed, ScreenPos{row, b.box_left}, chars[6], role);
        for (int c = b.box_left + 1; c < b.box_right; ++c) put_cell(ed, ScreenPos{row, byte(c)}, chars[8], role);
        put_cell(ed, ScreenPos{row, b.box_right}, chars[7], role);
    }
    // Hot spot tables can keep the rows of the unshifted box, because hotspot_at subtracts this
    // offset: with shift 3, a press on row 15 is looked up as row 12.
    ed.dialog.hotspot_row_offset = byte(shift);
}

void draw_title(Editor& ed, std::string_view text) {
    const std::size_t dot = text.find('.');
    if (dot != std::string_view::npos) text = text.substr(0, dot);
    const int n = static_cast<int>(text.size());
    // For a ten-character title the left piece goes to column 33, the text to 34-43 and the right
    // piece to 44.
    ScreenPos pos{ed.screen.box.box_top, byte(39 - (n / 2 + 1))};
    const ColorRole role = ed.screen.current_role;
    ed.platform.hide_pointer();
    put_cell(ed, pos, 0xB9, role);
    ++pos.col;
    for (char c : text) {
        if (c == '_') continue;
        put_cell(ed, pos, static_cast<std::uint8_t>(c), role);
        ++pos.col;
    }
    put_cell(ed, pos, 0xCC, role);
    ed.platform.show_pointer();
}

void draw_centred(Editor& ed, int row, std::string_view text) {
    // Centres on the screen's columns, not on the box. The 44 characters of HINT_TEXT start at
    // column 17; text wider than the screen starts at column 0.
    const int col = (79 - static_cast<int>(text.size())) / 2;
    put_string_at(ed, ScreenPos{byte(row), byte(col)}, text);
}

void draw_hint(Editor& ed) {
    draw_centred(ed, ed.dialog.button_row, HINT_TEXT);
}

void draw_hint_at(Editor& ed, ScreenPos pos) {
    put_string_at(ed, pos, HINT_TEXT);
}

void draw_ok_line(Editor& ed, ColorRole role) {
    // The role stays current after the call, so later output without a role of its own takes it
    // too.
    ed.screen.current_role = role;
    draw_centred(ed, ed.screen.box.box_bottom - 1, OK_LINE);
}

std::vector<ButtonSpan> button_spans(int first_col, ButtonList buttons) {
    std::vector<ButtonSpan> spans;
    int col = first_col;
    for (std::string_view label : buttons) {
        // Must agree with what draw_buttons writes, or presses land on the wrong button. "_Yes" is
        // 3 + 4 = 7 cells, so from column 12 it spans 12-18 and the next button starts at 21,
        // after the two-blank gap.
        const int width = label_width(label) + 4;  // "< " label " >" or "<<" label ">>"
        spans.push_back(ButtonSpan{col, col + width - 1});
        col += width + 2;
    }
    return spans;
}

void draw_buttons(Editor& ed, ButtonList buttons, int first_number) {
    DialogState& d = ed.dialog;
    ed.platform.hide_pointer();
    // A reference to the shared output position, so the test after the loop sees where the last
    // button ended.
    ScreenPos& pos = ed.screen.output_pos;
    pos = ScreenPos{d.button_row, d.content_left};
    int number = first_number;
    bool first = true;
    for (std::string_view label : buttons) {
        if (!first) {
            // The gap goes back to the normal role, otherwise the highlight of a focused button
            // would run on into it.
            ed.screen.current_role = d.button_role_normal;
            put_string(ed, "  ");
        }
        first = false;
        const bool focused = number == d.focus;
        ed.screen.current_role = focused ? d.button_role_focused : d.button_role_normal;
        put_string(ed, focused ? "<<" : "< ");
        put_label(ed, label);
        put_string(ed, focused ? ">>" : " >");
        ++number;
    }
    ed.screen.current_role = d.button_role_normal;
    // The clear limit is shared state: it is narrowed to the dialog's content for this one call
    // and then set back to column 79. Nothing is cleared when the buttons already reach past
    // content_right.
    ed.screen.clear_limit_col = d.content_right;
    if (pos.col <= d.content_right) clear_to_column(ed);
    ed.screen.clear_limit_col = 79;
    ed.platform.show_pointer();
}

void draw_label(Editor& ed, ScreenPos pos, std::string_view text) {
    ed.platform.hide_pointer();
    set_output_pos(ed, pos);
    put_label(ed, text);
    ed.platform.show_pointer();
}

// ---- hot keys --------------------------------------------------------------

std::uint8_t upper_ascii(std::uint8_t ch) {
    return ch >= 'a' && ch <= 'z' ? static_cast<std::uint8_t>(ch - 0x20) : ch;
}

int hotkey_index(std::uint8_t ch, std::string_view hotkeys) {
    // 0xFF marks an element without a hot letter; it never matches a key.
    if (ch == NO_HOTKEY) return 0;
    // The cast keeps bytes above 0x7F comparable where char is signed. If a character occurs
    // twice, the earlier position wins.
    for (std::size_t i = 0; i < hotkeys.size(); ++i)
        if (static_cast<std::uint8_t>(hotkeys[i]) == ch) return static_cast<int>(i) + 1;
    return 0;
}

int alt_hotkey(const Editor& ed, std::uint8_t scan_code) {
    const char letter = alt_letter(scan_code);
    // alt_letter answers '@' for keys without a letter; stopping here keeps such a key from
    // matching an '@' in the string. Digits pass as well: scan code 0x78 becomes '1'.
    if (letter == '@') return 0;
    return hotkey_index(static_cast<std::uint8_t>(letter), ed.dialog.hotkey_string);
}

// ---- mouse -----------------------------------------------------------------

ScreenPos pointer_cell(Editor& ed) {
    const MouseState m = ed.platform.mouse_state();
    // A cell is 8 mouse units each way: x 100, y 50 is column 12, row 6.
    return ScreenPos{byte(m.y / 8), byte(m.x / 8)};
}

HotspotItem whole_screen_hotspot() {
    return HotspotItem{0, 49, 0, 79, 0, [](Editor& ed, std::uint8_t, ScreenPos) {
                           // mouse_action is 1 while poll_mouse_click dispatches a button that is
                           // already down, so holding it outside the dialog stays quiet. The
                           // dialog loop sets it to 0 before waiting, so a press that arrives then
                           // beeps.
                           if (ed.dialog.mouse_action == 0) beep(ed);
                           return action::NONE;
                       }};
}

HotspotItem neutral_hotspot(int top_row, int bottom_row, int left_col, int right_col) {
    // Since the first match wins, this item belongs after the controls inside its rectangle and
    // before the whole-screen item.
    return HotspotItem{byte(top_row), byte(bottom_row), byte(left_col), byte(right_col), 0,
                       [](Editor&, std::uint8_t, ScreenPos) { return action::NONE; }};
}

// The result points into the table's vector, so it is good just as long as that table stays in
// place unchanged.
const HotspotItem* hotspot_at(const Editor& ed, ScreenPos screen_cell) {
    if (!ed.dialog.hotspot_table) return nullptr;
    const int row = screen_cell.row - ed.dialog.hotspot_row_offset;
    const ScreenPos p{byte(row < 0 ? 0 : row), screen_cell.col};
    for (const HotspotItem& item : *ed.dialog.hotspot_table)
        if (item.contains(p)) return &item;
    return nullptr;
}

int hotspot_dispatch(Editor& ed, int row, int col) {
    const ScreenPos cell{byte(row), byte(col)};
    const HotspotItem* item = hotspot_at(ed, cell);
    // An item may carry no handler; calling an empty std::function would throw.
    if (!item || !item->handler) return action::NONE;
    const int r = row - ed.dialog.hotspot_row_offset;
    return item->handler(ed, item->code, ScreenPos{byte(r < 0 ? 0 : r), byte(col)});
}

std::optional<int> poll_mouse_click(Editor& ed) {
    Platform& p = ed.platform;
    // No value means no press, which differs from action::NONE, a press on a spot that does
    // nothing.
    if (!p.mouse_present() || !p.mouse().left_down) return std::nullopt;
    // Set before the dispatch because the whole-screen handler reads it.
    ed.dialog.mouse_action = 1;
    const ScreenPos cell = pointer_cell(ed);
    return hotspot_dispatch(ed, cell.row, cell.col);
}

MouseTrack track_mouse(Editor& ed, const std::function<bool(ScreenPos)>& at) {
    Platform& p = ed.platform;
    for (;;) {
        // Moves the queue past shift changes, which would otherwise stand in front of the mouse
        // events awaited here.
        p.shift_flags();
        const MouseState m = p.mouse();
        const ScreenPos cell{byte(m.y / 8), byte(m.x / 8)};
        // The release is tested before the callback, so `at` is not called for the cell where the
        // button came up; a caller that needs that cell takes it from the result.
        if (!m.left_down) return MouseTrack{cell, true};
        if (!at(cell)) return MouseTrack{cell, false};
        // Wait for the next event; a key ends the tracking and stays queued.
        for (;;) {
            if (p.key_waiting()) return MouseTrack{cell, false};
            // Leaves just the inner wait; the outer loop then reads the mouse afresh. A bare clock
            // tick keeps waiting without calling `at`.
            if (p.event_waiting()) break;
            p.wait_event_or_tick();
        }
    }
}

void wait_button_up(Editor& ed) {
    if (!ed.platform.mouse_present()) return;
    // The callback never stops the tracking, so it ends on a release or a waiting key.
    track_mouse(ed, [](ScreenPos) { return true; });
}

void hold_repeat(Editor& ed, const std::function<void()>& step, bool act_now) {
    Platform& p = ed.platform;
    if (act_now) step();
    std::uint32_t last = p.ticks();
    // With a press at tick 100, the steps come at 100, 109, 110, 111 and so on while the button is
    // held.
    std::uint32_t wait = REPEAT_FIRST_TICKS;
    for (;;) {
        p.shift_flags();
        if (p.key_waiting()) return;
        if (!p.mouse().left_down) return;
        if (p.ticks() - last >= wait) {
            step();
            // Taken after the step, so a slow step delays the next one instead of causing a burst
            // to catch up.
            last = p.ticks();
            wait = 1;
        }
        if (!p.event_waiting()) p.wait_event_or_tick();
    }
}

int track_button_press(Editor& ed, ButtonList buttons, int first_number,
                       const std::function<int(ScreenPos)>& button_at, ReleaseRule rule) {
    int over = 0;
    const MouseTrack end = track_mouse(ed, [&](ScreenPos cell) {
        over = button_at(cell);
        // Off the buttons the focus stays on the last one touched, and the row is redrawn just
        // when the focus really changes.
        if (over != 0 && over != ed.dialog.focus) {
            ed.dialog.focus = static_cast<std::uint8_t>(over);
            draw_buttons(ed, buttons, first_number);
        }
        return true;
    });
    // A key ended the press: no button acts, though the focus stays where the pointer took it.
    if (!end.released) return 0;
    // Looked up again because tracking does not report the release cell to the callback. A release
    // beside the buttons gives 0 under OverButtonActs, while FocusedActs still answers with the
    // focused button.
    over = button_at(end.cell);
    if (rule == ReleaseRule::OverButtonActs) return over;
    return ed.dialog.focus;
}

// ---- help ------------------------------------------------------------------

void show_help(Editor& ed, std::uint16_t topic) {
    if (ed.dialog.help_viewer) {
        ed.dialog.help_viewer(ed, topic);
        return;
    }
    // No help file was loaded (start-up installs the viewer with it).
    message_box(ed, "TANDRIX.HLP not available.");
}

void open_help(Editor& ed) {
    if (ed.dialog.help_topic == 0) return;
    // The viewer draws boxes of its own: the open dialog's layout comes back after it.
    const BoxRect box = ed.screen.box;
    // What help covers comes back as it was: a box drawn by its caller (a
    // question, its text, the match it asks about) has no redraw of its own.
    const TextMemory under_help = ed.platform.text;
    const GraphicsMemory under_help_graphics = ed.platform.graphics;
    const int cursor_row = ed.platform.hw_cursor_row(), cursor_col = ed.platform.hw_cursor_col();
    {
        // The inner block ends before the restart hook is called, so the hook, layout and hot
        // spots are the outer dialog's again by then.
        const DialogStateScope scope(ed.dialog, dialog_part::ALL);
        show_help(ed, ed.dialog.help_topic);
    }
    ed.screen.box = box;
    ed.platform.text = under_help;
    ed.platform.graphics = under_help_graphics;
    ed.platform.set_hw_cursor(cursor_row, cursor_col);
    // Comes last, because the redraw builds on the restored box, screen and dialog state.
    if (ed.dialog.dialog_restart) ed.dialog.dialog_restart();
}

// ---- the standard loop -----------------------------------------------------

int key_action(Editor& ed, const Key& key) {
    // Button events also have `extended` set, so they must be sorted out before the scan code is
    // looked at.
    if (key.mouse) return action::NONE;
    if (key.extended) {
        if (key.code == scan::F1) return action::HELP;
        // Handled apart from the Alt letters, since alt_letter has none for 0x0F. read_dialog_key
        // turns the left arrow into this same code.
        if (key.code == 0x0F) return hotkey_index(0x0F, ed.dialog.hotkey_string);  // Shift+Tab
        return alt_hotkey(ed, key.code);
    }
    // Hot letters are stored in upper case: with "OC" in the string, 'c' becomes 'C' and gives
    // action 2. Control characters such as Tab pass unchanged.
    return hotkey_index(upper_ascii(key.code), ed.dialog.hotkey_string);
}

void run_dialog_loop(Editor& ed, const DialogLoop& loop) {
    DialogState& d = ed.dialog;
    // Puts back just the restart hook on every return; the focus and layout this dialog set remain
    // for its caller.
    const DialogStateScope scope(d, dialog_part::RESTART);
    if (loop.draw) {
        d.dialog_restart = loop.draw;
        loop.draw();
    }
    // Runs an action; true when the dialog ends.
    auto perform = [&](int a) {
        if (a == action::NONE) return false;
        if (a == action::HELP) {
            open_help(ed);
            return false;
        }
        // Without an `act` hook, any action other than none or help ends the dialog.
        return !loop.act || loop.act(a) == LoopStep::End;
    };
    for (;;) {
        // Catches a button that is already down before waiting, such as one held since the dialog
        // opened. If its action does not end the dialog, the loop goes on to read a key.
        if (const std::optional<int> a = poll_mouse_click(ed)) {
            if (perform(*a)) return;
        }
        d.mouse_action = 0;
        const Key key = read_dialog_key(ed);
        if (key.mouse) {
            // Only a press acts; a release ends a press that was handled already.
            if (!ed.platform.mouse_state().left_down) continue;
            const ScreenPos cell = pointer_cell(ed);
            if (perform(hotspot_dispatch(ed, cell.row, cell.col))) return;
            continue;
        }
        const int a = key_action(ed, key);
        // A key with no action ends up here; without an `other_key` hook it is dropped.
        if (a == action::NONE) {
            if (loop.other_key && loop.other_key(key) == LoopStep::End) return;
            continue;
        }
        if (perform(a)) return;
    }
}

// Every field of DialogState belongs to one part: a field added there needs its
// line here too.
DialogStateScope::~DialogStateScope() {
    using namespace dialog_part;
    DialogState& d = state_;
    const DialogState& s = saved_;
    // Each bit is tested by itself, and a part whose bit is clear keeps what the inner dialog
    // left. With RESTART alone, as in run_dialog_loop, a changed focus survives.
    if (parts_ & FOCUS) d.focus = s.focus;
    if (parts_ & HOTKEYS) d.hotkey_string = s.hotkey_string;
    if (parts_ & HOTSPOT_TABLE) d.hotspot_table = s.hotspot_table;
    if (parts_ & HOTSPOT_OFFSET) d.hotspot_row_offset = s.hotspot_row_offset;
    if (parts_ & LAYOUT) {
        d.button_row = s.button_row;
        d.content_left = s.content_left;
        d.content_right = s.content_right;
    }
    if (parts_ & BUTTON_ROLES) {
        d.button_role_normal = s.button_role_normal;
        d.button_role_focused = s.button_role_focused;
    }
    if (parts_ & HELP_TOPIC) d.help_topic = s.help_topic;
    if (parts_ & RESTART) d.dialog_restart = s.dialog_restart;
    if (parts_ & INPUT) {
        d.mouse_action = s.mouse_action;
        d.keep_screen = s.keep_screen;
        d.help_mark = s.help_mark;
        d.field = s.field;
    }
    if (parts_ & HELP_VIEWER) d.help_viewer = s.help_viewer;
}

void show_saving(Editor& ed) {
    DialogState& d = ed.dialog;
    // Relies on button_row and the content columns still being those of the open dialog.
    put_string_role(ed, ColorRole::Box, ScreenPos{d.button_row, d.content_left}, "Saving.......");
    ed.screen.current_role = ColorRole::Box;
    ed.screen.clear_limit_col = d.content_right;
    if (ed.screen.output_pos.col <= d.content_right) clear_to_column(ed);
    ed.screen.clear_limit_col = 79;
    for (int i = 0; i < 4; ++i) wait_tick(ed);
}

}  // namespace tdx
