// The real program in tmux fed what terminals really send: presses without
// releases, an Alt whose release was lost, pastes into dialogs and quick clicks
// whose press and release come in one read. After each the editor still takes
// keys and Ctrl+X ends it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/tmux_session.h"

namespace tdx::test {
namespace {

const std::string BINARY = TANDRIX_BINARY;

std::string editor_command(const std::string& before, const std::string& args) {
    return before + "mkdir -p support; HOME=\"$PWD\" '" + BINARY + "' -p support -n " + args +
           "; echo EDITOR-EXIT=$?";
}

std::string sgr(int row, int col, bool press) {
    return "\x1b[<0;" + std::to_string(col + 1) + ";" + std::to_string(row + 1) + (press ? "M" : "m");
}

class InputE2e : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(TmuxSession::available()) << "tmux is required for the end-to-end tests and was not found";
    }
};

// A left-button press and then keys before its release, in every report form:
// the keys are typed at once, and the late release changes nothing.
TEST_F(InputE2e, APressThenKeysBeforeItsRelease) {
    TmuxSession s(editor_command("", ""));
    ASSERT_TRUE(s.wait_for_text("(1) Untitled")) << s.capture();
    const std::string presses[] = {
        "\x1b[<0;10;10M", "\x1b[<0;80;10M", "\x1b[<0;40;25M", "\x1b[<0;300;300M", "\x1b[<0;0;0M", "\x1b[<M",
        std::string("\x1b[M") + char(32) + char(42) + char(42),
    };
    std::string typed;
    for (const std::string& press : presses) {
        typed += "ab";
        s.paste_raw(press + "ab");
        ASSERT_TRUE(s.wait_for_text(typed)) << "after " << press.substr(1) << "\n" << s.capture();
    }
    s.paste_raw("\x1b[<0;10;10m");
    s.send_text("Z");
    ASSERT_TRUE(s.wait_for_text(typed + "Z")) << s.capture();
    s.send_keys({"C-x"});
    ASSERT_TRUE(s.wait_for_text("Save it?")) << s.capture();
    s.send_keys({"n"});
    ASSERT_TRUE(s.wait_for_text("EDITOR-EXIT=0")) << s.capture();
}

// kitty and foot report Alt's press; a focus change can lose its release. The
// terminal's answer that the kitty keyboard protocol is there is typed ahead
// (tmux itself does not speak it), so the editor reads Alt's press as kitty
// sends it; a bracketed paste after it is inserted.
TEST_F(InputE2e, AnAltPressWithoutReleaseThenAPaste) {
    TmuxSession s("stty -echo; sleep 0.5; " + editor_command("", ""));
    ASSERT_TRUE(s.started());
    s.paste_raw("\x1b[?1u");  // the kitty flags reply, waiting in the terminal's input
    ASSERT_TRUE(s.wait_for_text("(1) Untitled")) << s.capture();
    s.paste_raw("\x1b[57443;3u");  // Alt down, never up
    ::usleep(100 * 1000);
    s.paste("pasted");
    ASSERT_TRUE(s.wait_for_text("pasted")) << s.capture();
    s.send_text("Q");
    ASSERT_TRUE(s.wait_for_text("pastedQ")) << s.capture();
    s.send_keys({"C-x"});
    ASSERT_TRUE(s.wait_for_text("Save it?")) << s.capture();
    s.send_keys({"n"});
    ASSERT_TRUE(s.wait_for_text("EDITOR-EXIT=0")) << s.capture();
}

// A bracketed paste into a dialog's field stops at its first line break: the
// dialog waits for the user, nothing runs and nothing is typed into the text.
TEST_F(InputE2e, APastedLineBreakIsNotEnterInADialog) {
    TmuxSession s(editor_command("printf 'cat cat\\r\\n' > t.txt; ", "t.txt"));
    ASSERT_TRUE(s.wait_for_text("(1) t.txt")) << s.capture();
    s.send_keys({"C-c"});
    ASSERT_TRUE(s.wait_for_text("Change:")) << s.capture();
    s.paste("cat\nq");
    ASSERT_TRUE(s.wait_for_text("Find: cat ")) << s.capture();
    ::usleep(200 * 1000);
    EXPECT_NE(s.capture().find("Change:"), std::string::npos) << "the dialog is still open\n" << s.capture();
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text_gone("Change:")) << s.capture();
    s.send_keys({"C-o"});
    ASSERT_TRUE(s.wait_for_text("File Name:")) << s.capture();
    s.paste("new.txt\n");
    ASSERT_TRUE(s.wait_for_text("new.txt")) << s.capture();
    ::usleep(200 * 1000);
    EXPECT_EQ(s.capture().find("Create it?"), std::string::npos) << s.capture();
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text_gone("File Name:")) << s.capture();
    s.send_keys({"C-x"});
    ASSERT_TRUE(s.wait_for_text("EDITOR-EXIT=0")) << "the text was not changed\n" << s.capture();
}

