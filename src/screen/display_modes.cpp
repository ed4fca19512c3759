// Display modes: loading the type font.
#include "screen/display_modes.h"

#include <algorithm>

#include "editor/editor.h"

namespace tdx {

std::size_t load_type_font(Editor& ed, std::span<const std::uint8_t> file_bytes, int code_page) {
    ScreenState& s = ed.screen;
    s.font_present = false;
    s.font.fill(0);
    if (file_bytes.size() < FONT_SET_SIZE) return 0;
    const bool two_sets = file_bytes.size() >= 2 * FONT_SET_SIZE;
    const std::size_t set_start = two_sets && code_page == 850 ? FONT_SET_SIZE : 0;
    std::copy_n(file_bytes.begin() + std::ptrdiff_t(set_start), FONT_SET_SIZE, s.font.begin());
    s.font_present = true;
    return two_sets ? FONT_SET_SIZE : file_bytes.size();
}

}  // namespace tdx
