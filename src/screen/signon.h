// The sign-on box shown at start-up.
#pragma once

namespace tdx {

struct Editor;

// Draws the sign-on box, then waits until a key is waiting (it is left in the
// queue) or about two seconds (36 clock ticks) have passed.
void show_signon_box(Editor& ed);

}  // namespace tdx