// Quick clicks, press and release in one read: a title while a menu is pulled
// down, an item, and a query box's button.
TEST_F(InputE2e, AClickInOneReadActsInMenusAndBoxes) {
    TmuxSession s(editor_command("", ""));
    ASSERT_TRUE(s.wait_for_text("(1) Untitled")) << s.capture();
    s.paste_raw(sgr(0, 3, true) + sgr(0, 3, false));  // File
    ASSERT_TRUE(s.wait_for_text("Save As...")) << s.capture();
    s.paste_raw(sgr(0, 15, true) + sgr(0, 15, false));  // Search, while File is down
    ASSERT_TRUE(s.wait_for_text("Repeat Last Find")) << s.capture();
    s.paste_raw(sgr(2, 16, true) + sgr(2, 16, false));  // Find...
    ASSERT_TRUE(s.wait_for_text("Find:")) << s.capture();
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text_gone("Find:")) << s.capture();
    s.send_text("x");
    s.send_keys({"C-x"});
    ASSERT_TRUE(s.wait_for_text("Save it?")) << s.capture();
    s.paste_raw(sgr(7, 38, true) + sgr(7, 38, false));  // < No >
    ASSERT_TRUE(s.wait_for_text("EDITOR-EXIT=0")) << s.capture();
}

// The mouse as a person uses it, one report at a time: a click places the
// cursor, a drag selects, a press on a menu title pulls the menu down, the
// menu follows the held button and the release on an item runs it.
TEST_F(InputE2e, ClickDragAndAMenuChosenWhileHeld) {
    TmuxSession s(editor_command("printf 'alpha beta gamma\\r\\n' > t.txt; ", "t.txt"));
    ASSERT_TRUE(s.wait_for_text("(1) t.txt")) << s.capture();
    s.paste_raw(sgr(1, 7, true));  // on "b"
    ::usleep(50 * 1000);
    s.paste_raw(sgr(1, 7, false));
    s.send_text("X");
    ASSERT_TRUE(s.wait_for_text("alpha Xbeta")) << s.capture();
    s.paste_raw(sgr(1, 8, true));  // from "b" of beta ...
    ::usleep(50 * 1000);
    s.paste_raw("\x1b[<32;10;2M");
    ::usleep(50 * 1000);
    s.paste_raw("\x1b[<32;12;2M");  // ... to its "a"
    ::usleep(50 * 1000);
    s.paste_raw(sgr(1, 11, false));
    ::usleep(50 * 1000);
    s.send_keys({"S-Delete"});  // cut the highlighted range
    ASSERT_TRUE(s.wait_for_text("alpha X gamma")) << s.capture();

    s.paste_raw(sgr(0, 15, true));  // press on Search and hold
    ASSERT_TRUE(s.wait_for_text("Repeat Last Find")) << s.capture();
    s.paste_raw("\x1b[<32;17;2M");  // down onto the menu ...
    ::usleep(50 * 1000);
    s.paste_raw("\x1b[<32;17;3M");  // ... to Find...
    ::usleep(50 * 1000);
    s.paste_raw(sgr(2, 16, false));
    ASSERT_TRUE(s.wait_for_text("Find:")) << s.capture();
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for_text_gone("Find:")) << s.capture();
    s.send_keys({"C-x"});
    ASSERT_TRUE(s.wait_for_text("Save it?")) << s.capture();
    s.send_keys({"n"});
    ASSERT_TRUE(s.wait_for_text("EDITOR-EXIT=0")) << s.capture();
}

// Row `n` of a captured pane.
std::string pane_row(const std::string& pane, int n) {
    std::size_t at = 0;
    for (int i = 0; i < n && at != std::string::npos; ++i) {
        at = pane.find('\n', at);
        if (at != std::string::npos) ++at;
    }
    if (at == std::string::npos) return {};
    return pane.substr(at, pane.find('\n', at) - at);
}

// Waits until row `n` of the pane starts with `text`.
bool wait_for_row(TmuxSession& s, int n, const std::string& text) {
    for (int i = 0; i < 100; ++i) {
        if (pane_row(s.capture(), n).starts_with(text)) return true;
        ::usleep(50 * 1000);
    }
    return false;
}

