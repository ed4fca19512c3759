// The program: reads the command line, answers --help, --version and a
// malformed switch without a terminal, then runs the editor on the terminal platform.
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
    if (const int code = answer_before_terminal(cl); code >= 0) return code;

    std::string error;
    std::unique_ptr<Platform> platform = make_terminal_platform(error);
    if (!platform) {
        std::fprintf(stderr, "tandrix: %s\n", error.c_str());
        return 1;
    }
    return run_editor(*platform, cl);
}
