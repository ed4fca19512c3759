// Set Margins: the six page-layout fields with the net characters per line and
// net lines per page shown as they are typed, Restore Defaults, Save into
// TANDRIX.CFG, and Cancel back to the values of the last (re)start.
#include <array>
#include <string>
#include <string_view>

#include "config/config_file.h"
#include "files/document_io.h"
#include "print/print.h"
#include "screen/row_layout.h"
#include "screen/screen_output.h"
#include "screen/window_render.h"
#include "editor/editor.h"
#include "ui/keyboard.h"
#include "editor/loop.h"
#include "ui/dialog.h"
#include "ui/message_box.h"

namespace tdx {

namespace {

// The underscore in a label stands before its hot letter. The order of FIELDS is that of
// layout_field(1) to layout_field(6) and of the field letters in HOTKEYS; all three must stay in
// step.
struct FieldPlace {
    std::string_view label;
    std::uint8_t row;
    std::uint8_t label_col;
    std::uint8_t value_col;  // first of the three value cells
};
constexpr std::array<FieldPlace, 6> FIELDS = {{
    {"_Left Margin", 8, 17, 35},
    {"_Right Margin", 9, 17, 35},
    {"_Width Of Page", 10, 17, 35},
    {"_Top Margin", 8, 42, 60},
    {"_Bottom Margin", 9, 42, 60},
    {"Pa_ge Length", 10, 42, 60},
}};
constexpr std::array<std::string_view, 4> BUTTONS = {"_OK", "Restore _Defaults", "_Save", "_Cancel"};

// Button hot letters (positions 1, 2, 3 and 5), the field letters (6 to 11),
// then Tab, Shift+Tab, Enter, Esc.
constexpr std::string_view HOTKEYS = "ODS\xFF" "CLRWTBG\x09\x0F\x0D\x1B";
// Positions in HOTKEYS count from 1: O is 1, C is 5, L is 6 and G is 11. The literal is split
// after \xFF because a C right behind it would be read as another hex digit.
constexpr int KEY_FIRST_FIELD = 6, KEY_TAB = 12, KEY_SHIFT_TAB = 13, KEY_ENTER = 14, KEY_ESC = 15;
// Hot-spot codes beyond the hot-key positions.
constexpr int CLICK_BUTTON = 0x200;  // + the button's focus number
// A click on field 3 arrives as 0x303 and one on Cancel as 0x205, so clicks cannot be mistaken for
// hot-key positions.
constexpr int CLICK_FIELD = 0x300;   // + the field number
constexpr int CLICK_BOX = 0x400;

// A button's focus number is its index in BUTTONS plus 2; 1 stands for no button.
constexpr std::uint8_t FOCUS_OK = 2, FOCUS_DEFAULTS = 3, FOCUS_SAVE = 4, FOCUS_CANCEL = 5;
constexpr std::uint16_t HELP_TOPIC = help_topic_of('U', 'M');
const BoxSpec BOX{14, 51, 13, 6};  // columns 13-66, rows 7-15, a rule on row 13

using LayoutBackup = std::array<std::uint8_t, 7>;

// Edits go straight into the editor's settings, so OK has nothing to store and Cancel has to copy
// the backup back. The net values are worked out again after a change and decide whether OK and
// Save are accepted.
class MarginsDialog {
public:
    explicit MarginsDialog(Editor& ed) : ed_(ed) {}

