// Find, Repeat Last Find and Change, and the pieces Remove Carriage Returns
// borrows from them (the decoded strings, the search and the Change All loop).
#pragma once

#include <cstdint>
#include <functional>

#include "search/search_state.h"
#include "editor/text_arena.h"

namespace tdx {

struct Editor;
enum class Next : std::uint8_t;

Next cmd_find(Editor& ed);
Next cmd_repeat_find(Editor& ed);
Next cmd_change(Editor& ed);

// ---- the dialog ---------------------------------------------------------------
// Find's or Change's dialog. True for go, with `focus` naming the button (Find:
// 3 OK; Change: 2 All, 3 Verify); false for Cancel and Esc.
bool search_dialog(Editor& ed, SearchMode mode);
// The element focus codes of the dialog.
namespace search_element {
constexpr std::uint8_t FIND_FIELD = 0, CHANGE_FIELD = 1, ALL = 2, VERIFY = 3, OK = 3, CANCEL = 4;
}

// ---- the strings ------------------------------------------------------------------
// Sets the typed forms aside and decodes both buffers in place; restore puts
// the typed forms back, so the dialog always shows what was typed.
void decode_search_strings(Editor& ed);
void restore_search_strings(Editor& ed);
// The typed strings in the current document's encoding, for the dialog to show
// and edit: UTF-8 for a UTF-8 document, else code page bytes (a letter the
// code page lacks becomes '?').
void match_search_strings_to_document(Editor& ed);

// ---- searching ------------------------------------------------------------------
// How an occurrence is recognised.
enum class MatchRule : std::uint8_t {
    Typed,         // the decoded find string, letters without case, halves of line breaks never alone
    AnyLineBreak,  // a CR LF or LF CR pair (the find string holds CR LF)
};
// The next occurrence from the cursor (the cursor itself first when
// search_from_cursor is set, which it clears) before the text's end. Found: the
// cursor and sel_start on its first byte, sel_end on its last. Not found: the
// highlighted range cleared, the cursor unchanged.
bool find_next(Editor& ed, MatchRule rule = MatchRule::Typed);
// The first occurrence starting at or after `from`, NULL_POS when none.
TextPos find_occurrence(Editor& ed, TextPos from, MatchRule rule = MatchRule::Typed);
// Scrolls so that a match below the window shows on its second row.
void show_match(Editor& ed);

// ---- replacing -------------------------------------------------------------------
// Replaces the match at the cursor (the decoded find string's length) with the
// change string in the match's case; the cursor ends after it. False ("Out of
// memory.", for the caller to show) when a longer replacement does not fit.
bool replace_match(Editor& ed);

// What the Change All loop does with one occurrence.
enum class Occurrence : std::uint8_t { Replace, Skip };
// One run of the Change All loop. Change uses it as it is; Remove Carriage
// Returns gives it a filter and a limit.
struct ChangeAllRun {
    MatchRule rule = MatchRule::Typed;
    // Asked for each occurrence found, with the cursor on its first byte. On
    // Skip the search goes on after the cursor (the filter may move it on).
    // Empty: every occurrence is replaced.
    std::function<Occurrence(Editor&, TextPos match)> filter;
    // The last position an occurrence may start at, moved by each replacement's
    // change in length; NULL_POS for the end of the text.
    TextPos limit = NULL_POS;
};
enum class ChangeAllEnd : std::uint8_t { NoMore, KeyPressed, OutOfMemory };
// The loop of Change All inside the open box: the running count on the row
// above the box's bottom edge (box_bottom) from box_left + 2, a waiting key
// stopping it (waiting keys discarded), the cursor back where it started; then
// the final count, "<<  OK  >>" and a wait for a key, except after "Out of
// memory." (shown here), which ends it without them. change_count holds the count.
ChangeAllEnd run_change_all(Editor& ed, const ChangeAllRun& run = {});

}  // namespace tdx