// A tmux of its own inside the test's pane: the reports written to the outer
// pane reach the inner tmux as a terminal's mouse input, and the inner tmux
// forwards them to the editor because its pane asked for SGR button reports.
// The inner server is ended however the test ends.
class NestedTmux {
public:
    explicit NestedTmux(TmuxSession& s) : s_(s) {}
    ~NestedTmux() { std::system(("tmux -S '" + s_.dir() + "/inner.sock' kill-server 2>/dev/null").c_str()); }
    // The editor in the inner tmux, after `before` (sh lines) ran.
    void start(const std::string& before, const std::string& args) {
        std::ofstream(s_.dir() + "/inner.conf") << "set -g status off\n";
        std::ofstream(s_.dir() + "/go.tmp")
            << before << "mkdir -p support\n"
            << "TERM=xterm-256color tmux -S \"$PWD/inner.sock\" -f inner.conf new-session -x 80 -y 25 "
            << "\"HOME=\\\"$PWD\\\" '" << BINARY << "' -p support -n " << args << "; echo \\$? > editor-exit\"\n";
        std::filesystem::rename(s_.dir() + "/go.tmp", s_.dir() + "/go.sh");
    }
    std::string editor_exit() {
        for (int i = 0; i < 100; ++i) {
            std::ifstream in(s_.dir() + "/editor-exit");
            std::string code;
            if (in >> code) return code;
            ::usleep(50 * 1000);
        }
        return "none";
    }

private:
    TmuxSession& s_;
};

// Through a real tmux that forwards the mouse: a click in window 2 of a split
// screen switches documents and places the cursor, the wheel scrolls the
// current window, and a click on a Setup field toggles it.
TEST_F(InputE2e, SplitScreenWheelAndSetupByMouseThroughTmux) {
    TmuxSession s("while [ ! -f go.sh ]; do sleep 0.05; done; sh go.sh", 80, 25);
    NestedTmux inner(s);
    inner.start("for i in $(seq 1 40); do printf 'line %02d\\r\\n' $i; done > a.txt\n"
                "printf 'second file\\r\\n' > b.txt\n",
                "a.txt b.txt");
    ASSERT_TRUE(s.wait_for_text("(2) b.txt")) << s.capture();
    ASSERT_TRUE(std::filesystem::exists(s.dir() + "/inner.sock")) << "the editor runs in a tmux of its own";
    EXPECT_EQ(s.display("#{mouse_sgr_flag}#{mouse_button_flag}"), "11") << "the inner tmux asks for the mouse";
    ASSERT_TRUE(pane_row(s.capture(), 12).find("(1) a.txt") != std::string::npos) << s.capture();

    s.paste_raw(sgr(13, 3, true));  // window 2, before the "c"
    ::usleep(50 * 1000);
    s.paste_raw(sgr(13, 3, false));
    ASSERT_TRUE(wait_for_row(s, 12, "  File  Edit")) << "file 2 is current: the menu bar is on the divider\n"
                                                     << s.capture();
    s.send_text("Q");
    ASSERT_TRUE(s.wait_for_text("seQcond file")) << s.capture();

    s.paste_raw(sgr(3, 3, true) + sgr(3, 3, false));  // back to window 1, in one read
    ASSERT_TRUE(wait_for_row(s, 0, "  File  Edit")) << s.capture();
    s.paste_raw("\x1b[<65;10;5M");  // one notch down: three rows
    ASSERT_TRUE(wait_for_row(s, 1, " line 04")) << s.capture();
    s.paste_raw("\x1b[<65;10;5M");
    ASSERT_TRUE(wait_for_row(s, 1, " line 07")) << s.capture();
    s.paste_raw("\x1b[<64;10;5M");
    ::usleep(50 * 1000);
    s.paste_raw("\x1b[<64;10;5M");
    ASSERT_TRUE(wait_for_row(s, 1, " line 01")) << s.capture();

    s.send_keys({"M-u"});
    ASSERT_TRUE(s.wait_for_text("Setup...")) << s.capture();
    s.send_keys({"s"});
    ASSERT_TRUE(s.wait_for_text("Save Clipboard.......... N")) << s.capture();
    s.paste_raw(sgr(10, 6, true));  // Save Clipboard: toggled
    ::usleep(50 * 1000);
    s.paste_raw(sgr(10, 6, false));
    EXPECT_TRUE(s.wait_for_text("Save Clipboard.......... Y")) << s.capture();
    s.paste_raw(sgr(10, 6, true) + sgr(10, 6, false));  // and back, in one read
    EXPECT_TRUE(s.wait_for_text("Save Clipboard.......... N")) << s.capture();
    s.paste_raw(sgr(14, 61, true) + sgr(14, 61, false));  // Cancel
    ASSERT_TRUE(s.wait_for_text_gone("Save Clipboard")) << s.capture();
    s.send_keys({"C-x"});
    ASSERT_TRUE(s.wait_for_text("Save it?")) << s.capture();
    s.send_keys({"n"});
    EXPECT_EQ(inner.editor_exit(), "0") << s.capture();
}

}  // namespace
}  // namespace tdx::test
