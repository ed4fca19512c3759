// The printing commands and the routines other subsystems call: Print, Save
// As With Line Breaks, the previews and Set Margins.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "print/page_loop.h"

namespace tdx {

struct Editor;
enum class Next : std::uint8_t;

Next print_command(Editor& ed);
Next view_layout_command(Editor& ed);
Next print_to_display_command(Editor& ed);
Next margins_dialog(Editor& ed);

// Save As With Line Breaks of the current document as `path`: the formatted
// lines replace the file in one step (with Retry/Cancel on a failure), then
// the document is loaded again from it. True when the file was written.
bool save_with_line_breaks(Editor& ed, const std::string& path);

// ---- shared by the commands ---------------------------------------------------
// True (after "Illegal margin settings.") when the settings leave no room for
// text on a line or a page: no run may start then.
bool refuse_illegal_layout(Editor& ed);
// The current document's text as one span (its end marker left out).
std::span<const std::uint8_t> document_text(Editor& ed);
// The check after each line: a waiting key is read; Esc answers false, any
// other key pauses until the next key or click (Esc then answers false too).
bool line_key_check(Editor& ed);

}  // namespace tdx
