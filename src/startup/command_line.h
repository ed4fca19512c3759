// The command line and the support directory: pure functions over the
// program's arguments and environment, so that start-up only acts on the result.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tdx {

struct CommandLine {
    bool show_signon = true;          // false with /N or -n
    int support_path_given = 0;       // number of usable /P (or -p) switches
    std::string support_dir_switch;   // the last usable /P path, as given
    std::uint64_t arena_size = 0;     // from -m or /M:; 0 = the default
    bool help = false, version = false;
    bool unix_breaks = false;         // -u, --unix: new documents break lines with LF
    std::vector<std::string> file_names;  // up to two, in their own case
    std::vector<std::string> ignored;     // unknown switches, unusable values, names past the second
    // A memory size switch whose value is not a size (or is missing): the
    // editor says so and does not start. Empty when none.
    std::string bad_arena_size;
};

// Reads the program's arguments (without the program name). `dir_exists` tells
// whether a directory exists: a word beginning with "/" is a path, not a
// switch, when it holds a second "/" and its parent directory exists.
CommandLine parse_command_line(const std::vector<std::string>& args,
                               const std::function<bool(const std::string&)>& dir_exists);

// A size in bytes with an optional K, M or G (1024-based): "81920", "512M".
// Nothing for an empty text, other characters, zero or a size past 64 bits.
std::optional<std::uint64_t> parse_size(std::string_view text);

// What --help prints: the switches and where the support files live.
std::string usage_text();
// The line printed on standard error for `bad_arena_size`.
std::string bad_arena_size_text(const std::string& word);
// What --version prints.
std::string version_text();

// The directory of the support files: the /P path (a trailing "/" dropped
// unless it is the root); else the first environment variable whose name
// contains TANDRIX (any case): its value, leading blanks skipped, up to the
// first ";"; else $XDG_CONFIG_HOME/tandrix, else ~/.config/tandrix. Empty when
// none of these gives a directory. `environment` holds "NAME=value" strings.
std::string resolve_support_dir(const CommandLine& cl, const std::vector<std::string>& environment,
                                const std::string& home, const std::string& xdg_config_home);

}  // namespace tdx
