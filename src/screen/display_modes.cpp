// Display modes: loading the type font.
#include "screen/display_modes.h"

#include <algorithm>

#include "editor/editor.h"
#include "screen/row_layout.h"
#include "screen/split_screen.h"
#include "screen/window_render.h"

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
    ed.platform.set_type_font(s.font);
    return two_sets ? FONT_SET_SIZE : file_bytes.size();
}

}  // namespace tdx

namespace tdx {

namespace {

bool is_large(const Document& d) { return d.video_mode == VIDEO_MODE_GRAPHICS; }

Document& other_doc(Editor& ed) { return ed.text.docs[std::size_t(2 - ed.text.current_doc)]; }

// The row table rebuilt, the cursor's row made the window's first row (entry 0
// the row above it, by the break rule) and the cursor's cell recomputed.
void cursor_row_first(Editor& ed) {
    place_row_in_window(ed, ed.doc().cursor, 1);
    relayout_window(ed);
    locate_cursor(ed);
}

// The graphics screen ends: back to the text mode and the chosen colours.
void leave_graphics_screen(Editor& ed) {
    ScreenState& s = ed.screen;
    clear_screen(ed);
    ed.platform.hide_pointer();
    ed.settings.display_color = s.saved_display_color;
    s.screen_mode = VIDEO_MODE_COLOR;
    ed.platform.set_video_mode(VIDEO_MODE_COLOR);
    set_background_intensity(ed);
    ed.platform.show_pointer();
}

void enter_graphics_screen(Editor& ed) {
    ScreenState& s = ed.screen;
    clear_screen(ed);
    ed.platform.hide_pointer();
    s.saved_display_color = ed.settings.display_color;
    ed.settings.display_color = 0;
    s.screen_mode = VIDEO_MODE_GRAPHICS;
    ed.platform.set_video_mode(VIDEO_MODE_GRAPHICS);
    ed.platform.show_pointer();
}

// Runs `fn` with the other document current, then makes this one current again.
template <typename Fn>
void with_other_doc(Editor& ed, Fn fn) {
    flip_current_doc(ed);
    fn();
    flip_current_doc(ed);
}

}  // namespace

bool switch_document_type_size(Editor& ed) {
    ScreenState& s = ed.screen;
    Document& d = ed.doc();
    if (is_large(d)) {
        s.screen_layout = ScreenLayout::Lines25;
        d.video_mode = VIDEO_MODE_COLOR;
        select_doc_layout(ed);
        if (!is_large(other_doc(ed)) && s.screen_mode == VIDEO_MODE_GRAPHICS) leave_graphics_screen(ed);
        hide_hw_cursor(ed);
        rewrap_window(ed);
        locate_cursor(ed);
        return true;
    }
    bool switched = false;
    if (!s.font_present) {
        show_notice(ed, "TANDRIX.FON not available.");
    } else {
        d.video_mode = VIDEO_MODE_GRAPHICS;
        select_doc_layout(ed);
        if (s.screen_mode != VIDEO_MODE_GRAPHICS) enter_graphics_screen(ed);
        // The graphics mode ends the 43/50-line mode.
        s.lines_43_50_on = false;
        switched = true;
    }
    cursor_row_first(ed);
    return switched;
}

void toggle_large_type(Editor& ed) {
    if (ed.screen.screen_mode == VIDEO_MODE_MONO) {
        show_notice(ed, "Not available with mono.");
        return;
    }
    if (!switch_document_type_size(ed) || ed.window.split_screen) return;
    // One window: the other document follows, so that both share the type size.
    if (other_doc(ed).video_mode != ed.doc().video_mode) with_other_doc(ed, [&] { switch_document_type_size(ed); });
}

void toggle_43_50(Editor& ed) {
    ScreenState& s = ed.screen;
    // The terminal stands for the adapter: its size may have changed since start-up.
    s.adapter_class = ed.platform.adapter_class();
    if (s.screen_mode == VIDEO_MODE_MONO || s.adapter_class < AdapterClass::Ega) {
        show_notice(ed, "Can't use 43/50 line mode with mono or CGA.");
        return;
    }
    if (s.screen_mode == VIDEO_MODE_GRAPHICS) {
        if (is_large(ed.doc())) switch_document_type_size(ed);
        if (is_large(other_doc(ed))) with_other_doc(ed, [&] { switch_document_type_size(ed); });
    }
    const bool turning_on = !s.lines_43_50_on;
    if (turning_on) {
        const bool vga = s.adapter_class == AdapterClass::Vga;
        s.screen_layout = vga ? ScreenLayout::Lines50 : ScreenLayout::Lines43;
        ed.platform.set_text_rows(vga ? 50 : 43);
        set_background_intensity(ed);
        select_doc_layout(ed);
        relayout_window(ed);
        with_other_doc(ed, [&] { relayout_window(ed); });
        locate_cursor(ed);
    } else {
        s.screen_layout = ScreenLayout::Lines25;
        ed.platform.set_video_mode(s.screen_mode);
        set_background_intensity(ed);
        hide_hw_cursor(ed);
        select_doc_layout(ed);
        // Each document's cursor row becomes its window's first row, so that the
        // cursor stays visible in the smaller window.
        with_other_doc(ed, [&] { cursor_row_first(ed); });
        cursor_row_first(ed);
    }
    s.lines_43_50_on = turning_on;
}

void apply_startup_type_size(Editor& ed) {
    switch (ed.settings.startup_type_size) {
    case 1: toggle_large_type(ed); break;
    case 2: toggle_43_50(ed); break;
    default: break;
    }
}

namespace {

// Lays the current document's window out again for the wrap width now in
// force: the cursor keeps its row, or the window starts at its first row.
void rewrap_current(Editor& ed, bool keep_cursor_row) {
    Document& d = ed.doc();
    select_doc_layout(ed);
    if (keep_cursor_row) {
        const int row = std::max<int>(ed.window.cursor_cell.row, 1);
        place_row_in_window(ed, d.cursor, row);
    } else {
        place_row_in_window(ed, d.row_start[1], 1);
    }
    relayout_window(ed);
}

}  // namespace

void rewrap_windows(Editor& ed) {
    rewrap_current(ed, true);
    flip_current_doc(ed);
    rewrap_current(ed, false);
    flip_current_doc(ed);
    locate_cursor(ed);
}

void rewrap_window(Editor& ed) {
    Document& d = ed.doc();
    const TextPos first = d.row_start[1];
    if (scroll_back_rows(ed, 1)) {
        compute_next_row_start(ed, 1);
        compute_next_row_start(ed, 2);
        if (d.row_start[2] == first) {
            d.row_start[0] = d.row_start[1];
            d.row_start[1] = d.row_start[2];
        }
    }
    relayout_window(ed);
}

void choose_display_color(Editor& ed, std::uint16_t display_color) {
    if (ed.screen.screen_mode == VIDEO_MODE_GRAPHICS)
        ed.screen.saved_display_color = display_color;
    else
        ed.settings.display_color = display_color;
}

std::uint16_t chosen_display_color(const Editor& ed) {
    return ed.screen.screen_mode == VIDEO_MODE_GRAPHICS ? ed.screen.saved_display_color
                                                        : ed.settings.display_color;
}

}  // namespace tdx

namespace tdx {

TextCell text_cell_from_pixel(const Editor& ed, int x, int y, int window) {
    x = std::max(x, 0);
    y = std::max(y, 0);
    const Document& d = ed.text.docs[window == 2 ? 1 : 0];
    if (d.video_mode == VIDEO_MODE_GRAPHICS && x < LARGE_COLS * LARGE_GLYPH_SIZE + 8 &&
        y < (LARGE_ROWS_LAST + 1) * LARGE_GLYPH_SIZE) {
        // Large cells are 16 x 16 pixels from x 8 and y -4 (large_cell_x, large_cell_y).
        const bool second = ed.window.split_screen && window == 2;
        return TextCell{(y + 4) / LARGE_GLYPH_SIZE, x < 8 ? 0 : (x - 8) / LARGE_GLYPH_SIZE, second ? 6 : 0, true};
    }
    return TextCell{y / SMALL_GLYPH_SIZE, x / SMALL_GLYPH_SIZE, 0, false};
}

}  // namespace tdx
