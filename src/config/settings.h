// The Settings record: every user choice that outlives a run, with its defaults.
// Every subsystem reads it directly; only the Setup, Set Margins and Word Wrap
// dialogs change it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tdx {

struct Settings {
    // The page-layout group, addressed as fields 1 to 7.
    std::uint8_t left_margin = 10;
    std::uint8_t right_margin = 10;
    std::uint8_t page_width = 85;
    std::uint8_t top_margin = 6;
    std::uint8_t bottom_margin = 6;     // 0: pages are not separated by a form feed
    std::uint8_t page_length = 66;
    std::uint8_t printer_port = 1;      // 1 LPT1, 2 LPT2, 3 COM1, 4 COM2, 5 a named file
    std::uint8_t tab_width = 8;         // 2..10
    std::uint8_t beep_off = 0x00;       // 0xFF: the beep is silent
    std::uint8_t paragraph_mark = 0x20; // 0x20, 0x14 or 0x11, drawn for each line break
    std::uint16_t display_color = 0;    // scheme number x 10
    std::uint8_t startup_type_size = 0; // 0 regular, 1 large type, 2 43/50 lines
    std::uint8_t save_clipboard = 'N';  // 'Y': the clipboard survives in TANDRIX.CLP
    std::uint8_t word_wrap = 0;         // 0 screen width, 1 print width, 2 column 250
    std::uint8_t flicker_adjust = 'N';  // kept and shown; does nothing on this host

    // Field n (1..7) of the page-layout group.
    std::uint8_t& layout_field(int n);
};

// Names of printer ports 1 and 2 as the Setup dialog shows them.
constexpr std::array<const char*, 2> PORT_NAMES = {"LPT1", "LPT2"};
constexpr std::array<std::uint8_t, 6> MARGIN_DEFAULTS = {10, 10, 85, 6, 6, 66};

inline std::uint8_t& Settings::layout_field(int n) {
    switch (n) {
    case 1: return left_margin;
    case 2: return right_margin;
    case 3: return page_width;
    case 4: return top_margin;
    case 5: return bottom_margin;
    case 6: return page_length;
    default: return printer_port;
    }
}

// Net characters per line and lines per page, computed in 8 bits as the
// settings define them.
inline std::uint8_t net_line_width(const Settings& s) {
    return std::uint8_t(s.page_width - s.right_margin - s.left_margin);
}
inline std::uint8_t net_page_lines(const Settings& s) {
    return std::uint8_t(s.page_length - s.top_margin - s.bottom_margin);
}

}  // namespace tdx
