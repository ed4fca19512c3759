// State of the menu mode and of the open dialog (one at a time).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "screen/screen_output.h"

namespace tdx {

struct Editor;
struct MenuDef;

struct MenuState {
    // The six menus with their commands (the command table start-up installs).
    const std::array<MenuDef, 6>* menus = nullptr;
    int menu_index = 1;            // menu number 1..6 whose title is highlighted or pulled down
    int menu_item = 0;             // 1-based highlighted item (separator counted); 0: only the bar
    int menu_item_count = 0;       // item rows of the pulled-down menu
    int menu_separator = 0;        // item number of the separator, 0 = none
    char menu_hot_letter = 0;      // upper-case hot letter of the highlighted item
    std::array<std::uint8_t, 6> last_item{1, 1, 1, 1, 1, 1};  // item shown first, per menu
    int alt_taps_left = 0;         // Alt releases still needed to leave the menu mode
    int altgr_passes = 0;          // keys the menu mode handed to the editor as typed text
    int menu_return_index = 0;     // menu and item to pull down again after help
    int menu_return_item = 0;
    bool was_inside = false;       // the pointer has been in the pulled-down menu this press
    // The command running (menu letter high byte, item letter low byte), the
    // help topic of the dialogs it opens.
    std::uint16_t current_command = 0;
    // A character the menu mode handed back to be typed (AltGr characters and
    // bytes 0x80 and above); the main loop takes it with take_menu_typed_char.
    std::optional<std::uint8_t> typed_char;
    // The idle bar's cells as last drawn in the text grid, and the status
    // colour they were drawn in: a status refresh (every typed key) writes
    // them again as they are instead of laying out the titles again.
    std::array<Cell, SCREEN_COLS> idle_bar{};
    std::optional<std::uint8_t> idle_bar_attr;
};

struct HotspotItem;

// The one-line text-entry field being edited.
struct TextFieldState {
    ScreenPos pos{};               // first cell of the field
    std::size_t cursor = 0;        // cursor index, in bytes (a character boundary)
    std::size_t field_scroll = 0;  // byte index of the first character shown
    int field_width = 0;           // content_right - pos.col + 1
    std::size_t field_max_len = 0;
    std::string field_refused;     // characters the field refuses
    // The field holds a file name: shown in the name's own form (see
    // put_name_text) and, while the text is valid UTF-8, typed as UTF-8.
    bool names = false;
};

struct DialogState {
    std::uint8_t focus = 0;                 // element with the focus; the result when a dialog ends
    std::string hotkey_string;              // hot letters by element, then the control keys handled
    const std::vector<HotspotItem>* hotspot_table = nullptr;
    std::uint8_t hotspot_row_offset = 0;    // rows the dialog is drawn below its nominal place
    std::uint8_t button_row = 0;
    std::uint8_t content_left = 0;
    std::uint8_t content_right = 0;
    ColorRole button_role_normal = ColorRole::Box;
    ColorRole button_role_focused = ColorRole::Selected;
    std::uint16_t help_topic = 0;           // item letter low byte, menu letter high byte; 0 = none
    std::function<void()> dialog_restart;   // draws the open dialog again (after help)
    std::uint8_t mouse_action = 0;          // 1 while the action comes from a held button
    bool keep_screen = false;               // one-shot for open_titled_box
    // Where the "?" of the open box's help mark is; none when the box has no mark.
    std::optional<ScreenPos> help_mark;
    TextFieldState field;
    // The help viewer; until one is installed, help says it is not available.
    void (*help_viewer)(Editor&, std::uint16_t topic) = nullptr;
};

}  // namespace tdx
