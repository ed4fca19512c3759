// The dialog engine: the parts every dialog is built from (box geometry, titles,
// button rows, hot keys, mouse hot spots, help) and the standard dialog loop
// that each dialog varies through its hooks.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "screen/screen_output.h"
#include "ui/ui_state.h"
#include "ui/keyboard.h"

namespace tdx {

struct Editor;

// One byte per element (its upper-case hot letter, or 0xFF for none), then the
// control characters the dialog handles (0x09 Tab, 0x0F Shift+Tab, 0x0D Enter,
// 0x1B Esc). The 1-based position of a character is its action code.
using HotkeyString = std::string;
constexpr std::uint8_t NO_HOTKEY = 0xFF;

// Action codes that are not positions in a HotkeyString.
namespace action {
constexpr int NONE = 0;       // nothing to do: the loop goes on
constexpr int HELP = 0x100;   // open help on help_topic
}  // namespace action

// A mouse hot spot: a rectangle of cells (inclusive) and what a press there does.
// The handler gets the item's code and the point (row already less
// hotspot_row_offset) and returns an action code for the dialog loop.
using HotspotHandler = std::function<int(Editor&, std::uint8_t code, ScreenPos point)>;
struct HotspotItem {
    std::uint8_t top_row = 0;
    std::uint8_t bottom_row = 0;
    std::uint8_t left_col = 0;
    std::uint8_t right_col = 0;
    std::uint8_t code = 0;
    HotspotHandler handler;
    bool contains(ScreenPos p) const {
        return p.row >= top_row && p.row <= bottom_row && p.col >= left_col && p.col <= right_col;
    }
};
// Searched in order; the last item covers the whole screen so every press matches.
using HotspotTable = std::vector<HotspotItem>;
// The whole-screen item that ends every table: beeps for a fresh press outside.
HotspotItem whole_screen_hotspot();
// An item that does nothing (the dialog's box, so that presses in it are quiet).
HotspotItem neutral_hotspot(int top_row, int bottom_row, int left_col, int right_col);

// Button labels, "_" before each hot letter.
using ButtonList = std::span<const std::string_view>;

// Box geometry: left column + 1; width term w (right = left + w + 2); bottom row
// - 2 at the nominal position; separator row counted from the top edge (0 = none).
struct BoxSpec {
    std::uint8_t left_plus_one = 0;
    std::uint8_t width_term = 0;
    std::uint8_t bottom_less_two = 0;
    std::uint8_t separator = 0;
};

// ---- layout and drawing ----------------------------------------------------
// button_row = box_bottom - 1, content_left = box_left + 2, content_right = box_right - 1.
void layout_defaults(Editor& ed);
// Sets the box rectangle from the BoxSpec, draws it (shadow, help mark when asked
// for through BoxRect::help_mark) and its separator, and sets hotspot_row_offset.
void draw_dialog_box(Editor& ed, const BoxSpec& box_spec, BoxStyle style, int nominal_top, int shift);
// The title in the top edge between the T pieces, cut at its first ".".
void draw_title(Editor& ed, std::string_view text);
// Text centred on a row, in the current role.
void draw_centred(Editor& ed, int row, std::string_view text);
inline constexpr std::string_view HINT_TEXT = "To change fields, use <Tab> or <Alt+Hotkey>.";
// "Saving......." at the start of the open dialog's button row, the rest of
// the row cleared, left for four clock ticks (long enough to be read) before a
// settings file is written.
void show_saving(Editor& ed);
void draw_hint(Editor& ed);                  // centred on button_row
void draw_hint_at(Editor& ed, ScreenPos pos);
inline constexpr std::string_view OK_LINE = "<<  OK  >>";
// "<<  OK  >>" centred on box_bottom - 1.
void draw_ok_line(Editor& ed, ColorRole role);
// The buttons from (button_row, content_left), numbered from `first_number`; the
// one whose number is `focus` is drawn focused. The rest of the row is cleared.
void draw_buttons(Editor& ed, ButtonList buttons, int first_number = 2);
// Cell ranges of the buttons as draw_buttons lays them out: {first, last} columns.
struct ButtonSpan {
    int first_col;
    int last_col;
};
std::vector<ButtonSpan> button_spans(int first_col, ButtonList buttons);
void draw_label(Editor& ed, ScreenPos pos, std::string_view text);

// ---- hot keys --------------------------------------------------------------
// The 1-based position of `ch` in the string, 0 when it is not there.
int hotkey_index(std::uint8_t ch, std::string_view hotkeys);
// The action code of an Alt combination's letter in hotkey_string; 0 for none.
int alt_hotkey(const Editor& ed, std::uint8_t scan_code);
// Upper case for ASCII letters only (code page bytes stay as they are).
std::uint8_t upper_ascii(std::uint8_t ch);

// ---- mouse -----------------------------------------------------------------
// The screen cell under the pointer.
ScreenPos pointer_cell(Editor& ed);
// When the left button is down: mouse_action = 1 and the hot spot under the
// pointer acts; its action code is returned. Nothing (nullopt) when it is up.
std::optional<int> poll_mouse_click(Editor& ed);
// Row less hotspot_row_offset (not below 0); the first item that contains the
// point acts. Returns its action code.
int hotspot_dispatch(Editor& ed, int row, int col);
// The hot spot item under a screen cell (after the row offset), or nullptr.
const HotspotItem* hotspot_at(const Editor& ed, ScreenPos screen_cell);

// How a held button ended.
struct MouseTrack {
    ScreenPos cell;      // screen cell of the pointer at the end
    bool released;       // false: stopped by `at` or by a key arriving
};
// Follows the held left button: `at` sees the pointer's screen cell at every
// change and returns false to stop at once. Never spins: it waits for each event.
MouseTrack track_mouse(Editor& ed, const std::function<bool(ScreenPos)>& at);

// Waits until the left button is up (or a key arrives meanwhile).
void wait_button_up(Editor& ed);

// A held button repeats its action first after this many ticks (about half a
// second), then every tick.
constexpr std::uint32_t REPEAT_FIRST_TICKS = 9;
// The held-button repeat of the scroll bars, the position bar and the list
// arrows: `step` at once (unless `act_now` is false), then after
// REPEAT_FIRST_TICKS and every tick while the button stays down. The pointer is
// not looked at again. A key ends it (it counts as the release) and stays queued.
void hold_repeat(Editor& ed, const std::function<void()>& step, bool act_now = true);

// Which buttons act after a press on a button.
enum class ReleaseRule : std::uint8_t {
    FocusedActs,      // dialogs: whatever button has the focus acts on release
    OverButtonActs,   // query boxes: only a release over a button answers
};
// A press on a button: the focus follows the pointer over the buttons (redrawn
// when it changes). Returns the number of the button that acts, or 0.
// `button_at` gives the button number under a screen cell, 0 for none.
int track_button_press(Editor& ed, ButtonList buttons, int first_number,
                       const std::function<int(ScreenPos)>& button_at, ReleaseRule rule);

// ---- help ------------------------------------------------------------------
// A help topic: the menu letter in the high byte, the item letter in the low
// byte, as the command table names the command.
constexpr std::uint16_t help_topic_of(char menu_letter, char item_letter) {
    return static_cast<std::uint16_t>((static_cast<std::uint8_t>(menu_letter) << 8) |
                                      static_cast<std::uint8_t>(item_letter));
}
// The help viewer on a topic (menu letter high byte, item letter low byte).
void show_help(Editor& ed, std::uint16_t topic);
// F1 in a dialog: help on help_topic (nothing when it is 0), then dialog_restart.
void open_help(Editor& ed);

// ---- the standard loop -----------------------------------------------------
enum class LoopStep : std::uint8_t { Continue, End };

// The standard dialog loop: a pending press, then a key from read_dialog_key; a
// button event goes to the hot spots, F1 to help, an Alt combination and a
// character to the hot-key string. A dialog varies it through these hooks.
struct DialogLoop {
    // Draws the dialog (or its changing part); run first and again after help.
    std::function<void()> draw;
    // Acts on an action code (a position in hotkey_string or a hot spot's code).
    std::function<LoopStep(int action)> act;
    // Optional: a key that is no hot key (default: ignored).
    std::function<LoopStep(const Key& key)> other_key;
};
void run_dialog_loop(Editor& ed, const DialogLoop& loop);

// The action code a key stands for in the standard loop: a hot key's position,
// action::HELP for F1, 0 for none. Button events are not keys here.
int key_action(Editor& ed, const Key& key);

// The parts of the shared dialog state a DialogStateScope puts back.
namespace dialog_part {
constexpr std::uint16_t FOCUS = 1 << 0;            // the focus (an inner dialog's answer)
constexpr std::uint16_t HOTKEYS = 1 << 1;          // hotkey_string
constexpr std::uint16_t HOTSPOT_TABLE = 1 << 2;
constexpr std::uint16_t HOTSPOT_OFFSET = 1 << 3;   // hotspot_row_offset
constexpr std::uint16_t LAYOUT = 1 << 4;           // button_row, content_left, content_right
constexpr std::uint16_t BUTTON_ROLES = 1 << 5;
constexpr std::uint16_t HELP_TOPIC = 1 << 6;
constexpr std::uint16_t RESTART = 1 << 7;          // dialog_restart
constexpr std::uint16_t INPUT = 1 << 8;            // mouse_action, keep_screen, help_mark, the text field
constexpr std::uint16_t HELP_VIEWER = 1 << 9;
constexpr std::uint16_t ALL = (1 << 10) - 1;
}  // namespace dialog_part

// Saves the shared dialog state and puts the named parts back when the scope
// ends, so that a box, a dialog or a viewer opened over another leaves the
// outer one's hot keys, hot spots, help topic and restart as they were, and
// what the inner one leaves behind on purpose (its answer in the focus, its
// layout for the commands that write into its box) stays.
class DialogStateScope {
public:
    DialogStateScope(DialogState& state, std::uint16_t parts) : state_(state), saved_(state), parts_(parts) {}
    DialogStateScope(const DialogStateScope&) = delete;
    DialogStateScope& operator=(const DialogStateScope&) = delete;
    ~DialogStateScope();

private:
    DialogState& state_;
    const DialogState saved_;
    const std::uint16_t parts_;
};

}  // namespace tdx
