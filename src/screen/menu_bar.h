// The menu bar: the six titles and the version, idle (drawn with the status
// lines) or active (the menu mode's highlight). The pull-down menus are ui's.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "screen/screen_output.h"

namespace tdx {

struct Editor;

constexpr int MENU_COUNT = 6;

// The titles on the bar, "_" before the hot letter.
extern const std::array<std::string_view, MENU_COUNT> MENU_TITLES;
// The menu letters by menu number 1 to 6 (index 0 is menu 1).
inline constexpr std::string_view MENU_LETTERS = "FESPUH";

// Columns (inclusive) of each title on the bar, for drawing and hit-testing.
struct TitleColumns {
    int first;
    int last;
};
extern const std::array<TitleColumns, MENU_COUNT> MENU_TITLE_COLUMNS;

// The idle bar, role 4, on menu_bar_row (the status refresh draws it).
void draw_menu_bar(Editor& ed);
// The active bar with menu_index highlighted; hot letters while no menu is down.
void draw_active_menu_bar(Editor& ed);
// Row of the bar: 0, or the divider row when the screen is split and window 2 is current.
int menu_bar_row(const Editor& ed);
// The menu (1..6) whose title covers a column of the bar, 0 for none.
int menu_title_at(int col);

// Writes a label from `pos`: its text in `role`, the hot letter (the byte
// after "_") in `hot`, or plain when there is none. Returns the column after it.
int write_label(Editor& ed, ScreenPos pos, std::string_view label, ColorRole role, std::optional<ColorRole> hot);
// Blanks the cells of a row from `from` to `to` (inclusive) in `role`.
void fill_row(Editor& ed, int row, int from, int to, ColorRole role);
// The version as the bar and the About line show it.
extern const std::string_view VERSION_TEXT;

}  // namespace tdx
