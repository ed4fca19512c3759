// The static definitions of the menu bar and the six pull-down menus.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "ui/dialog.h"

namespace tdx {

constexpr int MENU_COUNT = 6;

// The titles on the bar, "_" before the hot letter.
extern const std::array<std::string_view, MENU_COUNT> MENU_TITLES;
// The menu letters by menu number 1 to 6 (index 0 is menu 1).
inline constexpr std::string_view MENU_LETTERS = "FESPUH";

// Columns (inclusive) of each title on the bar, for drawing and hit-testing.
struct TitleColumns {
    int first;
    int last;
};
extern const std::array<TitleColumns, MENU_COUNT> MENU_TITLE_COLUMNS;

// A menu item: its label and its help line. A label "-" is the separator; a
// label that begins with a byte 1 to 5 holds two variants, each after that byte,
// chosen by the editor's state (see menu_label_variant).
struct MenuItemDef {
    std::string_view label;
    std::string_view help;
};
inline constexpr std::string_view MENU_SEPARATOR = "-";

// A menu: its box (first inner column, inner width - 1, item rows, separator
// row from the top edge) and its items.
struct MenuDef {
    BoxSpec box_spec;
    std::span<const MenuItemDef> items;
};
extern const std::array<MenuDef, MENU_COUNT> MENU_DEFS;

}  // namespace tdx
