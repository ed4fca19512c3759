// The Setup dialog. It edits the live settings, so most changes are in force
// at once; a copy taken when it opens is what Cancel restores.
#include "config/setup_dialog.h"

#include <array>
#include <string>
#include <string_view>

#include "config/config_file.h"
#include "files/document_io.h"
#include "screen/screen_output.h"
#include "screen/window_render.h"
#include "editor/editor.h"
#include "ui/keyboard.h"
#include "ui/dialog.h"
#include "screen/display_modes.h"

namespace tdx {

namespace {

// Box: columns 2 to 76, rows 7 to 15, the rule on row 13.
constexpr BoxSpec SETUP_BOX{3, 72, 13, 6};
constexpr int BOX_TOP = 7;
constexpr int BOX_BOTTOM = 15;
constexpr int BOX_LEFT = 2;
constexpr int BOX_RIGHT = 76;
// Both columns fill rows 8 to 12, just above the rule on row 13. label_pos() and the mouse
// handlers derive a field's number or row from this same base.
constexpr int FIRST_FIELD_ROW = 8;
constexpr int LEFT_LABEL_COL = 4;
constexpr int LEFT_CLICK_LAST = 31;
constexpr int RIGHT_LABEL_COL = 36;
constexpr int RIGHT_CLICK_LAST = 74;
// Column 4 plus the 25 characters of the field 1 label without its underscore. If the label's
// length changes, this must change with it, and so must LEFT_CLICK_LAST, the last of the three
// entry cells (29 to 31).
constexpr int TAB_VALUE_COL = 29;
constexpr int BUTTON_ROW = 14;
constexpr int BUTTON_COL = 10;
constexpr int HELP_MARK_COL = 73;

// Keeps the right column starting at field 6, so that row and column follow from the number by
// plain arithmetic; it is neither drawn nor selectable.
constexpr int EMPTY_SLOT = 5;
constexpr int FIELD_COUNT = 10;
// In the order of BUTTONS, and 9 above the buttons' focus numbers: Save has focus 4 and action 13.
// Enter and the button hotspots rely on that difference.
constexpr int ACT_OK = 11, ACT_RESTORE = 12, ACT_SAVE = 13, ACT_CANCEL = 14;
constexpr int ACT_TAB = 15, ACT_SHIFT_TAB = 16, ACT_ENTER = 17, ACT_ESC = 18;
// The position of a letter is its field or action number; 0xFF holds the
// place of the empty slot.
const HotkeyString HOTKEYS = std::string("TBVP") + char(NO_HOTKEY) + "DZWIFORSC\x09\x0F\x0D\x1B";

constexpr std::array<std::string_view, 4> BUTTONS = {"_OK", "Restore _Defaults", "_Save Settings", "_Cancel"};
// Button i of BUTTONS has focus number 2 + i. The values 0 (during tab entry) and 1 (after a press
// on a field) mean that no button has the focus.
constexpr std::uint8_t FOCUS_OK = 2;
constexpr std::uint8_t FOCUS_SAVE = 4;
constexpr std::uint8_t FOCUS_LAST = 5;

// Labels of fields 1 to 10 (none for the empty slot 5).
constexpr std::array<std::string_view, FIELD_COUNT> LABELS = {
    "_Tabs [2-10]............. ",
    "_Beep.................... ",
    "Sa_ve Clipboard.......... ",
    "_Paragraph............... ",
    "",
    "_Display Color................. ",
    "Start-up Type Si_ze............ ",
    "_Word Wrap..................... ",
    "Pr_inter Port.................. ",
    "Adjust for Display _Flicker.... ",
};
// Indexed by scheme number, which is the stored colour divided by 10. The names are padded to one
// width because draw_field() writes only the value's own characters, so a shorter name would leave
// the tail of a longer one on screen.
constexpr std::array<std::string_view, 8> SCHEME_VALUES = {"Mono/LCD", "Standard", "Dark    ", "Formal  ",
                                                           "Red     ", "White   ", "Blue    ", "Grey    "};
constexpr std::array<std::string_view, 3> TYPE_SIZE_VALUES = {"Regular ", "Large   ", "43/50   "};
constexpr std::array<std::string_view, 3> WRAP_VALUES = {"Screen  ", "Print   ", "Col. 250"};

std::uint8_t byte(int v) { return static_cast<std::uint8_t>(v); }

// What the dialog can change, taken when it opens.
struct SetupBackup {
    // The member order matters: run() fills the record by position. The margins are absent because
    // nothing in this dialog changes them.
    std::uint8_t tab_width, beep_off, save_clipboard, paragraph_mark, startup_type_size, word_wrap, printer_port,
        flicker_adjust;
    // Both colours are kept, since scheme() may direct a change to either one and Restore Defaults
    // clears both.
    std::uint16_t display_color, saved_display_color;
};

std::uint8_t toggle_yes_no(std::uint8_t v) { return v == 'Y' ? 'N' : 'Y'; }

// Keys, buttons and mouse handlers share one set of numbers, 1 to 10 for fields and 11 to 18 for
// actions, and act() carries them out. Changes go straight into the editor's settings through s_;
// only the backup remembers the earlier values.
class SetupDialog {
public:
    explicit SetupDialog(Editor& ed) : ed_(ed), s_(ed.settings) {}

