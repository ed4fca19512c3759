// The main loop and dispatch: polling the mouse, the Alt key and the keyboard,
// the idle blink and status refresh, and handing each key to its command.
#pragma once

#include <cstdint>

#include "editor/loop.h"

namespace tdx {

struct Editor;

// Runs the editor from `start` (the loop entry that continues) until Exit.
void run_main_loop(Editor& ed, Next start = Next::RefreshAndLoop);

}  // namespace tdx
