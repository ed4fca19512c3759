// The BIOS key pairs of an enhanced PC keyboard.
#include "platform/bios_keys.h"

namespace tdx::pc_keys {

namespace {

// ---- the US layout: scan code of each printable ASCII character ------------
struct KeyRow {
    std::uint8_t first_scan;
    const char* plain;
    const char* shifted;
};
constexpr KeyRow US_ROWS[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {0x39, " ", " "},
};

bool is_letter_key(char c) { return c >= 'a' && c <= 'z'; }

// BIOS codes of a key alone, with Shift, with Ctrl and with Alt (0: none). The
// grey editing keys carry 0xE0 as their character, the keypad's 0x00.
struct FnCodes {
    std::uint16_t plain, shift, ctrl, alt;
};
constexpr FnCodes FN_CODES[] = {
    {0x48E0, 0x48E0, 0x8DE0, 0x9800},  // Up
    {0x50E0, 0x50E0, 0x91E0, 0xA000},  // Down
    {0x4DE0, 0x4DE0, 0x74E0, 0x9D00},  // Right
    {0x4BE0, 0x4BE0, 0x73E0, 0x9B00},  // Left
    {0x47E0, 0x47E0, 0x77E0, 0x9700},  // Home
    {0x4FE0, 0x4FE0, 0x75E0, 0x9F00},  // End
    {0x49E0, 0x49E0, 0x84E0, 0x9900},  // PgUp
    {0x51E0, 0x51E0, 0x76E0, 0xA100},  // PgDn
    {0x52E0, 0x52E0, 0x92E0, 0xA200},  // Ins
    {0x53E0, 0x53E0, 0x93E0, 0xA300},  // Del
    {0x4C00, 0x4C00, 0x8F00, 0x0000},  // keypad 5 (Begin)
    {0x4800, 0x4800, 0x8D00, 0x9800},  // keypad Up
    {0x5000, 0x5000, 0x9100, 0xA000},  // keypad Down
    {0x4D00, 0x4D00, 0x7400, 0x9D00},  // keypad Right
    {0x4B00, 0x4B00, 0x7300, 0x9B00},  // keypad Left
    {0x4700, 0x4700, 0x7700, 0x9700},  // keypad Home
    {0x4F00, 0x4F00, 0x7500, 0x9F00},  // keypad End
    {0x4900, 0x4900, 0x8400, 0x9900},  // keypad PgUp
    {0x5100, 0x5100, 0x7600, 0xA100},  // keypad PgDn
    {0x5200, 0x5200, 0x9200, 0xA200},  // keypad Ins
    {0x5300, 0x5300, 0x9300, 0xA300},  // keypad Del
    {0x3B00, 0x5400, 0x5E00, 0x6800},  // F1
    {0x3C00, 0x5500, 0x5F00, 0x6900},
    {0x3D00, 0x5600, 0x6000, 0x6A00},
    {0x3E00, 0x5700, 0x6100, 0x6B00},
    {0x3F00, 0x5800, 0x6200, 0x6C00},
    {0x4000, 0x5900, 0x6300, 0x6D00},
    {0x4100, 0x5A00, 0x6400, 0x6E00},
    {0x4200, 0x5B00, 0x6500, 0x6F00},
    {0x4300, 0x5C00, 0x6600, 0x7000},
    {0x4400, 0x5D00, 0x6700, 0x7100},  // F10
    {0x8500, 0x8700, 0x8900, 0x8B00},  // F11
    {0x8600, 0x8800, 0x8A00, 0x8C00},  // F12
    {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},  // Enter
    {0xE00D, 0xE00D, 0xE00A, 0xA600},  // keypad Enter
    {0x0F09, 0x0F00, 0x9400, 0xA500},  // Tab
    {0x0E08, 0x0E08, 0x0E7F, 0x0E00},  // Backspace
    {0x011B, 0x011B, 0x011B, 0x0100},  // Esc
};

}  // namespace

bool us_key(char32_t c, UsKey& out) {
    if (c < 0x20 || c > 0x7E) return false;
    for (const KeyRow& row : US_ROWS) {
        for (int i = 0; row.plain[i]; ++i) {
            const bool plain = row.plain[i] == char(c);
            if (plain || row.shifted[i] == char(c)) {
                out.scan = std::uint8_t(row.first_scan + i);
                out.shifted = !plain;
                out.plain = row.plain[i];
                out.upper = row.shifted[i];
                return true;
            }
        }
    }
    return false;
}

std::uint16_t ctrl_code(const UsKey& k) {
    if (is_letter_key(k.plain)) return std::uint16_t(k.scan << 8 | (k.plain - 'a' + 1));
    switch (k.scan) {
    case 0x03: return 0x0300;  // Ctrl+2 (Ctrl+@): NUL
    case 0x07: return 0x071E;  // Ctrl+6 (Ctrl+^)
    case 0x0C: return 0x0C1F;  // Ctrl+- (Ctrl+_)
    case 0x1A: return 0x1A1B;  // Ctrl+[
    case 0x1B: return 0x1B1D;  // Ctrl+]
    case 0x2B: return 0x2B1C;  // Ctrl+backslash
    case 0x39: return 0x3920;  // Ctrl+Space
    default: return 0;
    }
}

// The digit row has Alt codes of its own.
std::uint16_t alt_code(const UsKey& k) {
    if (k.scan >= 0x02 && k.scan <= 0x0D) return std::uint16_t((k.scan + 0x76) << 8);  // 1..0 - =
    if (k.scan == 0x39) return 0x3920;
    return std::uint16_t(k.scan << 8);
}

std::uint16_t fn_code(Fn fn, bool shift, bool ctrl, bool alt) {
    const FnCodes& c = FN_CODES[int(fn)];
    return alt ? c.alt : ctrl ? c.ctrl : shift ? c.shift : c.plain;
}

// rxvt and the console send Shift+F3..F10 as 25..34.
bool tilde_key(long n, Fn& fn, bool& shift) {
    shift = false;
    switch (n) {
    case 1: case 7: fn = Fn::Home; return true;
    case 2: fn = Fn::Ins; return true;
    case 3: fn = Fn::Del; return true;
    case 4: case 8: fn = Fn::End; return true;
    case 5: fn = Fn::PgUp; return true;
    case 6: fn = Fn::PgDn; return true;
    case 11: case 12: case 13: case 14: case 15: fn = fn_plus(Fn::F1, int(n - 11)); return true;
    case 17: case 18: case 19: case 20: case 21: fn = fn_plus(Fn::F6, int(n - 17)); return true;
    case 23: fn = Fn::F11; return true;
    case 24: fn = Fn::F12; return true;
    case 25: case 26: fn = fn_plus(Fn::F3, int(n - 25)); shift = true; return true;
    case 28: case 29: fn = fn_plus(Fn::F5, int(n - 28)); shift = true; return true;
    case 31: case 32: case 33: case 34: fn = fn_plus(Fn::F7, int(n - 31)); shift = true; return true;
    case 57427: fn = Fn::Begin; return true;  // kitty KP_BEGIN
    default: return false;
    }
}

bool letter_key(std::uint8_t final_byte, Fn& fn) {
    switch (final_byte) {
    case 'A': fn = Fn::Up; return true;
    case 'B': fn = Fn::Down; return true;
    case 'C': fn = Fn::Right; return true;
    case 'D': fn = Fn::Left; return true;
    case 'H': fn = Fn::Home; return true;
    case 'F': fn = Fn::End; return true;
    case 'E': case 'G': fn = Fn::Begin; return true;  // keypad 5 (G: Linux console)
    case 'P': fn = Fn::F1; return true;
    case 'Q': fn = Fn::F2; return true;
    case 'R': fn = Fn::F3; return true;
    case 'S': fn = Fn::F4; return true;
    default: return false;
    }
}

}  // namespace tdx::pc_keys
