// The Word Wrap dialog: where the text windows wrap long lines (at the screen's
// width, at the print width, or at column 250), and the re-wrap of both
// windows that follows a change of the setting.
#pragma once

#include "startup/main_loop.h"

namespace tdx {

struct Editor;

// The Utility menu's Word Wrap command.
Next word_wrap_dialog(Editor& ed);

// Lays both documents' windows out again after `word_wrap` (or the print
// width) changed: each gets its wrap column, the current window keeps the
// cursor on its row, the other starts at a whole row. Draws nothing.
void rewrap_windows(Editor& ed);

}  // namespace tdx
