// The real binary's command-line paths that need no terminal.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

// Runs the built binary through a shell with no terminal on its input, then checks its text and
// exit status. Each test goes through run_binary, which leaves the status at -1 when the pipe
// cannot be opened or the shell did not exit normally.
struct RunResult {
    std::string out;
    int status = -1;
};

RunResult run_binary(const std::string& args) {
    RunResult r;
    // popen hands back standard output only, so 2>&1 is what lets a test see error messages. The
    // shell splits args, so several options fit in one string.
    const std::string cmd = std::string(TANDRIX_BINARY) + " " + args + " </dev/null 2>&1";
    FILE* f = ::popen(cmd.c_str(), "r");
    if (!f) return r;
    std::array<char, 4096> buf{};
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) r.out.append(buf.data(), n);
    const int st = ::pclose(f);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

TEST(CommandLine, HelpPrintsTheUsageAndExitsZero) {
    for (const char* flag : {"--help", "-h"}) {
        SCOPED_TRACE(flag);
        const RunResult r = run_binary(flag);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("-n"), std::string::npos);
        EXPECT_NE(r.out.find("-p"), std::string::npos);
    }
}

TEST(CommandLine, VersionPrintsTheProductLine) {
    const RunResult r = run_binary("--version");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Tandrix Editor 3.5a"), std::string::npos);
}

TEST(CommandLine, WithoutATerminalItSaysWhyAndFails) {
    const RunResult r = run_binary("somefile.txt");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("tandrix:"), std::string::npos);
}

}  // namespace
