// The left mouse button in the editing window.
#pragma once

#include <cstdint>

namespace tdx {

struct Editor;
enum class Next : std::uint8_t;

// A press of the left button seen by the main loop's poll.
Next handle_mouse_click(Editor& ed);
// Waits until the left button is up.
void wait_button_release(Editor& ed);

}  // namespace tdx
