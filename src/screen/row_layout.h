// Cutting a document's bytes into display rows (the break rule) and keeping the
// window's row-start table. The rule itself is a pure function over the text
// and the layout parameters, so the print formatter and the tests use it alone.
#pragma once

#include <cstdint>

#include "text/text_arena.h"

namespace tdx {

struct Editor;

// What the break rule depends on besides the text.
struct RowParams {
    std::uint8_t wrap_width = 77;        // W
    std::uint8_t tab_width = 8;
    std::uint8_t last_view_column = 77;  // L when wrapping at screen width
    std::uint8_t word_wrap = 0;          // 0 screen width, 1 print width, 2 column 250
};

// The start of the row after the row that starts at `p` (steps 2-5 of the rule).
TextPos next_row_start(const TextStore& store, const Document& doc, TextPos p, const RowParams& params);
// Last column a row [start, next) occupies (display width - 1; 255 when empty).
std::uint8_t row_width(const TextStore& store, const Document& doc, TextPos start, TextPos next,
                       std::uint8_t tab_width);

// W from word_wrap and the document's type size.
std::uint8_t wrap_width_for(const Editor& ed, const Document& doc);
RowParams row_params(const Editor& ed);

void compute_next_row_start(Editor& ed, int n);
// Steps row_start[1] back by k display rows; false when already at the top.
bool scroll_back_rows(Editor& ed, int k);
std::uint8_t row_display_width(const Editor& ed, int n);
int last_text_row(const Editor& ed);
void pos_from_cell(Editor& ed);
void reset_window_to_text_start(Editor& ed);
void relayout_window(Editor& ed);

}  // namespace tdx