    void run() {
        DialogState& d = ed_.dialog;
        // The dialog state belongs to the editor. Putting this copy back at the end also removes
        // the pointer to table_, which does not outlive this object.
        const DialogState saved = d;
        d.hotkey_string = std::string(HOTKEYS);
        d.help_topic = HELP_TOPIC;
        d.button_role_normal = ColorRole::Box;
        d.button_role_focused = ColorRole::Selected;
        build_hotspots();
        d.hotspot_table = &table_;
        // Read before the loop can change a margin, to be compared with the width afterwards.
        const std::uint8_t wrap_before = wrap_width_for(ed_, ed_.doc());
        take_backup();
        DialogLoop loop;
        loop.draw = [this] { draw(); };  // also after help: the backup stays
        loop.act = [this](int a) { return act(a); };
        run_dialog_loop(ed_, loop);
        d = saved;
        // New margins may move the wrap column of a window that wraps at the print width.
        if (ed_.doc().video_mode != VIDEO_MODE_GRAPHICS && ed_.settings.word_wrap != 0 &&
            wrap_width_for(ed_, ed_.doc()) != wrap_before)
            relayout_window(ed_);
    }

private:
    // Seven fields are kept although the dialog shows six: Cancel puts the seventh back too, while
    // Restore Defaults leaves it alone.
    void take_backup() {
        for (int n = 1; n <= 7; ++n) backup_[std::size_t(n - 1)] = ed_.settings.layout_field(n);
    }
    void restore_backup() {
        for (int n = 1; n <= 7; ++n) ed_.settings.layout_field(n) = backup_[std::size_t(n - 1)];
    }

    // Steps 2 to 5 of opening: the box, the fields, the net values, the buttons.
    void draw() {
        redraw_windows(ed_);
        BoxRect& b = ed_.screen.box;
        ed_.screen.current_role = ColorRole::Box;
        b.help_mark = true;
        draw_dialog_box(ed_, BOX, BoxStyle::Double, 7, 0);  // not moved in a split screen
        ed_.screen.current_role = ColorRole::Box;
        draw_title(ed_, "Set _Margins...");
        layout_defaults(ed_);
        // Row 14 and column 15 must agree with the button spots in build_hotspots(), or clicks
        // would miss the buttons.
        ed_.dialog.button_row = 14;
        ed_.dialog.content_left = 15;
        // Cleared before the fields are drawn, since draw_field() picks its colours from it.
        selected_ = 0;
        for (int n = 1; n <= 6; ++n) draw_field(n);
        wait_button_up(ed_);
        ed_.dialog.focus = FOCUS_OK;
        draw_net_values();
        draw_buttons(ed_, BUTTONS, FOCUS_OK);
    }

    void draw_field(int n) {
        const FieldPlace& f = FIELDS[std::size_t(n - 1)];
        const ColorRole role = n == selected_ ? ColorRole::Selected : ColorRole::Box;
        ed_.screen.current_role = role;
        draw_label(ed_, ScreenPos{f.row, f.label_col}, f.label);
        ed_.screen.current_role = role;
        // Fills the gap between label and value, up to column 34 for the left margin, so that a
        // highlighted field is one unbroken bar. The limit then returns to 79, or later clears
        // would stop short.
        ed_.screen.clear_limit_col = std::uint8_t(f.value_col - 1);
        if (ed_.screen.output_pos.col < f.value_col) clear_to_column(ed_);
        ed_.screen.clear_limit_col = 79;
        put_value(f.row, f.value_col, ed_.settings.layout_field(n), role, false);
    }

    void put_value(std::uint8_t row, std::uint8_t col, int value, ColorRole role, bool unknown) {
        std::string s = unknown ? std::string("???") : format_decimal(std::uint32_t(value));
        // Padding to three cells wipes a longer earlier value: 66 after 132 is written with a
        // leading blank.
        if (s.size() < 3) s = std::string(3 - s.size(), ' ') + s;
        ed_.screen.current_role = role;
        put_string_at(ed_, ScreenPos{row, col}, s);
    }

    // The net values, in signed arithmetic: a step that gives 0 or less shows "???".
    void draw_net_values() {
        const Settings& s = ed_.settings;
        illegal_ = false;
        int chars = int(s.page_width) - int(s.left_margin);
        if (chars > 0) chars -= int(s.right_margin);
        const bool bad_chars = chars <= 0;
        int lines = int(s.page_length) - int(s.top_margin);
        if (lines > 0) lines -= int(s.bottom_margin);
        const bool bad_lines = lines <= 0;
        illegal_ = bad_chars || bad_lines;
        ed_.screen.current_role = ColorRole::Box;
        put_string_at(ed_, ScreenPos{12, 17}, "Net Chars/Line");
        put_value(12, 35, chars, ColorRole::Box, bad_chars);
        put_string_at(ed_, ScreenPos{12, 42}, "Net Lines/Page");
        put_value(12, 60, lines, ColorRole::Box, bad_lines);
    }

