/*
 * Drives a terminal program from outside by running the tmux command once for each action and
 * reading what it prints. The constructor writes a shell script into the temporary directory and
 * starts it in a detached session. Every later call goes through tmux(), which adds the socket
 * name that leads to this object's own server. Nothing is signalled back, so the wait functions
 * poll: the captured pane for text, and a file written by the script for the exit code.
 */
#include "support/tmux_session.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

extern char** environ;

namespace tdx::test {

namespace {

// Runs a program with these arguments (no shell); its standard output.
std::string run(const std::vector<std::string>& argv, int* status) {
    int fds[2];
    if (::pipe(fds) != 0) {
        if (status) *status = -1;
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These steps run in the child in this order: the pipe's write end must become standard output
    // before both original descriptors are closed.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args;
    // The pointers lead into argv's own strings, which outlive the call. The null after them ends
    // the list.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int err = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // The parent's copy of the write end is closed by now. While it stayed open, the read loop
    // would never see the end of the output.
    std::string out;
    if (err == 0) {
        char buf[4096];
        ssize_t n;
        while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, std::size_t(n));
    }
    ::close(fds[0]);
    int wstatus = 0;
    // Waiting comes after reading to the end: a child with more output than the pipe holds would
    // block in its write and never exit.
    if (err == 0) ::waitpid(pid, &wstatus, 0);
    // An exit code is passed on as it is, while a failed spawn or a death by signal gives -1.
    if (status) *status = err != 0 ? -1 : WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return out;
}

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

bool TmuxSession::available() {
    int status = -1;
    run({"tmux", "-V"}, &status);
    return status == 0;
}

TmuxSession::TmuxSession(const std::string& command, int cols, int rows) {
    // The process id keeps test programs running at the same time apart, and the counter keeps
    // sessions within one program apart, as in tandrix-test-4242-0 and tandrix-test-4242-1.
    static std::atomic<int> counter{0};
    socket_ = "tandrix-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    // The command's exit code lands in a file; then the pane stays, showing the
    // shell's screen as the command left it.
    const std::string script = dir() + "/run.sh";
    // The pane is a UTF-8 terminal: its programs are told so, whatever the
    // locale the tests run in (a command may choose another).
    std::ofstream(script) << "cd '" << dir() << "' || exit 99\n"
                          << "export LC_ALL=C.UTF-8\n"
                          << command << "\n"
                          << "echo $? > '" << dir() << "/exit.tmp'\n"
                          << "mv '" << dir() << "/exit.tmp' '" << dir() << "/exit'\n"
                          << "exec sleep 100000\n";
    // The temporary stream above was closed at the end of its statement, so the script is complete
    // on disk before sh opens it. The script writes the exit code under another name and then
    // renames it, so that wait_for_exit never finds a half-written file.
    int status = -1;
    tmux({"new-session", "-d", "-x", std::to_string(cols), "-y", std::to_string(rows), "sh " + script}, &status);
    started_ = status == 0;
}

TmuxSession::~TmuxSession() {
    // The server is stopped here in the body, before the member dir_ is destroyed and deletes the
    // directory the command runs in.
    tmux({"kill-server"});
    // The server leaves its socket file behind.
    const char* tmpdir = std::getenv("TMUX_TMPDIR");
    const std::string socket_dir = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/tmux-" + std::to_string(::getuid());
    ::unlink((socket_dir + "/" + socket_).c_str());
}

void TmuxSession::hang_up() { tmux({"kill-server"}); }

std::string TmuxSession::tmux(const std::vector<std::string>& args, int* status) {
    // "-f /dev/null" keeps the user's own tmux configuration from changing keys or the screen.
    std::vector<std::string> argv = {"tmux", "-L", socket_, "-f", "/dev/null"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv, status);
}

void TmuxSession::send_keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"send-keys", "-t", "0"};
    args.insert(args.end(), keys.begin(), keys.end());
    tmux(args);
}

