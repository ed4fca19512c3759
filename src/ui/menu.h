// The menu bar and the pull-down menus.
#pragma once

#include "startup/main_loop.h"

namespace tdx {

struct Editor;

// The idle bar, role 4, on menu_bar_row.
void draw_menu_bar(Editor& ed);
void draw_active_menu_bar(Editor& ed);
// The menu mode, entered when Alt goes down; returns what the main loop does next.
Next enter_menu_mode(Editor& ed);
// Pulls down menu n (1..6) and runs its loop.
Next open_menu(Editor& ed, int n);
// Finds the command by its two letters, remembers the item, runs its handler.
Next run_menu_command(Editor& ed, char menu_letter, char item_letter);
int menu_bar_row(const Editor& ed);

}  // namespace tdx
