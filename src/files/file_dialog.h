// The file selection dialog: the name field, the "Directory: " line, the file
// list and the directory list, for Open, Merge, Save As and the first Save.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "files/file_state.h"

namespace tdx {

struct Editor;

enum class DialogResult : std::uint8_t { Cancelled, Ok, WithLineBreaks };

// Element codes of the dialog (the engine's focus).
namespace file_dialog {
constexpr std::uint8_t NAME_FIELD = 1;
constexpr std::uint8_t FILE_LIST = 3;
constexpr std::uint8_t DIR_LIST = 4;
constexpr std::uint8_t OK_BUTTON = 5;
constexpr std::uint8_t SIXTH = 6;    // Cancel (Open, Merge) / With Line Breaks (Save As)
constexpr std::uint8_t SEVENTH = 7;  // Cancel (Save As)
}  // namespace file_dialog

struct FileDialogStart {
    DialogMode mode = DialogMode::Open;
    std::string_view title;       // "Open", "Merge", "Save As" or "Save"
    std::uint16_t help_topic = 0; // item letter low byte, menu letter high byte
    std::uint8_t initial_focus = file_dialog::NAME_FIELD;  // NAME_FIELD or OK_BUTTON
    // Show the dialog again as it was left (after "No" to the overwrite question).
    bool resume = false;
};

// Runs the dialog. On OK (or With Line Breaks) `dialog_target` holds the chosen
// directory and name; in Open and Merge the name has passed the checks. The
// process's current directory is the one the dialog showed last.
DialogResult run_file_dialog(Editor& ed, const FileDialogStart& start);

// Fills the list store for the current directory and `file_pattern`; sets
// dir_changed and dialog_target's dir_path. 0, or the failure's message value
// (0x10B leaves 500 entries; 0x106 leaves no lists).
std::uint16_t build_lists(Editor& ed);

}  // namespace tdx
