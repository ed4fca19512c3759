// The file commands and the routines start-up and shutdown use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tdx {

struct Editor;
enum class Next : std::uint8_t;

Next cmd_new(Editor& ed);
Next cmd_open(Editor& ed);
Next cmd_merge(Editor& ed);
Next cmd_save(Editor& ed);
Next cmd_save_as(Editor& ed);
// Offers to save a modified, non-empty current document: true to proceed.
bool confirm_discard(Editor& ed);
// Save (Ctrl+S) as the document was last saved, the first time through the
// dialog; and Save As. True when the document was written.
bool save_document(Editor& ed);
bool save_document_as(Editor& ed);
// Loads the command line's names into file 1 and file 2 with every outcome of
// start-up's rules (the caller turns split screen on for two names).
void load_command_line_files(Editor& ed, const std::vector<std::string>& names);
// The clipboard file at start-up and at exit.
void load_clipboard_file(Editor& ed);
void save_clipboard_file(Editor& ed);
// On hang-up or termination: each modified, non-empty document to a recovery file.
// Where each file went is added to the platform's exit report.
void write_recovery_files(Editor& ed);
// The same from a crash signal's handler, with async-signal-safe calls only
// (`editor` is the Editor): nothing is allocated and nothing is reported.
void write_recovery_files_after_crash(void* editor);

}  // namespace tdx