    void set_focus(std::uint8_t focus) {
        ed_.dialog.focus = focus;
        draw_buttons(ed_, BUTTONS, FOCUS_OK);
    }

    void edit_field(int n) {
        draw_field(n);
        const FieldPlace& f = FIELDS[std::size_t(n - 1)];
        for (int i = 0; i < 3; ++i) put_cell(ed_, ScreenPos{f.row, std::uint8_t(f.value_col + i)}, ' ', ColorRole::Selected);
        ed_.screen.current_role = ColorRole::Selected;
        set_output_pos(ed_, ScreenPos{f.row, f.value_col});
        const std::string digits = read_number_field(ed_);
        // An empty entry keeps the old value. A number takes effect in the settings at once,
        // before OK is pressed.
        if (!digits.empty()) ed_.settings.layout_field(n) = parse_decimal(digits);
        draw_field(n);
        ed_.dialog.focus = FOCUS_OK;
        draw_net_values();
        draw_buttons(ed_, BUTTONS, FOCUS_OK);
    }

    // "Illegal margin settings.", then the dialog starts again as the values stand.
    LoopStep refuse() {
        dos_error_notice(ed_, MSG_ILLEGAL_MARGINS);
        restart();
        return LoopStep::Continue;
    }
    // The backup is taken again before drawing, so Cancel after Restore Defaults returns to the
    // defaults, not to the values at opening.
    void restart() {
        take_backup();
        draw();
    }

    LoopStep press_button(std::uint8_t focus) {
        set_focus(focus);
        switch (focus) {
        case FOCUS_OK:
            if (illegal_) return refuse();
            return LoopStep::End;
        case FOCUS_DEFAULTS:
            for (int n = 1; n <= 6; ++n) ed_.settings.layout_field(n) = MARGIN_DEFAULTS[std::size_t(n - 1)];
            restart();
            return LoopStep::Continue;
        case FOCUS_SAVE: {
            // Tested before anything is written, so a layout with no room for text does not reach
            // the configuration file.
            if (illegal_) return refuse();
            store_format_line(ed_);
            show_saving(ed_);
            if (write_config(ed_, write_support_file)) {
                // After a successful save the dialog stays open with its old backup: a later
                // Cancel still sets the values of the last (re)start in memory.
                ed_.dialog.focus = FOCUS_OK;
                draw_net_values();
                draw_buttons(ed_, BUTTONS, FOCUS_OK);
            } else {
                restart();
            }
            return LoopStep::Continue;
        }
        default:
            restore_backup();
            return LoopStep::End;
        }
    }

