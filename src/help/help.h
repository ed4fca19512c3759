// Help: TANDRIX.HLP loaded at start-up, and the viewer with its topic and index
// views, reached from the Help menu, F1 in the editing window, F1 or the "?"
// mark of a dialog and F1 on a highlighted menu item.
#pragma once

#include <cstdint>
#include <span>

#include "editor/loop.h"

namespace tdx {

struct Editor;

// Reads TANDRIX.HLP into the bottom of the arena: from the support directory,
// else the program's directory, else the installed share directory beside it.
// A file that would leave the texts less than the smallest arena's room is
// skipped and marked as refused (start-up says so once, with the other
// support files that did not fit). Installs the viewer as
// the dialogs' help. Only while both documents are empty.
void load_help(Editor& ed);

// The loaded help file's bytes (empty when none was loaded).
std::span<const std::uint8_t> help_image(const Editor& ed);

// The viewer on a command's topic (menu letter high byte, item letter low
// byte). Help menu pairs: General and About Help show topics A1 and A2, Index
// shows the index. Returns when the user is done; the caller redraws.
void help_viewer(Editor& ed, std::uint16_t topic);
// The index with its first entry highlighted.
void help_index(Editor& ed);

// The Help menu's commands.
Next cmd_help_general(Editor& ed);
Next cmd_help_editing(Editor& ed);
Next cmd_help_about(Editor& ed);
Next cmd_help_index(Editor& ed);

}  // namespace tdx
