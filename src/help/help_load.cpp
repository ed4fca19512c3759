// Loading TANDRIX.HLP at start-up into the bottom of the arena.
#include <string>
#include <vector>

#include "files/file_io.h"
#include "files/file_paths.h"
#include "help/help.h"
#include "editor/editor.h"
#include "ui/message_box.h"

namespace tdx {

namespace {

constexpr const char* HELP_FILE_NAME = "TANDRIX.HLP";
// The help file may take only what leaves the texts and the clipboard at least
// the room of the smallest arena the editor starts with.
constexpr std::uint64_t HELP_MIN_TEXT_ROOM = MIN_ARENA_SIZE;

// The first place that holds the help file as a regular file.
std::optional<std::pair<std::string, std::uint64_t>> find_help_file(Editor& ed) {
    FileServices& fs = ed.platform.files();
    const StartupState& s = ed.startup;
    std::vector<std::string> places;
    if (!s.support_dir.empty()) places.push_back(join_path(s.support_dir, HELP_FILE_NAME));
    if (!s.program_dir.empty()) {
        places.push_back(join_path(s.program_dir, HELP_FILE_NAME));
        places.push_back(join_path(dir_part(s.program_dir), std::string("share/tandrix/") + HELP_FILE_NAME));
    }
    for (const std::string& path : places) {
        const ProbeResult probe = probe_file(fs, path);
        if (probe.found()) return std::make_pair(path, probe.info.size);
    }
    return std::nullopt;
}

}  // namespace

void load_help(Editor& ed) {
    HelpState& h = ed.help;
    h.image_pos = NULL_POS;
    h.image_size = 0;
    h.memory_refused = false;
    ed.dialog.help_viewer = &help_viewer;

    const auto found = find_help_file(ed);
    std::vector<std::uint8_t> bytes;
    if (found) {
        const std::uint64_t free = ed.text.free_bytes();
        if (found->second > free || free - found->second < HELP_MIN_TEXT_ROOM) {
            h.memory_refused = true;
        } else {
            bytes.resize(static_cast<std::size_t>(found->second));
            const ReadResult read = read_file_into(ed.platform.files(), found->first, bytes);
            bytes.resize(read.error.failed() ? 0 : static_cast<std::size_t>(read.got));
        }
    }
    // The file's place in the support region: just its 0x1A when there is none.
    const TextPos pos = ed.text.add_support_data(bytes);
    if (pos == NULL_POS) {
        h.memory_refused = !bytes.empty();
        ed.text.add_support_data({});
        return;
    }
    if (!bytes.empty()) {
        h.image_pos = pos;
        h.image_size = bytes.size();
    }
}

}  // namespace tdx
