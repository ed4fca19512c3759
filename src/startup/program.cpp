// The editor over a platform: start-up, the main loop and shutdown. The
// program's main builds the platform (the terminal); another front end is
// another Platform and another main.
#include <cstdio>

#include "editor/editor.h"
#include "files/file_commands.h"
#include "startup/command_line.h"
#include "startup/main_loop.h"
#include "startup/startup.h"

namespace tdx {

int answer_before_terminal(const CommandLine& cl) {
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
    return -1;
}

int run_editor(Platform& platform, const CommandLine& cl) {
    Editor ed(platform);
    platform.terminate_handler = [&ed] { write_recovery_files(ed); };
    platform.set_crash_writer(write_recovery_files_after_crash, &ed);
    if (!start_up(ed, cl)) return 0;
    run_main_loop(ed, Next::RefreshAndLoop);
    shut_down(ed);
    platform.terminate_handler = nullptr;
    platform.set_crash_writer(nullptr, nullptr);
    return 0;
}

}  // namespace tdx
