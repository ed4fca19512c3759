// Find, Repeat Last Find and Change.
#pragma once

#include <cstdint>

namespace tdx {

struct Editor;
enum class Next : std::uint8_t;

Next cmd_find(Editor& ed);
Next cmd_repeat_find(Editor& ed);
Next cmd_change(Editor& ed);

}  // namespace tdx
