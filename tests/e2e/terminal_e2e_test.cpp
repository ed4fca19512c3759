// The real program in a real terminal (tmux): it takes the terminal on start,
// gives it back on every way out, and its keys, paste and mouse arrive.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace tdx::test {
namespace {

const std::string BINARY = TANDRIX_BINARY;

// The terminal modes that raw mode changes, printed by the shell in the pane:
// "icrnl ixon opost isig icanon echo" on a sane terminal.
const std::string MODES =
    "$(stty -a | tr ' ;' '\\n\\n' | grep -E '^-?(echo|icanon|isig|icrnl|ixon|opost)$' | tr '\\n' ' ')";

// A script for the pane: a mark on the shell's screen, the modes, the editor,
// the modes again and the editor's exit code; the session records that code.
std::string editor_script(const std::string& args, const std::string& after = "") {
    return "echo SHELL-SCREEN; printf 'BEFORE:%s\\n' \"" + MODES + "\"; '" + BINARY + "' " + args +
           "; code=$?; printf 'AFTER:%s\\n' \"" + MODES + "\"; echo \"EDITOR-EXIT=$code\"; " + after +
           "(exit $code)";
}

std::string line_starting(const std::string& screen, const std::string& prefix) {
    const std::size_t at = screen.find(prefix);
    if (at == std::string::npos) return {};
    return screen.substr(at, screen.find('\n', at) - at);
}

// The editor's process: the pane's descendant that runs the binary.
int editor_pid(TmuxSession& s) {
    char want[PATH_MAX];
    if (!::realpath(BINARY.c_str(), want)) return -1;
    std::vector<int> todo = {s.pane_pid()};
    while (!todo.empty()) {
        const int pid = todo.back();
        todo.pop_back();
        char exe[PATH_MAX];
        const ssize_t n = ::readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), exe, sizeof exe - 1);
        if (n > 0 && std::string(exe, std::size_t(n)) == want) return pid;
        for (int child : TmuxSession::children_of(pid)) todo.push_back(child);
    }
    return -1;
}

class TerminalE2e : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(TmuxSession::available()) << "tmux is required for the end-to-end tests and was not found";
    }

    // The terminal is as the shell had it: main screen, modes, cursor, no mouse reports.
    static void expect_terminal_given_back(TmuxSession& s) {
        const std::string screen = s.capture();
        EXPECT_NE(screen.find("SHELL-SCREEN"), std::string::npos) << "the shell's screen is back\n" << screen;
        const std::string before = line_starting(screen, "BEFORE:");
        EXPECT_EQ(before.substr(7), line_starting(screen, "AFTER:").substr(6)) << screen;
        EXPECT_NE(before.find(" echo"), std::string::npos) << before;
        EXPECT_EQ(s.display("#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_button_flag} #{mouse_sgr_flag}"),
                  "0 1 0 0 0")
            << "alternate screen, cursor, mouse modes";
    }
};

TEST_F(TerminalE2e, ExitGivesTheTerminalBack) {
    TmuxSession s(editor_script("-n", "echo READY-FOR-PASTE; IFS= read -r line; printf 'GOT[%s]\\n' \"$line\" | cat -v; "));
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.wait_for_text("File  Edit")) << s.capture();
    EXPECT_EQ(s.display("#{alternate_on} #{cursor_flag} #{mouse_button_flag} #{mouse_sgr_flag}"), "1 0 1 1")
        << "while running: alternate screen, no cursor, button-event SGR mouse";

    s.send_keys({"C-x"});
    ASSERT_TRUE(s.wait_for_text("READY-FOR-PASTE")) << s.capture();
    EXPECT_NE(s.capture().find("EDITOR-EXIT=0"), std::string::npos);
    expect_terminal_given_back(s);

    // Bracketed paste is off again: a paste reaches the shell as plain text.
    s.paste("xyz");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("GOT[")) << s.capture();
    EXPECT_NE(s.capture().find("GOT[xyz]"), std::string::npos) << s.capture();
    EXPECT_EQ(s.wait_for_exit(), 0);
}

