// State of the menu mode and of the open dialog (one at a time).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "screen/screen_output.h"

namespace tdx {

struct Editor;

struct MenuState {
    int menu_index = 1;            // 1..6
    int menu_item = 0;             // 1-based highlighted item; 0 while only the bar is active
    int menu_item_count = 0;
    int menu_separator = 0;
    char menu_hot_letter = 0;
    std::array<std::uint8_t, 6> last_item{1, 1, 1, 1, 1, 1};
    int alt_taps_left = 0;
    int altgr_passes = 0;
    int menu_return_index = 0;
    int menu_return_item = 0;
    bool was_inside = false;
};

struct HotspotItem;

struct DialogState {
    std::uint8_t focus = 0;
    std::string hotkey_string;
    const std::vector<HotspotItem>* hotspot_table = nullptr;
    std::uint8_t hotspot_row_offset = 0;
    std::uint8_t button_row = 0;
    std::uint8_t content_left = 0;
    std::uint8_t content_right = 0;
    ColorRole button_role_normal = ColorRole::Box;
    ColorRole button_role_focused = ColorRole::Selected;
    std::uint16_t help_topic = 0;   // item letter low byte, menu letter high byte
    std::function<void()> dialog_restart;
    std::uint8_t mouse_action = 0;
    bool keep_screen = false;       // one-shot for open_titled_box
};

}  // namespace tdx
