// Keyboard input: reading and classifying keys, the shift flags, Alt letters,
// waiting for a key or a mouse change, the repeat filter and the number field.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/keys.h"
#include "platform/platform.h"

namespace tdx {

struct Editor;

// A key as read_key classifies it.
struct Key {
    std::uint8_t code = 0;     // the character, or the scan code of an extended key
    bool extended = false;
    std::uint8_t scan = 0;     // the scan code, also for characters
    bool mouse = false;        // a mouse-button change (code 0, extended)
    bool paste = false;        // a paste waits (only from the readers that take text)
    char32_t cp = 0;           // a typed non-ASCII character's code point (see KeyEvent)
    bool operator==(const Key&) const = default;
};

// Classifies a BIOS key: character 0, or 0xE0 with a scan code, is extended.
Key classify_key(KeyEvent k);
Key read_key(Editor& ed);
bool key_waiting(Editor& ed);
std::uint8_t shift_flags(Editor& ed);
// The Alt state changed since the last look (stored in alt_down).
bool poll_alt_change(Editor& ed);
// A letter, a digit or '@' (no letter) for an Alt combination's scan code.
char alt_letter(std::uint8_t scan_code);
extern const std::array<char, 10> ALTGR_CHARS;
// A key, or a mouse report when the left button changes state.
Key read_key_or_mouse(Editor& ed);
// As read_key_or_mouse, refreshing the status line while waiting.
Key read_key_or_mouse_status(Editor& ed);
// As read_key_or_mouse_status; a waiting paste is reported (Key::paste) and
// left for the caller to take. The other readers drop pastes unread.
Key read_key_mouse_or_paste(Editor& ed);
// As read_key_or_mouse, with Right as Tab and Left as Shift+Tab.
Key read_dialog_key(Editor& ed);
// A blinking block at the output position while waiting.
Key wait_key_block_cursor(Editor& ed, bool watch_mouse);
void flush_type_ahead(Editor& ed);
void wait_alt_release(Editor& ed);
// The repeat filter: drops a repeated extended key while another key waits.
Key repeat_filter(Editor& ed, Key k);
// Up to three digits at the output position, or an empty string.
std::string read_number_field(Editor& ed);

}  // namespace tdx
