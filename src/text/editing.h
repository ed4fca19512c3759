// Editing at the cursor: typing in insert and overtype mode, Enter, Backspace and
// Delete, with the re-layout of the changed rows.
#pragma once

#include <cstdint>

namespace tdx {

struct Editor;

struct EditState {
    bool overtype = false;  // false: insert mode (the default)
};

}  // namespace tdx
