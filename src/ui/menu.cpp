// The menu bar (idle and active), the menu mode entered with Alt, the
// pull-down menus with their keyboard and mouse handling, and the hand-over of
// a chosen item to the command table.
#include "ui/menu.h"

#include "screen/menu_bar.h"
#include "screen/status_line.h"
#include "screen/window_render.h"
#include "editor/editor.h"
#include "ui/keyboard.h"
#include "ui/dialog.h"
#include "ui/menu_defs.h"

namespace tdx {

namespace {

constexpr int ABOUT_COL = 3;
constexpr std::uint8_t ARROW = 0x1A;  // lead cell of the highlighted item

std::uint8_t byte(int v) {
    return static_cast<std::uint8_t>(v);
}

const MenuDef& menu_def(const Editor& ed, int n) {
    return (*ed.menu.menus)[static_cast<std::size_t>(n - 1)];
}

char menu_letter(int n) {
    return MENU_LETTERS[static_cast<std::size_t>(n - 1)];
}

int menu_of_letter(char letter) {
    const std::size_t i = MENU_LETTERS.find(letter);
    return i == std::string_view::npos ? 0 : static_cast<int>(i) + 1;
}

bool is_separator(const MenuDef& def, int item) {
    return def.items[static_cast<std::size_t>(item - 1)].label == MENU_SEPARATOR;
}

// The About line on the current window's status row.
void draw_about_line(Editor& ed) {
    const int row = status_row(ed);
    fill_row(ed, row, 0, 79, ColorRole::Status);
    write_label(ed, ScreenPos{byte(row), byte(ABOUT_COL)}, VERSION_TEXT, ColorRole::Status, std::nullopt);
}

// One item row of the pulled-down menu.
void draw_item(Editor& ed, int item) {
    MenuState& m = ed.menu;
    const MenuDef& def = menu_def(ed, m.menu_index);
    if (is_separator(def, item)) return;
    const BoxRect& b = ed.screen.box;
    const std::uint8_t row = byte(b.box_top + item);
    const std::string_view label = menu_label_variant(ed, def.items[static_cast<std::size_t>(item - 1)].label);
    const bool highlighted = item == m.menu_item;
    const ColorRole role = highlighted ? ColorRole::Selected : ColorRole::Box;
    put_cell(ed, ScreenPos{row, byte(b.box_left + 1)}, highlighted ? ARROW : ' ', role);
    const int end = write_label(ed, ScreenPos{row, byte(b.box_left + 2)}, label, role,
                                highlighted ? ColorRole::HotSelected : ColorRole::HotLetter);
    fill_row(ed, row, end, b.box_right - 1, role);
    if (highlighted) m.menu_hot_letter = label_hot_letter(label);
}

// The items and the highlighted item's help line.
void draw_items(Editor& ed) {
    MenuState& m = ed.menu;
    ed.platform.hide_pointer();
    for (int i = 1; i <= m.menu_item_count; ++i) draw_item(ed, i);
    const int row = status_row(ed);
    const MenuDef& def = menu_def(ed, m.menu_index);
    const std::string_view help = def.items[static_cast<std::size_t>(m.menu_item - 1)].help;
    fill_row(ed, row, 0, 79, ColorRole::Status);
    write_label(ed, ScreenPos{byte(row), 0}, help, ColorRole::Status, std::nullopt);
    ed.platform.show_pointer();
}

// Pulls down menu_index with menu_item highlighted: the active bar, the frame and the items.
void draw_menu(Editor& ed) {
    MenuState& m = ed.menu;
    const MenuDef& def = menu_def(ed, m.menu_index);
    m.menu_item_count = def.box_spec.bottom_less_two;
    m.menu_separator = def.box_spec.separator;
    if (m.menu_item < 1 || m.menu_item > m.menu_item_count || is_separator(def, m.menu_item)) m.menu_item = 1;
    draw_active_menu_bar(ed);
    ed.screen.current_role = ColorRole::Box;
    ed.screen.box.help_mark = true;
    draw_dialog_box(ed, def.box_spec, BoxStyle::Single, 1, menu_bar_row(ed));
    draw_items(ed);
}

// Switches the pulled-down menu: the current window is repainted to remove the old one.
void switch_menu(Editor& ed, int n, int item) {
    repaint_window(ed);
    ed.menu.menu_index = n;
    ed.menu.menu_item = item;
    draw_menu(ed);
}

// Up and Down: one item, skipping the separator, wrapping at either end.
void move_highlight(Editor& ed, int direction) {
    MenuState& m = ed.menu;
    const MenuDef& def = menu_def(ed, m.menu_index);
    int item = m.menu_item;
    do {
        item += direction;
        if (item < 1) item = m.menu_item_count;
        if (item > m.menu_item_count) item = 1;
    } while (is_separator(def, item));
    m.menu_item = item;
    draw_items(ed);
}

// Waits for the next input event of any kind, without taking it.
void wait_next_event(Editor& ed) {
    Platform& p = ed.platform;
    while (!p.event_waiting()) p.wait_event_or_tick();
}

// F1 on the highlighted item: help on (menu letter, item hot letter), then the
// same menu pulled down again with the same item.
void menu_help(Editor& ed) {
    MenuState& m = ed.menu;
    m.menu_return_index = m.menu_index;
    m.menu_return_item = m.menu_item;
    const std::uint16_t topic = static_cast<std::uint16_t>(
        (static_cast<std::uint8_t>(menu_letter(m.menu_index)) << 8) | static_cast<std::uint8_t>(m.menu_hot_letter));
    show_help(ed, topic);
    redraw_windows(ed);
    wait_button_up(ed);
    m.menu_index = m.menu_return_index;
    m.menu_item = m.menu_return_item;
    draw_menu(ed);
}

// Runs the command with this pair; nothing when there is none.
std::optional<Next> try_run_menu_command(Editor& ed, char menu, char item) {
    const MenuItemDef* cmd = find_command(*ed.menu.menus, menu, item);
    if (!cmd) return std::nullopt;
    note_last_item(ed, menu, item);
    // The pair is the command in progress; its dialogs take their help topic from it.
    ed.menu.current_command = static_cast<std::uint16_t>((static_cast<std::uint8_t>(menu) << 8) |
                                                         static_cast<std::uint8_t>(item));
    return cmd->handler(ed);
}

// How a press in a pulled-down menu ended.
enum class Press : std::uint8_t { Stay, Leave, Help, RunItem };

// Tracks the held left button over the bar and the pulled-down menu.
Press track_menu_press(Editor& ed, char& run_letter) {
    MenuState& m = ed.menu;
    const int bar_row = menu_bar_row(ed);
    m.was_inside = false;
    if (ed.dialog.help_mark && pointer_cell(ed) == *ed.dialog.help_mark) return Press::Help;
    auto inside_box = [&ed](ScreenPos c) {
        const BoxRect& b = ed.screen.box;
        return c.row >= b.box_top && c.row <= b.box_bottom && c.col >= b.box_left && c.col <= b.box_right;
    };
    // The item under a cell: an inner column of an item row that is not the separator.
    auto item_at = [&ed](ScreenPos c) {
        const BoxRect& b = ed.screen.box;
        const int item = c.row - b.box_top;
        if (item < 1 || item > ed.menu.menu_item_count) return 0;
        if (c.col <= b.box_left || c.col >= b.box_right) return 0;
        if (is_separator(menu_def(ed, ed.menu.menu_index), item)) return 0;
        return item;
    };
    const MouseTrack end = track_mouse(ed, [&](ScreenPos c) {
        if (c.row == bar_row) {
            const int t = menu_title_at(c.col);
            if (t != 0 && t != m.menu_index) {
                switch_menu(ed, t, 1);
                return true;
            }
        }
        if (inside_box(c)) {
            m.was_inside = true;
            const int item = c.row - ed.screen.box.box_top;
            if (item >= 1 && item <= m.menu_item_count && item != m.menu_item &&
                !is_separator(menu_def(ed, m.menu_index), item)) {
                m.menu_item = item;
                draw_items(ed);
            }
            return true;
        }
        return m.was_inside;
    });
    const ScreenPos c = end.cell;
    if (c.row == bar_row && menu_title_at(c.col) != 0) {
        const int t = menu_title_at(c.col);
        if (t != m.menu_index) switch_menu(ed, t, 1);
        return Press::Stay;
    }
    if (end.released) {
        if (const int item = item_at(c)) {
            m.menu_item = item;
            draw_items(ed);
            run_letter = m.menu_hot_letter;
            return Press::RunItem;
        }
    }
    if (!end.released && inside_box(c)) return Press::Stay;  // a key came first
    return m.was_inside ? Press::Stay : Press::Leave;
}

// The pull-down loop; ends when a command runs or the menus are left.
Next pull_down_loop(Editor& ed) {
    MenuState& m = ed.menu;
    Platform& p = ed.platform;
    for (;;) {
        m.last_item[static_cast<std::size_t>(m.menu_index - 1)] = static_cast<std::uint8_t>(m.menu_item);
        const char letter = menu_letter(m.menu_index);
        // The state as last taken: a press that read_key_or_mouse reported is
        // tracked here, and its release (perhaps from the same read) after it.
        if (p.mouse_present() && !key_waiting(ed) && p.mouse_state().left_down) {
            char run_letter = 0;
            switch (track_menu_press(ed, run_letter)) {
            case Press::Leave:
                return Next::RefreshAndLoop;
            case Press::Help:
                menu_help(ed);
                continue;
            case Press::RunItem:
                if (const auto next = try_run_menu_command(ed, letter, run_letter)) return *next;
                continue;
            case Press::Stay:
                // Held on the bar: wait for the pointer to move or the button to come up.
                if (p.mouse_state().left_down && !key_waiting(ed)) wait_next_event(ed);
                continue;
            }
        }
        const Key k = repeat_filter(ed, read_key_or_mouse(ed));
        if (k.mouse) continue;  // a press is tracked at the top of the loop
        std::uint8_t ch = 0;
        if (k.extended) {
            switch (k.code) {
            case scan::RIGHT:
            case scan::LEFT: {
                const int n = k.code == scan::RIGHT ? m.menu_index % MENU_COUNT + 1
                                                    : (m.menu_index + MENU_COUNT - 2) % MENU_COUNT + 1;
                switch_menu(ed, n, m.last_item[static_cast<std::size_t>(n - 1)]);
                continue;
            }
            case scan::UP:
                move_highlight(ed, -1);
                continue;
            case scan::DOWN:
                move_highlight(ed, +1);
                continue;
            case scan::F1:
                menu_help(ed);
                continue;
            default: {
                const char alt = alt_letter(k.code);
                if (alt == '@') continue;
                ch = static_cast<std::uint8_t>(alt);
                break;
            }
            }
        } else {
            ch = k.code;
            if (ch == 0x1B) return Next::RefreshAndLoop;
            if (ch == 0x0D && k.scan != scan::M) {
                if (const auto next = try_run_menu_command(ed, letter, m.menu_hot_letter)) return *next;
                continue;
            }
            if (ch < 0x20) {
                // A shortcut runs only when it belongs to the open menu.
                const MenuItemDef* cmd = find_shortcut(*ed.menu.menus, ch, false);
                if (cmd && command_menu_letter(*ed.menu.menus, *cmd) == letter)
                    if (const auto next = try_run_menu_command(ed, letter, label_hot_letter(cmd->label))) return *next;
                continue;
            }
        }
        if (const auto next = try_run_menu_command(ed, letter, static_cast<char>(upper_ascii(ch)))) return *next;
    }
}

}  // namespace

std::string_view menu_label_variant(const Editor& ed, std::string_view label) {
    if (label.empty() || label[0] < 1 || label[0] > 5) return label;
    const char prefix = label[0];
    const std::size_t second = label.find(prefix, 1);
    const std::string_view first_variant = label.substr(1, second == std::string_view::npos ? label.npos : second - 1);
    const std::string_view second_variant =
        second == std::string_view::npos ? first_variant : label.substr(second + 1);
    const ScreenLayout layout = ed.screen.screen_layout;
    bool first = true;
    switch (prefix) {
    case 1:
        first = ed.text.current_doc == 2;
        break;
    case 2:
        first = !ed.window.split_screen;
        break;
    case 3:
        first = !ed.selection.select_mode && !ed.selection.selecting;
        break;
    case 4:
        first = layout != ScreenLayout::LargeType;
        break;
    case 5:
        first = layout == ScreenLayout::Lines25 || layout == ScreenLayout::LargeType;
        break;
    }
    return first ? first_variant : second_variant;
}

char label_hot_letter(std::string_view label) {
    const std::size_t i = label.find('_');
    if (i == std::string_view::npos || i + 1 >= label.size()) return 0;
    return static_cast<char>(upper_ascii(static_cast<std::uint8_t>(label[i + 1])));
}

Next enter_menu_mode(Editor& ed) {
    MenuState& m = ed.menu;
    Platform& p = ed.platform;
    m.menu_index = 1;
    // Entered as Alt goes down, the second release ends it; entered by a key
    // (F10, Esc) a single Alt tap does. Characters handed to the editor while
    // AltGr was held leave AltGr down: its release counts as one of them.
    m.alt_taps_left = ed.loop.alt_down ? 2 : 1;
    if (m.altgr_passes > 0) {
        if (m.alt_taps_left > 1) --m.alt_taps_left;
        --m.altgr_passes;
    }
    m.menu_item = 0;
    draw_active_menu_bar(ed);
    draw_about_line(ed);
    const int bar_row = menu_bar_row(ed);
    for (;;) {
        const bool button_down = p.mouse().left_down;  // also takes mouse changes when nobody watches
        if (p.mouse_present() && button_down) {
            const ScreenPos c = pointer_cell(ed);
            if (c.row != bar_row) return Next::RefreshAndLoop;
            if (const int t = menu_title_at(c.col)) return open_menu(ed, t);
        }
        if (poll_alt_change(ed)) {
            if (!ed.loop.alt_down && --m.alt_taps_left <= 0) return Next::RefreshAndLoop;
            continue;
        }
        if (p.paste_waiting()) {
            // While Alt's release is awaited (a release a focus change may have
            // lost), the paste ends the wait and the main loop inserts it; the
            // menu bar itself takes no text.
            if (ed.loop.alt_down) return Next::RefreshAndLoop;
            p.take_paste();
            continue;
        }
        // The platform's own test: it leaves Alt changes for poll_alt_change.
        if (!p.key_waiting()) {
            p.wait_event_or_tick();
            continue;
        }
        const Key k = read_key(ed);
        std::uint8_t ch = 0;
        if (k.extended) {
            if (k.code == scan::RIGHT || k.code == scan::LEFT) {
                m.menu_index = k.code == scan::RIGHT ? m.menu_index % MENU_COUNT + 1
                                                     : (m.menu_index + MENU_COUNT - 2) % MENU_COUNT + 1;
                draw_active_menu_bar(ed);
                continue;
            }
            if (k.code == scan::DOWN) return open_menu(ed, m.menu_index);
            if (k.code == scan::F10) {
                // F10 stands for a whole Alt tap where Alt alone cannot be seen.
                if (--m.alt_taps_left <= 0) return Next::RefreshAndLoop;
                continue;
            }
            const char alt = alt_letter(k.code);
            if (alt == '@') continue;
            ch = static_cast<std::uint8_t>(alt);
        } else {
            ch = k.code;
            bool altgr = ch >= 0x80;
            for (char c : ALTGR_CHARS) altgr = altgr || ch == static_cast<std::uint8_t>(c);
            if (altgr) {
                // Typed with AltGr on a national keyboard: the editor inserts it.
                m.typed_char = ch;
                ++m.altgr_passes;
                draw_menu_bar(ed);
                ed.status.status_refresh_pending = true;
                return Next::MainLoop;
            }
            if (ch == 0x0D) return open_menu(ed, m.menu_index);
            if (ch == 0x1B) return Next::RefreshAndLoop;
        }
        if (const int n = menu_of_letter(static_cast<char>(upper_ascii(ch)))) return open_menu(ed, n);
    }
}

std::optional<std::uint8_t> take_menu_typed_char(Editor& ed) {
    std::optional<std::uint8_t> c = ed.menu.typed_char;
    ed.menu.typed_char.reset();
    return c;
}

Next open_menu(Editor& ed, int n) {
    if (n < 1 || n > MENU_COUNT) return Next::RefreshAndLoop;
    ed.menu.menu_index = n;
    ed.menu.menu_item = ed.menu.last_item[static_cast<std::size_t>(n - 1)];
    draw_menu(ed);
    return pull_down_loop(ed);
}

Next run_menu_command(Editor& ed, char menu_letter, char item_letter) {
    if (const auto next = try_run_menu_command(ed, menu_letter, item_letter)) return *next;
    return Next::MainLoop;
}

void note_last_item(Editor& ed, char menu_letter, char item_letter) {
    const int n = menu_of_letter(menu_letter);
    if (n == 0) return;
    const MenuDef& def = menu_def(ed, n);
    std::uint8_t item = 1;
    for (std::size_t i = 0; i < def.items.size(); ++i) {
        if (label_hot_letter(def.items[i].label) == item_letter) {
            item = static_cast<std::uint8_t>(i + 1);
            break;
        }
    }
    ed.menu.last_item[static_cast<std::size_t>(n - 1)] = item;
}

}  // namespace tdx
