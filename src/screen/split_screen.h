// Switching between file 1 and file 2, and each window's layout.
#pragma once

namespace tdx {

struct Editor;

// Makes the other document current without redrawing.
void flip_current_doc(Editor& ed);
// Sets the layout, wrap width and last view column for the current document.
void select_doc_layout(Editor& ed);
// Clears the selection, flips, follows the directory, redraws.
void switch_document(Editor& ed);

}  // namespace tdx
