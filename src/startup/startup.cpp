// Start-up and shutdown: memory, the command line, the support directory and
// its files, the display, both documents, the command line's files; and back.
#include "startup/startup.h"

#include <cstdio>
#include <span>
#include <vector>

#include "config/config_file.h"
#include "files/file_commands.h"
#include "files/file_io.h"
#include "files/file_paths.h"
#include "help/help.h"
#include "screen/display_modes.h"
#include "screen/row_layout.h"
#include "screen/screen_output.h"
#include "screen/signon.h"
#include "screen/split_screen.h"
#include "screen/status_line.h"
#include "screen/window_render.h"
#include "startup/command_line.h"
#include "startup/commands.h"
#include "editor/editor.h"
#include "ui/keyboard.h"
#include "text/cursor_movement.h"
#include "ui/message_box.h"

namespace tdx {

namespace {

std::string env_value(const std::vector<std::string>& env, const std::string& name) {
    for (const std::string& e : env)
        if (e.size() > name.size() && e.compare(0, name.size(), name) == 0 && e[name.size()] == '=')
            return e.substr(name.size() + 1);
    return {};
}

// What reading a support file found.
enum class SupportRead : std::uint8_t { Read, Absent, TooBig };

// Reads a whole support file of at most `room` bytes (the room in the text
// memory: a larger file could not be kept anyway, so it is never read, nor a
// buffer of its size made). Absent when it is missing, not a regular file (a
// device or FIFO is never opened) or unreadable.
SupportRead read_support_file(FileServices& fs, const std::string& path, std::uint64_t room,
                              std::vector<std::uint8_t>& out) {
    out.clear();
    const ProbeResult probe = probe_file(fs, path);
    if (!probe.found()) return SupportRead::Absent;
    if (probe.info.size > room) return SupportRead::TooBig;
    out.resize(static_cast<std::size_t>(probe.info.size));
    const ReadResult read = read_file_into(fs, path, out);
    if (read.error.failed()) {
        out.clear();
        return SupportRead::Absent;
    }
    if (read.overflow) {  // it grew past the room since it was measured
        out.clear();
        return SupportRead::TooBig;
    }
    out.resize(static_cast<std::size_t>(read.got));
    return SupportRead::Read;
}

// The bytes the bottom of the arena could take at most.
std::uint64_t support_room(const TextStore& text) {
    return text.clip_start > text.arena_base ? text.clip_start - text.arena_base : 0;
}

// TANDRIX.FON and TANDRIX.HLP: the support directory, then the program's own
// directory, then the installed share directory beside it.
SupportRead read_shared_support_file(Editor& ed, const std::string& name, std::vector<std::uint8_t>& out) {
    FileServices& fs = ed.platform.files();
    const StartupState& s = ed.startup;
    const std::uint64_t room = support_room(ed.text);
    std::vector<std::string> places;
    if (!s.support_dir.empty()) places.push_back(join_path(s.support_dir, name));
    if (!s.program_dir.empty()) {
        places.push_back(join_path(s.program_dir, name));
        places.push_back(join_path(dir_part(s.program_dir), "share/tandrix/" + name));
    }
    for (const std::string& path : places) {
        const SupportRead r = read_support_file(fs, path, room, out);
        if (r != SupportRead::Absent) return r;
    }
    return SupportRead::Absent;
}

// Places one support file's bytes in the bottom of the arena (an absent file
// leaves just its 0x1A). False when the arena has no room for it, in which
// case it counts as absent.
bool place_support_data(Editor& ed, std::span<const std::uint8_t> data, std::uint64_t reserve_after = 0) {
    if (ed.text.add_support_data(data, reserve_after) != NULL_POS) return true;
    ed.text.add_support_data({});
    return false;
}

// The configuration, the type font and the help file, each read into the
// bottom of the arena. False when one of them was too large for the memory
// (it then counts as absent).
bool load_support_files(Editor& ed) {
    bool all_fit = true;
    std::vector<std::uint8_t> bytes;
    SupportRead cfg = SupportRead::Absent;
    if (!ed.startup.support_dir.empty())
        cfg = read_support_file(ed.platform.files(), join_path(ed.startup.support_dir, CONFIG_FILE_NAME),
                                support_room(ed.text), bytes);
    if (cfg == SupportRead::TooBig) all_fit = false;
    load_config_image(ed.config, bytes, cfg == SupportRead::Read);
    if (config_image_empty(ed.config)) {
        // A missing or unusable file leaves room to build the image later.
        place_support_data(ed, {}, CONFIG_RESERVE);
    } else if (!place_support_data(ed, bytes)) {
        load_config_image(ed.config, {}, false);  // no room: treated as missing
        all_fit = false;
    }

    const SupportRead font = read_shared_support_file(ed, "TANDRIX.FON", bytes);
    if (font == SupportRead::TooBig) all_fit = false;
    const std::size_t font_kept = font == SupportRead::Read ? load_type_font(ed, bytes, ed.startup.code_page) : 0;
    if (!place_support_data(ed, std::span<const std::uint8_t>(bytes.data(), std::min(font_kept, bytes.size())))) {
        ed.screen.font_present = false;
        all_fit = false;
    }

    load_help(ed);
    if (ed.help.memory_refused) all_fit = false;
    return all_fit;
}

void report_memory_failure(Editor& ed) {
    ed.platform.sound_beep();
    ed.platform.teletype("Not enough memory or memory allocation error.\r\n");
    ed.platform.teletype("Press any key to continue...\r\n");
    ed.platform.present();
    ed.platform.read_key();
}

}  // namespace

CommandLine read_command_line(FileServices& fs, const std::vector<std::string>& args) {
    return parse_command_line(args, [&fs](const std::string& dir) {
        FileInfo info;
        return fs.stat(dir, info) == 0 && info.type == FileType::Directory;
    });
}

bool start_up(Editor& ed, const std::vector<std::string>& args) {
    return start_up(ed, read_command_line(ed.platform.files(), args));
}

bool start_up(Editor& ed, const CommandLine& cl) {
    Platform& p = ed.platform;
    FileServices& fs = p.files();
    StartupState& s = ed.startup;
    install_commands(ed);

    s.show_signon = cl.show_signon;
    s.support_path_given = cl.support_path_given;
    s.arena_size = cl.arena_size;
    s.file_names = cl.file_names;

    // Memory first: without it nothing else can start.
    if (!ed.text.init(s.arena_size ? s.arena_size : DEFAULT_ARENA_SIZE)) {
        report_memory_failure(ed);
        return false;
    }

    s.code_page = p.code_page();
    ed.search = SearchState{};
    ed.files.file_pattern = "*.*";

    init_display(ed);

    fs.current_dir(s.start_dir);
    const std::string program = p.program_path();
    s.program_dir = dir_part(program);

    const std::vector<std::string> env = p.environment();
    s.support_dir = resolve_support_dir(cl, env, env_value(env, "HOME"), env_value(env, "XDG_CONFIG_HOME"));

    const bool support_fit = load_support_files(ed);

    // Screen defaults, then the configuration.
    ed.screen.screen_layout = ScreenLayout::Lines25;
    ed.settings.display_color = 0;
    ed.screen.saved_display_color = 0;
    apply_config(ed.config, ed.settings, ed.screen.saved_display_color);
    if (ed.screen.adapter_class == AdapterClass::Mono) ed.settings.display_color = 0;
    p.beeps_silenced = ed.settings.beep_off == 0xFF;

    if (s.show_signon) {
        show_signon_box(ed);
    }
    flush_type_ahead(ed);
    clear_screen(ed);

    // Editing defaults. Where the terminal cannot report Alt alone, Esc in the
    // editing window opens the menus too.
    s.menu_activation = p.keyboard_abilities().bare_alt ? 2 : 3;
    ed.edit.overtype = false;
    ed.text.current_doc = 1;
    ed.window.split_screen = false;

    load_clipboard_file(ed);

    ed.text.new_documents_lf = cl.unix_breaks;
    ed.text.set_up_documents(s.start_dir, ed.screen.screen_mode);
    select_doc_layout(ed);
    // A support file too large for the memory was left out: say so once.
    if (!support_fit) dos_error_notice(ed, MSG_NO_MEMORY_FOR_HELP);
    apply_startup_type_size(ed);

    load_command_line_files(ed, s.file_names);
    if (ed.text.current_doc != 1) flip_current_doc(ed);
    // Two names start in split screen, unless the first could not be loaded
    // (then the second was not tried).
    if (s.file_names.size() >= 2 && !ed.text.file1().untitled) ed.window.split_screen = true;
    select_doc_layout(ed);

    clear_screen(ed);
    ed.selection = SelectionState{};
    reset_window_to_text_start(ed);
    redraw_windows(ed);
    ed.window.cursor_cell = ScreenPos{1, 0};
    ed.window.wanted_column = 0;
    locate_cursor(ed);
    ed.status.last_kbd_flags = 0xFF;
    ed.status.status_refresh_pending = true;
    return true;
}

void shut_down(Editor& ed) {
    save_clipboard_file(ed);
    restore_display(ed);
    if (ed.startup.dir_changed && !ed.startup.start_dir.empty()) ed.platform.files().change_dir(ed.startup.start_dir);
}

}  // namespace tdx
