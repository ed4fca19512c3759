// Loading files into documents and writing documents and blocks to files, on
// the editor: the current directory rule, the arena's fit check and gap
// procedure, and the write that asks Retry/Cancel on failure.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "files/file_io.h"
#include "files/file_state.h"
#include "editor/text_arena.h"

namespace tdx {

struct Editor;
struct Document;

// The path of a document's file: its file_name in its dir_path.
std::string document_path(const Document& doc);
// Makes the process's current directory the current document's dir_path.
void follow_document_dir(Editor& ed);

// The message value a failure is shown with (a device failure is recorded in
// critical_record and shown through it).
MessageValue message_for(Editor& ed, const FileError& error);

// Probes a name (relative names against the process's current directory).
ProbeResult probe_name(Editor& ed, const std::string& path);

// Whether a file of `size` bytes fits: Open counts the current text as free
// (Open gives it up); Merge needs one byte more than the size for an end
// marker the file may lack; Save As always fits.
bool fits_in_arena(Editor& ed, std::uint64_t size, DialogMode mode);

// Reads a file into the current document through the arena's gap procedure:
// Open into the document that the caller has just emptied, Merge at the cursor.
// `size` is the file's size as the caller has just measured it. 0, or the
// message value of the failure (0x101 when the file no longer fits); on
// failure the text is as it was before the call.
MessageValue read_into_document(Editor& ed, const std::string& path, LoadMode mode, std::uint64_t size);

// Writes the current document's text (followed by 0x1A unless omit_eof_marker)
// as `path`, asking Retry/Cancel in a box on failure; Retry probes the name
// again and starts again. On success the document is neither modified nor
// untitled. `existing_size` follows the last probe.
bool write_document_file(Editor& ed, const std::string& path);
// Writes the arena from `start` up to the first 0x1A, then one 0x1A unless
// the current document has omit_eof_marker, with the same Retry/Cancel.
bool write_block_file(Editor& ed, const std::string& path, TextPos start);
// The common write: `data` gives the bytes (asked again for each attempt).
bool write_file_with_retry(Editor& ed, const std::string& path, const std::function<ByteRanges()>& data,
                           const SaveOptions& options = {});
// A file of the support directory (TANDRIX.CFG): makes the directory (mode
// 0700) when it does not exist yet, then writes `bytes` as `dir`/`name` whole,
// with the same Retry/Cancel. The configuration writer is handed this one.
bool write_support_file(Editor& ed, const std::string& dir, const std::string& name,
                        std::span<const std::uint8_t> bytes);

// The bytes a save of the current document writes.
ByteRanges document_bytes(const TextStore& text, const Document& doc);

}  // namespace tdx
