// Keyboard input: the only way the editor reads keys. Every reader goes through
// the platform's ordered input queue, so dialogs and menus run headless too.
#include "ui/keyboard.h"

#include "screen/screen_output.h"
#include "screen/status_line.h"
#include "editor/editor.h"

namespace tdx {

const std::array<char, 10> ALTGR_CHARS = {'{', '[', ']', '}', '\\', '~', '@', '|', '#', '^'};

namespace {

// Letters of the Alt combinations by scan code 0x10..0x32; '@' means none.
constexpr char ALT_LETTERS[] = "QWERTYUIOP@@@@ASDFGHJKL@@@@@ZXCVBNM";

// A value of last_repeat_key that no extended key has.
constexpr std::uint16_t NO_REPEAT_KEY = 0xFFFF;

// Lets the queue move past shift and mouse changes that nobody else reads while
// a reader waits only for keys.
void take_shift_change(Editor& ed) {
    ed.platform.shift_flags();
}

}  // namespace

Key classify_key(KeyEvent k) {
    Key key;
    key.scan = k.scan;
    key.cp = k.cp;
    if (k.ch == 0 || (k.ch == 0xE0 && k.scan != 0)) {
        key.extended = true;
        key.code = k.scan;
    } else {
        key.code = k.ch;
    }
    return key;
}

Key read_key(Editor& ed) {
    return classify_key(ed.platform.read_key());
}

bool key_waiting(Editor& ed) {
    take_shift_change(ed);
    return ed.platform.key_waiting();
}

std::uint8_t shift_flags(Editor& ed) {
    return ed.platform.shift_flags();
}

bool poll_alt_change(Editor& ed) {
    const bool alt = (ed.platform.shift_flags() & shift::ALT) != 0;
    if (alt == ed.loop.alt_down) return false;
    ed.loop.alt_down = alt;
    return true;
}

char alt_letter(std::uint8_t scan_code) {
    if (scan_code >= 0x10 && scan_code <= 0x32) return ALT_LETTERS[scan_code - 0x10];
    if (scan_code >= 0x78 && scan_code <= 0x7F) return static_cast<char>(scan_code - 0x47);
    return '@';
}

namespace {

// Waits for a key or, with a mouse, a change of the left button. `each_pass`
// runs on every pass while waiting. The change is taken from the queue: the
// caller finds the button's new state in mouse_state(), and the next look with
// mouse() sees the event after it (a release that came in the same read).
// A paste is dropped unless `pastes` lets the caller take it.
template <typename Pass>
Key wait_key_or_button(Editor& ed, bool watch_mouse, bool pastes, Pass each_pass) {
    Platform& p = ed.platform;
    const bool mouse = watch_mouse && p.mouse_present();
    const bool button_was_down = mouse && p.mouse_state().left_down;
    for (;;) {
        p.shift_flags();
        if (p.paste_waiting()) {
            if (pastes) {
                Key k;
                k.paste = true;
                return k;
            }
            p.take_paste();  // no text is taken here
            continue;
        }
        if (p.key_waiting()) {
            if (mouse && button_was_down && !p.mouse_state().left_down) {
                // The key ended a press that the caller saw: it counts as the release.
                Key k;
                k.extended = true;
                k.mouse = true;
                return k;
            }
            return read_key(ed);
        }
        if (mouse) {
            const MouseState m = p.mouse();
            if (m.left_down != button_was_down) {
                Key k;
                k.extended = true;
                k.mouse = true;
                return k;
            }
        } else if (p.event_waiting() && !p.key_waiting()) {
            // A mouse change nobody watches: let it pass.
            p.mouse();
        }
        each_pass();
        if (!p.event_waiting()) p.wait_event_or_tick();
    }
}

}  // namespace

Key read_key_or_mouse(Editor& ed) {
    return wait_key_or_button(ed, true, false, [] {});
}

Key read_key_or_mouse_status(Editor& ed) {
    return wait_key_or_button(ed, true, false, [&ed] { refresh_status(ed); });
}

Key read_key_mouse_or_paste(Editor& ed) {
    return wait_key_or_button(ed, true, true, [&ed] { refresh_status(ed); });
}

Key read_dialog_key(Editor& ed) {
    Key k = read_key_or_mouse(ed);
    if (k.extended && !k.mouse) {
        if (k.code == scan::RIGHT) return Key{0x09, false, scan::TAB, false};
        if (k.code == scan::LEFT) return Key{0x0F, true, scan::TAB, false};
    }
    return k;
}

Key wait_key_block_cursor(Editor& ed, bool watch_mouse) {
    const ScreenPos pos = ed.screen.output_pos;
    const ColorRole role = ed.screen.current_role;
    int shown = -1;
    Key k = wait_key_or_button(ed, watch_mouse, false, [&] {
        // The block alternates with a blank every 4 ticks (bit 2 of the count).
        const int phase = (ed.platform.ticks() & 4) ? 1 : 0;
        if (phase != shown) {
            shown = phase;
            put_cell(ed, pos, phase == 0 ? 0xDB : ' ', role);
        }
    });
    put_cell(ed, pos, ' ', role);
    return k;
}

void flush_type_ahead(Editor& ed) {
    ed.platform.flush_type_ahead();
}

void wait_alt_release(Editor& ed) {
    while (ed.platform.shift_flags() & shift::ALT) {
        // A key typed while Alt is still held is the next key to handle; the
        // shift changes behind it cannot be seen before it is read. (A paste
        // waiting has already let Alt go: see paste_waiting.)
        if (ed.platform.key_waiting()) break;
        ed.platform.mouse();
        ed.platform.wait_event_or_tick();
    }
    ed.loop.alt_down = false;
}

Key repeat_filter(Editor& ed, Key k) {
    for (;;) {
        // (A character the code page lacks is typed text, never filtered.)
        if (!k.extended || k.mouse || k.cp) return k;
        const bool same = k.code == ed.loop.last_repeat_key;
        ed.loop.last_repeat_key = k.code;
        if (!same || !key_waiting(ed) || ed.platform.paste_waiting()) return k;
        // A repeat that piled up while more keys wait: drop it for the next one.
        k = read_key(ed);
        if (!k.extended || k.cp) {
            ed.loop.last_repeat_key = NO_REPEAT_KEY;
            return k;
        }
    }
}

std::string read_number_field(Editor& ed) {
    std::string digits;
    for (;;) {
        const Key k = wait_key_block_cursor(ed, true);
        if (k.mouse) return digits;  // a button change counts as Enter
        if (k.extended) continue;
        if (k.code == 0x0D) return digits;
        if (k.code == 0x1B || k.code == 0x03) return {};
        if (k.code == 0x08) {
            if (digits.empty()) continue;
            digits.pop_back();
            ScreenPos pos = ed.screen.output_pos;
            pos.col = static_cast<std::uint8_t>(pos.col - 1);
            put_cell(ed, pos, ' ', ed.screen.current_role);
            ed.screen.output_pos = pos;
            continue;
        }
        if (k.code >= '0' && k.code <= '9') {
            digits += static_cast<char>(k.code);
            put_char(ed, k.code);
            if (digits.size() == 3) return digits;
        }
    }
}

}  // namespace tdx