// Every signal that ends a process gives the terminal back. Hang-up and
// termination first write the recovery file and end with code 1; the others
// end the process by the signal itself (the shell sees 128 + its number), a
// crash signal after writing the recovery file.
TEST_F(TerminalE2e, EverySignalThatEndsTheEditorGivesTheTerminalBack) {
    struct Case {
        int sig;
        int exit_code;
        bool recovery;
    };
    const Case cases[] = {
        {SIGTERM, 1, true}, {SIGHUP, 1, true}, {SIGINT, 128 + SIGINT, false},
        {SIGQUIT, 128 + SIGQUIT, false}, {SIGSEGV, 128 + SIGSEGV, true}, {SIGABRT, 128 + SIGABRT, true},
        {SIGBUS, 128 + SIGBUS, true}, {SIGFPE, 128 + SIGFPE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sig);
        TmuxSession s("ulimit -c 0; " + editor_script("-n"));
        ASSERT_TRUE(s.wait_for_text("File  Edit")) << s.capture();
        s.send_text("unsaved words");
        ASSERT_TRUE(s.wait_for_text("unsaved words")) << s.capture();
        const int pid = editor_pid(s);
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::kill(pid, c.sig), 0);
        EXPECT_EQ(s.wait_for_exit(), c.exit_code) << s.capture();
        expect_terminal_given_back(s);
        const std::string saved = read_bytes(s.dir() + "/Untitled.save");
        if (c.exit_code == 1) {  // after the terminal is given back, standard error says where it went
            EXPECT_NE(s.capture().find("tandrix: the unsaved text of Untitled was written to /"), std::string::npos)
                << s.capture();
        }
        if (c.recovery)
            EXPECT_EQ(saved.rfind("unsaved words", 0), 0u) << "the recovery file holds the text as a save writes it";
        else
            EXPECT_EQ(saved, "");
    }
}

// Closing the terminal window under an interactive shell: the shell passes the
// hang-up on and the kernel sends its own; a job stopped with Ctrl+Z gets
// SIGHUP, SIGTERM and SIGCONT together. Every changed document still reaches
// its recovery file, whole.
TEST_F(TerminalE2e, ClosingTheTerminalUnderAShellWritesEveryRecoveryFile) {
    for (const bool suspended : {false, true}) {
        SCOPED_TRACE(suspended ? "suspended with Ctrl+Z" : "running");
        TmuxSession s("exec env PS1='PROMPT$ ' bash --norc --noprofile -i");
        ASSERT_TRUE(s.wait_for_text("PROMPT$")) << s.capture();
        // A large first file, so that the second signal comes while it is written.
        const std::string big(8 << 20, 'a');
        write_bytes(s.dir() + "/a.txt", big);
        write_bytes(s.dir() + "/b.txt", "bee");
        s.send_text("'" + BINARY + "' -n a.txt b.txt");
        s.send_keys({"Enter"});
        ASSERT_TRUE(s.wait_for_text("File  Edit")) << s.capture();
        s.send_text("1");
        s.send_keys({"C-g"});
        s.send_text("2");
        ASSERT_TRUE(s.wait_for_text("2bee")) << s.capture();
        const int pid = editor_pid(s);
        ASSERT_GT(pid, 0);
        if (suspended) {
            s.send_keys({"C-z"});
            ASSERT_TRUE(s.wait_for_text("PROMPT$")) << s.capture();
        }
        s.hang_up();
        for (int i = 0; i < 300 && ::kill(pid, 0) == 0; ++i) ::usleep(50 * 1000);
        EXPECT_NE(::kill(pid, 0), 0) << "the editor ended";
        const std::string a = read_bytes(s.dir() + "/a.txt.save");
        EXPECT_EQ(a.size(), big.size() + 2);
        EXPECT_TRUE(a == "1" + big + "\x1A") << "a.txt.save holds the whole text";
        EXPECT_EQ(read_bytes(s.dir() + "/b.txt.save"), "2bee\x1A");
    }
}

TEST_F(TerminalE2e, AFailedStartLeavesTheTerminalAlone) {
    TmuxSession s(editor_script("-n > out.txt"));
    EXPECT_EQ(s.wait_for_exit(), 1) << s.capture();
    EXPECT_NE(s.capture().find("tandrix: standard output is not a terminal"), std::string::npos) << s.capture();
    expect_terminal_given_back(s);
    EXPECT_EQ(read_bytes(s.dir() + "/out.txt"), "") << "nothing was sent to a file standing in for the terminal";
}

