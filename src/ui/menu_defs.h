// The menu bar's static definitions, and the shape of a pull-down menu: each
// item is one entry with its label, help line, shortcut key and handler. The
// menus themselves are the command table, installed by start-up (the handlers
// live in the subsystems above this one).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "editor/loop.h"
#include "platform/keys.h"
#include "screen/menu_bar.h"
#include "ui/dialog.h"

namespace tdx {

// A command handler.
using CommandHandler = Next (*)(Editor&);

// How an item's shortcut reaches its command.
enum class ShortcutKind : std::uint8_t {
    None,       // no shortcut
    Control,    // a control character: the command table runs the command
    Extended,   // an extended key (F1): the command table runs the command
    MainLoop,   // a key the main loop dispatches itself (Shift+Del, Enter)
};

// An item's shortcut as a named key. `code` is the control character or the
// scan code; `shift` the Shift or Ctrl flags that a main-loop key is held with.
struct ShortcutKey {
    ShortcutKind kind = ShortcutKind::None;
    std::uint8_t code = 0;
    std::uint8_t shift = 0;
};
inline constexpr ShortcutKey NO_KEY{};
constexpr ShortcutKey ctrl_key(char letter) {
    return ShortcutKey{ShortcutKind::Control, std::uint8_t(letter - '@'), 0};
}
inline constexpr ShortcutKey KEY_F1{ShortcutKind::Extended, scan::F1, 0};
inline constexpr ShortcutKey KEY_SHIFT_DEL{ShortcutKind::MainLoop, scan::DEL, shift::LEFT_SHIFT};
inline constexpr ShortcutKey KEY_SHIFT_INS{ShortcutKind::MainLoop, scan::INS, shift::LEFT_SHIFT};
inline constexpr ShortcutKey KEY_CTRL_INS{ShortcutKind::MainLoop, scan::INS, shift::CTRL};
inline constexpr ShortcutKey KEY_ENTER{ShortcutKind::MainLoop, scan::ENTER, 0};
// The text a label shows for the key ("Ctrl+O", "F1", "Shft+Del"); empty for none.
std::string shortcut_text(ShortcutKey key);

// A menu item: its label, its help line, its shortcut and the command it runs.
// A label "-" is the separator (no command); a label that begins with a byte 1
// to 5 holds two variants, each after that byte, chosen by the editor's state
// (see menu_label_variant). The hot letter is the byte after "_".
struct MenuItemDef {
    std::string_view label;
    std::string_view help;
    ShortcutKey shortcut;
    CommandHandler handler = nullptr;
};
inline constexpr std::string_view MENU_SEPARATOR = "-";

// A menu: its box (first inner column, inner width - 1, item rows, separator
// row from the top edge) and its items.
struct MenuDef {
    BoxSpec box_spec;
    std::span<const MenuItemDef> items;
};
using MenuDefs = std::array<MenuDef, MENU_COUNT>;

// Lookups in a set of menus: the item with these letters, the item whose
// control character or extended key this is (main-loop keys never match).
// Separators and items without a command are never found.
const MenuItemDef* find_command(const MenuDefs& menus, char menu_letter, char item_letter);
const MenuItemDef* find_shortcut(const MenuDefs& menus, std::uint8_t code, bool extended);
// The menu letter of a found item.
char command_menu_letter(const MenuDefs& menus, const MenuItemDef& item);

}  // namespace tdx
