// The standard boxes: the DOS error box and notice, the "Error" box and the
// message box, the Yes/No/Cancel, All/Selected Text/Cancel, Yes/No and
// Retry/Cancel query boxes, titled boxes, the info box and the prompt box.
#include "ui/message_box.h"

#include <optional>
#include <utility>
#include <vector>

#include "screen/window_render.h"
#include "editor/editor.h"
#include "ui/keyboard.h"
#include "ui/dialog.h"

namespace tdx {

namespace {

constexpr BoxSpec ERROR_BOX_SPEC{0x11, 0x2C, 0x06, 0x04};     // columns 16-62, rows 2-8
constexpr BoxSpec DOS_ERROR_BOX_SPEC{0x11, 0x2C, 0x0B, 0x04}; // columns 16-62, rows 7-13
constexpr BoxSpec INFO_BOX_SPEC{0x1D, 0x12, 0x07, 0x05};      // columns 28-48, rows 2-9
constexpr int DOS_ERROR_TOP = 7;
constexpr int DOS_ERROR_MESSAGE_ROW = 9;
constexpr int DOS_ERROR_OK_ROW = 12;

constexpr std::array<std::string_view, 3> QUERY_BUTTONS{"_Yes", "_No", "_Cancel"};
constexpr std::array<std::string_view, 3> ALL_SELECTED_BUTTONS{"_All", "_Selected Text", "_Cancel"};
constexpr std::array<std::string_view, 2> YES_NO_BUTTONS{"_Yes", "_No"};
constexpr std::array<std::string_view, 2> RETRY_CANCEL_BUTTONS{"_Retry", "_Cancel"};
// The control keys every query box handles, after its letters.
constexpr std::string_view QUERY_CONTROL_KEYS = "\x09\x0F\x0D\x1B";

std::uint8_t byte(int v) {
    return static_cast<std::uint8_t>(v);
}

// A query box: the buttons in a row from `first_col`, the letters as hot keys,
// then Tab, Shift+Tab, Enter and Esc. Returns the focus code of the answer
// (2 for the first button); Esc answers the last button.
std::uint8_t run_button_box(Editor& ed, ButtonList buttons, std::string_view letters, int first_col,
                            const HotspotTable& table, std::optional<std::pair<ColorRole, ColorRole>> roles) {
    DialogState& d = ed.dialog;
    // A box asked from inside a dialog gives the dialog its keys, hot spots and
    // colours back; focus keeps the answer, the layout stays the question box's.
    const DialogStateScope scope(d, dialog_part::HOTKEYS | dialog_part::HOTSPOT_TABLE | dialog_part::HOTSPOT_OFFSET |
                                        dialog_part::BUTTON_ROLES);
    const int n = static_cast<int>(buttons.size());
    const int last = n + 1;  // focus code of the last button
    d.hotkey_string = std::string(letters) + std::string(QUERY_CONTROL_KEYS);
    d.hotspot_table = &table;
    d.content_left = byte(first_col);
    if (roles) {
        d.button_role_normal = roles->first;
        d.button_role_focused = roles->second;
    }
    d.focus = 2;

    DialogLoop loop;
    loop.draw = [&] { draw_buttons(ed, buttons); };
    loop.act = [&](int a) {
        if (a >= 1 && a <= n) {
            d.focus = byte(a + 1);
            return LoopStep::End;
        }
        if (a == n + 1) {  // Tab
            d.focus = byte(d.focus >= last ? 2 : d.focus + 1);
        } else if (a == n + 2) {  // Shift+Tab
            d.focus = byte(d.focus <= 2 ? last : d.focus - 1);
        } else if (a == n + 3) {  // Enter: the focused button
            return LoopStep::End;
        } else if (a == n + 4) {  // Esc: the last button (Cancel or No)
            d.focus = byte(last);
            return LoopStep::End;
        }
        draw_buttons(ed, buttons);
        return LoopStep::Continue;
    };
    run_dialog_loop(ed, loop);
    return d.focus;
}

// The three-button boxes handle the mouse in one catch-all routine: the help
// mark, the buttons of the button row, quiet inside the box, a beep outside.
Answer three_button_box(Editor& ed, ButtonList buttons, std::string_view letters, int first_col) {
    const std::vector<ButtonSpan> spans = button_spans(first_col, buttons);
    auto button_at = [&ed, spans](ScreenPos cell) {
        if (cell.row != ed.dialog.button_row) return 0;
        for (std::size_t i = 0; i < spans.size(); ++i)
            if (cell.col >= spans[i].first_col && cell.col <= spans[i].last_col) return static_cast<int>(i) + 2;
        return 0;
    };
    HotspotItem catch_all = whole_screen_hotspot();
    catch_all.handler = [buttons, button_at](Editor& e, std::uint8_t, ScreenPos p) {
        const BoxRect& b = e.screen.box;
        if (e.dialog.help_mark && p == *e.dialog.help_mark) return action::HELP;
        if (p.row < b.box_top || p.row > b.box_bottom || p.col < b.box_left || p.col > b.box_right) {
            if (e.dialog.mouse_action == 0) beep(e);
            return action::NONE;
        }
        if (button_at(p) == 0) return action::NONE;
        const int number = track_button_press(e, buttons, 2, button_at, ReleaseRule::OverButtonActs);
        return number == 0 ? action::NONE : number - 1;
    };
    const HotspotTable table{catch_all};
    const std::uint8_t outer_offset = ed.dialog.hotspot_row_offset;
    ed.dialog.hotspot_row_offset = 0;
    const std::uint8_t focus = run_button_box(ed, buttons, letters, first_col, table, std::nullopt);
    ed.dialog.hotspot_row_offset = outer_offset;
    return focus == 2 ? Answer::Yes : focus == 3 ? Answer::No : Answer::Cancel;
}

// The two-button boxes: a hot-spot table at the box's nominal rows (the row
// offset of the box drawn before moves them with it), error colours.
std::uint8_t two_button_box(Editor& ed, ButtonList buttons, std::string_view letters, int first_col,
                            int button_row, int box_top, int box_bottom) {
    auto button_at = [&ed](ScreenPos cell) {
        const HotspotItem* item = hotspot_at(ed, cell);
        return item && item->code >= 2 ? static_cast<int>(item->code) : 0;
    };
    HotspotHandler press = [buttons, button_at](Editor& e, std::uint8_t, ScreenPos) {
        const int number = track_button_press(e, buttons, 2, button_at, ReleaseRule::OverButtonActs);
        return number == 0 ? action::NONE : number - 1;
    };
    const std::vector<ButtonSpan> spans = button_spans(first_col, buttons);
    HotspotTable table;
    for (std::size_t i = 0; i < spans.size(); ++i)
        table.push_back(HotspotItem{byte(button_row), byte(button_row), byte(spans[i].first_col),
                                    byte(spans[i].last_col), byte(i + 2), press});
    table.push_back(neutral_hotspot(box_top, box_bottom, 16, 62));
    table.push_back(whole_screen_hotspot());
    return run_button_box(ed, buttons, letters, first_col, table, std::pair{ColorRole::Error, ColorRole::Box});
}

}  // namespace

// ---- error boxes -----------------------------------------------------------

void dos_error_box(Editor& ed, MessageValue value) {
    value = resolve_message(ed, value);
    dos_error_box_text(ed, error_message_text(ed, value));
}

void dos_error_box_text(Editor& ed, std::string_view text) {
    ed.screen.current_role = ColorRole::Error;
    draw_dialog_box(ed, DOS_ERROR_BOX_SPEC, BoxStyle::Double, DOS_ERROR_TOP, 0);
    layout_defaults(ed);
    draw_title(ed, "Error");
    draw_centred(ed, DOS_ERROR_MESSAGE_ROW, text);
    beep(ed);
}

void dos_error_notice(Editor& ed, MessageValue value, ReleaseWait release) {
    dos_error_box(ed, value);
    ed.screen.current_role = ColorRole::Box;
    draw_centred(ed, DOS_ERROR_OK_ROW, OK_LINE);
    read_key_or_mouse(ed);
    if (release == ReleaseWait::Yes) wait_button_up(ed);
}

void open_titled_box(Editor& ed, std::string_view title, const BoxSpec& box_spec, ColorRole role) {
    if (!ed.dialog.keep_screen) redraw_windows(ed);
    ed.dialog.keep_screen = false;
    ed.screen.current_role = role;
    draw_dialog_box(ed, box_spec, BoxStyle::Double, 2, window_offset(ed));
    draw_title(ed, title);
    layout_defaults(ed);
}

void error_box(Editor& ed, std::string_view text) {
    beep(ed);
    open_titled_box(ed, "Error", ERROR_BOX_SPEC, ColorRole::Error);
    draw_ok_line(ed, ColorRole::Box);
    ed.screen.current_role = ColorRole::Error;
    draw_centred(ed, ed.screen.box.box_top + 2, text);
}

void out_of_memory_box(Editor& ed) {
    // The system's own "Out of memory." text.
    message_box(ed, error_message_text(ed, MSG_OUT_OF_MEMORY));
}

void message_box(Editor& ed, std::string_view text) {
    error_box(ed, text);
    draw_ok_line(ed, ColorRole::Box);
    read_key_or_mouse(ed);
}

void info_box(Editor& ed, std::string_view title) {
    open_titled_box(ed, title, INFO_BOX_SPEC, ColorRole::Box);
    draw_ok_line(ed, ColorRole::Selected);
}

void prompt_box(Editor& ed, std::string_view text, ScreenPos pos, int width, int height) {
    repaint_window(ed);
    const int shift = window_offset(ed);
    BoxRect& b = ed.screen.box;
    b.box_left = pos.col;
    b.box_right = byte(pos.col + 1 + width);
    b.box_top = byte(pos.row - 1 + shift);
    b.box_bottom = byte(b.box_top + height);
    ed.screen.current_role = ColorRole::Box;
    draw_box(ed, BoxStyle::Double);
    ed.dialog.help_mark.reset();
    ed.dialog.hotspot_row_offset = byte(shift);
    layout_defaults(ed);
    draw_centred(ed, b.box_bottom - 1, text);
}

// ---- query boxes -----------------------------------------------------------

Answer query_box(Editor& ed) {
    return three_button_box(ed, QUERY_BUTTONS, "YNC", 27);
}

Answer all_selected_box(Editor& ed) {
    return three_button_box(ed, ALL_SELECTED_BUTTONS, "ASC", 21);
}

std::uint8_t yes_no_box(Editor& ed) {
    return two_button_box(ed, YES_NO_BUTTONS, "YN", 32, 12, 7, 13);
}

std::uint8_t retry_cancel_box(Editor& ed) {
    return two_button_box(ed, RETRY_CANCEL_BUTTONS, "RC", 29, 7, 2, 8);
}

}  // namespace tdx
