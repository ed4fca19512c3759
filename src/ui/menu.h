// The menu bar and the pull-down menus.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "editor/loop.h"
#include "screen/menu_bar.h"

namespace tdx {

struct Editor;

// The menu mode. The main loop calls it when Alt goes down (two Alt releases
// end it) and where Alt alone cannot be seen also for F10 or Esc (then one Alt
// tap, or F10 again, ends it). Returns what the main loop does next. When it
// hands a character back to be typed (take_menu_typed_char), it returns MainLoop.
Next enter_menu_mode(Editor& ed);
// A character the menu mode handed back (AltGr characters, bytes from 0x80): the
// main loop inserts it as typed text right after enter_menu_mode returns.
std::optional<std::uint8_t> take_menu_typed_char(Editor& ed);
// Pulls down menu n (1..6) with the highlight on its last item and runs its loop.
Next open_menu(Editor& ed, int n);
// Finds the command by its two letters, remembers the item and the command (in
// current_command, the help topic for its dialogs), and runs its handler; a
// pair without a command does nothing (MainLoop).
Next run_menu_command(Editor& ed, char menu_letter, char item_letter);
// Remembers an item as the last one of its menu (the highlight when the menu
// is next pulled down): the item whose hot letter is `item_letter`, else item 1.
void note_last_item(Editor& ed, char menu_letter, char item_letter);

// The variant of a menu label that the editor's state selects (labels with a
// prefix byte 1 to 5 hold two); other labels are returned as they are.
std::string_view menu_label_variant(const Editor& ed, std::string_view label);
// The upper-case hot letter of a label (the byte after "_"), 0 when it has none.
char label_hot_letter(std::string_view label);

}  // namespace tdx
