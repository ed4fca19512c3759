// Code page glyphs (437 and 850) as Unicode and UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tdx {

// The Unicode character drawn for a code page byte (all 256, the control codes
// as their graphic glyphs; 0x00 as a blank).
char32_t code_page_to_unicode(std::uint8_t byte, int code_page = 437);
std::string code_page_to_utf8(std::uint8_t byte, int code_page = 437);
// Writes the UTF-8 bytes of code point cp (at most U+10FFFF) to out; returns their count.
int utf8_encode(char32_t cp, std::uint8_t out[4]);
void append_utf8(std::string& out, char32_t cp);

// The code page byte whose glyph is `cp` (also accepting the usual alternate
// code points, such as U+03B2 for the sharp s of 437), or -1 when the code page
// has no such glyph. U+0020 gives 0x20, never the blank drawn for 0x00.
int unicode_to_code_page(char32_t cp, int code_page = 437);

// ---- terminals that are not in UTF-8 -------------------------------------------

// The character set the terminal shows and types, from the locale's codeset.
struct TerminalCharset {
    bool utf8 = true;
    // A single-byte codeset: the character of each byte 0x80-0xFF (0: none).
    // Left empty for a codeset of several bytes a character: ASCII only then.
    std::array<char32_t, 128> high{};
};
// The charset of a codeset name as nl_langinfo(CODESET) gives it ("UTF-8",
// "ISO-8859-1", "ANSI_X3.4-1968", ...). An unknown name is taken as ASCII.
TerminalCharset terminal_charset(std::string_view codeset);

// How a code page byte is drawn in a charset that is not UTF-8: the
// codeset's own byte where it has the character; else lines, corners and
// shaded blocks from the DEC special graphics set (`dec`: the byte is sent
// while that set is shifted in); else the nearest plain ASCII character.
struct NarrowGlyph {
    std::uint8_t byte = ' ';
    bool dec = false;
};
NarrowGlyph narrow_glyph(std::uint8_t byte, int code_page, const TerminalCharset& charset);

// What the DEC special graphics set shows for a byte 0x5F-0x7E (for tests and
// the terminal model), 0 for other bytes.
char32_t dec_graphics_to_unicode(std::uint8_t byte);

}  // namespace tdx
