// What the printing commands share: a run set up from the settings, reading
// TANDRIX.PRN, and formatting a whole document into a file that replaces the
// old one in one step.
#pragma once

#include <cstdint>
#include <string>

#include "print/line_formatter.h"
#include "print/page_loop.h"

namespace tdx {

struct Editor;
class FileServices;

// A run in `mode` for `kind` with the widths and page lengths of the settings.
PrintRun start_run(Editor& ed, LayoutMode mode, OutputKind kind);

// Reads a small text file (at most 64 KB); false when it cannot be read.
bool read_small_file(FileServices& fs, const std::string& path, std::string& out);

struct FormatToFileEnd {
    std::uint16_t error = 0;  // the message value of a failure, 0 for none
    bool stopped = false;     // Esc ended the run: nothing was written
};
// Runs the page loop for a file destination (kind 5 or 6) into memory, then
// writes the bytes as `path` through the safe save (a new file renamed over
// the old one), so the old file stays whole on Esc or any failure.
FormatToFileEnd format_and_save(Editor& ed, LineFormatter& formatter, OutputKind kind, const std::string& path);

}  // namespace tdx
