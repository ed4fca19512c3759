// Switching between file 1 and file 2, the split screen, and each window's layout.
#pragma once

namespace tdx {

struct Editor;

// Makes the other document current without redrawing.
void flip_current_doc(Editor& ed);
// Sets the layout, wrap width and last view column for the current document.
void select_doc_layout(Editor& ed);
// Clears the selection, flips, follows the directory, redraws.
void switch_document(Editor& ed);
// Turns the split screen on (the cursor ends in window 2) or off (the other
// document takes the current one's type size). The caller redraws everything.
void toggle_split(Editor& ed);

}  // namespace tdx
