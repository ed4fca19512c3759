// The sign-on box: the product line and a banner in a double box.
#include "screen/signon.h"

#include <string_view>

#include "screen/screen_output.h"
#include "editor/editor.h"

namespace tdx {

namespace {

constexpr std::string_view PRODUCT_LINE = "Tandrix Editor 3.5a";
constexpr std::string_view BANNER_LINE = "A text editor for the terminal";
// About two seconds of the 18.2 Hz clock.
constexpr std::uint32_t SIGNON_TICKS = 36;

// Writes a line centred on the 80-column screen.
void put_centred(Editor& ed, std::uint8_t row, std::string_view text) {
    const int col = (79 - int(text.size())) / 2;
    put_string_at(ed, ScreenPos{row, std::uint8_t(col < 0 ? 0 : col)}, text);
}

}  // namespace

void show_signon_box(Editor& ed) {
    ed.screen.current_role = ColorRole::Box;
    ed.screen.box = BoxRect{20, 8, 58, 12};
    draw_box(ed, BoxStyle::Double);
    put_centred(ed, 9, PRODUCT_LINE);
    put_centred(ed, 10, BANNER_LINE);

    Platform& p = ed.platform;
    const std::uint32_t start = p.ticks();
    for (;;) {
        // Shift and mouse changes are taken so that only a key ends the wait early.
        p.shift_flags();
        p.mouse();
        if (p.key_waiting()) return;
        if (p.ticks() - start >= SIGNON_TICKS) return;
        if (!p.event_waiting()) p.wait_event_or_tick();
    }
}

}  // namespace tdx
