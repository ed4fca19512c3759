// Editing at the cursor: typing in insert and overtype mode, Enter, Backspace and
// Delete, with the re-layout of the changed rows.
#pragma once

#include <cstdint>
#include <span>

namespace tdx {

struct Editor;

struct EditState {
    bool overtype = false;  // false: insert mode (the default)
    // Shows that an edit found no room ("Out of memory."): the message box of
    // the layer above, installed with the command table.
    void (*no_room_box)(Editor&) = nullptr;
};

}  // namespace tdx

namespace tdx {

enum class Next : std::uint8_t;

// An edit found no room: the "Out of memory." box (no_room_box), if installed.
void report_no_room(Editor& ed);

// Each returns the loop entry that follows (RefreshAndLoop after "Out of memory.").
Next type_char(Editor& ed, std::uint8_t b);
// Types one character of the given bytes (a UTF-8 sequence in a UTF-8
// document); overtype replaces the whole character at the cursor.
Next type_bytes(Editor& ed, std::span<const std::uint8_t> bytes);
// Types a character by its code point, as its UTF-8 bytes (UTF-8 documents).
Next type_code_point(Editor& ed, char32_t cp);
Next insert_line_break(Editor& ed);
Next delete_before(Editor& ed);
Next delete_at(Editor& ed);
// Re-lays and redraws the rows an edit changed. `row` is the window row that
// held the first changed byte (0: the row above the window), with the row
// starts below it already moved with the text.
void relayout_after_edit(Editor& ed, int row);

}  // namespace tdx