    // The backup is taken before the loop starts, so Cancel goes back to the state at opening. The
    // loop is told to end only by OK, Cancel or Esc, whether chosen directly or by Enter on a
    // focused button.
    void run() {
        backup_ = SetupBackup{s_.tab_width,         s_.beep_off,   s_.save_clipboard, s_.paragraph_mark,
                              s_.startup_type_size, s_.word_wrap,  s_.printer_port,   s_.flicker_adjust,
                              s_.display_color,     ed_.screen.saved_display_color};
        DialogState& d = ed_.dialog;
        d.help_topic = help_topic_of('U', 'S');
        d.hotkey_string = HOTKEYS;
        build_hotspots();
        d.hotspot_table = &table_;
        DialogLoop loop;
        loop.draw = [this] { draw(); };
        loop.act = [this](int a) { return act(a); };
        run_dialog_loop(ed_, loop);
        // The table is a member of this short-lived object, so the editor must not keep a pointer
        // to it after the run.
        d.hotspot_table = nullptr;
    }

private:
    Editor& ed_;
    Settings& s_;
    SetupBackup backup_{};
    // 0 when no field is highlighted. Mouse presses set it; a field's hotkey acts without
    // selecting the field.
    int selected_field_ = 0;
    HotspotTable table_;

    bool large_type_shown() const { return ed_.screen.screen_mode == VIDEO_MODE_GRAPHICS; }
    // The scheme the field shows and changes: the user's, which waits aside
    // while large type shows scheme 0.
    std::uint16_t& scheme() { return large_type_shown() ? ed_.screen.saved_display_color : s_.display_color; }

    // ---- drawing ---------------------------------------------------------------------
    void draw() {
        // The windows behind are redrawn first because a new scheme or word wrap changes them too,
        // and the box then goes on top. A full redraw also drops the field selection and puts the
        // focus back on OK.
        redraw_windows(ed_);
        ed_.screen.current_role = ColorRole::Box;
        ed_.screen.box.help_mark = true;
        draw_dialog_box(ed_, SETUP_BOX, BoxStyle::Double, BOX_TOP, 0);
        draw_title(ed_, "_Setup...");
        layout_defaults(ed_);
        DialogState& d = ed_.dialog;
        d.content_left = byte(BUTTON_COL);
        d.button_role_normal = ColorRole::Box;
        d.button_role_focused = ColorRole::Selected;
        d.focus = FOCUS_OK;
        selected_field_ = 0;
        draw_buttons(ed_, BUTTONS);
        for (int f = 1; f <= FIELD_COUNT; ++f) draw_field(f);
        wait_button_up(ed_);
    }

    // Field 7 is above 5, so it goes to the right column at 36, on row 8 + 6 % 5 = 9.
    static ScreenPos label_pos(int field) {
        const bool left = field <= EMPTY_SLOT;
        return ScreenPos{byte(FIRST_FIELD_ROW + (field - 1) % EMPTY_SLOT), byte(left ? LEFT_LABEL_COL : RIGHT_LABEL_COL)};
    }

