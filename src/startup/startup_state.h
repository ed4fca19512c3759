// Start-up globals: the directories, the command line's choices and the flags
// that shutdown reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tdx {

struct StartupState {
    bool show_signon = true;          // false with /N
    int support_path_given = 0;       // number of /P switches seen
    int code_page = 437;              // the console's code page (437 or 850)
    bool dir_changed = false;         // a file dialog built its lists: restore start_dir at exit
    // How the menus are opened from the editing window: 2 = by Alt only; 3 = Alt
    // or Esc, where the terminal cannot report Alt alone.
    std::uint8_t menu_activation = 2;
    std::string support_dir;          // directory of the support files
    std::string program_dir;          // directory of the program file
    std::string start_dir;            // current directory at start-up
    std::vector<std::string> file_names;  // up to two names from the command line
    std::uint64_t arena_size = 0;     // chosen with -m; 0 = the default
};

}  // namespace tdx
