// What every command hands back to the main loop, and the loop's own state.
#pragma once

#include <cstdint>

namespace tdx {

// What a handler does next: handlers never return into the loop, they name the
// loop entry that continues (or end the editor).
enum class Next : std::uint8_t { MainLoop, RefreshAndLoop, Exit };

struct LoopState {
    bool alt_down = false;           // the Alt state last seen
    std::uint8_t blink_phase = 2;    // bit 2 of the tick count last seen; 2 = none yet
    bool blink_zero_due = false;     // blink_phase 2: a 0 comes at blink_zero_tick
    std::uint32_t blink_zero_tick = 0;
    bool typing = false;             // a printable key or Ctrl+Enter is being inserted
    std::uint16_t last_repeat_key = 0;  // last extended key read through the repeat filter
};

}  // namespace tdx
