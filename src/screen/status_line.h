// The status lines, the column indicator and the position bar.
#pragma once

#include <cstdint>
#include <string>

namespace tdx {

struct Editor;

void request_status_refresh(Editor& ed);
// Redraws the idle menu bar and the status lines when their inputs changed.
void refresh_status(Editor& ed);
void draw_column_indicator(Editor& ed);
// Screen row of the current window's status line.
int status_row(const Editor& ed);
// Screen row of window `window`'s (1 or 2) status line.
int status_row_of_window(const Editor& ed, int window);

// Columns 17-41 of the current window's status line: " Size:" and the size,
// " Free:" and the free count, padded with blanks to 25 cells. Exact numbers
// when both fit; otherwise Free in whole K, M or G, then Size as well.
std::string size_free_field(std::uint64_t size, std::uint64_t free);
// The byte count a document would have as a file (its text plus the end byte
// unless it is saved without one).
std::uint64_t document_file_size(const Editor& ed, int doc_number);

}  // namespace tdx
