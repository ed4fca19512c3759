// Start-up and shutdown: from the process's start to the main loop and back.
#pragma once

#include <string>
#include <vector>

namespace tdx {

struct Editor;
struct CommandLine;
class FileServices;
class Platform;

// The editor over a platform (the terminal, the headless one, any other front
// end): start-up with the command line already read, the main loop, shutdown.
// Returns the exit code.
int run_editor(Platform& platform, const CommandLine& cl);
// What the command line asks to be answered before any terminal is taken:
// --help and --version on standard output (0), a malformed switch on standard
// error (2); -1 when the editor is to run.
int answer_before_terminal(const CommandLine& cl);

// Start-up of an editor over any platform, with the command line's words
// (without the program name). False when the editor cannot start (the memory
// failure was already reported).
bool start_up(Editor& ed, const std::vector<std::string>& args);
// The same with the command line already read.
bool start_up(Editor& ed, const CommandLine& cl);
// The command line's words read, a word beginning with "/" checked against the
// file system (a path when its directory exists).
CommandLine read_command_line(FileServices& fs, const std::vector<std::string>& args);
// Shutdown after the main loop ended through Exit.
void shut_down(Editor& ed);

}  // namespace tdx
