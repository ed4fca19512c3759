// The terminal platform: the product's platform over a Linux terminal.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/terminal_output.h"

namespace tdx {

// Creates the terminal platform on standard input and output; nullptr (with a
// one-line reason in `error`) when they are not a terminal or raw mode fails.
// The terminal is restored on every way out of the process: the platform's
// destruction, exit(), the signals that end a process, and crashes. On SIGHUP
// and SIGTERM the platform's waits run `terminate_handler`, restore the
// terminal and end the process with exit code 1.
std::unique_ptr<Platform> make_terminal_platform(std::string& error);

// ---- pieces of the terminal platform that depend on no terminal ----------------

// What the environment says about the terminal.
struct TerminalTraits {
    ColorMode color = ColorMode::Ansi16;
    bool mouse = false;          // an xterm-compatible terminal: SGR mouse reports
    bool linux_console = false;  // the Linux virtual console
    bool erase_in_colour = true;  // erasing fills with the current background ("bce")
    // The terminal may be asked to send Alt+key as ESC and the key (mode
    // 1036), which is what the decoder reads: every TERM but the ones with no
    // private modes at all.
    bool meta_sends_escape = true;
    // The kitty graphics query may be sent: not on the Linux console, nor
    // through tmux or GNU screen, which take its string for the pane's title.
    bool graphics_query = true;
};
// From TERM, COLORTERM, whether NO_COLOR is set (and not empty) and whether
// the editor runs inside tmux (TMUX set).
TerminalTraits terminal_traits(std::string_view term, std::string_view colorterm, bool no_color,
                               bool inside_tmux = false);

// The modes the editor sets at start (and on resume) and resets at exit.
struct ProtocolModes {
    bool kitty_keyboard = false;     // the kitty keyboard protocol's flags
    bool modify_other_keys = false;  // xterm's modifyOtherKeys, level 2
    bool meta_sends_escape = false;  // Alt+key as ESC and the key (mode 1036)
    bool sgr_pixels = false;         // SGR mouse reports in pixels (mode 1016)
    bool linux_console = false;      // no alternate screen: clear it at exit
    bool dec_graphics = false;       // G1 is the DEC special graphics set (not UTF-8)
};
// The codeset of the environment's locale (LC_ALL, LC_CTYPE, LANG), as
// nl_langinfo(CODESET) names it; the C library's locale is left as it was.
std::string locale_codeset();
// The bytes that set them up, and the bytes that undo them, last step first.
std::string protocol_start_sequence(const ProtocolModes& m);
std::string protocol_stop_sequence(const ProtocolModes& m);

// The adapter a terminal of this many rows stands for.
AdapterClass adapter_for_terminal(int rows, bool monochrome);

// BIOS clock ticks (65536 / 1193182 s each) in a span of nanoseconds, and the
// first nanosecond of a tick.
std::uint32_t ticks_in_ns(std::int64_t ns);
std::int64_t tick_start_ns(std::uint64_t tick);

}  // namespace tdx
