// View Layout (pages as frames and dots on the graphics screen) and Print To
// Display (the formatted lines on the text screen, a rule between pages).
// Both run the page loop with the settings' margins and change nothing.
#include "print/layout_view.h"

#include <string>
#include <string_view>

#include "config/config_file.h"
#include "print/print.h"
#include "print/print_output.h"
#include "screen/display_modes.h"
#include "screen/screen_output.h"
#include "editor/editor.h"
#include "ui/keyboard.h"
#include "editor/loop.h"
#include "ui/message_box.h"

namespace tdx {

namespace {

constexpr std::string_view PRESS_ESC = "  Press ESC to cancel, any other key to continue.";

// Rounds the quotient down where plain division would cut toward zero; b must be positive. A page
// of 254 lines gives 205 - 254 = -49, and halving it yields -((49 + 1) / 2) = -25 instead of -24.
int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Waits for a key or a press of the button; false for Esc.
bool wait_key_or_click(Editor& ed) {
    for (;;) {
        const Key k = read_key_or_mouse(ed);
        if (k.mouse && !ed.platform.mouse_state().left_down) continue;  // a release is no click
        return !(k.code == 0x1B && !k.extended && !k.mouse);
    }
}

// ---- the graphics screen ---------------------------------------------------------

// Inverts a pixel; one off the screen is left out.
void flip_pixel(GraphicsMemory& g, int x, int y) {
    if (x < 0 || y < 0 || x >= GRAPHICS_WIDTH || y >= GRAPHICS_HEIGHT) return;
    // Inverting keeps text visible where it falls on a line of the frame: the dot then shows as a
    // gap.
    g.set_pixel(x, y, !g.pixel(x, y));
}
void set_pixel(GraphicsMemory& g, int x, int y) {
    if (x < 0 || y < 0 || x >= GRAPHICS_WIDTH || y >= GRAPHICS_HEIGHT) return;
    g.set_pixel(x, y, true);
}

// Text in 8 x 8 cells of the graphics screen, in the foreground colour, with
// the small glyphs of the type font; rows and columns off the screen are left out.
void graphics_text(Editor& ed, int row, int col, std::string_view text) {
    if (row < 0 || row >= GRAPHICS_HEIGHT / 8) return;
    GraphicsMemory& g = ed.platform.graphics;
    for (char c : text) {
        if (col >= 0 && col < SCREEN_COLS) {
            const std::uint8_t* glyph = ed.screen.font_present ? small_glyph(ed.screen, std::uint8_t(c)) : nullptr;
            for (int y = 0; y < 8; ++y) {
                const std::uint8_t bits = glyph ? glyph[y] : 0;
                // A byte holds eight pixels and a scan line is 80 bytes, so row 3, column 10
                // starts at byte (3 * 8 + 0) * 80 + 10 = 1930. The byte is replaced, not merged
                // with the pixels already there.
                g.bytes[std::size_t((row * 8 + y) * 80 + col)] = bits;
            }
        }
        ++col;
    }
}

// Draws pages side by side and waits once the frames are used up. The geometry is taken when the
// sink is made, so the settings must not change during a run.
class LayoutViewSink final : public PageSink {
public:
    explicit LayoutViewSink(Editor& ed) : ed_(ed), geo_(layout_geometry(ed.settings)) {}

    // Must run once before the page loop, since start_page() draws only the later screens. It
    // leaves the page count at 0.
    void draw_view() {
        GraphicsMemory& g = ed_.platform.graphics;
        g.bytes.fill(0);
        std::string title = "Preview Mode:  ";
        title += PRESS_ESC;
        graphics_text(ed_, 0, 0, title);
        const int height = ed_.settings.page_length * geo_.scale;
        const int length = geo_.frames_per_screen * geo_.frame_width;
        for (int x = 0; x < length; ++x) {
            set_pixel(g, x, geo_.frame_top);
            set_pixel(g, x, geo_.frame_top + height + 1);
        }
        for (int k = 0; k <= geo_.frames_per_screen; ++k)
            for (int y = 0; y < height + 1; ++y) set_pixel(g, k * geo_.frame_width, geo_.frame_top + y);
        pages_on_screen_ = 0;
    }

