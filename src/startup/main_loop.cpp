// The main loop: polls the mouse button, the Alt key and the keyboard in that
// order, blinks the cursor and refreshes the status line while idle, and hands
// each key to editing, cursor movement, the selection or the command table.
#include "startup/main_loop.h"

#include <optional>

#include "screen/row_layout.h"
#include "screen/screen_output.h"
#include "screen/status_line.h"
#include "screen/window_render.h"
#include "editor/editor.h"
#include "ui/keyboard.h"
#include "startup/mouse_dispatch.h"
#include "text/cursor_movement.h"
#include "text/editing.h"
#include "text/selection.h"
#include "ui/menu.h"
#include "ui/menu_defs.h"
#include "ui/message_box.h"

namespace tdx {

namespace {

constexpr std::uint8_t CTRL_V = 0x16;

Next run_menu_mode(Editor& ed);

// The hidden version box: Ctrl with the right Shift key (and not the left) and V.
Next show_version_box(Editor& ed) {
    info_box(ed, "Version");
    put_string_role(ed, ColorRole::Box, ScreenPos{static_cast<std::uint8_t>(4 + window_offset(ed)), 36},
                    "4.02r06");
    read_key_or_mouse(ed);
    return Next::RefreshAndLoop;
}

bool shift_held(std::uint8_t flags) {
    return (flags & (shift::LEFT_SHIFT | shift::RIGHT_SHIFT)) != 0;
}
bool ctrl_held(std::uint8_t flags) {
    return (flags & shift::CTRL) != 0;
}

Next run_shortcut(Editor& ed, std::uint8_t code, bool extended) {
    const MenuItemDef* cmd = find_shortcut(*ed.menu.menus, code, extended);
    if (!cmd) return Next::MainLoop;
    return run_menu_command(ed, command_menu_letter(*ed.menu.menus, *cmd), label_hot_letter(cmd->label));
}

// A movement key: extends the selection with Shift or in select mode,
// otherwise ends any selection and moves.
Next movement_key(Editor& ed, std::uint8_t scan_code) {
    if (shift_held(shift_flags(ed)) || ed.selection.select_mode) {
        extend_selection_by_key(ed, scan_code);
        return Next::MainLoop;
    }
    cancel_selection(ed);
    draw_cursor_row_plain(ed);
    move_cursor(ed, scan_code);
    return Next::MainLoop;
}

// A typed character that is not ASCII: a UTF-8 document takes it as its
// UTF-8 bytes; a code-page document as its code page byte, and one the code
// page lacks is refused with a beep.
Next typed_non_ascii(Editor& ed, const Key& k) {
    cancel_selection(ed);
    if (ed.doc().utf8) {
        ed.loop.typing = true;
        return type_code_point(ed, k.cp);
    }
    if (k.extended) {
        if (!ed.platform.beeps_silenced) ed.platform.sound_beep();
        return Next::MainLoop;
    }
    ed.loop.typing = true;
    return type_char(ed, k.code);
}

Next dispatch_character(Editor& ed, const Key& k) {
    const std::uint8_t c = k.code;
    if (k.cp != 0) return typed_non_ascii(ed, k);
    if (c >= 0x20) {
        cancel_selection(ed);
        ed.loop.typing = true;
        return type_char(ed, c);
    }
    switch (c) {
    case 0x0A:
        if (k.scan == scan::J) return Next::MainLoop;  // Ctrl+J does nothing
        cancel_selection(ed);
        ed.loop.typing = true;
        return type_char(ed, FORM_FEED);  // Ctrl+Enter: a page break
    case 0x1B:
        // Esc opens the menus only where the terminal cannot report Alt alone.
        if (ed.startup.menu_activation == 3) return run_menu_mode(ed);
        return Next::MainLoop;
    case 0x08:
        cancel_selection(ed);
        return delete_before(ed);
    case 0x09:
        cancel_selection(ed);
        return type_char(ed, TAB);
    case 0x0D:
        if (k.scan != scan::M) {
            if (ed.selection.selecting) {
                const std::uint8_t f = shift_flags(ed);
                if (!shift_held(f) && !ctrl_held(f)) return cmd_append(ed);
                return Next::MainLoop;
            }
            cancel_selection(ed);
            return insert_line_break(ed);
        }
        break;  // Ctrl+M: the select-mode command
    default:
        break;
    }
    return run_shortcut(ed, c, false);
}

Next dispatch_extended(Editor& ed, const Key& k) {
    const std::uint8_t code = k.code;
    if (k.cp != 0) return typed_non_ascii(ed, k);
    const std::uint8_t f = shift_flags(ed);
    if (code < 0x3B) return Next::MainLoop;
    // F1 to F10, and F1 to F10 with Shift, Ctrl or Alt.
    if (code <= 0x44 || (code >= 0x54 && code <= 0x67)) return run_shortcut(ed, code, true);
    if (code == scan::DEL || code == scan::CTRL_DEL) {
        if (shift_held(f)) return cmd_cut(ed);
        if (ctrl_held(f) || code == scan::CTRL_DEL) return Next::MainLoop;
        if (ed.selection.has_range()) return delete_highlighted(ed);
        cancel_selection(ed);
        return delete_at(ed);
    }
    if (code == scan::INS || code == scan::CTRL_INS) {
        if (ctrl_held(f) || code == scan::CTRL_INS) return cmd_copy(ed);
        if (shift_held(f)) return cmd_paste(ed);
        ed.edit.overtype = !ed.edit.overtype;
        ed.status.last_kbd_flags = 0xFF;
        return Next::MainLoop;
    }
    return movement_key(ed, code);
}

Next dispatch_key(Editor& ed) {
    Key k = read_key(ed);
    // The version check comes before the repeat filter and before any dispatch.
    if (!k.extended && k.code == CTRL_V) {
        const std::uint8_t f = shift_flags(ed);
        if ((f & shift::CTRL) && (f & shift::RIGHT_SHIFT) && !(f & shift::LEFT_SHIFT))
            return show_version_box(ed);
    }
    k = repeat_filter(ed, k);
    ed.loop.typing = false;
    Next next = k.extended ? dispatch_extended(ed, k) : dispatch_character(ed, k);
    ed.loop.typing = false;
    return next;
}

// One blink step: bit 2 of the tick count; while blink_phase is 2 only a 0
// counts. The cursor row is drawn lit before blink_phase becomes 2 (and
// nothing draws between that and the first idle pass), so the step a 0 makes
// then changes no cell: it is taken without drawing the row again, and where
// it is still to come its tick is noted, and once it has passed it counts as
// seen without a wake-up for it.
void idle_pass(Editor& ed, std::uint32_t now) {
    LoopState& loop = ed.loop;
    const std::uint8_t bit = now & 4;
    if (loop.blink_phase == 2 && bit == 4) {
        if (!loop.blink_zero_due) {
            loop.blink_zero_due = true;
            loop.blink_zero_tick = (now | 7) + 1;
        } else if (ticks_until(loop.blink_zero_tick, now) == 0) {
            loop.blink_phase = 0;
        }
    }
    const bool differs = loop.blink_phase == 2 ? bit == 0 : bit != loop.blink_phase;
    if (differs) {
        const bool lit_already = loop.blink_phase == 2;  // (then bit is 0)
        loop.blink_phase = bit;
        if (bit == 4)
            draw_cursor_row_plain(ed);
        else if (!lit_already)
            draw_cursor_row(ed);
    }
    refresh_status(ed);
}

// The tick of the idle pass's next visible step: the next change of bit 2,
// or, while the lit step of a 0 is still to come, the change after it.
std::uint32_t next_blink_tick(const Editor& ed, std::uint32_t now) {
    if (ed.loop.blink_phase == 2 && ed.loop.blink_zero_due) return ed.loop.blink_zero_tick + 4;
    return (now | 3) + 1;
}

// The menu mode; a character it hands back (typed with AltGr on national
// keyboards) is inserted as typed text.
Next run_menu_mode(Editor& ed) {
    const Next next = enter_menu_mode(ed);
    const std::optional<std::uint8_t> typed = take_menu_typed_char(ed);
    if (!typed) return next;
    cancel_selection(ed);
    ed.loop.typing = true;
    const Next after = type_char(ed, *typed);
    ed.loop.typing = false;
    return after == Next::MainLoop ? Next::RefreshAndLoop : after;
}

// Polls until one event has been handled; returns the entry that follows.
Next poll(Editor& ed) {
    Platform& p = ed.platform;
    for (;;) {
        if (const int notch = p.take_wheel()) return wheel_scroll(ed, notch);
        const bool button = p.mouse().left_down;  // also lets an unwatched mouse change pass
        if (p.mouse_present() && button) return handle_mouse_click(ed);
        if (poll_alt_change(ed)) {
            // A paste behind Alt's press lets Alt go (its release may never
            // come): the paste is inserted and the menus stay closed.
            if (ed.loop.alt_down && !p.paste_waiting()) return run_menu_mode(ed);
            continue;
        }
        if (p.paste_waiting()) return insert_pasted_text(ed, p.take_paste(ed.doc().utf8));
        if (p.key_waiting()) return dispatch_key(ed);
        const std::uint32_t now = p.ticks();
        idle_pass(ed, now);
        // Nothing the idle pass shows changes before the blink's next step
        // or an event: one wait until then.
        p.wait_event_until_tick(next_blink_tick(ed, now));
    }
}

Next main_loop(Editor& ed) {
    draw_window_scroll_bar(ed);
    draw_column_indicator(ed);
    ed.loop.alt_down = false;
    draw_cursor_row(ed);
    ed.loop.blink_phase = 2;
    ed.loop.blink_zero_due = false;
    return poll(ed);
}

Next refresh_and_loop(Editor& ed) {
    redraw_windows(ed);
    locate_cursor(ed);
    ed.status.status_refresh_pending = true;
    refresh_status(ed);
    wait_button_release(ed);
    wait_alt_release(ed);
    return main_loop(ed);
}

}  // namespace

void run_main_loop(Editor& ed, Next start) {
    Next next = start;
    while (next != Next::Exit) next = next == Next::RefreshAndLoop ? refresh_and_loop(ed) : main_loop(ed);
}

}  // namespace tdx