void TmuxSession::press(const std::vector<std::string>& keys) {
    for (const std::string& k : keys) {
        send_keys({k});
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
}

void TmuxSession::send_text(const std::string& text) {
    tmux({"send-keys", "-t", "0", "-l", text});
}

void TmuxSession::send_bytes(const std::string& bytes) {
    std::vector<std::string> args = {"send-keys", "-t", "0", "-H"};
    char hex[3];
    // The cast matters for bytes from 0x80 up: a negative char would be widened and print as
    // ffffffe2 instead of e2, and the buffer has room for two digits only.
    for (char c : bytes) {
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
        args.push_back(hex);
    }
    tmux(args);
}

void TmuxSession::paste(const std::string& text) {
    // Through a file: one argument of a command line holds at most 128 KiB.
    const std::string file = dir_.file(".paste-buffer");
    write_bytes(file, text);
    tmux({"load-buffer", "-b", "test", file});
    tmux({"paste-buffer", "-p", "-b", "test", "-t", "0"});
}

void TmuxSession::paste_raw(const std::string& bytes) {
    const std::string file = dir_.file(".raw-buffer");
    write_bytes(file, bytes);
    tmux({"load-buffer", "-b", "raw", file});
    tmux({"paste-buffer", "-r", "-b", "raw", "-t", "0"});
}

void TmuxSession::resize(int cols, int rows) {
    tmux({"resize-window", "-t", "0", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

std::string TmuxSession::capture(bool with_escapes, bool keep_trailing) {
    std::vector<std::string> args = {"capture-pane", "-p", "-t", "0"};
    if (with_escapes) args.push_back("-e");
    if (keep_trailing) args.push_back("-N");
    return tmux(args);
}

bool TmuxSession::wait_for_text(const std::string& text, int timeout_ms) {
    // The pane is looked at before the time is tested, so a timeout of 0 still looks once. Only
    // the sleeps are counted, so the real wait is longer by the time the captures take.
    for (int waited = 0;; waited += 20) {
        if (capture().find(text) != std::string::npos) return true;
        if (waited >= timeout_ms) return false;
        sleep_ms(20);
    }
}

bool TmuxSession::wait_for_text_gone(const std::string& text, int timeout_ms) {
    // An empty capture also counts as gone.
    for (int waited = 0;; waited += 20) {
        if (capture().find(text) == std::string::npos) return true;
        if (waited >= timeout_ms) return false;
        sleep_ms(20);
    }
}

int TmuxSession::wait_for_exit(int timeout_ms) {
    for (int waited = 0;; waited += 20) {
        // The file is opened afresh on each round, as it does not exist until the command has
        // ended.
        std::ifstream in(dir() + "/exit");
        int code = -1;
        if (in >> code) return code;
        if (waited >= timeout_ms) return -1;
        sleep_ms(20);
    }
}

std::string TmuxSession::display(const std::string& format) {
    std::string out = tmux({"display-message", "-p", "-t", "0", format});
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

int TmuxSession::pane_pid() {
    const std::string s = display("#{pane_pid}");
    return s.empty() ? -1 : std::atoi(s.c_str());
}

std::vector<int> TmuxSession::children_of(int pid) {
    std::vector<int> children;
    DIR* proc = ::opendir("/proc");
    if (!proc) return children;
    while (dirent* e = ::readdir(proc)) {
        // Names that are not numbers, such as "self", give 0 and are skipped.
        const int child = std::atoi(e->d_name);
        if (child <= 0) continue;
        std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
        std::string line;
        // A process may end between the listing and this read, and is then passed over.
        if (!std::getline(stat, line)) continue;
        // pid (comm) state ppid ...: the name may hold blanks, so read after the last ')'.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int ppid = 0;
        // For "812 (a b) S 700 ..." the scan starts at " S 700" and finds parent 700.
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == pid)
            children.push_back(child);
    }
    ::closedir(proc);
    return children;
}

std::string row_of(const std::string& screen, int row) {
    std::size_t at = 0;
    // Each round moves `at` just past the next newline: in "ab\ncd\n" row 1 starts at 3. When no
    // newline is left, the row does not exist.
    for (int r = 0; r < row && at != std::string::npos; ++r) {
        at = screen.find('\n', at);
        if (at != std::string::npos) ++at;
    }
    if (at == std::string::npos) return {};
    // For a last row without a newline the length comes out huge, and substr stops at the end of
    // the string.
    return screen.substr(at, screen.find('\n', at) - at);
}

}  // namespace tdx::test