    // Out-of-range numbers fall back to a valid entry instead of indexing past a table. The two
    // blanks after the tab width matter: "8" with them covers all three entry cells, wiping out a
    // former "10".
    std::string value_text(int field) {
        switch (field) {
        case 1: return format_decimal(s_.tab_width) + "  ";
        case 2: return s_.beep_off == 0x00 ? "On    " : "Off   ";
        case 3: return std::string(1, char(s_.save_clipboard));
        case 4: return std::string(1, char(s_.paragraph_mark));
        case 6: {
            const unsigned n = scheme() / 10;
            return std::string(n < SCHEME_VALUES.size() ? SCHEME_VALUES[n] : SCHEME_VALUES[0]);
        }
        case 7: return std::string(TYPE_SIZE_VALUES[s_.startup_type_size < 3 ? s_.startup_type_size : 0]);
        case 8: return std::string(WRAP_VALUES[s_.word_wrap < 3 ? s_.word_wrap : 0]);
        case 9: return PORT_NAMES[s_.printer_port == 1 ? 0 : 1];
        case 10: return std::string(1, char(s_.flicker_adjust));
        default: return {};
        }
    }

    // The value has no position of its own: it continues where draw_label() left the output, so
    // nothing that moves the output position may come between them.
    void draw_field(int field) {
        if (field == EMPTY_SLOT || field < 1 || field > FIELD_COUNT) return;
        const ColorRole role = field == selected_field_ ? ColorRole::Selected : ColorRole::Box;
        ed_.screen.current_role = role;
        draw_label(ed_, label_pos(field), LABELS[std::size_t(field - 1)]);
        ed_.platform.hide_pointer();
        for (char c : value_text(field)) put_char_role(ed_, role, static_cast<std::uint8_t>(c));
        ed_.platform.show_pointer();
    }

    void set_focus(std::uint8_t f) {
        ed_.dialog.focus = f;
        draw_buttons(ed_, BUTTONS);
    }

    // The new number is stored before the old field is redrawn, because draw_field() picks the
    // colour by comparing with selected_field_; the other order would draw the old field
    // highlighted again.
    void select_field(int field) {
        const int before = selected_field_;
        selected_field_ = field;
        if (before != 0) draw_field(before);
        if (field != 0) draw_field(field);
    }

    // ---- actions -----------------------------------------------------------------------
    void read_tab_width() {
        // The selection is lifted just long enough to draw field 1 in the plain colour, so that
        // only the three entry cells stand out while the number is typed.
        const int was = selected_field_;
        selected_field_ = 0;
        draw_field(1);
        selected_field_ = was;
        set_focus(0);
        // Repeats until the entry is empty, which keeps the old width, or lies in 2 to 10. An
        // entry of 12 beeps and starts over with blank cells; 300 is read as 250 and is refused
        // likewise.
        for (;;) {
            const ScreenPos at{byte(FIRST_FIELD_ROW), byte(TAB_VALUE_COL)};
            for (int i = 0; i < 3; ++i) put_cell(ed_, ScreenPos{at.row, byte(at.col + i)}, ' ', ColorRole::Selected);
            set_output_pos(ed_, at);
            ed_.screen.current_role = ColorRole::Selected;
            const std::string digits = read_number_field(ed_);
            if (digits.empty()) return;
            const std::uint8_t v = parse_decimal(digits);
            if (v >= 2 && v <= 10) {
                s_.tab_width = v;
                return;
            }
            beep(ed_);
        }
    }

    // The platform holds its own flag, so this must follow any change to beep_off, as it does
    // after the toggle, Restore Defaults and Cancel.
    void apply_beep() { ed_.platform.beeps_silenced = s_.beep_off == 0xFF; }

