// Display Clipboard: the clipboard's text in a box, cut into rows of at most 50
// cells, with its size, a scroll bar and the keys and mouse to page through it.
// It changes nothing.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/screen_output.h"
#include "screen/window_render.h"
#include "editor/editor.h"
#include "ui/keyboard.h"
#include "editor/loop.h"
#include "ui/dialog.h"
#include "utils/utils.h"

namespace tdx {

namespace {

// Columns 12 to 65, rows 3 to 19, the rule on row 17; never shifted.
constexpr BoxSpec BOX_SPEC{13, 51, 17, 14};
constexpr int BOX_TOP = 3, BOX_BOTTOM = 19, BOX_LEFT = 12, BOX_RIGHT = 65;
constexpr int FIRST_ROW = 4, LAST_ROW = 16;
constexpr int PAGE_ROWS = LAST_ROW - FIRST_ROW + 1;
constexpr int TEXT_COL = 14, TEXT_RIGHT = 64;
constexpr int BAR_COL = 65;
constexpr int INFO_ROW = 18;
constexpr std::string_view SIZE_LABEL = "Size: ";
constexpr std::array<std::string_view, 1> DONE_BUTTON = {"Esc=_Done"};
constexpr int DONE_FIRST_COL = 52, DONE_LAST_COL = 63;
// Hot-spot codes: the viewer closes.
constexpr int ACT_CLOSE = 1;

std::uint8_t u8(int v) {
    return static_cast<std::uint8_t>(v);
}

class ClipboardViewer {
public:
    explicit ClipboardViewer(Editor& ed) : ed_(ed) {
        const TextStore& t = ed.text;
        text_.first = t.clip_start;
        text_.end = t.arena_end;
        text_.data = t.arena.data_at(t.clip_start);
        view_top_ = text_.first;
    }

    void run() {
        DialogState& d = ed_.dialog;
        const DialogState saved = d;
        build_hotspots();
        d.hotspot_table = &table_;
        d.hotkey_string.clear();
        d.help_topic = 0;
        draw_box_and_page();
        for (;;) {
            if (const std::optional<int> a = poll_mouse_click(ed_); a && *a == ACT_CLOSE) break;
            d.mouse_action = 0;
            Key k = read_dialog_key(ed_);
            if (k.mouse) {
                if (!ed_.platform.mouse_state().left_down) continue;  // a release ends a press handled before
                const ScreenPos cell = pointer_cell(ed_);
                if (hotspot_dispatch(ed_, cell.row, cell.col) == ACT_CLOSE) break;
                continue;
            }
            k = repeat_filter(ed_, k);
            if (k.extended) {
                key(k.code);
                continue;
            }
            if (k.code == 'D' || k.code == 'd' || k.code == 0x0D || k.code == 0x1B) break;
        }
        ed_.dialog = saved;
    }

private:
    // ---- paging -----------------------------------------------------------------
    bool at_end() const { return view_next_ == text_.end; }
    bool at_start() const { return view_top_ == text_.first; }

    void key(std::uint8_t scan_code) {
        switch (scan_code) {
        case scan::DOWN:
            if (!at_end()) show(clip_row_end(text_, view_top_));
            break;
        case scan::PGDN:
            if (!at_end()) show(view_next_);
            break;
        case scan::UP:
            if (!at_start()) show(clip_row_above(text_, view_top_));
            break;
        case scan::PGUP:
            if (!at_start()) show(rows_above(view_top_, PAGE_ROWS));
            break;
        case scan::HOME: show(text_.first); break;
        case scan::END: show(rows_above(text_.end, PAGE_ROWS)); break;
        default: break;
        }
    }

    TextPos rows_above(TextPos p, int n) const { return clip_rows_above(text_, p, n); }

    // ---- drawing ----------------------------------------------------------------
    void draw_box_and_page() {
        redraw_windows(ed_);
        ed_.screen.current_role = ColorRole::Box;
        ed_.screen.box.help_mark = false;
        draw_dialog_box(ed_, BOX_SPEC, BoxStyle::Double, BOX_TOP, 0);
        draw_title(ed_, "Clipboard");
        set_output_pos(ed_, ScreenPos{INFO_ROW, BOX_LEFT + 1});
        ed_.screen.clear_limit_col = TEXT_RIGHT;
        clear_to_column(ed_);
        ed_.screen.clear_limit_col = 79;
        put_string_at(ed_, ScreenPos{INFO_ROW, TEXT_COL},
                      std::string(SIZE_LABEL) + std::to_string(text_.end - text_.first));
        DialogState& d = ed_.dialog;
        d.button_row = INFO_ROW;
        d.content_left = DONE_FIRST_COL;
        d.content_right = TEXT_RIGHT;
        d.button_role_normal = ColorRole::Box;
        d.button_role_focused = ColorRole::Selected;
        d.focus = 2;
        draw_buttons(ed_, DONE_BUTTON, 2);
        show(view_top_);
    }

    // Shows the page from `top`: 13 rows, the rows past the end only cleared.
    void show(TextPos top) {
        view_top_ = top;
        ed_.platform.hide_pointer();
        TextPos p = top;
        for (int row = FIRST_ROW; row <= LAST_ROW; ++row) {
            int col = TEXT_COL;
            auto put = [&](std::uint8_t ch) { put_cell(ed_, ScreenPos{u8(row), u8(col++)}, ch, ColorRole::Box); };
            if (p < text_.end) {
                const TextPos stop = clip_row_end(text_, p);
                while (p < stop) {
                    const std::uint8_t b = text_.at(p);
                    if (text_.is_line_break(p)) {
                        put(ed_.settings.paragraph_mark);
                        p += 2;
                        continue;
                    }
                    if (b < 0x20) {
                        put('^');
                        put(u8(b + 0x40));
                    } else {
                        put(b);
                    }
                    ++p;
                }
                p = stop;
            }
            while (col <= TEXT_RIGHT) put(' ');
        }
        view_next_ = p;
        if (!first_page_shown_) {
            first_view_next_ = view_next_;
            first_page_shown_ = true;
        }
        ed_.platform.show_pointer();
        draw_scroll_bar_now();
    }

