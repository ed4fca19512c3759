// The key pairs (scan code, character code) of a PC BIOS with an enhanced
// keyboard, by key and modifiers, and the terminal-side names of the keys that
// lead to them (xterm's "CSI n ~" numbers and final letters, kitty's code
// points). Tables only; the decoder decides which key a sequence is.
#pragma once

#include <cstdint>

#include "platform/keys.h"
#include "platform/platform.h"

namespace tdx::pc_keys {

constexpr KeyEvent bios(std::uint16_t code) {
    return KeyEvent{std::uint8_t(code >> 8), std::uint8_t(code & 0xFF)};
}

// ---- character keys (the US layout) -----------------------------------------
struct UsKey {
    std::uint8_t scan = 0;
    bool shifted = false;  // the character needs Shift
    char plain = 0;        // the key's character without Shift
    char upper = 0;        // and with Shift
};
// The key of a printable ASCII character; false for anything else.
bool us_key(char32_t c, UsKey& out);
// Ctrl, or Alt, with the key: the BIOS pair, 0 where the BIOS gives nothing.
std::uint16_t ctrl_code(const UsKey& k);
std::uint16_t alt_code(const UsKey& k);

// ---- function and editing keys ----------------------------------------------
enum class Fn : std::uint8_t {
    Up, Down, Right, Left, Home, End, PgUp, PgDn, Ins, Del, Begin,
    KpUp, KpDown, KpRight, KpLeft, KpHome, KpEnd, KpPgUp, KpPgDn, KpIns, KpDel,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Enter, KpEnter, Tab, Backspace, Esc,
};
constexpr Fn fn_plus(Fn base, int n) { return Fn(int(base) + n); }
// The BIOS pair of a key with its modifiers (Alt before Ctrl before Shift, as
// the BIOS checks them); 0 where the BIOS gives nothing.
std::uint16_t fn_code(Fn fn, bool shift, bool ctrl, bool alt);

// The number of a "CSI n ~" key (xterm, VTE, tmux, rxvt, the Linux console);
// `shift` is set for the numbers rxvt and the console use for Shift+F3..F10.
bool tilde_key(long n, Fn& fn, bool& shift);
// The final byte of a "CSI 1;m X" or "SS3 X" key.
bool letter_key(std::uint8_t final_byte, Fn& fn);

// ---- the keypad ---------------------------------------------------------------
// The digits without Num Lock: 0 Ins, 1 End, 2 Down, 3 PgDn, 4 Left, 5 Begin,
// 6 Right, 7 Home, 8 Up, 9 PgUp; and the scan codes of the digit keys.
inline constexpr Fn KEYPAD_DIGIT_FN[10] = {Fn::KpIns, Fn::KpEnd, Fn::KpDown, Fn::KpPgDn, Fn::KpLeft,
                                           Fn::Begin, Fn::KpRight, Fn::KpHome, Fn::KpUp, Fn::KpPgUp};
inline constexpr std::uint8_t KEYPAD_DIGIT_SCAN[10] = {scan::INS,   scan::END,   scan::DOWN, scan::PGDN,
                                                       scan::LEFT,  scan::BEGIN, scan::RIGHT, scan::HOME,
                                                       scan::UP,    scan::PGUP};
// The operator keys: alone, with Ctrl, with Alt.
struct KeypadOp {
    std::uint16_t plain, ctrl, alt;
};
inline constexpr KeypadOp KP_DIVIDE{0xE02F, 0x9500, 0xA400};
inline constexpr KeypadOp KP_MULTIPLY{0x372A, 0x9600, 0x3700};
inline constexpr KeypadOp KP_SUBTRACT{0x4A2D, 0x8E00, 0x4A00};
inline constexpr KeypadOp KP_ADD{0x4E2B, 0x9000, 0x4E00};
inline constexpr KeypadOp KP_DECIMAL{0x532E, 0x9300, 0x0000};

// ---- kitty's code points for the keys that have no character --------------------
inline constexpr long KITTY_CAPS_LOCK = 57358, KITTY_SCROLL_LOCK = 57359, KITTY_NUM_LOCK = 57360;
inline constexpr long KITTY_KP_0 = 57399, KITTY_KP_9 = 57408;
inline constexpr long KITTY_KP_DECIMAL = 57409, KITTY_KP_ADD = 57413, KITTY_KP_ENTER = 57414;
inline constexpr long KITTY_KP_EQUAL = 57415, KITTY_KP_SEPARATOR = 57416;
inline constexpr long KITTY_KP_LEFT = 57417, KITTY_KP_BEGIN = 57427;
inline constexpr long KITTY_LEFT_SHIFT = 57441, KITTY_LEFT_CONTROL = 57442, KITTY_LEFT_ALT = 57443;
inline constexpr long KITTY_RIGHT_SHIFT = 57447, KITTY_RIGHT_CONTROL = 57448, KITTY_RIGHT_ALT = 57449;
inline constexpr long KITTY_FIRST_MODIFIER = 57441, KITTY_LAST_MODIFIER = 57454;
inline constexpr long PRIVATE_USE_FIRST = 0xE000, PRIVATE_USE_LAST = 0xF8FF;
// KP_DECIMAL .. KP_ADD in kitty's order.
inline constexpr const KeypadOp* KITTY_KEYPAD_OPS[5] = {&KP_DECIMAL, &KP_DIVIDE, &KP_MULTIPLY, &KP_SUBTRACT,
                                                        &KP_ADD};
// KP_LEFT .. KP_BEGIN in kitty's order: Left Right Up Down PgUp PgDn Home End Ins Del Begin.
inline constexpr Fn KITTY_KEYPAD_FN[11] = {Fn::KpLeft, Fn::KpRight, Fn::KpUp, Fn::KpDown, Fn::KpPgUp, Fn::KpPgDn,
                                           Fn::KpHome, Fn::KpEnd, Fn::KpIns, Fn::KpDel, Fn::Begin};

}  // namespace tdx::pc_keys
