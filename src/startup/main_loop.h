// The main loop and command dispatch: polling the mouse, the Alt key and the
// keyboard, the idle blink and status refresh, and the command table.
#pragma once

#include <cstdint>

namespace tdx {

struct Editor;

// What a handler does next: handlers never return into the loop, they name the
// loop entry that continues (or end the editor).
enum class Next : std::uint8_t { MainLoop, RefreshAndLoop, Exit };

struct LoopState {
    bool alt_down = false;           // the Alt state last seen
    std::uint8_t blink_phase = 2;    // bit 2 of the tick count last seen; 2 = none yet
    bool typing = false;             // a printable key or Ctrl+Enter is being inserted
    std::uint16_t last_repeat_key = 0;  // last extended key read through the repeat filter
};

// A command handler.
using CommandHandler = Next (*)(Editor&);

// An entry of the command table.
struct MenuCommand {
    std::uint8_t shortcut;      // control character, extended scan code, or 0xFF for none
    char item_letter;
    char menu_letter;
    CommandHandler handler;
    bool shortcut_is_extended;  // the shortcut is a scan code (F1), not a character
};

// Runs the editor from the main loop until Exit.
void run_main_loop(Editor& ed, Next start = Next::RefreshAndLoop);
// The two entries, each returning after one event has been handled.
Next main_loop_step(Editor& ed);

// The command table, in the table's order, and lookups in it.
const MenuCommand* find_command(char menu_letter, char item_letter);
const MenuCommand* find_shortcut(std::uint8_t code, bool extended);
// Runs the command with this pair; nullptr handler pairs return nullopt-like MainLoop.
Next run_command(Editor& ed, const MenuCommand& cmd);

}  // namespace tdx
