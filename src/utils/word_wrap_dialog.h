// The Word Wrap dialog: where the text windows wrap long lines (at the screen's
// width, at the print width, or at column 250), and the re-wrap of both
// windows that follows a change of the setting.
#pragma once

#include "editor/loop.h"

namespace tdx {

struct Editor;

// The Utility menu's Word Wrap command.
Next word_wrap_dialog(Editor& ed);


}  // namespace tdx
