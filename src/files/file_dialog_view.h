// Drawing the file dialog: its box, labels, name and directory lines, the two
// lists with their scroll bars, and the buttons of each mode. Used by the
// dialog's loop (file_dialog.cpp) only.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "files/file_state.h"
#include "screen/screen_output.h"
#include "ui/list_control.h"

namespace tdx {

struct Editor;

namespace file_view {

// Geometry (rows and columns are absolute: the dialog is never shifted).
constexpr int NAME_ROW = 3;
constexpr int DIR_ROW = 4;
constexpr int LABEL_ROW = 6;
constexpr int FIELD_COL = 23;
constexpr int FIELD_RIGHT = 65;
constexpr int LIST_TOP_ROW = 8;
constexpr int LIST_BOTTOM_ROW = 16;
constexpr int PAGE_SPAN = 8;
constexpr int BUTTON_ROW = 20;
constexpr int FILE_LIST_LEFT = 14, FILE_LIST_RIGHT = 35, FILE_BAR_COL = 37;
constexpr int DIR_LIST_LEFT = 46, DIR_LIST_RIGHT = 63, DIR_BAR_COL = 65;

// The buttons of a mode, numbered from 5, and the column the first one starts at.
extern const std::array<std::string_view, 2> OPEN_BUTTONS;
extern const std::array<std::string_view, 3> SAVE_AS_BUTTONS;
int first_button_col(DialogMode mode);

// The scroller of list 3 (files) or 4 (directories).
ListScroller& list_of(Editor& ed, int which);
bool lists_exist(const Editor& ed);
// Index of a list's item in the store.
const FileListEntry& entry_of(const Editor& ed, int which, int index);

void draw_dialog(Editor& ed);
void draw_name_line(Editor& ed);
void draw_directory_line(Editor& ed);
void draw_pattern_line(Editor& ed);
// A list's page (rows below the last item blank), its scroll bar, and for an
// empty file list "No files found.". The current item is marked when the list
// has the focus.
void draw_list(Editor& ed, int which);
void draw_item(Editor& ed, int which, int index, bool marked);
void draw_thumb(Editor& ed, int which);
// The buttons with the default marks: in Open and Merge OK carries them (role
// 0) while the focus is on the name field or a list.
void draw_dialog_buttons(Editor& ed);

}  // namespace file_view
}  // namespace tdx
