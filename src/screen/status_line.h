// The status lines, the column indicator and the position bar.
#pragma once

namespace tdx {

struct Editor;

void request_status_refresh(Editor& ed);
// Redraws the idle menu bar and the status lines when their inputs changed.
void refresh_status(Editor& ed);
void draw_column_indicator(Editor& ed);
// Screen row of the current window's status line.
int status_row(const Editor& ed);

}  // namespace tdx
