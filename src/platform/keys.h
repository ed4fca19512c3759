// The names of the keys, for every layer and every test: the scan codes of the
// keys the editor names (scan::), and the BIOS pairs (scan code, character
// code) that an enhanced keyboard delivers for them (keys::). The grey editing
// keys come with 0xE0, the same keys on the keypad (Num Lock off) with 0.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace tdx {

namespace scan {
constexpr std::uint8_t ESC = 0x01, BACKSPACE = 0x0E, TAB = 0x0F, ENTER = 0x1C, J = 0x24, M = 0x32;
constexpr std::uint8_t F1 = 0x3B, F2 = 0x3C, F10 = 0x44, HOME = 0x47, UP = 0x48, PGUP = 0x49, LEFT = 0x4B;
constexpr std::uint8_t BEGIN = 0x4C, RIGHT = 0x4D, END = 0x4F, DOWN = 0x50, PGDN = 0x51, INS = 0x52, DEL = 0x53;
constexpr std::uint8_t CTRL_LEFT = 0x73, CTRL_RIGHT = 0x74, CTRL_END = 0x75, CTRL_PGDN = 0x76;
constexpr std::uint8_t CTRL_HOME = 0x77, CTRL_PGUP = 0x84, CTRL_INS = 0x92, CTRL_DEL = 0x93;
}  // namespace scan

namespace keys {

constexpr KeyEvent ENTER{scan::ENTER, 0x0D};
constexpr KeyEvent CTRL_ENTER{scan::ENTER, 0x0A};
constexpr KeyEvent CTRL_J{scan::J, 0x0A};
constexpr KeyEvent CTRL_M{scan::M, 0x0D};
constexpr KeyEvent ESC{scan::ESC, 0x1B};
constexpr KeyEvent TAB{scan::TAB, 0x09};
constexpr KeyEvent SHIFT_TAB{scan::TAB, 0x00};
constexpr KeyEvent BACKSPACE{scan::BACKSPACE, 0x08};
constexpr KeyEvent CTRL_BACKSPACE{scan::BACKSPACE, 0x7F};
constexpr KeyEvent F1{scan::F1, 0x00};
constexpr KeyEvent F2{scan::F2, 0x00};

// The grey editing keys.
constexpr KeyEvent RIGHT{scan::RIGHT, 0xE0};
constexpr KeyEvent LEFT{scan::LEFT, 0xE0};
constexpr KeyEvent UP{scan::UP, 0xE0};
constexpr KeyEvent DOWN{scan::DOWN, 0xE0};
constexpr KeyEvent HOME{scan::HOME, 0xE0};
constexpr KeyEvent END{scan::END, 0xE0};
constexpr KeyEvent PGDN{scan::PGDN, 0xE0};
constexpr KeyEvent INS{scan::INS, 0xE0};
constexpr KeyEvent DEL{scan::DEL, 0xE0};
constexpr KeyEvent CTRL_LEFT{scan::CTRL_LEFT, 0xE0};
constexpr KeyEvent CTRL_RIGHT{scan::CTRL_RIGHT, 0xE0};
constexpr KeyEvent CTRL_END{scan::CTRL_END, 0xE0};
constexpr KeyEvent CTRL_HOME{scan::CTRL_HOME, 0xE0};
constexpr KeyEvent CTRL_PGUP{scan::CTRL_PGUP, 0xE0};
constexpr KeyEvent CTRL_INS{scan::CTRL_INS, 0xE0};
constexpr KeyEvent CTRL_DEL{scan::CTRL_DEL, 0xE0};

// The same keys on the keypad.
constexpr KeyEvent KP_RIGHT{scan::RIGHT, 0x00};
constexpr KeyEvent KP_LEFT{scan::LEFT, 0x00};
constexpr KeyEvent KP_UP{scan::UP, 0x00};
constexpr KeyEvent KP_DOWN{scan::DOWN, 0x00};
constexpr KeyEvent KP_HOME{scan::HOME, 0x00};
constexpr KeyEvent KP_END{scan::END, 0x00};
constexpr KeyEvent KP_PGDN{scan::PGDN, 0x00};
constexpr KeyEvent KP_INS{scan::INS, 0x00};
constexpr KeyEvent KP_DEL{scan::DEL, 0x00};

// Ctrl with a letter.
constexpr KeyEvent CTRL_C{0x2E, 0x03};
constexpr KeyEvent CTRL_F{0x21, 0x06};
constexpr KeyEvent CTRL_O{0x18, 0x0F};
constexpr KeyEvent CTRL_R{0x13, 0x12};
constexpr KeyEvent CTRL_S{0x1F, 0x13};
constexpr KeyEvent CTRL_X{0x2D, 0x18};

}  // namespace keys

}  // namespace tdx
