// The program: reads the command line, answers --help and --version without a
// terminal, then runs the editor on the terminal platform.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_services.h"
#include "platform/terminal_platform.h"
#include "startup/command_line.h"
#include "startup/startup.h"

int main(int argc, char** argv) {
    using namespace tdx;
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

    std::string error;
    std::unique_ptr<Platform> platform = make_terminal_platform(error);
    if (!platform) {
        std::fprintf(stderr, "tandrix: %s\n", error.c_str());
        return 1;
    }
    return run_editor(*platform, cl);
}
