// The program on the terminal: the switches that need no terminal, then the
// terminal platform, start-up, the main loop and shutdown.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "files/file_commands.h"
#include "platform/terminal_platform.h"
#include "startup/command_line.h"
#include "startup/editor.h"
#include "startup/startup.h"

namespace tdx {

int run_program(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Read once, before the terminal is taken: --help and --version need none.
    FileServices files;
    const CommandLine cl = read_command_line(files, args);
    if (cl.help) {
        std::fputs(usage_text().c_str(), stdout);
        return 0;
    }
    if (cl.version) {
        std::fputs(version_text().c_str(), stdout);
        return 0;
    }
    if (!cl.bad_arena_size.empty()) {
        std::fputs(bad_arena_size_text(cl.bad_arena_size).c_str(), stderr);
        return 2;
    }

    std::string error;
    std::unique_ptr<Platform> platform = make_terminal_platform(error);
    if (!platform) {
        std::fprintf(stderr, "tandrix: %s\n", error.c_str());
        return 1;
    }
    Editor ed(*platform);
    platform->terminate_handler = [&ed] { write_recovery_files(ed); };
    if (!start_up(ed, cl)) return 0;
    run_main_loop(ed, Next::RefreshAndLoop);
    shut_down(ed);
    platform->terminate_handler = nullptr;
    return 0;
}

}  // namespace tdx
