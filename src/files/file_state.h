// State of the file commands and the file selection dialog.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "files/file_identity.h"

#include "ui/list_control.h"

namespace tdx {

struct Editor;

// The directory and name a file dialog works on: a copy of the document's,
// taken when the dialog opens; `dir_path` follows the directory the dialog
// shows and `file_name` receives the chosen name.
struct DialogTarget {
    std::string dir_path;
    std::string file_name;
};

// What a file dialog is for.
enum class DialogMode : std::uint8_t { Open = 0, Merge = 1, SaveAs = 2 };

// One entry of the file dialog's list store.
enum class EntryKind : std::uint8_t { File, Directory, Drive };
struct FileListEntry {
    EntryKind kind = EntryKind::File;
    std::string name;        // as the system gives it (a drive: its letter)
    std::uint64_t size = 0;  // files only, whole
};

struct FileState {
    // Save With Line Breaks: formats the document into the file at `path` and
    // loads it again (printing installs it; it sits above the files layer).
    bool (*save_with_line_breaks)(Editor& ed, const std::string& path) = nullptr;
    DialogTarget dialog_target;
    DialogMode dialog_mode = DialogMode::Open;
    std::uint64_t existing_size = 0;   // size of the file a save replaces (0: none)
    bool overwrite_check = false;      // ask before a save replaces an existing file
    std::string name_field;            // the dialog's name field (at most 79 characters)
    bool name_pending = false;         // the field holds typed text not yet accepted
    std::string file_pattern = "*.*";  // pattern of the file list; lasts for the run
    std::uint16_t critical_record = 0; // the device failure of the last call
    // Each document's file as it was loaded or last saved (file 1, file 2).
    std::array<FileIdentity, 2> identity;

    // ---- the open file dialog ---------------------------------------------
    std::string dialog_title;          // "Open", "Merge", "Save As" or "Save"
    std::uint16_t dialog_help_topic = 0;
    // The list store: the files (sorted), then the directories (sorted). The
    // file list is entries[0, file_count), the directory list the rest.
    std::vector<FileListEntry> entries;
    std::size_t file_count = 0;
    ListScroller file_list;            // its list_base is 0; list_count NO_LIST when there are no lists
    ListScroller dir_list;             // its list_base is file_count
    std::uint8_t active_list = 3;      // 3 file list, 4 directory list: the one that had the focus last
    bool after_name_error = false;     // the name field shows a name that an error refused
    std::uint8_t saved_focus = 0;      // where the focus was when the dialog was left for a question
};

}  // namespace tdx
