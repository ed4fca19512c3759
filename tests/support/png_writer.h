// Pictures of the screen as PNG files: the text memory drawn with the type
// font's glyph shapes and the CGA colours, or the graphics memory in mode 6.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/platform.h"
#include "screen/screen_output.h"

namespace tdx {

enum class ScreenKind : std::uint8_t { Text, Graphics };

// Writes the screen of `p` as a 640-pixel-wide PNG: text modes as 8 x 16 cells
// (the platform's text rows by 80 columns) drawn with the glyphs of `font` (a
// type font's glyph set; none: cells show only their colours), the graphics
// mode as its 640 x 200 bitmap with every pixel row doubled. False when the
// file cannot be written.
bool write_screen_png(const Platform& p, ScreenKind kind, std::span<const std::uint8_t> font,
                      const std::string& path);
// The same for the editor's screen: the glyphs of the loaded type font, or of
// the font file in the source tree when none is loaded.
bool write_screen_png(const Platform& p, const ScreenState& s, const std::string& path);

}  // namespace tdx
