// Change Case: the dialog (Upper, Lower, Opposite, Cancel) and the conversion
// of the selection, or of the character under the cursor, in place.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/screen_output.h"
#include "editor/editor.h"
#include "ui/keyboard.h"
#include "editor/loop.h"
#include "text/selection.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "utils/utils.h"

namespace tdx {

namespace {

constexpr std::string_view TITLE = "C_hange Case Of Selected Text...";
constexpr std::array<std::string_view, 4> BUTTONS = {"_Upper", "_Lower", "_Opposite", "_Cancel"};
// Hot letters by button, then Tab, Shift+Tab, Enter and Esc.
constexpr std::string_view HOTKEYS = "ULOC\x09\x0F\x0D\x1B";
constexpr int KEY_UPPER = 1, KEY_LOWER = 2, KEY_OPPOSITE = 3, KEY_CANCEL = 4;
constexpr int KEY_TAB = 5, KEY_SHIFT_TAB = 6, KEY_ENTER = 7, KEY_ESC = 8;
// Focus codes of the buttons.
constexpr std::uint8_t FOCUS_UPPER = 2, FOCUS_CANCEL = 5;
// Columns 15 to 64, rows 2 to 4; the buttons on row 3 from column 17.
constexpr BoxSpec BOX_SPEC{16, 47, 2, 0};
constexpr int BUTTON_ROW = 3;
constexpr int FIRST_BUTTON_COL = 17;
constexpr std::uint16_t HELP_TOPIC = help_topic_of('U', 'H');
// Hot-spot codes above the hot-key positions: a pressed button that acts.
constexpr int MOUSE_ACT_BUTTON = 0x200;

// The code page's letters above 0x7F keep their case: both tables give every
// byte itself.
constexpr std::array<std::uint8_t, 128> identity_high() {
    std::array<std::uint8_t, 128> t{};
    for (int i = 0; i < 128; ++i) t[std::size_t(i)] = std::uint8_t(0x80 + i);
    return t;
}
constexpr std::array<std::uint8_t, 128> HIGH_LOWER_TABLE = identity_high();
constexpr std::array<std::uint8_t, 128> HIGH_UPPER_TABLE = identity_high();

}  // namespace

std::uint8_t convert_case_byte(CaseMode mode, std::uint8_t b) {
    if (b >= 0x80) {
        const std::uint8_t lower = HIGH_LOWER_TABLE[b - 0x80];
        const std::uint8_t upper = HIGH_UPPER_TABLE[b - 0x80];
        switch (mode) {
        case CaseMode::Upper: return upper;
        case CaseMode::Lower: return lower;
        case CaseMode::Opposite: return lower != b ? lower : upper;
        }
        return b;
    }
    const bool is_upper = b >= 'A' && b <= 'Z';
    const bool is_lower = b >= 'a' && b <= 'z';
    switch (mode) {
    case CaseMode::Upper: return is_lower ? std::uint8_t(b & ~0x20) : b;
    case CaseMode::Lower: return is_upper ? std::uint8_t(b | 0x20) : b;
    case CaseMode::Opposite: return (is_upper || is_lower) ? std::uint8_t(b ^ 0x20) : b;
    }
    return b;
}

void convert_case(Editor& ed, CaseMode mode) {
    select_char_at_cursor(ed);  // nothing highlighted: the character under the cursor
    SelectionState& sel = ed.selection;
    Document& d = ed.doc();
    TextStore& t = ed.text;
    const TextPos lo = std::max(std::min(sel.sel_start, sel.sel_end), d.text_start);
    // The end marker is never part of the text that changes.
    const TextPos hi = std::min(std::max(sel.sel_start, sel.sel_end), d.text_end);
    for (TextPos p = lo; p <= hi && p < d.text_end; ++p) {
        const std::uint8_t b = t.byte_at(p);
        const std::uint8_t c = convert_case_byte(mode, b);
        if (c != b) t.arena.set_byte(p, c);
    }
    d.modified = true;
    d.omit_eof_marker = false;
    ed.status.status_refresh_pending = true;
    ed.selection.clear();
}

Next cmd_change_case(Editor& ed) {
    DialogState& d = ed.dialog;
    const DialogState saved = d;
    d.hotkey_string = std::string(HOTKEYS);
    d.help_topic = HELP_TOPIC;
    d.button_role_normal = ColorRole::Box;
    d.button_role_focused = ColorRole::Selected;
    d.focus = FOCUS_UPPER;

    const std::vector<ButtonSpan> spans = button_spans(FIRST_BUTTON_COL, BUTTONS);
    // The button under a screen cell (the dialog's row offset applied), 0 for none.
    auto button_at = [&ed, spans](ScreenPos cell) {
        const int row = cell.row - ed.dialog.hotspot_row_offset;
        if (row != BUTTON_ROW) return 0;
        for (std::size_t i = 0; i < spans.size(); ++i)
            if (cell.col >= spans[i].first_col && cell.col <= spans[i].last_col) return int(i) + FOCUS_UPPER;
        return 0;
    };
    HotspotTable table;
    const HotspotHandler press = [button_at](Editor& e, std::uint8_t, ScreenPos) {
        const int number = track_button_press(e, BUTTONS, FOCUS_UPPER, button_at, ReleaseRule::FocusedActs);
        return number == 0 ? action::NONE : MOUSE_ACT_BUTTON + number;
    };
    for (const ButtonSpan& s : spans)
        table.push_back(HotspotItem{BUTTON_ROW, BUTTON_ROW, std::uint8_t(s.first_col), std::uint8_t(s.last_col), 0,
                                    press});
    // The help mark on the top border.
    table.push_back(HotspotItem{2, 2, 61, 61, 0, [](Editor& e, std::uint8_t, ScreenPos) {
                                    return e.dialog.help_mark ? action::HELP : action::NONE;
                                }});
    table.push_back(neutral_hotspot(2, 4, 15, 64));
    table.push_back(whole_screen_hotspot());
    d.hotspot_table = &table;

    // The chosen mode, or none for Cancel and Esc.
    std::optional<CaseMode> chosen;
    auto act_on_focus = [&] {
        if (d.focus >= FOCUS_UPPER && d.focus < FOCUS_CANCEL) chosen = CaseMode(d.focus - FOCUS_UPPER);
        return LoopStep::End;
    };
    DialogLoop loop;
    loop.draw = [&] {
        ed.screen.box.help_mark = true;
        open_titled_box(ed, TITLE, BOX_SPEC, ColorRole::Box);
        d.focus = FOCUS_UPPER;
        draw_buttons(ed, BUTTONS, FOCUS_UPPER);
    };
    loop.act = [&](int a) {
        if (a > MOUSE_ACT_BUTTON) {
            d.focus = std::uint8_t(a - MOUSE_ACT_BUTTON);
            return act_on_focus();
        }
        switch (a) {
        case KEY_UPPER:
        case KEY_LOWER:
        case KEY_OPPOSITE:
            d.focus = std::uint8_t(FOCUS_UPPER + a - KEY_UPPER);
            return act_on_focus();
        case KEY_CANCEL:
        case KEY_ESC: return LoopStep::End;
        case KEY_ENTER: return act_on_focus();
        case KEY_TAB: d.focus = std::uint8_t(d.focus >= FOCUS_CANCEL ? FOCUS_UPPER : d.focus + 1); break;
        case KEY_SHIFT_TAB: d.focus = std::uint8_t(d.focus <= FOCUS_UPPER ? FOCUS_CANCEL : d.focus - 1); break;
        default: return LoopStep::Continue;
        }
        draw_buttons(ed, BUTTONS, FOCUS_UPPER);
        return LoopStep::Continue;
    };
    run_dialog_loop(ed, loop);
    ed.dialog = saved;
    if (!chosen) return Next::RefreshAndLoop;
    convert_case(ed, *chosen);
    wait_alt_release(ed);
    return Next::RefreshAndLoop;
}

}  // namespace tdx
