// The dialog of Find and Change: one or two text fields, the hint and a row of
// buttons, shifted down with the window when file 2 is current in a split screen.
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "screen/screen_output.h"
#include "screen/window_render.h"
#include "search/search.h"
#include "editor/editor.h"
#include "ui/keyboard.h"
#include "ui/dialog.h"
#include "ui/text_field.h"

namespace tdx {

namespace {

constexpr std::string_view FIND_TITLE = "_Find...            Ctrl+F";
constexpr std::string_view CHANGE_TITLE = "_Change...          Ctrl+C";
constexpr std::string_view FIND_LABEL = "  _Find: ";
constexpr std::string_view CHANGE_LABEL = "C_hange: ";
constexpr std::array<std::string_view, 2> FIND_BUTTONS = {"_OK", "_Cancel"};
constexpr std::array<std::string_view, 3> CHANGE_BUTTONS = {"_All", "_Verify", "_Cancel"};

// Hot letters by element (0xFF for none), then Tab, Shift+Tab, Enter, Esc.
constexpr std::string_view FIND_HOTKEYS = "F\xFF\xFF" "OC\x09\x0F\x0D\x1B";
constexpr std::string_view CHANGE_HOTKEYS = "FHAVC\x09\x0F\x0D\x1B";
// 1-based positions in the hot-key strings.
constexpr int KEY_TAB = 6, KEY_SHIFT_TAB = 7, KEY_ENTER = 8, KEY_ESC = 9;

constexpr std::uint16_t FIND_HELP_TOPIC = help_topic_of('S', 'F');
constexpr std::uint16_t CHANGE_HELP_TOPIC = help_topic_of('S', 'C');

constexpr int NOMINAL_TOP = 2;
constexpr std::uint8_t LABEL_COL = 11;
constexpr std::uint8_t FIELD_COL = TEXT_FIELD_COLUMN;
// A press on these columns of a field's row starts editing it.
constexpr std::uint8_t FIELD_CLICK_FIRST = 12, FIELD_CLICK_LAST = 68;
constexpr std::uint8_t HELP_MARK_ROW = 2, HELP_MARK_COL = 67;
// Hot-spot codes above the hot-key positions: a button that acts.
constexpr int MOUSE_ACT_BUTTON = 0x200;

std::uint8_t byte(int v) {
    return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 0xFF ? 0xFF : v));
}

// What the dialog does after a key or a press.
struct Step {
    enum class Kind : std::uint8_t { None, Help, GoTo, Act, NextElement, PreviousElement, Cancel };
    Kind kind = Kind::None;
    std::uint8_t element = 0;
};

class SearchDialog {
public:
    SearchDialog(Editor& ed, SearchMode mode) : ed_(ed), mode_(mode) {}

    bool run() {
        DialogState& d = ed_.dialog;
        // The dialog's result and its own layout stay for the commands that
        // write into its box; the rest goes back as it was.
        const DialogStateScope scope(d, dialog_part::ALL & ~(dialog_part::FOCUS | dialog_part::LAYOUT));
        d.hotkey_string = std::string(change() ? CHANGE_HOTKEYS : FIND_HOTKEYS);
        d.help_topic = change() ? CHANGE_HELP_TOPIC : FIND_HELP_TOPIC;
        d.button_role_normal = ColorRole::Box;
        d.button_role_focused = ColorRole::Selected;
        build_hotspots();
        d.hotspot_table = &table_;
        // After help the dialog starts again; the fields keep what was typed.
        d.dialog_restart = [this] {
            draw();
            element_ = search_element::FIND_FIELD;
        };
        element_ = search_element::FIND_FIELD;
        match_search_strings_to_document(ed_);
        draw();
        return loop();
    }

private:
    bool change() const { return mode_ == SearchMode::Change; }
    std::span<const std::string_view> buttons() const {
        if (change()) return CHANGE_BUTTONS;
        return FIND_BUTTONS;
    }
    int first_button() const { return change() ? search_element::ALL : search_element::OK; }
    int first_button_col() const { return change() ? 24 : 31; }
    int shift() const { return window_offset(ed_); }
    std::uint8_t field_row(std::uint8_t element) const { return byte(3 + element + shift()); }
    std::string& field_text(std::uint8_t element) {
        return element == search_element::FIND_FIELD ? ed_.search.find_string : ed_.search.change_string;
    }
    static bool is_field(std::uint8_t element) { return element <= search_element::CHANGE_FIELD; }

    // The focus order: Find 0, 3, 4; Change 0, 1, 2, 3, 4.
    std::uint8_t next_element(std::uint8_t e) const {
        if (!change()) return e == search_element::FIND_FIELD ? search_element::OK
                              : e == search_element::OK       ? search_element::CANCEL
                                                              : search_element::FIND_FIELD;
        return e >= search_element::CANCEL ? search_element::FIND_FIELD : std::uint8_t(e + 1);
    }
    std::uint8_t previous_element(std::uint8_t e) const {
        if (!change()) return e == search_element::FIND_FIELD ? search_element::CANCEL
                              : e == search_element::CANCEL   ? search_element::OK
                                                              : search_element::FIND_FIELD;
        return e == search_element::FIND_FIELD ? search_element::CANCEL : std::uint8_t(e - 1);
    }

