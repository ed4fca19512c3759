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

}  // namespace tdx