    // Most fields change their value and share the ending that redraws one field and focuses OK.
    // Scheme and word wrap affect the whole screen, so they return early after draw(), which
    // resets the focus itself.
    LoopStep field_action(int field) {
        switch (field) {
        case 1: read_tab_width(); break;
        case 2:
            s_.beep_off = s_.beep_off == 0x00 ? 0xFF : 0x00;
            apply_beep();
            break;
        case 3: s_.save_clipboard = toggle_yes_no(s_.save_clipboard); break;
        case 4:
            // The cycle is 0x20, 0x14, 0x11 and back to 0x20, the same three values apply_config()
            // accepts from the file.
            s_.paragraph_mark = s_.paragraph_mark == 0x14 ? 0x11 : s_.paragraph_mark == 0x11 ? 0x20 : 0x14;
            break;
        case 6: {
            std::uint16_t& c = scheme();
            // 60 goes on to 70, as 70 is below 71; from 70 the sum is 80 and the scheme wraps to
            // 0. The result stays within the multiples of 10 that the file reader accepts.
            c = std::uint16_t(c + 10 >= 71 ? 0 : c + 10);
            draw();
            return LoopStep::Continue;
        }
        case 7:
            // In force at the next start-up only.
            s_.startup_type_size = byte(s_.startup_type_size >= 2 ? 0 : s_.startup_type_size + 1);
            break;
        case 8:
            s_.word_wrap = byte(s_.word_wrap >= 2 ? 0 : s_.word_wrap + 1);
            // Must come before draw(), which shows the windows' text again.
            rewrap_windows(ed_);
            draw();
            return LoopStep::Continue;
        case 9:
            // Ports 3 to 5 (only from the file) show as LPT2 and step down by one.
            s_.printer_port = byte(s_.printer_port - 1 == 0 ? 2 : s_.printer_port - 1);
            break;
        case 10: s_.flicker_adjust = toggle_yes_no(s_.flicker_adjust); break;
        default: return LoopStep::Continue;
        }
        // For field 1 this also replaces the highlighted entry cells, and the next line returns
        // the focus that read_tab_width() took from the buttons.
        draw_field(field);
        set_focus(FOCUS_OK);
        return LoopStep::Continue;
    }

    // Changes the live settings only: the file is untouched until Save, the margins stay as they
    // are, and Cancel can still bring back the values from the opening.
    void restore_defaults() {
        s_.tab_width = 8;
        s_.display_color = 0;
        ed_.screen.saved_display_color = 0;
        s_.beep_off = 0x00;
        s_.startup_type_size = 0;
        s_.paragraph_mark = 0x20;
        s_.save_clipboard = 'N';
        s_.flicker_adjust = 'N';
        s_.printer_port = 1;
        apply_beep();
        if (s_.word_wrap != 0) {
            s_.word_wrap = 0;
            rewrap_windows(ed_);
        }
        draw();
    }

    // The settings go into the configuration image first, because write_config() writes the image;
    // if the image is still empty, it is built there instead. The dialog stays open, and a later
    // Cancel restores the live settings but not the image or the saved file.
    void save_settings() {
        set_focus(FOCUS_SAVE);
        store_general_settings(ed_);
        show_saving(ed_);
        if (write_config(ed_, write_support_file)) {
            set_focus(FOCUS_OK);
        } else {
            draw();
        }
    }

    void cancel() {
        // Read before the restore overwrites it, so that the windows are wrapped again only when
        // the mode really differs from the one at opening.
        const std::uint8_t wrap_now = s_.word_wrap;
        s_.tab_width = backup_.tab_width;
        s_.beep_off = backup_.beep_off;
        s_.save_clipboard = backup_.save_clipboard;
        s_.paragraph_mark = backup_.paragraph_mark;
        s_.startup_type_size = backup_.startup_type_size;
        s_.word_wrap = backup_.word_wrap;
        s_.printer_port = backup_.printer_port;
        s_.flicker_adjust = backup_.flicker_adjust;
        s_.display_color = backup_.display_color;
        ed_.screen.saved_display_color = backup_.saved_display_color;
        apply_beep();
        if (s_.word_wrap != wrap_now) rewrap_windows(ed_);
    }

    LoopStep act(int a) {
        if (a >= 1 && a <= FIELD_COUNT) return field_action(a);
        switch (a) {
        case ACT_OK: return LoopStep::End;
        case ACT_RESTORE: restore_defaults(); return LoopStep::Continue;
        case ACT_SAVE: save_settings(); return LoopStep::Continue;
        case ACT_CANCEL:
        case ACT_ESC: cancel(); return LoopStep::End;
        // Moves one button on and wraps from Cancel to OK; a focus of 0 or 1, on no button, also
        // goes to OK.
        case ACT_TAB: set_focus(byte(ed_.dialog.focus >= FOCUS_LAST || ed_.dialog.focus < FOCUS_OK ? FOCUS_OK
                                                                                                  : ed_.dialog.focus + 1));
            return LoopStep::Continue;
        // Goes the other way: from OK, or from no button at all, to Cancel.
        case ACT_SHIFT_TAB: set_focus(byte(ed_.dialog.focus <= FOCUS_OK ? FOCUS_LAST : ed_.dialog.focus - 1));
            return LoopStep::Continue;
        // Focus 3 gives 3 + 9 = 12, Restore Defaults. The nested call can only receive 11 to 14,
        // so it never reaches this case again.
        case ACT_ENTER:
            // Only a focused button acts: with the focus on a field (after a
            // click or a tab entry) Enter does nothing.
            if (ed_.dialog.focus >= FOCUS_OK && ed_.dialog.focus <= FOCUS_LAST) return act(ed_.dialog.focus + 9);
            return LoopStep::Continue;
        default: return LoopStep::Continue;
        }
    }