    void draw() {
        BoxRect& b = ed_.screen.box;
        DialogState& d = ed_.dialog;
        ed_.screen.current_role = ColorRole::Box;
        b.help_mark = true;
        const BoxSpec box_spec = change() ? BoxSpec{10, 59, 6, 3} : BoxSpec{10, 59, 5, 2};
        draw_dialog_box(ed_, box_spec, BoxStyle::Double, NOMINAL_TOP, shift());
        ed_.screen.current_role = ColorRole::Box;
        draw_title(ed_, change() ? CHANGE_TITLE : FIND_TITLE);
        layout_defaults(ed_);
        ed_.screen.current_role = ColorRole::Box;
        draw_hint(ed_);
        // The hint takes the row above the bottom edge; the buttons go above it.
        --d.button_row;
        --b.box_bottom;
        d.content_left = byte(first_button_col());
        ed_.screen.current_role = ColorRole::Box;
        draw_label(ed_, ScreenPos{field_row(0), LABEL_COL}, FIND_LABEL);
        if (change()) draw_label(ed_, ScreenPos{field_row(1), LABEL_COL}, CHANGE_LABEL);
        draw_fields();
        draw_buttons(ed_, buttons(), first_button());
    }

    void draw_fields() {
        show_field(search_element::FIND_FIELD);
        if (change()) show_field(search_element::CHANGE_FIELD);
    }

    // A field not being edited: its text in role 0, the rest cleared.
    void show_field(std::uint8_t element) {
        ed_.screen.current_role = ColorRole::Box;
        const ScreenPos at{field_row(element), FIELD_COL};
        const std::string& text = field_text(element);
        const NameForm form = ed_.doc().utf8 ? name_form(text) : NameForm::CodePage;
        const int used = put_name_text(ed_, at, text, form, ed_.dialog.content_right - FIELD_COL + 1,
                                       ColorRole::Box, ControlShow::Caret);
        set_output_pos(ed_, ScreenPos{at.row, byte(FIELD_COL + used)});
        ed_.screen.clear_limit_col = ed_.dialog.content_right;
        if (ed_.screen.output_pos.col <= ed_.dialog.content_right) clear_to_column(ed_);
        ed_.screen.clear_limit_col = 79;
    }

    // Moves the focus; onto a button, both fields show in role 0 and the
    // buttons mark the focused one.
    void set_focus(std::uint8_t element) {
        element_ = element;
        ed_.dialog.focus = element;
        if (!is_field(element)) draw_fields();
        draw_buttons(ed_, buttons(), first_button());
    }

    void build_hotspots() {
        table_.clear();
        const int row0 = NOMINAL_TOP + 1;
        table_.push_back(HotspotItem{byte(row0), byte(row0), FIELD_CLICK_FIRST, FIELD_CLICK_LAST,
                                     search_element::FIND_FIELD, field_handler()});
        if (change())
            table_.push_back(HotspotItem{byte(row0 + 1), byte(row0 + 1), FIELD_CLICK_FIRST, FIELD_CLICK_LAST,
                                         search_element::CHANGE_FIELD, field_handler()});
        // The buttons' row at the nominal place: the row above the hint.
        const int nominal_button_row = (change() ? 8 : 7) - 2;
        const std::vector<ButtonSpan> spans = button_spans(first_button_col(), buttons());
        for (std::size_t i = 0; i < spans.size(); ++i)
            table_.push_back(HotspotItem{byte(nominal_button_row), byte(nominal_button_row),
                                         byte(spans[i].first_col), byte(spans[i].last_col),
                                         byte(first_button() + int(i)), button_handler()});
        table_.push_back(HotspotItem{HELP_MARK_ROW, HELP_MARK_ROW, HELP_MARK_COL, HELP_MARK_COL, 0,
                                     [](Editor&, std::uint8_t, ScreenPos) { return action::HELP; }});
        table_.push_back(neutral_hotspot(NOMINAL_TOP, change() ? 8 : 7, 9, 70));
        table_.push_back(whole_screen_hotspot());
    }

    HotspotHandler field_handler() {
        return [](Editor& ed, std::uint8_t code, ScreenPos) {
            // Editing starts once the button is up.
            track_mouse(ed, [](ScreenPos) { return true; });
            return int(code) + 1;
        };
    }

    HotspotHandler button_handler() {
        return [this](Editor& ed, std::uint8_t code, ScreenPos) {
            if (ed.dialog.focus != code) set_focus(code);
            const std::vector<ButtonSpan> spans = button_spans(first_button_col(), buttons());
            auto button_at = [this, spans](ScreenPos cell) {
                if (cell.row != ed_.dialog.button_row) return 0;
                for (std::size_t i = 0; i < spans.size(); ++i)
                    if (cell.col >= spans[i].first_col && cell.col <= spans[i].last_col)
                        return first_button() + int(i);
                return 0;
            };
            const int number =
                track_button_press(ed, buttons(), first_button(), button_at, ReleaseRule::FocusedActs);
            element_ = ed.dialog.focus;
            return number == 0 ? action::NONE : MOUSE_ACT_BUTTON + number;
        };
    }