    LoopStep act(int a) {
        if (a >= CLICK_FIELD && a < CLICK_BOX) {
            const int n = a - CLICK_FIELD;
            const int previous = selected_;
            ed_.dialog.focus = 1;  // no button has the focus
            draw_buttons(ed_, BUTTONS, FOCUS_OK);
            // Changed before either field is drawn, so that the old one loses the highlight and
            // the new one gets it.
            selected_ = n;
            if (previous && previous != n) draw_field(previous);
            edit_field(n);
            return LoopStep::Continue;
        }
        if (a == CLICK_BOX) {
            if (selected_) {
                const int previous = selected_;
                selected_ = 0;
                draw_field(previous);
                set_focus(FOCUS_OK);
            }
            return LoopStep::Continue;
        }
        if (a > CLICK_BUTTON && a < CLICK_FIELD) return press_button(std::uint8_t(a - CLICK_BUTTON));
        switch (a) {
        case 1: return press_button(FOCUS_OK);
        case 2: return press_button(FOCUS_DEFAULTS);
        case 3: return press_button(FOCUS_SAVE);
        case 5: return press_button(FOCUS_CANCEL);
        case KEY_TAB:
            // Tab runs 2, 3, 4, 5 and back to 2; Shift+Tab runs the other way, from 2 to 5.
            set_focus(ed_.dialog.focus >= FOCUS_CANCEL ? FOCUS_OK : std::uint8_t(ed_.dialog.focus + 1));
            return LoopStep::Continue;
        case KEY_SHIFT_TAB:
            set_focus(ed_.dialog.focus <= FOCUS_OK ? FOCUS_CANCEL : std::uint8_t(ed_.dialog.focus - 1));
            return LoopStep::Continue;
        case KEY_ENTER:
            // With no button focused (1), Enter counts as OK.
            return press_button(ed_.dialog.focus < FOCUS_OK ? FOCUS_OK : ed_.dialog.focus);
        case KEY_ESC:
            return press_button(FOCUS_CANCEL);
        default:
            break;
        }
        // W is position 8, so it opens field 8 - 6 + 1 = 3, the page width. Position 4 matches
        // nothing and is ignored. A field opened by its letter leaves selected_ as it was.
        if (a >= KEY_FIRST_FIELD && a < KEY_FIRST_FIELD + 6) edit_field(a - KEY_FIRST_FIELD + 1);
        return LoopStep::Continue;
    }

    // The spots go from narrow to wide: fields, buttons and help mark, then the box that encloses
    // them, then the whole screen. Keep a new spot ahead of the areas that cover it.
    void build_hotspots() {
        table_.clear();
        auto field_spot = [](std::uint8_t row, std::uint8_t first, std::uint8_t last, int n) {
            return HotspotItem{row, row, first, last, std::uint8_t(n),
                               [](Editor& ed, std::uint8_t code, ScreenPos) {
                                   wait_button_up(ed);  // the entry starts once the button is up
                                   return CLICK_FIELD + code;
                               }};
        };
        // A turn adds one row: fields 1 and 4 on row 8, 2 and 5 on row 9, 3 and 6 on row 10. A
        // spot runs from the label to the last value cell, 35 + 2 = 37 or 60 + 2 = 62.
        for (int i = 0; i < 3; ++i) {
            table_.push_back(field_spot(std::uint8_t(8 + i), 17, 37, 1 + i));
            table_.push_back(field_spot(std::uint8_t(8 + i), 42, 62, 4 + i));
        }
        const std::vector<ButtonSpan> spans = button_spans(15, BUTTONS);
        // The fourth button, i = 3, gets code 2 + 3 = 5; its click returns 0x205, which act()
        // turns back into FOCUS_CANCEL.
        for (std::size_t i = 0; i < spans.size(); ++i)
            table_.push_back(HotspotItem{14, 14, std::uint8_t(spans[i].first_col), std::uint8_t(spans[i].last_col),
                                         std::uint8_t(FOCUS_OK + i),
                                         [](Editor& ed, std::uint8_t code, ScreenPos) {
                                             // The press acts once the button is up.
                                             wait_button_up(ed);
                                             return CLICK_BUTTON + code;
                                         }});
        table_.push_back(HotspotItem{7, 7, 63, 63, 0, [](Editor&, std::uint8_t, ScreenPos) { return action::HELP; }});
        table_.push_back(HotspotItem{7, 15, 13, 66, 0, [](Editor&, std::uint8_t, ScreenPos) { return CLICK_BOX; }});
        table_.push_back(whole_screen_hotspot());
    }

    Editor& ed_;
    LayoutBackup backup_{};
    HotspotTable table_;
    int selected_ = 0;
    bool illegal_ = false;
};

}  // namespace

Next margins_dialog(Editor& ed) {
    // The temporary object lives until run() returns, which the loop's callbacks need because they
    // capture its address.
    MarginsDialog(ed).run();
    return Next::RefreshAndLoop;
}

}  // namespace tdx