    int thumb_row() const {
        const std::uint64_t pos = (view_next_ - first_view_next_) / PARAGRAPH;
        const std::uint64_t size = (text_.end - first_view_next_) / PARAGRAPH;
        return FIRST_ROW + scroll_thumb_offset(pos, size, FIRST_ROW, LAST_ROW);
    }

    void draw_scroll_bar_now() {
        const int thumb = thumb_row();
        ed_.screen.current_role = ColorRole::Selected;
        draw_scroll_bar(ed_, FIRST_ROW, LAST_ROW, BAR_COL, thumb);
        put_cell(ed_, ScreenPos{u8(thumb), BAR_COL}, ' ', ColorRole::HotSelected);
    }

    // ---- mouse ------------------------------------------------------------------
    // A scroll-bar key, repeating while the button is held.
    void hold_repeat(std::uint8_t scan_code) {
        tdx::hold_repeat(ed_, [this, scan_code] { key(scan_code); });
    }

    void build_hotspots() {
        auto repeat = [this](std::uint8_t scan_code) {
            return [this, scan_code](Editor&, std::uint8_t, ScreenPos) {
                hold_repeat(scan_code);
                return action::NONE;
            };
        };
        table_.push_back(HotspotItem{FIRST_ROW, FIRST_ROW, BAR_COL, BAR_COL, 0, repeat(scan::UP)});
        table_.push_back(HotspotItem{LAST_ROW, LAST_ROW, BAR_COL, BAR_COL, 0, repeat(scan::DOWN)});
        table_.push_back(HotspotItem{FIRST_ROW + 1, LAST_ROW - 1, BAR_COL, BAR_COL, 0,
                                     [this](Editor&, std::uint8_t, ScreenPos p) {
                                         // Which side of the thumb is decided at the press.
                                         const int thumb = thumb_row();
                                         if (p.row != thumb) hold_repeat(p.row < thumb ? scan::PGUP : scan::PGDN);
                                         return action::NONE;
                                     }});
        table_.push_back(HotspotItem{INFO_ROW, INFO_ROW, DONE_FIRST_COL, DONE_LAST_COL, 0,
                                     [](Editor& e, std::uint8_t, ScreenPos) {
                                         wait_button_up(e);
                                         return ACT_CLOSE;
                                     }});
        table_.push_back(neutral_hotspot(BOX_TOP, BOX_BOTTOM, BOX_LEFT, BOX_RIGHT));
        table_.push_back(whole_screen_hotspot());
    }

    Editor& ed_;
    ClipText text_;
    HotspotTable table_;
    TextPos view_top_ = 0;        // first character of the top row shown
    TextPos view_next_ = 0;       // where the row after the last row shown begins
    TextPos first_view_next_ = 0; // view_next of the first page; the scroll bar measures from it
    bool first_page_shown_ = false;
};

}  // namespace

bool ClipText::is_line_break(TextPos p) const {
    if (p + 1 >= end) return false;
    // The clipboard is a CR LF text, whatever the documents are.
    return line_break_of(at(p), at(p + 1), false) != 0;
}

TextPos clip_row_end(const ClipText& t, TextPos start) {
    int col = 0;
    TextPos last_blank = NULL_POS;
    TextPos p = start;
    // The clipboard ends at its end position; a 0x1A byte inside it is a
    // control character like any other.
    while (p < t.end) {
        if (t.is_line_break(p)) return p + 2;
        const std::uint8_t b = t.at(p);
        if (b == ' ') {
            last_blank = p;
            ++col;
        } else if (b > 0x20) {
            ++col;
        } else {
            // Shown as a caret and a letter: two cells that must both fit.
            if (col >= CLIP_ROW_WIDTH - 1) return p;
            col += 2;
        }
        ++p;
        if (col >= CLIP_ROW_WIDTH) {
            if (last_blank != NULL_POS && last_blank > start) return last_blank + 1;
            return p;
        }
    }
    return p;
}

TextPos clip_rows_above(const ClipText& t, TextPos top, int n) {
    // The row starts of each line are found forward from the line's start; the
    // last n of those before `top` are kept in a ring, so a long line is read once.
    std::vector<TextPos> ring(std::size_t(n > 0 ? n : 1));
    while (n > 0 && top > t.first) {
        // The start of the line that holds the row above `top`: past the line
        // break that ends just before it, back to the previous one (or the start).
        TextPos line = top;
        if (line >= t.first + 2 && t.is_line_break(line - 2)) line -= 2;
        while (line >= t.first + 2 && !t.is_line_break(line - 2)) --line;
        if (line < t.first + 2) line = t.first;
        std::uint64_t count = 0;
        for (TextPos s = line; s < top;) {
            ring[count % std::uint64_t(n)] = s;
            ++count;
            const TextPos next = clip_row_end(t, s);
            if (next == s) break;
            s = next;
        }
        if (count >= std::uint64_t(n)) return ring[(count - std::uint64_t(n)) % std::uint64_t(n)];
        n -= int(count);
        if (line == top) break;  // no progress is possible (never for a real row start)
        top = line;
    }
    return top;
}

Next cmd_display_clipboard(Editor& ed) {
    ClipboardViewer(ed).run();
    return Next::RefreshAndLoop;
}

}  // namespace tdx
