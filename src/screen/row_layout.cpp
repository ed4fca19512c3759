// The break rule that cuts a document into display rows, and the operations
// that keep the current window's row-start table: computing one entry from the
// one before, stepping back over rows above the window (re-wrapping the line
// that precedes it, or inside a long one from a row start remembered or found
// near the window), and mapping a window cell to a text position.
#include "screen/row_layout.h"

#include <string.h>

#include <algorithm>
#include <set>

#include "screen/screen_output.h"
#include "editor/editor.h"

namespace tdx {

namespace {

constexpr std::uint8_t SPACE = 0x20;

int safe_tab_width(int tab_width) { return tab_width > 0 ? tab_width : 1; }

}  // namespace

// ---- pure pieces -------------------------------------------------------------

int line_break_length(const TextStore& store, TextPos p) { return store.line_break_length(p); }

int line_break_before(const TextStore& store, TextPos first, TextPos p) { return store.line_break_before(first, p); }

int advance_column(const TextStore& store, const Document& doc, TextPos q, int col, int tab_width,
                   int* length) {
    *length = 1;
    if (q == doc.text_end) return col + 1;
    const std::uint8_t b = store.byte_at(q);
    if (b > SPACE && doc.utf8) {
        // A letter with its combining marks is one character, wide ones two cells.
        const TextChar c = store.char_at(q);
        *length = c.length;
        return col + c.cells;
    }
    if (b >= SPACE) return col + 1;
    if (const int lb = line_break_length(store, q)) {
        *length = lb;
        return col + 1;
    }
    if (b == TAB) {
        const int tw = safe_tab_width(tab_width);
        return col + tw - col % tw;
    }
    return col + 2;
}

const std::uint8_t* row_in_memory(const TextStore& store, const Document& doc, TextPos start, TextPos stop) {
    if (start >= stop || stop + TextPos(MAX_CHAR_BYTES) > doc.text_end) return nullptr;
    if (store.arena.contiguous_from(start) < stop + TextPos(MAX_CHAR_BYTES) - start) return nullptr;
    return store.arena.data_at(start);
}

std::uint8_t row_width(const TextStore& store, const Document& doc, TextPos start, TextPos next,
                       std::uint8_t tab_width) {
    const TextPos stop = std::min(next, doc.text_end + 1);
    int col = 0;  // cells so far; the last occupied column is col - 1
    if (const std::uint8_t* b = row_in_memory(store, doc, start, stop)) {
        for (TextPos q = start; q < stop;) {
            int len = 1;
            col = advance_column_in_memory(b + (q - start), doc.utf8, doc.lf_breaks, col, tab_width, &len);
            q += TextPos(len);
        }
        return col == 0 ? 255 : std::uint8_t(std::min(col - 1, 255));
    }
    for (TextPos q = start; q < stop;) {
        int len = 1;
        col = advance_column(store, doc, q, col, tab_width, &len);
        q += TextPos(len);
    }
    // 255 stands for -1 (an empty row); wider rows saturate there as well.
    return col == 0 ? 255 : std::uint8_t(std::min(col - 1, 255));
}

int text_column_of(const TextStore& store, const Document& doc, TextPos start, TextPos pos,
                   std::uint8_t tab_width) {
    int col = 0;
    if (const std::uint8_t* b = row_in_memory(store, doc, start, pos)) {
        for (TextPos q = start; q < pos;) {
            int len = 1;
            col = advance_column_in_memory(b + (q - start), doc.utf8, doc.lf_breaks, col, tab_width, &len);
            q += TextPos(len);
        }
        return col;
    }
    for (TextPos q = start; q < pos && q <= doc.text_end;) {
        int len = 1;
        col = advance_column(store, doc, q, col, tab_width, &len);
        q += TextPos(len);
    }
    return col;
}

namespace {

// The line break at b (0 when none), for a row of a document whose convention
// is known (`lf`: an LF document).
inline int break_in_memory(const std::uint8_t* b, bool lf) { return line_break_of(b[0], b[1], lf); }

// Bytes a row can look at from its start: at most MAX_WRAP_WIDTH characters
// of up to MAX_CHAR_BYTES bytes (a UTF-8 letter and its marks), a line break's
// second byte, and as many absorbed blanks and a line break.
constexpr TextPos ROW_REACH = (MAX_CHAR_BYTES + 2) * MAX_WRAP_WIDTH + 32;
// The same where every character is one byte (a code-page document): at most
// a row's units of up to two bytes, the blanks taken in and a line break.
constexpr TextPos CODE_PAGE_ROW_REACH = 3 * MAX_WRAP_WIDTH + 32;

// The character at b in a row's memory whose first byte is above the blank:
// in a UTF-8 document (`utf8`) a letter with its marks, else one byte of one cell.
inline TextChar char_in_memory(const std::uint8_t* b, bool utf8) {
    if (!utf8 || (b[0] < 0x80 && b[1] < 0x80)) return TextChar{};
    return utf8_char_at(b, MAX_CHAR_BYTES);
}

// The rule over plain memory, for a row whose reach lies in one stretch of
// the arena before the end mark: the same steps as next_row_start_by_bytes.
TextPos next_row_start_in_memory(const std::uint8_t* b, TextPos p, const RowParams& params, bool lf, bool utf8) {
    const int width = std::min<int>(params.wrap_width, MAX_WRAP_WIDTH);
    const int tab_width = safe_tab_width(params.tab_width);
    int col = 0;
    std::size_t candidate = 0, next = 0;
    for (std::size_t q = 0;;) {
        // Letters and blanks of one byte and one cell that still fit, at a
        // stretch (a blank is where the row may break).
        // Eight at a time while they all fit: no byte below the blank (and in
        // a UTF-8 document all ASCII with no mark after them); the last blank
        // among them is the candidate.
        while (col + 8 <= width) {
            const std::uint64_t v = eight_bytes(b + q);
            if (any_byte_below(v, SPACE)) break;
            if (utf8 && (any_byte_high(v) || b[q + 8] >= 0x80)) break;
            const std::uint64_t t = v ^ (EACH_BYTE * SPACE);  // blanks become zero bytes
            const std::uint64_t low7 = EACH_BYTE * 0x7F;
            const std::uint64_t blanks = ~(((t & low7) + low7) | t | low7);
            if (blanks)
                for (std::size_t j = 8; j-- > 0;)
                    if (b[q + j] == SPACE) {
                        candidate = q + j;
                        break;
                    }
            col += 8, q += 8;
        }
        if (utf8) {
            while (col < width) {
                const std::uint8_t c = b[q];
                if (c == SPACE) candidate = q;
                else if (c < SPACE || c >= 0x80 || b[q + 1] >= 0x80) break;
                ++col, ++q;
            }
        } else {
            while (col < width) {
                const std::uint8_t c = b[q];
                if (c == SPACE) candidate = q;
                else if (c < SPACE) break;
                ++col, ++q;
            }
        }
        std::size_t length = 1;
        const std::uint8_t c = b[q];
        if (c > SPACE) {
            const TextChar t = char_in_memory(b + q, utf8);
            col += t.cells;
            length = std::size_t(t.length);
        } else if (c == SPACE) {
            candidate = q;
            col += 1;
        } else if (c == FORM_FEED) {
            next = q;
            break;
        } else if (const int lb = break_in_memory(b + q, lf)) {
            if (col < width) return p + q + std::size_t(lb);
            candidate = q;
            col += 2;
            length = std::size_t(lb);
        } else if (c == TAB) {
            candidate = q;
            col += tab_width - col % tab_width;
        } else {
            candidate = q;
            col += 2;
        }
        if (col > width) {
            if (candidate == q || candidate == 0) next = q == 0 ? length : q;
            else next = candidate + 1;
            break;
        }
        q += length;
    }
    if (lf ? next >= 1 && break_in_memory(b + next - 1, true) : next >= 2 && break_in_memory(b + next - 2, false) == 2)
        return p + next;
    // The row's width as row_width counts it (a line break is one cell).
    int cells = 0;
    for (std::size_t q = 0; q < next;) {
        const std::uint8_t c = b[q];
        if (c == SPACE) {
            cells += 1, q += 1;
        } else if (c > SPACE) {
            const TextChar t = char_in_memory(b + q, utf8);
            cells += t.cells, q += std::size_t(t.length);
        } else if (const int lb = break_in_memory(b + q, lf)) {
            cells += 1, q += std::size_t(lb);
        } else if (c == TAB) {
            cells += tab_width - cells % tab_width, q += 1;
        } else {
            cells += 2, q += 1;
        }
    }
    int w = cells == 0 ? 255 : std::min(cells - 1, 255);
    const int limit = params.word_wrap == 0 ? params.last_view_column : MAX_WRAP_WIDTH;
    while (w < limit) {
        if (b[next] == SPACE) {
            ++next;
            ++w;
            continue;
        }
        next += std::size_t(break_in_memory(b + next, lf));
        break;
    }
    return p + next;
}

}  // namespace

TextPos next_row_start(const TextStore& store, const Document& doc, TextPos p, const RowParams& params) {
    // Most rows lie in one stretch of memory well before the end mark: they
    // are cut there without the byte-by-byte look-ups.
    if (p < doc.text_end && doc.text_end - p > ROW_REACH && store.byte_at(p) != FORM_FEED) {
        const TextArena& a = store.arena;
        const TextPos stretch_end = p < a.gap_pos() ? a.gap_pos() : a.gap_pos() + a.gap_above();
        if (stretch_end > p && stretch_end - p > ROW_REACH) return next_row_start_in_memory(a.data_at(p), p, params, doc.lf_breaks, doc.utf8);
        // The gap cuts the row's reach (rows near the cursor while typing):
        // the reach copied out is cut the same way.
        std::uint8_t reach[ROW_REACH + 1];
        a.read(p, doc.utf8 ? ROW_REACH + 1 : CODE_PAGE_ROW_REACH, reach);
        return next_row_start_in_memory(reach, p, params, doc.lf_breaks, doc.utf8);
    }
    return next_row_start_by_bytes(store, doc, p, params);
}

TextPos next_row_start_by_bytes(const TextStore& store, const Document& doc, TextPos p, const RowParams& params) {
    // Rows below the end of the text are empty and all start at the same place.
    // (Tested before the form feed so that bytes past the end are never read.)
    if (p > doc.text_end) return p;
    // A form feed is a row by itself.
    if (p < doc.text_end && store.byte_at(p) == FORM_FEED) return p + 1;

    const int width = std::min<int>(params.wrap_width, MAX_WRAP_WIDTH);
    const int tab_width = safe_tab_width(params.tab_width);
    int col = 0;
    TextPos candidate = p;  // B: the last blank, tab, control or line break seen
    TextPos next = p;
    for (TextPos q = p;;) {
        TextPos length = 1;
        if (q == doc.text_end) {
            // The end mark joins the row unless the row is already full at column 250.
            if (col < MAX_WRAP_WIDTH) return q + 1;
            candidate = q;
            col += 2;
        } else {
            const std::uint8_t b = store.byte_at(q);
            if (b > SPACE) {
                if (doc.utf8) {
                    const TextChar t = store.char_at(q);
                    col += t.cells;
                    length = TextPos(t.length);
                } else {
                    col += 1;
                }
            } else if (b == SPACE) {
                candidate = q;
                col += 1;
            } else if (b == FORM_FEED) {
                next = q;  // the row ends before it
                break;
            } else if (const int lb = line_break_length(store, q)) {
                // A line break that fits ends the row; the two bytes before the
                // next start are then a line break, so nothing is absorbed.
                if (col < width) return q + TextPos(lb);
                candidate = q;
                col += 2;
                length = TextPos(lb);
            } else if (b == TAB) {
                candidate = q;
                col += tab_width - col % tab_width;
            } else {
                candidate = q;
                col += 2;
            }
        }
        if (col > width) {
            // The byte at q overflows the row.
            if (candidate == q || candidate == p) {
                // Every row holds at least one unit (a line break stays whole).
                next = q == p ? p + length : q;
            } else {
                next = candidate + 1;
            }
            break;
        }
        q += length;
    }

    // Absorption: blanks after a soft break stay on the row they follow (up to
    // column L), and a line break right after them is taken in too, so that no
    // empty row results.
    if (next > doc.text_end) return next;
    if (line_break_before(store, p, next)) return next;
    const int limit = params.word_wrap == 0 ? params.last_view_column : MAX_WRAP_WIDTH;
    int w = row_width(store, doc, p, next, params.tab_width);
    while (w < limit) {
        if (next == doc.text_end) {
            ++next;
            break;
        }
        if (store.byte_at(next) == SPACE) {
            ++next;
            ++w;
            continue;
        }
        if (const int lb = line_break_length(store, next)) next += TextPos(lb);
        break;
    }
    return next;
}

TextPos paragraph_start_within(const TextStore& store, const Document& doc, TextPos pos, TextPos lowest) {
    const TextPos first = doc.text_start;
    const TextPos from = std::max(lowest, first);
    TextPos p = std::min(pos, doc.text_end + 1);
    if (p <= first) return first;
    p -= TextPos(line_break_before(store, first, p));
    if (p <= first) return first;
    // The last line break [q, q + 1] with q + 2 <= p. Each holds an LF, so
    // LF bytes are looked for in memory, a span at a time from the end (a
    // paragraph may be the whole text); the last LF x in [from, p) ends
    // the search unless neither [x, x + 1] nor [x - 1, x] is a line break
    // (the LF of a CR LF may be the byte at p - 1).
    struct Span {
        const std::uint8_t* bytes;
        std::size_t length;
        TextPos logical;
    };
    std::vector<Span> spans;
    TextPos at = from;
    store.arena.for_each_span(from, p, [&](const std::uint8_t* b, std::size_t n) {
        spans.push_back(Span{b, n, at});
        at += n;
    });
    for (auto span = spans.rbegin(); span != spans.rend(); ++span) {
        std::size_t n = span->length;
        while (n > 0) {
            const auto* lf = static_cast<const std::uint8_t*>(::memrchr(span->bytes, LF, n));
            if (!lf) break;
            const std::size_t offset = std::size_t(lf - span->bytes);
            const TextPos x = span->logical + offset;
            const int lb = store.line_break_length(x);
            if (lb && x + TextPos(lb) <= p) return x + TextPos(lb);
            if (x > first && store.line_break_length(x - 1) == 2) return x + 1;  // (x - 1 may lie below `from`)
            n = offset;
        }
    }
    return from == first ? first : NULL_POS;
}

TextPos paragraph_start_before(const TextStore& store, const Document& doc, TextPos pos) {
    return paragraph_start_within(store, doc, pos, doc.text_start);
}

// ---- the current document's window ------------------------------------------

std::uint8_t wrap_width_for(const Editor& ed, const Document& doc) {
    switch (ed.settings.word_wrap) {
    case 1: {
        // The print width is an 8-bit difference: a negative one wraps round.
        const std::uint8_t w = net_line_width(ed.settings);
        return w > MAX_WRAP_WIDTH ? std::uint8_t(MAX_WRAP_WIDTH) : w;
    }
    case 2:
        return MAX_WRAP_WIDTH;
    default:
        return doc.video_mode == VIDEO_MODE_GRAPHICS ? 38 : 77;
    }
}

RowParams row_params(const Editor& ed) {
    RowParams p;
    p.wrap_width = ed.window.wrap_width;
    p.tab_width = ed.settings.tab_width;
    p.last_view_column = ed.doc().last_view_column;
    p.word_wrap = ed.settings.word_wrap;
    return p;
}

void compute_next_row_start(Editor& ed, int n) {
    Document& d = ed.doc();
    if (n < 0 || n + 1 >= ROW_START_ENTRIES) return;
    // Row 0 is unknown while the window starts at the text: nothing lies above.
    if (n == 0 && d.row_start[1] == d.text_start) return;
    const RowStartMemo::From from{ed.text.arena.changes(), ed.text.current_doc, d.row_start[n], d.text_start,
                                  d.text_end, row_params(ed), d.lf_breaks, d.utf8};
    RowStartMemo& m = ed.window.row_start_memo;
    if (m.from != from) m = RowStartMemo{from, next_row_start(ed.text, d, from.start, from.params)};
    d.row_start[n + 1] = m.next;
}

namespace {

// Drops the checkpoints that a change of the text at or after `low` may have
// moved: a row start depends on the bytes before it and on a row's width of
// bytes after it.
void drop_changed_checkpoints(RowCheckpoints& cp, TextPos low) {
    if (low == NULL_POS || cp.floor == NULL_POS) return;
    const TextPos cut = low < MAX_WRAP_WIDTH + 8 ? 0 : low - (MAX_WRAP_WIDTH + 8);
    if (cp.floor >= cut) {
        cp = RowCheckpoints{};
        return;
    }
    while (!cp.starts.empty() && cp.starts.back() >= cut) cp.starts.pop_back();
    cp.unbroken_to = std::min(cp.unbroken_to, cut);
}

// Where to look back for a paragraph's start before trusting that it lies
// further up (a long paragraph's rows are then found without it).
constexpr TextPos LOCAL_SEARCH = 128 * CHECKPOINT_SPACING;

// The paragraph that holds the byte before `first`: its start (`known`), or
// a place at or after its start and at least LOCAL_SEARCH above `first`.
// Remembered with the checkpoints, which are dropped when it is another one.
TextPos paragraph_of(RowCheckpoints& cp, const TextStore& s, const Document& d, TextPos first,
                     const RowParams& params, bool& known) {
    if (cp.floor != NULL_POS && cp.params == params && first > cp.floor && first <= cp.unbroken_to) {
        known = cp.floor_is_start;
        return cp.floor;
    }
    const TextPos end = first - TextPos(line_break_before(s, d.text_start, first));
    const TextPos lowest = first > LOCAL_SEARCH ? first - LOCAL_SEARCH : 0;
    TextPos line = paragraph_start_within(s, d, first, lowest);
    known = line != NULL_POS;
    if (!known) line = std::max(lowest, d.text_start);
    if (cp.floor == line && cp.params == params) {
        cp.unbroken_to = std::max(cp.unbroken_to, end);
    } else if (first - line >= 2 * CHECKPOINT_SPACING) {
        cp = RowCheckpoints{};
        cp.params = params;
        cp.floor = line;
        cp.floor_is_start = known;
        cp.unbroken_to = end;
        if (known) cp.starts.push_back(line);
    }
    return line;
}

// More bytes than the longest row holds (its units, a line break, and the
// blanks and line break it takes in after a soft break).
constexpr TextPos ROW_BYTES_BOUND = 4 * MAX_WRAP_WIDTH + 64;

// A row start of the long paragraph the checkpoints are kept for, below `end`
// and, where that can be had, within 2 * CHECKPOINT_SPACING of it;
// remembered. NULL_POS when the paragraph's start is needed and not known.
//
// Some true row start lies among the positions [a, a + ROW_BYTES_BOUND)
// (a at or below the paragraph's start). The rows cut from each of them run
// together after some rows, as rows of a text with blanks do: a row start
// that every one of those runs passes is on the true run too. Text without
// blanks keeps each run's phase and they never meet: there the rows are cut
// forwards from the nearest remembered row start.
TextPos checkpoint_below(RowCheckpoints& cp, const TextStore& s, const Document& d, TextPos end,
                         const RowParams& params) {
    std::vector<TextPos>& v = cp.starts;
    const auto below = std::upper_bound(v.begin(), v.end(), end - 1);
    TextPos c = below == v.begin() ? NULL_POS : *(below - 1);
    if (c != NULL_POS && end - c <= 2 * CHECKPOINT_SPACING) return c;

    // Runs of a text with blanks meet within some kilobytes, mostly: from
    // 64 KB above `end`, else from 1 MB.
    for (const TextPos distance : {4 * CHECKPOINT_SPACING, 64 * CHECKPOINT_SPACING}) {
        if (c != NULL_POS && end - c <= distance) break;  // cutting forwards from c costs no more
        if (end - cp.floor < distance) break;
        const TextPos a = end - distance;
        std::set<TextPos> runs;  // where each run has got to; runs that meet are one
        for (TextPos x = a; x < a + ROW_BYTES_BOUND; ++x) runs.insert(next_row_start(s, d, x, params));
        while (runs.size() > 1 && *runs.begin() < end) {
            const TextPos r = *runs.begin();
            const TextPos next = next_row_start(s, d, r, params);
            if (next <= r) break;
            runs.erase(runs.begin());
            runs.insert(next);
        }
        if (runs.size() == 1 && *runs.begin() < end) {
            const TextPos y = *runs.begin();
            v.insert(std::upper_bound(v.begin(), v.end(), y), y);
            return y;
        }
    }
    if (c == NULL_POS) return NULL_POS;
    for (;;) {
        const TextPos mark = c + CHECKPOINT_SPACING;
        if (mark + CHECKPOINT_SPACING >= end) return c;
        TextPos r = c;
        while (r < mark) {
            const TextPos next = next_row_start(s, d, r, params);
            if (next >= end || next <= r) return c;
            r = next;
        }
        v.insert(std::upper_bound(v.begin(), v.end(), r), r);
        c = r;
    }
}

// Appends the row starts of [from, to) to `back` in decreasing order.
void rows_backwards(const TextStore& s, const Document& d, TextPos from, TextPos to, const RowParams& params,
                    std::vector<TextPos>& back) {
    std::vector<TextPos> rows;
    for (TextPos r = from; r < to; r = next_row_start(s, d, r, params)) rows.push_back(r);
    back.insert(back.end(), rows.rbegin(), rows.rend());
}

}  // namespace

bool scroll_back_rows(Editor& ed, int k) {
    Document& d = ed.doc();
    const TextStore& s = ed.text;
    const RowParams params = row_params(ed);
    const TextPos low = ed.text.arena.take_lowest_change();
    for (RowCheckpoints& cp : ed.window.row_checkpoints) drop_changed_checkpoints(cp, low);
    RowCheckpoints& checkpoints = ed.window.row_checkpoints[ed.text.current_doc == 2 ? 1 : 0];

    TextPos first = std::min(d.row_start[1], d.text_end + 1);
    if (first <= d.text_start) return false;
    if (k < 1) k = 1;

    // The row starts before `first`, nearest first, until the k-th and the
    // one above it are known: paragraph by paragraph, and inside a long one
    // from checkpoint to checkpoint.
    std::vector<TextPos> back;
    const std::size_t need = std::size_t(k) + 1;
    for (;;) {
        bool known = false;
        TextPos line = paragraph_of(checkpoints, s, d, first, params, known);
        if (known && first - line < 2 * CHECKPOINT_SPACING) {
            rows_backwards(s, d, line, first, params, back);
        } else {
            TextPos end = first;
            while (back.size() < need && !(known && end <= line)) {
                TextPos c = known && end - line <= 2 * CHECKPOINT_SPACING
                                ? line
                                : checkpoint_below(checkpoints, s, d, end, params);
                if (c == NULL_POS) {
                    // Further up than the nearby rows: from the paragraph's start.
                    line = paragraph_start_before(s, d, first);
                    known = true;
                    if (checkpoints.floor != NULL_POS && !checkpoints.floor_is_start && line <= checkpoints.floor) {
                        checkpoints.floor = line;
                        checkpoints.floor_is_start = true;
                        checkpoints.starts.insert(checkpoints.starts.begin(), line);
                    }
                    continue;
                }
                rows_backwards(s, d, c, end, params, back);
                end = c;
            }
        }
        if (back.size() >= need) break;
        if (!known) line = paragraph_start_before(s, d, first);
        first = line;
        if (first == d.text_start) {
            // Fewer than k rows lie above: the window stops at the text's start.
            d.row_start[0] = d.row_start[1] = d.text_start;
            return true;
        }
    }
    d.row_start[1] = back[std::size_t(k) - 1];
    d.row_start[0] = back[std::size_t(k)];
    return true;
}

std::uint8_t row_display_width(const Editor& ed, int n) {
    const Document& d = ed.doc();
    if (n < 0 || n + 1 >= ROW_START_ENTRIES) return 255;
    return row_width(ed.text, d, d.row_start[n], d.row_start[n + 1], ed.settings.tab_width);
}

int row_last_column(const Editor& ed, int n) {
    const Document& d = ed.doc();
    if (n < 0 || n + 1 >= ROW_START_ENTRIES || d.row_start[n + 1] <= d.row_start[n]) return -1;
    return row_display_width(ed, n);
}

int last_text_row(const Editor& ed) {
    const Document& d = ed.doc();
    const int rows = text_rows(ed);
    for (int r = 1; r <= rows + 1; ++r) {
        if (d.row_start[r] == d.text_end) return r;
        if (d.row_start[r] > d.text_end) return r - 1;
    }
    return rows + 2;
}

void pos_from_cell(Editor& ed) {
    Document& d = ed.doc();
    const int r = std::clamp<int>(ed.window.cursor_cell.row, 1, ROW_START_ENTRIES - 2);
    int t = ed.window.cursor_cell.col + d.hscroll;
    const int width = row_display_width(ed, r);
    if (width < d.hscroll) t = width;

    const TextPos start = d.row_start[r];
    const TextPos stop = std::min(d.row_start[r + 1], d.text_end + 1);
    const int tab_width = ed.settings.tab_width;
    int next_col = 0;  // k + 1: the first column after the cells walked so far
    TextPos last_unit = start;
    const std::uint8_t* b = row_in_memory(ed.text, d, start, stop);
    for (TextPos q = start; q < stop;) {
        last_unit = q;
        int len = 1;
        next_col = b ? advance_column_in_memory(b + (q - start), d.utf8, d.lf_breaks, next_col, tab_width, &len)
                     : advance_column(ed.text, d, q, next_col, tab_width, &len);
        if (next_col - 1 >= t) {
            d.cursor = q;
            return;
        }
        q += TextPos(len);
    }
    // The column lies beyond the row (the callers keep it inside): its last unit.
    d.cursor = std::min(stop > start ? last_unit : start, d.text_end);
}

void reset_window_to_text_start(Editor& ed) {
    Document& d = ed.doc();
    d.row_start[0] = d.row_start[1] = d.cursor = d.text_start;
}

void place_row_in_window(Editor& ed, TextPos pos, int row) {
    Document& d = ed.doc();
    // Just past `pos`: stepping back `row` rows from there counts the row that
    // holds `pos` as the first, whether or not `pos` starts it.
    d.row_start[1] = std::min(std::max(pos, d.text_start) + 1, d.text_end + 1);
    scroll_back_rows(ed, std::max(row, 1));
}

void relayout_window(Editor& ed) {
    const int rows = text_rows(ed);
    for (int n = 0; n <= rows; ++n) compute_next_row_start(ed, n);
}

}  // namespace tdx
