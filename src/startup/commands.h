// The command table: the six pull-down menus, each item with its label, help
// line, shortcut and handler. The menus and the main loop's dispatch both read
// it; start-up installs it in the editor's menu state.
#pragma once

#include <cstdint>

#include "ui/menu_defs.h"

namespace tdx {

struct Editor;

extern const MenuDefs MENU_DEFS;

// Makes the command table the editor's menus, and the message box the one
// editing shows when it finds no room.
void install_commands(Editor& ed);

// Lookups in the command table.
const MenuItemDef* find_command(char menu_letter, char item_letter);
const MenuItemDef* find_shortcut(std::uint8_t code, bool extended);

}  // namespace tdx