    bool start_page(PrintRun& run) override {
        // Counts first: with three frames the fourth page makes 4 > 3, waits, and becomes page 1
        // of a fresh screen.
        if (++pages_on_screen_ > geo_.frames_per_screen) {
            if (!wait_key_or_click(ed_)) return false;
            draw_view();
            pages_on_screen_ = 1;
        }
        const int row = floor_div(geo_.frame_top, 8) - 1;
        const int col = (geo_.frame_width / 2 + (pages_on_screen_ - 1) * geo_.frame_width) / 8;
        graphics_text(ed_, row, col, format_decimal(std::uint32_t(run.page_number)));
        return true;
    }

    bool put_line(PrintRun& run, std::string& line) override {
        GraphicsMemory& g = ed_.platform.graphics;
        const int s = geo_.scale;
        const int y = geo_.frame_top + ed_.settings.top_margin * s - 1 + run.line_on_page * s;
        const int x0 = 1 + ed_.settings.left_margin * s + (pages_on_screen_ - 1) * geo_.frame_width;
        for (std::size_t j = 0; j < line.size(); ++j) {
            const std::uint8_t c = std::uint8_t(line[j]);
            if (c == ' ') continue;
            const int x = x0 + int(j) * s;
            if (s == 1) {
                flip_pixel(g, x, y);
            } else if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) {
                // Digits and capitals fill the 2 x 2 block; other characters, small letters
                // included, get only its lower half, so tall and low text can be told apart.
                flip_pixel(g, x, y);
                flip_pixel(g, x + 1, y);
                flip_pixel(g, x + 1, y + 1);
                flip_pixel(g, x, y + 1);
            } else {
                flip_pixel(g, x, y + 1);
                flip_pixel(g, x + 1, y + 1);
            }
        }
        return true;
    }
    bool end_page(PrintRun&) override { return true; }
    bool after_line(PrintRun&) override { return line_key_check(ed_); }

private:
    Editor& ed_;
    LayoutGeometry geo_;
    int pages_on_screen_ = 0;
};

// ---- the text screen -----------------------------------------------------------------

class DisplaySink final : public PageSink {
public:
    explicit DisplaySink(Editor& ed) : ed_(ed) {}

    bool start_page(PrintRun& run) override {
        for (int c = 0; c < SCREEN_COLS; ++c) cell(c, 0xC4, ColorRole::Text);
        const std::string label = " Page " + format_decimal(std::uint32_t(run.page_number)) + " ";
        for (std::size_t i = 0; i < label.size() && 35 + i < SCREEN_COLS; ++i)
            cell(int(35 + i), std::uint8_t(label[i]), ColorRole::Text);
        return next_row();
    }

    bool put_line(PrintRun&, std::string& line) override {
        std::size_t at = 0;
        ColorRole role = ColorRole::Text;
        // The row is written before the end is tested, so an empty line still takes one blank row,
        // and a line of exactly 80 characters takes no second one. 200 characters make rows of 80,
        // 80 and 40.
        for (;;) {
            int c = 0;
            for (; c < SCREEN_COLS && at < line.size(); ++c, ++at) cell(c, std::uint8_t(line[at]), role);
            for (; c < SCREEN_COLS; ++c) cell(c, ' ', role);
            if (!next_row()) return false;
            if (at >= line.size()) return true;
            role = ColorRole::Highlight;  // a continued part stands out
        }
    }
    bool end_page(PrintRun&) override { return true; }
    bool after_line(PrintRun&) override {
        if (!line_key_check(ed_)) return false;
        wait_tick(ed_);  // about 18 lines a second
        return true;
    }

private:
    void cell(int col, std::uint8_t ch, ColorRole role) {
        put_cell(ed_, ScreenPos{std::uint8_t(row_), std::uint8_t(col)}, ch, role);
    }
    // The next output row; on the bottom (status) row the screen is full: a
    // key or a click clears it (Esc ends the display).
    bool next_row() {
        ++row_;
        // With 25 rows bottom is 24, so rows 1 to 23 take text, and the wait comes as soon as row
        // 23 is filled, even if nothing follows.
        const int bottom = ed_.platform.text_rows() - 1;
        if (row_ < bottom) return true;
        if (!wait_key_or_click(ed_)) return false;
        // The cleared area starts at row 1, so the header on row 0 stays.
        ed_.platform.scroll_rect(1, 0, bottom, SCREEN_COLS - 1, 0, role_attribute(ed_, ColorRole::Text));
        row_ = 1;
        return true;
    }
    Editor& ed_;
    int row_ = 1;
};

}  // namespace

