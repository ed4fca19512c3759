// State of the file commands and the file selection dialog.
#pragma once

#include <cstdint>
#include <string>

namespace tdx {

struct DialogTarget {
    std::string dir_path;
    std::string file_name;
};

struct FileState {
    DialogTarget dialog_target;
    std::uint8_t dialog_mode = 0;      // 0 Open, 1 Merge, 2 Save As
    std::uint64_t existing_size = 0;   // size of the file a save replaces
    bool overwrite_check = false;
    std::string name_field;
    bool name_pending = false;
    std::string file_pattern = "*.*";  // lasts for the run
    std::uint16_t critical_record = 0; // the device failure of the last call
};

}  // namespace tdx