    // The step a hot-spot action stands for.
    Step from_hotspot(int a) {
        if (a == action::HELP) return Step{Step::Kind::Help};
        if (a > MOUSE_ACT_BUTTON) return Step{Step::Kind::Act, byte(a - MOUSE_ACT_BUTTON)};
        if (a >= 1 && a <= 2) return Step{Step::Kind::GoTo, byte(a - 1)};
        return Step{};
    }

    // A button event from the key reader: a press makes the hot spot under the
    // pointer act (a fresh press, so a press outside the box beeps); a release
    // does nothing.
    Step press_step() {
        if (!ed_.platform.mouse_state().left_down) return Step{};
        ed_.dialog.mouse_action = 0;
        const ScreenPos cell = pointer_cell(ed_);
        return from_hotspot(hotspot_dispatch(ed_, cell.row, cell.col));
    }

    Step field_step(const FieldEnd& end) {
        const Key& k = end.key;
        if (k.mouse) return press_step();
        if (k.extended) {
            if (k.code == scan::F1) return Step{Step::Kind::Help};
            if (k.code == 0x0F) return Step{Step::Kind::PreviousElement};
            const int a = end.action != 0 ? end.action : alt_hotkey(ed_, k.code);
            if (a >= 1 && a <= 5) return Step{Step::Kind::GoTo, byte(a - 1)};
            return Step{};
        }
        switch (k.code) {
        case 0x09:
        case 0x0D:  // Enter moves on; it does not start the search
            return Step{Step::Kind::NextElement};
        case 0x1B:
            return Step{Step::Kind::Cancel};
        default:
            return Step{};
        }
    }

    Step button_step(const Key& k) {
        if (k.mouse) return press_step();
        if (k.extended) {
            if (k.code == scan::F1) return Step{Step::Kind::Help};
            if (k.code == 0x0F) return Step{Step::Kind::PreviousElement};
            const int a = alt_hotkey(ed_, k.code);
            if (a >= 1 && a <= 2) return Step{Step::Kind::GoTo, byte(a - 1)};
            if (a >= 3 && a <= 5) return Step{Step::Kind::Act, byte(a - 1)};
            return Step{};
        }
        const int a = hotkey_index(k.code, ed_.dialog.hotkey_string);
        if (a == KEY_TAB) return Step{Step::Kind::NextElement};
        if (a == KEY_SHIFT_TAB) return Step{Step::Kind::PreviousElement};
        if (a == KEY_ENTER) return Step{Step::Kind::Act, element_};
        if (a == KEY_ESC) return Step{Step::Kind::Cancel};
        return Step{};  // printable keys do nothing on a button
    }

    Step next_step() {
        DialogState& d = ed_.dialog;
        d.focus = element_;
        if (is_field(element_)) {
            draw_buttons(ed_, buttons(), first_button());
            const FieldEnd end = edit_text_field(ed_, field_text(element_), field_row(element_),
                                                 ed_.doc().utf8 ? FieldText::Name : FieldText::CodePage);
            show_field(element_);
            return field_step(end);
        }
        // A press held where no hot spot acts waits for the next change below
        // (returning at once would look at the same held button for ever).
        if (const std::optional<int> a = poll_mouse_click(ed_); a && *a != action::NONE) return from_hotspot(*a);
        d.mouse_action = 0;
        return button_step(read_dialog_key(ed_));
    }

    bool loop() {
        for (;;) {
            const Step step = next_step();
            switch (step.kind) {
            case Step::Kind::None:
                break;
            case Step::Kind::Help:
                open_help(ed_);
                break;
            case Step::Kind::GoTo:
                set_focus(step.element);
                break;
            case Step::Kind::NextElement:
                set_focus(next_element(element_));
                break;
            case Step::Kind::PreviousElement:
                set_focus(previous_element(element_));
                break;
            case Step::Kind::Cancel:
                ed_.dialog.focus = search_element::CANCEL;
                return false;
            case Step::Kind::Act:
                if (step.element == search_element::CANCEL) {
                    ed_.dialog.focus = search_element::CANCEL;
                    return false;
                }
                if (is_field(step.element)) {
                    set_focus(step.element);
                    break;
                }
                if (ed_.search.find_string.empty()) {
                    beep(ed_);
                    set_focus(search_element::FIND_FIELD);
                    break;
                }
                ed_.dialog.focus = step.element;
                return true;
            }
        }
    }

    Editor& ed_;
    SearchMode mode_;
    std::uint8_t element_ = search_element::FIND_FIELD;
    HotspotTable table_;
};

}  // namespace

bool search_dialog(Editor& ed, SearchMode mode) {
    ed.search.search_mode = mode;
    SearchDialog dialog(ed, mode);
    return dialog.run();
}

}  // namespace tdx