TEST_F(TerminalE2e, KeysPasteAndMouseArrive) {
    TmuxSession s(editor_script("-n"));
    ASSERT_TRUE(s.wait_for_text("File  Edit")) << s.capture();
    s.send_text("abc");
    s.send_keys({"Enter"});
    s.send_text("\xc3\xa9t\xc3\xa9");  // UTF-8 "été": code page 437 bytes in the text, glyphs on screen
    ASSERT_TRUE(s.wait_for_text("\xc3\xa9t\xc3\xa9")) << s.capture();
    s.paste("one\ntwo");
    ASSERT_TRUE(s.wait_for_text("two")) << s.capture();
    const std::string screen = s.capture();
    EXPECT_NE(screen.find(" abc"), std::string::npos) << screen;
    EXPECT_NE(screen.find("\xc3\xa9t\xc3\xa9one"), std::string::npos) << "the paste goes in at the cursor\n" << screen;

    s.send_keys({"M-f"});  // Alt+F pulls down the File menu
    ASSERT_TRUE(s.wait_for_text("Open...")) << s.capture();
    s.send_keys({"Escape"});
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text_gone("Open...")) << s.capture();

    s.send_bytes("\x1b[<0;4;1M\x1b[<0;4;1m");  // a click on "File" in the menu bar
    ASSERT_TRUE(s.wait_for_text("Open...")) << s.capture();
    s.send_keys({"Escape"});
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text_gone("Open...")) << s.capture();
}

TEST_F(TerminalE2e, ResizeBelowTheGridShowsANoticeUntilLargeEnough) {
    TmuxSession s(editor_script("-n"));
    ASSERT_TRUE(s.wait_for_text("File  Edit")) << s.capture();
    s.resize(70, 20);
    ASSERT_TRUE(s.wait_for_text("needs a terminal of 80 x 25")) << s.capture();
    EXPECT_EQ(s.capture().find("File  Edit"), std::string::npos) << "nothing else is shown";
    s.resize(80, 25);
    ASSERT_TRUE(s.wait_for_text("File  Edit")) << s.capture();
    EXPECT_EQ(s.capture().find("needs a terminal"), std::string::npos);
    s.send_keys({"C-x"});
    EXPECT_EQ(s.wait_for_exit(), 0);
}

// The notice wraps in a narrow terminal; nothing of it is cut.
TEST_F(TerminalE2e, TheSmallTerminalNoticeWrapsToTheWidth) {
    TmuxSession s(editor_script("-n"), 30, 20);
    ASSERT_TRUE(s.wait_for_text("is 30 x 20.")) << s.capture();
    EXPECT_NE(s.capture().find("terminal of 80 x 25; this one"), std::string::npos) << s.capture();
    EXPECT_NE(s.capture().find("Tandrix Editor needs a"), std::string::npos) << s.capture();
    s.send_keys({"C-x"});
    EXPECT_EQ(s.wait_for_exit(), 0);
}

// In a locale that is not UTF-8 the frames are drawn from the DEC graphics
// set and ASCII, and typed bytes are read in the locale's codeset.
TEST_F(TerminalE2e, ALocaleNotInUtf8GetsLinesFromTheDecGraphicsSet) {
    TmuxSession s("export LC_ALL=C; " + editor_script("-n"));
    ASSERT_TRUE(s.wait_for_text("File  Edit")) << s.capture();
    s.send_text("abc");
    ASSERT_TRUE(s.wait_for_text(" abc<")) << "the paragraph mark in ASCII\n" << s.capture();
    s.send_keys({"M-f"});
    ASSERT_TRUE(s.wait_for_text("Open...")) << s.capture();
    // (With escapes, tmux shows the cells of the graphics set between SO and SI.)
    const std::string screen = s.capture(true);
    EXPECT_NE(screen.find("\x0elqqq"), std::string::npos) << "the menu's top edge\n" << screen;
    EXPECT_NE(screen.find("Help \x0ex\x0f Tandrix Editor"), std::string::npos) << screen;
    for (char c : screen) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "only ASCII is sent\n" << screen;
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text_gone("Open...")) << s.capture();
    s.send_keys({"C-x"});
    ASSERT_TRUE(s.wait_for_text("Save it?")) << s.capture();
    s.send_keys({"n"});
    EXPECT_EQ(s.wait_for_exit(), 0);
    expect_terminal_given_back(s);
}

