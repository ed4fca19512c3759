// End-to-end test helper: a command in a detached tmux session of a given size,
// on a tmux server of its own. Keys go in with send-keys; the pane comes out as
// text. The pane stays after the command ends (so the shell's screen can be
// inspected), and the command's exit code is recorded.
#pragma once

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace tdx::test {

class TmuxSession {
public:
    // Whether a tmux program can be run at all.
    static bool available();

    // Runs `command` (a line for sh, started in `dir()`) in a new detached
    // session of `cols` x `rows`.
    TmuxSession(const std::string& command, int cols = 80, int rows = 25);
    ~TmuxSession();  // kills the server and everything in it
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    bool started() const { return started_; }
    const std::string& dir() const { return dir_.path(); }

    // Keys by tmux's names ("C-x", "F10", "Enter", "M-f"), each one argument.
    void send_keys(const std::vector<std::string>& keys);
    // The keys one at a time, as a person types: a repeated movement key that
    // finds the next key already waiting is dropped by the editor's repeat filter.
    void press(const std::vector<std::string>& keys);
    // Literal text (send-keys -l).
    void send_text(const std::string& text);
    // Raw bytes (send-keys -H), for sequences tmux has no key name for.
    void send_bytes(const std::string& bytes);
    // Pastes text as the terminal would (paste-buffer -p: bracketed when the
    // program asked for it).
    void paste(const std::string& text);
    // Writes bytes to the program as one read, exactly as given (paste-buffer
    // -r: no bracketing, line feeds kept), for reports tmux has no key for.
    void paste_raw(const std::string& bytes);
    void resize(int cols, int rows);
    // Closes the terminal: the server ends, and with it the pane's terminal,
    // so its processes get the hang-up a closed terminal window gives.
    void hang_up();

    // The pane as text rows joined with newlines (with_escapes: -e, attributes
    // as SGR; keep_trailing: -N, blanks at a row's end kept).
    std::string capture(bool with_escapes = false, bool keep_trailing = false);
    // Waits until the pane shows `text`; false after `timeout_ms`.
    bool wait_for_text(const std::string& text, int timeout_ms = 5000);
    // Waits until the pane no longer shows `text`.
    bool wait_for_text_gone(const std::string& text, int timeout_ms = 5000);
    // Waits for the command to end; its exit code, or -1 after `timeout_ms`.
    int wait_for_exit(int timeout_ms = 10000);
    // A tmux format of the pane (display-message -p), e.g. "#{alternate_on}".
    std::string display(const std::string& format);
    // The process id of the pane's shell, and the ids of its child processes.
    int pane_pid();
    static std::vector<int> children_of(int pid);

private:
    // Runs tmux on this session's server; its standard output.
    std::string tmux(const std::vector<std::string>& args, int* status = nullptr);

    TempDir dir_;
    std::string socket_;
    bool started_ = false;
};

// Row `row` (from 0) of a captured screen; empty past its end.
std::string row_of(const std::string& screen, int row);

}  // namespace tdx::test
