// The BIOS key events the scenario tests type (scan code, character code), as
// an enhanced keyboard delivers them.
#pragma once

#include "platform/platform.h"

namespace tdx::test::keys {

constexpr KeyEvent ENTER{0x1C, 0x0D};
constexpr KeyEvent CTRL_ENTER{0x1C, 0x0A};
constexpr KeyEvent CTRL_J{0x24, 0x0A};
constexpr KeyEvent CTRL_M{0x32, 0x0D};
constexpr KeyEvent ESC{0x01, 0x1B};
constexpr KeyEvent TAB{0x0F, 0x09};
constexpr KeyEvent BACKSPACE{0x0E, 0x08};
constexpr KeyEvent F2{0x3C, 0x00};

constexpr KeyEvent RIGHT{0x4D, 0xE0};
constexpr KeyEvent LEFT{0x4B, 0xE0};
constexpr KeyEvent UP{0x48, 0xE0};
constexpr KeyEvent DOWN{0x50, 0xE0};
constexpr KeyEvent HOME{0x47, 0xE0};
constexpr KeyEvent END{0x4F, 0xE0};
constexpr KeyEvent PGDN{0x51, 0xE0};
constexpr KeyEvent INS{0x52, 0xE0};
constexpr KeyEvent DEL{0x53, 0xE0};
constexpr KeyEvent CTRL_LEFT{0x73, 0xE0};
constexpr KeyEvent CTRL_RIGHT{0x74, 0xE0};
constexpr KeyEvent CTRL_END{0x75, 0xE0};
constexpr KeyEvent CTRL_HOME{0x77, 0xE0};
constexpr KeyEvent CTRL_PGUP{0x84, 0xE0};
constexpr KeyEvent CTRL_INS{0x92, 0xE0};
constexpr KeyEvent CTRL_DEL{0x93, 0xE0};

constexpr KeyEvent CTRL_C{0x2E, 0x03};
constexpr KeyEvent CTRL_F{0x21, 0x06};
constexpr KeyEvent CTRL_O{0x18, 0x0F};
constexpr KeyEvent CTRL_R{0x13, 0x12};
constexpr KeyEvent CTRL_S{0x1F, 0x13};
constexpr KeyEvent CTRL_X{0x2D, 0x18};

}  // namespace tdx::test::keys