TEST_F(TerminalE2e, CtrlZSuspendsToTheShellAndFgRedraws) {
    TmuxSession s("PS1='PROMPT> ' bash --norc --noprofile -i");
    ASSERT_TRUE(s.wait_for_text("PROMPT>")) << s.capture();
    s.send_text("'" + BINARY + "' -n");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("File  Edit")) << s.capture();
    s.send_text("kept");
    ASSERT_TRUE(s.wait_for_text("kept")) << s.capture();

    s.send_keys({"C-z"});
    ASSERT_TRUE(s.wait_for_text("Stopped")) << s.capture();
    EXPECT_EQ(s.display("#{alternate_on} #{cursor_flag} #{mouse_button_flag}"), "0 1 0") << "given back while stopped";

    s.send_text("fg");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for_text("File  Edit")) << s.capture();
    EXPECT_NE(s.capture().find("kept"), std::string::npos) << "the whole frame is drawn again\n" << s.capture();
    EXPECT_EQ(s.display("#{alternate_on} #{mouse_button_flag}"), "1 1");
}

}  // namespace
}  // namespace tdx::test

namespace tdx::test {
namespace {

// printf's form of a string: every byte as an octal escape.
std::string printf_octal(const std::string& s) {
    std::string out;
    for (unsigned char b : s) {
        char esc[6];
        std::snprintf(esc, sizeof esc, "\\%03o", b);
        out += esc;
    }
    return out;
}

// The editor waits for a key blocked in its read, and the clock ends that wait
// for each step of the cursor's blink: after keys, and after a resize (a
// signal that also ends the wait), the cursor cell keeps changing while no key
// comes.
TEST_F(TerminalE2e, TheCursorBlinksWhileTheEditorWaitsForAKey) {
    TmuxSession s("printf 'first\\nsecond\\n' > b.txt; '" + BINARY + "' -n b.txt; echo \"EDITOR-EXIT=$?\"");
    ASSERT_TRUE(s.wait_for_text("second")) << s.capture();
    auto changes_in = [&](int ms) {
        int changes = 0;
        std::string last = row_of(s.capture(true), 1);
        for (int t = 0; t < ms; t += 40) {
            ::usleep(40 * 1000);
            const std::string row = row_of(s.capture(true), 1);
            if (row != last) ++changes;
            last = row;
        }
        return changes;
    };
    s.send_text("ab");
    ASSERT_TRUE(s.wait_for_text("abfirst")) << s.capture();
    // A step is about 0.22 s: some eight changes in two seconds.
    EXPECT_GE(changes_in(2000), 4) << "after keys";
    s.resize(80, 30);
    ASSERT_TRUE(s.wait_for_text("abfirst")) << s.capture();
    EXPECT_GE(changes_in(2000), 4) << "after a resize";
}

// Letters typed and deleted at the start of a row of wide characters in a
// UTF-8 file: the encoder shifts the terminal's row sideways between whole
// characters, and tmux shows the row exactly as the text is.
TEST_F(TerminalE2e, TypingBeforeWideCharactersShowsTheRowAsItIs) {
    std::string wide;
    for (int i = 0; i < 15; ++i) wide += "\xe4\xb8\xad\xe6\x96\x87";  // 30 wide characters, 60 cells
    const std::string line = wide + " caf\xc3\xa9 end";
    TmuxSession s("printf '" + printf_octal(line + "\nsecond line\n") + "' > w.txt; '" + BINARY +
                  "' -n w.txt; echo \"EDITOR-EXIT=$?\"");
    ASSERT_TRUE(s.wait_for_text("second line")) << s.capture();
    auto expect_row = [&](const std::string& text) {
        ASSERT_TRUE(s.wait_for_text(text)) << s.capture();
        const std::string screen = s.capture();
        const std::size_t at = screen.find('\n');
        const std::string row = screen.substr(at + 1, screen.find('\n', at + 1) - at - 1);
        EXPECT_EQ(row.substr(1, text.size()), text) << screen;
        // Then only blanks up to the scroll bar: nothing left of a shifted cell.
        const std::string rest = row.substr(1 + text.size());
        EXPECT_EQ(rest.find_first_not_of(' '), rest.find_last_of(' ') + 1) << screen;
    };
    s.send_text("a");
    expect_row("a" + line);
    s.send_text("b");
    expect_row("ab" + line);
    s.send_keys({"DC"});  // Delete: the first wide character goes
    expect_row("ab" + line.substr(3));
    s.send_keys({"BSpace"});
    s.send_keys({"BSpace"});
    expect_row(line.substr(3));
    s.send_keys({"Right"});
    s.send_text("x");  // between two wide characters
    expect_row(line.substr(3, 3) + "x" + line.substr(6));
}

}  // namespace
}  // namespace tdx::test
