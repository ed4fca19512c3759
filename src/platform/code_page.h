// Code page glyphs (437 and 850) as Unicode and UTF-8.
#pragma once

#include <cstdint>
#include <string>

namespace tdx {

// The Unicode character drawn for a code page byte (all 256, the control codes
// as their graphic glyphs; 0x00 as a blank).
char32_t code_page_to_unicode(std::uint8_t byte, int code_page = 437);
std::string code_page_to_utf8(std::uint8_t byte, int code_page = 437);
void append_utf8(std::string& out, char32_t cp);

// The code page byte whose glyph is `cp` (also accepting the usual alternate
// code points, such as U+03B2 for the sharp s of 437), or -1 when the code page
// has no such glyph. U+0020 gives 0x20, never the blank drawn for 0x00.
int unicode_to_code_page(char32_t cp, int code_page = 437);

}  // namespace tdx
