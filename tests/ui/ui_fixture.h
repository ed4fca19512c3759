// A fresh editor over the headless platform for the toolkit's scenario tests:
// both documents set up, the display started, nothing else. Tests script keys
// and mouse events on the platform and call a box, dialog or menu directly.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/headless_platform.h"
#include "platform/keys.h"
#include "screen/screen_output.h"
#include "editor/editor.h"
#include "startup/commands.h"
#include "support/temp_dir.h"

namespace tdx::test {

class UiTest : public ::testing::Test {
protected:
    UiTest() : ed_(std::make_unique<Editor>(p)), ed(*ed_) {
        ed.text.init(1 << 20);
        ed.text.set_up_documents(dir.path(), 3);
        install_commands(ed);
        init_display(ed);
    }

    // Every check the script holds must have run by the end of the test.
    void TearDown() override { EXPECT_EQ(checks_run_, checks_planned_) << "a screen check never ran"; }

    // A check of the screen when the editor next waits (after the steps before it).
    void check(std::function<void()> fn) {
        ++checks_planned_;
        p.check([this, fn = std::move(fn)] {
            ++checks_run_;
            fn();
        });
    }

    // The bytes of a row's cells from first to last column (inclusive).
    std::string cells(int row, int first, int last) const {
        std::string out;
        for (int c = first; c <= last; ++c) out += static_cast<char>(p.text.at(row, c).ch);
        return out;
    }
    std::uint8_t ch(int row, int col) const { return p.text.at(row, col).ch; }
    // The role whose attribute a cell has (as the scheme in force maps roles).
    bool has_role(int row, int col, ColorRole role) const {
        return p.text.at(row, col).attr == role_attribute(ed, role);
    }
    // Mouse events at a cell (the terminal reports the cell's centre pixel).
    void press(int row, int col) { p.mouse_at(col * 8 + 4, row * 8 + 4, true); }
    void drag(int row, int col) { p.mouse_at(col * 8 + 4, row * 8 + 4, true); }
    void release(int row, int col) { p.mouse_at(col * 8 + 4, row * 8 + 4, false); }
    void key(std::uint8_t scan, std::uint8_t ch = 0) { p.key(KeyEvent{scan, ch}); }
    void alt(std::uint8_t scan) { p.key(KeyEvent{scan, 0}, shift::ALT); }
    // Splits the screen with file 2 current (the 25-line layout).
    void split_with_file2() {
        ed.window.split_screen = true;
        ed.text.current_doc = 2;
    }

    TempDir dir;
    HeadlessPlatform p;

private:
    std::unique_ptr<Editor> ed_;
    int checks_planned_ = 0;
    int checks_run_ = 0;

protected:
    Editor& ed;
};

// Key events the tests use (the keypad's editing keys).
inline constexpr KeyEvent K_ENTER = keys::ENTER, K_ESC = keys::ESC, K_TAB = keys::TAB, K_SHIFT_TAB = keys::SHIFT_TAB;
inline constexpr KeyEvent K_RIGHT = keys::KP_RIGHT, K_LEFT = keys::KP_LEFT, K_UP = keys::KP_UP, K_DOWN = keys::KP_DOWN;
inline constexpr KeyEvent K_HOME = keys::KP_HOME, K_END = keys::KP_END, K_DEL = keys::KP_DEL, K_INS = keys::KP_INS;
inline constexpr KeyEvent K_F1 = keys::F1, K_BACKSPACE = keys::BACKSPACE, K_CTRL_BACKSPACE = keys::CTRL_BACKSPACE;

}  // namespace tdx::test