LayoutGeometry layout_geometry(const Settings& s) {
    LayoutGeometry g;
    // A page of 85 lines is 170 scan lines high at scale 2, with frame_top (205 - 170) / 2 = 17;
    // one of 86 lines drops to scale 1, with frame_top 59.
    g.scale = s.page_length < 86 ? 2 : 1;
    g.frame_width = s.page_width * g.scale + 1;
    // 639, not 640, because the closing upright stands at x = frames_per_screen * frame_width,
    // which must still be a column of the screen. A page width of 85 at scale 2 gives frames of
    // 171, and 639 / 171 = 3.
    g.frames_per_screen = 639 / g.frame_width;
    g.frame_top = floor_div(205 - s.page_length * g.scale, 2);
    return g;
}

Next view_layout_command(Editor& ed) {
    // Both refusals come before the pointer, the mode or the run is touched, so there is nothing
    // to restore on these returns.
    if (ed.screen.screen_mode == VIDEO_MODE_MONO || ed.screen.adapter_class == AdapterClass::Mono) {
        message_box(ed, "Not available with mono.");
        return Next::RefreshAndLoop;
    }
    if (refuse_illegal_layout(ed)) return Next::RefreshAndLoop;
    ed.platform.hide_pointer();
    const std::uint8_t mode_before = ed.platform.video_mode();
    const int rows_before = ed.platform.text_rows();
    const std::uint8_t screen_mode_before = ed.screen.screen_mode;
    if (mode_before != VIDEO_MODE_GRAPHICS) ed.platform.set_video_mode(VIDEO_MODE_GRAPHICS);
    ed.screen.screen_mode = VIDEO_MODE_GRAPHICS;

    PrintRun& run = ed.print.run;
    run = start_run(ed, LayoutMode::ViewLayout, OutputKind::Lpt1);
    LayoutViewSink sink(ed);
    sink.draw_view();
    LineFormatter formatter(document_text(ed), run.net_width, ed.settings.tab_width);
    // Has to be set before the page loop asks for the first line, because it decides whether a CR
    // can end a line.
    formatter.set_lf_breaks(ed.doc().lf_breaks);
    // Only a run that reached its end holds the last screen; any other goes straight back.
    if (run_page_loop(run, formatter, sink) == RunEnd::Done) wait_key_or_click(ed);

    if (mode_before != VIDEO_MODE_GRAPHICS) {
        ed.platform.set_video_mode(mode_before);
        // Follows the mode set, because the row count applies to the mode just restored; 25 rows
        // need no further call.
        if (rows_before != 25) ed.platform.set_text_rows(rows_before);
        set_background_intensity(ed);
        hide_hw_cursor(ed);
    }
    ed.screen.screen_mode = screen_mode_before;
    ed.platform.show_pointer();
    return Next::RefreshAndLoop;
}

Next print_to_display_command(Editor& ed) {
    if (refuse_illegal_layout(ed)) return Next::RefreshAndLoop;
    clear_screen(ed);
    const std::string header = std::string("Display Mode:  ") + std::string(PRESS_ESC);
    for (int c = 0; c < SCREEN_COLS; ++c)
        put_cell(ed, ScreenPos{0, std::uint8_t(c)}, c < int(header.size()) ? std::uint8_t(header[std::size_t(c)]) : ' ',
                 ColorRole::Status);
    PrintRun& run = ed.print.run;
    run = start_run(ed, LayoutMode::PrintToDisplay, OutputKind::Lpt1);
    DisplaySink sink(ed);
    LineFormatter formatter(document_text(ed), run.net_width, ed.settings.tab_width);
    formatter.set_lf_breaks(ed.doc().lf_breaks);
    if (run_page_loop(run, formatter, sink) == RunEnd::Done) wait_key_or_click(ed);
    return Next::RefreshAndLoop;
}

}  // namespace tdx
