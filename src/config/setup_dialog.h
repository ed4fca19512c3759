// The Setup dialog: tab width, beep, keeping the clipboard, the paragraph
// mark, the colour scheme, the start-up type size, the word-wrap mode, the
// printer port and the flicker setting, each changed in place; Save Settings
// writes TANDRIX.CFG without closing, Cancel puts back what was there.
#pragma once

#include "editor/loop.h"

namespace tdx {

struct Editor;

// The Utility menu's Setup command.
Next setup_dialog(Editor& ed);

}  // namespace tdx