    // ---- mouse -------------------------------------------------------------------------
    int field_press(int field) {
        // The left click area spans all five rows, so a press on row 12 arrives here as the empty
        // slot and counts as a press on the bare box.
        if (field == EMPTY_SLOT) return box_press();
        set_focus(1);
        select_field(field);
        wait_button_up(ed_);
        return field;
    }

    // A press beside the fields drops the selection and gives OK the focus back; with nothing
    // selected, the focus stays on the button that had it.
    int box_press() {
        if (selected_field_ != 0) {
            select_field(0);
            set_focus(FOCUS_OK);
        }
        wait_button_up(ed_);
        return action::NONE;
    }

    // The box's rectangle overlaps the field areas and the help mark, so it and the whole-screen
    // entry belong after them.
    void build_hotspots() {
        table_.clear();
        const std::uint8_t first_row = byte(FIRST_FIELD_ROW);
        const std::uint8_t last_row = byte(FIRST_FIELD_ROW + 4);
        // The row gives the field: row 8 is field 1 and row 10 is field 3. In the right column the
        // same rows count from 6, so row 12 is field 10.
        table_.push_back(HotspotItem{first_row, last_row, byte(LEFT_LABEL_COL), byte(LEFT_CLICK_LAST), 0,
                                     [this](Editor&, std::uint8_t, ScreenPos p) {
                                         return field_press(p.row - FIRST_FIELD_ROW + 1);
                                     }});
        table_.push_back(HotspotItem{first_row, last_row, byte(RIGHT_LABEL_COL), byte(RIGHT_CLICK_LAST), 0,
                                     [this](Editor&, std::uint8_t, ScreenPos p) {
                                         return field_press(p.row - FIRST_FIELD_ROW + 6);
                                     }});
        const std::vector<ButtonSpan> spans = button_spans(BUTTON_COL, BUTTONS);
        // Holds its own copy of the spans, because the handlers are called after this function has
        // returned. It gives the focus number of the button under a position, or 0 when there is
        // none.
        auto button_at = [spans](ScreenPos c) {
            if (c.row != BUTTON_ROW) return 0;
            for (std::size_t j = 0; j < spans.size(); ++j)
                if (c.col >= spans[j].first_col && c.col <= spans[j].last_col) return int(FOCUS_OK + j);
            return 0;
        };
        for (std::size_t i = 0; i < spans.size(); ++i)
            table_.push_back(HotspotItem{byte(BUTTON_ROW), byte(BUTTON_ROW), byte(spans[i].first_col),
                                         byte(spans[i].last_col), byte(FOCUS_OK + int(i)),
                                         [this, button_at](Editor&, std::uint8_t code, ScreenPos) {
                                             select_field(0);
                                             if (ed_.dialog.focus != code) set_focus(code);
                                             const int acts = track_button_press(ed_, BUTTONS, FOCUS_OK, button_at,
                                                                                 ReleaseRule::FocusedActs);
                                             // Zero means that no button acts; otherwise the focus
                                             // number becomes an action number just as for Enter,
                                             // 5 giving 14 for Cancel.
                                             return acts == 0 ? action::NONE : acts + 9;
                                         }});
        table_.push_back(HotspotItem{byte(BOX_TOP), byte(BOX_TOP), byte(HELP_MARK_COL), byte(HELP_MARK_COL), 0,
                                     [](Editor&, std::uint8_t, ScreenPos) { return action::HELP; }});
        table_.push_back(HotspotItem{byte(BOX_TOP), byte(BOX_BOTTOM), byte(BOX_LEFT), byte(BOX_RIGHT), 0,
                                     [this](Editor&, std::uint8_t, ScreenPos) { return box_press(); }});
        table_.push_back(whole_screen_hotspot());
    }
};

}  // namespace

// A new object for each opening gives a fresh backup and hotspot table. The result is the same
// whether the dialog was confirmed or cancelled.
Next setup_dialog(Editor& ed) {
    SetupDialog(ed).run();
    return Next::RefreshAndLoop;
}

}  // namespace tdx
