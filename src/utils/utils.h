// The text utilities: Count Words, Change Case, Remove Carriage Returns and the
// clipboard viewer, with the pure pieces they are built from.
#pragma once

#include <cstdint>
#include <span>

#include "editor/text_arena.h"

namespace tdx {

struct Editor;
enum class Next : std::uint8_t;

// ---- the menu commands -----------------------------------------------------------
Next cmd_count_words(Editor& ed);
Next cmd_change_case(Editor& ed);
Next cmd_remove_carriage_returns(Editor& ed);
Next cmd_display_clipboard(Editor& ed);

// ---- counting words --------------------------------------------------------------
// A word is a maximal run of bytes above 0x20 (every byte from 0x80 up is a
// word byte); bytes 0x00 to 0x20 separate words. The counter carries the state
// from one piece of text to the next, so a word may straddle two pieces.
struct WordCounter {
    std::uint64_t words = 0;
    bool in_word = false;
    void add(std::span<const std::uint8_t> bytes);
};
// The words of a document's text [first, end), read where the arena keeps them.
std::uint64_t count_words(const TextArena& arena, TextPos first, TextPos end);

// The four numbers of Count Words for the current document.
struct WordCountFigures {
    std::uint64_t size = 0;       // the file as saving would write it
    std::uint64_t words = 0;
    std::uint64_t clipboard = 0;  // bytes in the clipboard
    std::uint64_t free = 0;       // free bytes of the arena
};
WordCountFigures word_count_figures(const Editor& ed);

// ---- changing case ---------------------------------------------------------------
enum class CaseMode : std::uint8_t { Upper = 0, Lower = 1, Opposite = 2 };
// One byte in the chosen case: ASCII letters change; bytes from 0x80 up go
// through the code page tables, which keep every one of them as it is.
std::uint8_t convert_case_byte(CaseMode mode, std::uint8_t b);
// Converts the selected bytes of the current document (without a selection the
// character under the cursor, both bytes of a line break), marks the document
// changed and clears the selection and select mode.
void convert_case(Editor& ed, CaseMode mode);

// ---- removing carriage returns ---------------------------------------------------
// Whether the line break at `p` (of the current document: a CR LF or LF CR
// pair, or an LF document's LF) stays: after another line break, before one, before a blank or a
// tab, at the end of the text, or before a 0x1A byte.
bool line_break_stays(const Editor& ed, TextPos p);

// ---- the clipboard viewer --------------------------------------------------------
// The clipboard for the viewer's row rules: positions [first, end), whose bytes
// lie contiguously from `data` (the arena keeps the clipboard in one piece).
struct ClipText {
    const std::uint8_t* data = nullptr;
    TextPos first = 0;
    TextPos end = 0;
    std::uint8_t at(TextPos p) const { return data[p - first]; }
    bool is_line_break(TextPos p) const;
};
// Rows of the viewer are at most this many cells wide.
constexpr int CLIP_ROW_WIDTH = 50;
// Where the row that begins at `start` ends (the next row's start); `end` for
// the last row. Always past `start` unless `start` is `end`.
TextPos clip_row_end(const ClipText& t, TextPos start);
// The start of the row `n` rows above the row that begins at `top`, or `first`
// when there are fewer rows above. One pass over the lines involved.
TextPos clip_rows_above(const ClipText& t, TextPos top, int n);
inline TextPos clip_row_above(const ClipText& t, TextPos top) {
    return clip_rows_above(t, top, 1);
}

}  // namespace tdx
