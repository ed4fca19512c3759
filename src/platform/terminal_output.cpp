// The terminal output encoder: frame differences as escape sequences.
#include "platform/terminal_output.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <type_traits>

#include "platform/code_page.h"

namespace tdx {

namespace {

// A code point the terminal may be sent as a character: DEL and the C1
// controls (U+0080-U+009F) would act as controls in some terminals (U+009B
// starts a control sequence there), so a cell holding one shows its code page
// form instead.
constexpr bool sendable_code_point(char32_t cp) { return cp < 0x7F || cp > 0x9F; }


// The default EGA/VGA text palette, by CGA index (bits: 1 blue, 2 green, 4 red,
// 8 intense). Brown is AA5500, not AAAA00.
constexpr std::uint32_t CGA_RGB[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// SGR colour numbers order the bits red, green, blue; CGA orders them blue,
// green, red. The intense bit stays.
int ansi_index(int cga) { return (cga & 0xA) | ((cga & 1) << 2) | ((cga >> 2) & 1); }

// The entry of the 256-colour cube or grey ramp nearest to an RGB colour (the
// first 16 entries are left out: their colours differ between terminals).
int nearest_256(std::uint32_t rgb) {
    const int r = int(rgb >> 16), g = int((rgb >> 8) & 0xFF), b = int(rgb & 0xFF);
    constexpr int LEVELS[6] = {0, 95, 135, 175, 215, 255};
    int best = 16;
    long best_distance = -1;
    auto consider = [&](int index, int cr, int cg, int cb) {
        const long d = long(r - cr) * (r - cr) + long(g - cg) * (g - cg) + long(b - cb) * (b - cb);
        if (best_distance < 0 || d < best_distance) best_distance = d, best = index;
    };
    for (int i = 0; i < 216; ++i) consider(16 + i, LEVELS[i / 36], LEVELS[i / 6 % 6], LEVELS[i % 6]);
    for (int i = 0; i < 24; ++i) consider(232 + i, 8 + 10 * i, 8 + 10 * i, 8 + 10 * i);
    return best;
}

void append_number(std::string& out, int n) {
    char digits[12];
    int k = 0;
    do {
        digits[k++] = char('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (k > 0) out += digits[--k];
}

// A short sequence built on the stack: the candidates for a cursor move are
// compared by length before one is sent.
struct Seq {
    char bytes[40];
    int size = 0;
    void add(char c) { bytes[size++] = c; }
    void number(int n) {
        char digits[12];
        int k = 0;
        do {
            digits[k++] = char('0' + n % 10);
            n /= 10;
        } while (n > 0);
        while (k > 0) bytes[size++] = digits[--k];
    }
    // CSI n final, the count left out when it is 1.
    void csi(int n, char final_byte) {
        add('\x1b');
        add('[');
        if (n != 1) number(n);
        add(final_byte);
    }
};

constexpr const char* SYNC_BEGIN = "\x1b[?2026h";
constexpr const char* SYNC_END = "\x1b[?2026l";
constexpr const char* CURSOR_HIDE = "\x1b[?25l";
constexpr const char* CURSOR_SHOW = "\x1b[?25h";

}  // namespace

TerminalOutput::TerminalOutput(OutputOptions options) {
    set_options(options);
}

void TerminalOutput::set_options(const OutputOptions& options) {
    options_ = options;
    for (int c = 0; c < 16; ++c) {
        const std::uint32_t rgb = CGA_RGB[c];
        std::string fg, bg;
        switch (options_.color) {
        case ColorMode::TrueColor: {
            const std::string triple = std::to_string(rgb >> 16) + ";" + std::to_string((rgb >> 8) & 0xFF) + ";" +
                                       std::to_string(rgb & 0xFF);
            fg = "38;2;" + triple;
            bg = "48;2;" + triple;
            break;
        }
        case ColorMode::Palette256:
            fg = "38;5;" + std::to_string(nearest_256(rgb));
            bg = "48;5;" + std::to_string(nearest_256(rgb));
            break;
        case ColorMode::Ansi16:
        case ColorMode::LinuxConsole: {
            const int a = ansi_index(c);
            fg = std::to_string(a < 8 ? 30 + a : 90 + a - 8);
            bg = std::to_string(a < 8 ? 40 + a : 100 + a - 8);
            break;
        }
        case ColorMode::Mono:
            break;
        }
        fg_sgr_[c] = fg;
        bg_sgr_[c] = bg;
    }
    for (int b = 0; b < 256; ++b) {
        Glyph& g = glyph_[std::size_t(b)];
        if (charset_.utf8) {
            std::string utf8;
            append_utf8(utf8, code_page_to_unicode(std::uint8_t(b), options_.code_page));
            g.size = std::uint8_t(utf8.size() < sizeof g.bytes ? utf8.size() : sizeof g.bytes);
            for (std::size_t i = 0; i < g.size; ++i) g.bytes[i] = utf8[i];
            g.blank = utf8 == " ";
            g.dec = false;
        } else {
            const NarrowGlyph n = narrow_glyph(std::uint8_t(b), options_.code_page, charset_);
            g.bytes[0] = char(n.byte);
            g.size = 1;
            g.dec = n.dec;
            g.blank = n.byte == ' ' && !n.dec;
        }
        invisible_[std::size_t(b)] = invisible(std::uint8_t(b));
        rendition_of_[std::size_t(b)] = rendition(std::uint8_t(b));
    }
    valid_ = false;
}

void TerminalOutput::set_charset(const TerminalCharset& charset) {
    charset_ = charset;
    set_options(options_);
}

void TerminalOutput::set_terminal_size(int cols, int rows) {
    if (cols == term_cols_ && rows == term_rows_) return;
    term_cols_ = cols;
    term_rows_ = rows;
    valid_ = false;
    notice_shown_ = false;
}

std::vector<std::string> TerminalOutput::small_terminal_notice(int grid_rows, int cols, int rows) {
    const std::string text = "Tandrix Editor needs a terminal of " + std::to_string(SCREEN_COLS) + " x " +
                             std::to_string(grid_rows) + "; this one is " + std::to_string(cols) + " x " +
                             std::to_string(rows) + ".";
    // Word by word into lines of at most `cols` characters; a word longer
    // than a line is cut.
    std::vector<std::string> lines;
    const std::size_t width = cols > 0 ? std::size_t(cols) : text.size();
    std::string line;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = text.find(' ', i);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(i, end - i);
        i = end + 1;
        while (!word.empty()) {
            if (line.empty() && word.size() > width) {
                lines.push_back(word.substr(0, width));
                word.erase(0, width);
            } else if (line.empty()) {
                line = word, word.clear();
            } else if (line.size() + 1 + word.size() <= width) {
                line += ' ' + word, word.clear();
            } else {
                lines.push_back(line), line.clear();
            }
        }
    }
    if (!line.empty()) lines.push_back(line);
    if (rows > 0 && lines.size() > std::size_t(rows)) lines.resize(std::size_t(rows));
    return lines;
}

// ---- attributes -------------------------------------------------------------

bool TerminalOutput::invisible(std::uint8_t attr) const {
    // A monochrome adapter shows nothing for black on black (blink and intensity aside).
    return options_.color == ColorMode::Mono && (attr & 0x77) == 0;
}

TerminalOutput::Rendition TerminalOutput::rendition(std::uint8_t attr) const {
    Rendition r;
    const int fg = attr & 0x0F;
    int bg = (attr >> 4) & 0x0F;  // bit 7 is a bright background, never blink
    switch (options_.color) {
    case ColorMode::Mono:
        // Monochrome attributes: 0x70 reverse, 0x01 underline, bit 3 bold.
        if (invisible(attr)) return r;
        r.reverse = (attr & 0x77) == 0x70;
        r.underline = !r.reverse && (attr & 0x77) == 0x01;
        r.bold = (attr & 0x08) != 0;
        return r;
    case ColorMode::LinuxConsole:
        bg &= 7;  // no bright backgrounds: the dim colour stands for it
        break;
    default:
        break;
    }
    r.fg = std::int8_t(fg);
    r.bg = std::int8_t(bg);
    return r;
}

TerminalOutput::Rendition TerminalOutput::visible(Rendition r) {
    if (r.reverse && r.fg >= 0 && r.bg >= 0) {
        std::swap(r.fg, r.bg);
        r.reverse = false;
    }
    return r;
}

TerminalOutput::Rendition TerminalOutput::rendition_change(std::string& out, const Rendition& want, bool plain) const {
    if (rendition_known_ && current_ == want) return current_;
    if (!plain && shows(want)) return current_;
    const bool colours = rendition_known_ && want.fg >= 0 && want.bg >= 0 && current_.fg >= 0 && current_.bg >= 0 &&
                         !want.reverse && want.bold == current_.bold && want.underline == current_.underline;
    if (colours) {
        // Two colours swapped (the editing cursor, a status line in the text's
        // colours reversed) are one short toggle of reverse video.
        if (current_.fg == want.fg && current_.bg == want.bg) {  // only reverse is on
            out += "\x1b[27m";
            return want;
        }
        // The screen's most common colours are kept without reverse video, so
        // that their blanks can be erased with no change of state.
        if (!plain && !current_.reverse && current_.fg == want.bg && current_.bg == want.fg &&
            !(want == common_)) {
            out += "\x1b[7m";
            Rendition reversed = current_;
            reversed.reverse = true;
            return reversed;
        }
        // Only what changed: reverse off, the foreground, the background.
        out += "\x1b[";
        bool first = true;
        auto part = [&](const std::string& p) {
            if (!first) out += ';';
            out += p;
            first = false;
        };
        if (current_.reverse) part("27");
        if (want.fg != current_.fg) part(fg_sgr_[std::size_t(want.fg)]);
        if (want.bg != current_.bg) part(bg_sgr_[std::size_t(want.bg)]);
        out += 'm';
        return want;
    }
    out += "\x1b[0";
    if (want.bold) out += ";1";
    if (want.underline) out += ";4";
    if (want.reverse) out += ";7";
    if (want.fg >= 0) {
        out += ';';
        out += fg_sgr_[std::size_t(want.fg)];
    }
    if (want.bg >= 0) {
        out += ';';
        out += bg_sgr_[std::size_t(want.bg)];
    }
    out += 'm';
    return want;
}

void TerminalOutput::set_rendition(std::string& out, const Rendition& want, bool plain) {
    current_ = rendition_change(out, want, plain);
    rendition_known_ = true;
}

// ---- cursor moves -------------------------------------------------------------

void TerminalOutput::move_to(std::string& out, const TextMemory& text, int row, int col, bool rewrite) {
    if (cur_row_ == row && cur_col_ == col) return;
    // The candidates are compared by their lengths first; only the shortest
    // is built. Ties go to the first of: the absolute position (CUP), a
    // vertical part and a horizontal one from the cursor's column, the same
    // from column 0 (CR), the vertical part and an absolute column (CHA).
    auto digits = [](int n) { return n < 10 ? 1 : n < 100 ? 2 : 3; };
    auto csi_length = [&](int n) { return n == 1 ? 3 : 3 + digits(n); };  // CSI n final, the 1 left out
    enum { CUP, FROM_CURSOR, FROM_CR, CHA } form = CUP;
    int best = 3 + (row > 0 || col > 0 ? digits(row + 1) : 0) + (col > 0 ? 1 + digits(col + 1) : 0);
    bool again_from_cursor = false, again_from_cr = false;
    // Relative moves: a vertical part, then a horizontal one. The output is
    // raw (no CR added to LF), so LF moves down in the same column; it is
    // never sent on the bottom row, so it never scrolls. Backspace moves one
    // column left and never wraps (it is never sent at column 0): shorter
    // than CUB for up to three.
    const int dr = row - cur_row_;
    auto horizontal_length = [&](int from_col, bool& again) {
        if (col > from_col) {
            again = rewrite && can_write_again(text, row, from_col, col);
            return again ? col - from_col : csi_length(col - from_col);
        }
        if (col < from_col) return from_col - col <= 3 ? from_col - col : csi_length(from_col - col);
        return 0;
    };
    if (cur_row_ >= 0 && cur_col_ >= 0) {
        const int vertical = dr == 0 ? 0 : dr == 1 ? 1 : csi_length(dr > 0 ? dr : -dr);
        if (const int n = vertical + horizontal_length(cur_col_, again_from_cursor); n < best) best = n, form = FROM_CURSOR;
        if (const int n = vertical + 1 + horizontal_length(0, again_from_cr); n < best) best = n, form = FROM_CR;
        if (col != cur_col_)
            if (const int n = vertical + 3 + digits(col + 1); n < best) best = n, form = CHA;
    }
    Seq seq;
    if (form == CUP) {
        seq.add('\x1b');
        seq.add('[');
        if (row > 0 || col > 0) seq.number(row + 1);
        if (col > 0) {
            seq.add(';');
            seq.number(col + 1);
        }
        seq.add('H');
    } else {
        if (dr == 1) seq.add('\n');
        else if (dr > 1) seq.csi(dr, 'B');
        else if (dr < 0) seq.csi(-dr, 'A');
        if (form == CHA) {
            seq.add('\x1b');
            seq.add('[');
            seq.number(col + 1);
            seq.add('G');
        } else {
            int from_col = cur_col_;
            bool again = again_from_cursor;
            if (form == FROM_CR) seq.add('\r'), from_col = 0, again = again_from_cr;
            if (col > from_col) {
                if (again) {
                    for (int c = from_col; c < col; ++c) seq.add(glyph_of(text.at(row, c)).bytes[0]);
                } else {
                    seq.csi(col - from_col, 'C');
                }
            } else if (col < from_col) {
                if (from_col - col <= 3) {
                    for (int c = col; c < from_col; ++c) seq.add('\b');
                } else {
                    seq.csi(from_col - col, 'D');
                }
            }
        }
    }
    out.append(seq.bytes, std::size_t(seq.size));
    cur_row_ = row;
    cur_col_ = col;
}

bool TerminalOutput::can_write_again(const TextMemory& text, int row, int from, int to) const {
    if (to - from > WRITE_AGAIN_MAX) return false;
    for (int c = from; c < to; ++c) {
        const Cell& cell = text.at(row, c);
        const Glyph& g = glyph_of(cell);
        if (!shows(rendition_of_[cell.attr]) || g.size != 1 || g.dec != shifted_in_ ||
            (text.may_hold_glyphs(row) && text.glyph(row, c).cp != 0))
            return false;
    }
    return true;
}

// ---- sideways shifts ----------------------------------------------------------

namespace {

// Four cells read as one word (the first in the low 16 bits).
std::uint64_t four_cells(const Cell* cells) {
    std::uint64_t w;
    std::memcpy(&w, cells, sizeof w);
    return w;
}

// Of four cells read as one word, those that are not 0: bit i for the i-th.
unsigned nonzero_cells(std::uint64_t w) {
    // Each cell's two bytes ORed into its low byte; adding 7FFF then carries
    // into the cell's top bit where that byte is not 0 (and no further).
    const std::uint64_t low_bytes = (w | (w >> 8)) & 0x00FF00FF00FF00FFu;
    const std::uint64_t tops = ((low_bytes + 0x7FFF7FFF7FFF7FFFu) >> 15) & 0x0001000100010001u;
    // The four bits (at 0, 16, 32 and 48) gathered into bits 48 to 51.
    return unsigned((tops * 0x0001000200040008u) >> 48) & 0xF;
}

// How many of four cells such bits mark.
int cells_in(unsigned four) { return int((four & 1) + (four >> 1 & 1) + (four >> 2 & 1) + (four >> 3)); }

}  // namespace

void TerminalOutput::shift_row_if_cheaper(const TextMemory& text, int row, bool unicode,
                                          std::array<bool, SCREEN_COLS>& stale) {
    const Cell* now_cells = &text.at(row, 0);
    const Cell* old_cells = &shown_.at(row, 0);
    const CellGlyph* now_glyphs = &text.glyph(row, 0);
    CellGlyph* old_glyphs = &shown_.glyph(row, 0);
    // The new cell at c against the terminal's cell at `from` (with its
    // Unicode glyph, in a row that has any).
    auto same = [&](int c, int from) {
        return now_cells[c] == old_cells[from] && (!unicode || now_glyphs[c] == old_glyphs[from]);
    };
    // The first cell that differs, passing over four equal cells at a time.
    int first = 0;
    while (first + 4 <= SCREEN_COLS && four_cells(now_cells + first) == four_cells(old_cells + first) &&
           (!unicode || std::memcmp(now_glyphs + first, old_glyphs + first, 4 * sizeof(CellGlyph)) == 0))
        first += 4;
    while (first < SCREEN_COLS && same(first, first)) ++first;
    // A shift pays only for a run of several moved cells.
    constexpr int MIN_RUN = 8;
    if (first > SCREEN_COLS - MIN_RUN) return;
    // A quick look first: in a shifted row most cells after the first change
    // equal their neighbour's old contents. A row that is simply new (after
    // PgDn, say) is told in a few compares.
    // Only the shifts that pass this look are costed below.
    int candidates[6];
    int candidate_count = 0;
    {
        constexpr int PROBE = 16;
        const int probe_end = first + PROBE < SCREEN_COLS ? first + PROBE : SCREEN_COLS;
        const int probed = probe_end - first - 3;
        for (int k : {1, -1, 2, -2, 3, -3}) {
            // At least half the probed cells must match: stop at the misses
            // that rule that out. Four cells go to a compare where the window
            // and the row leave room. (The cells compared with lie in the
            // row from `first` on: k is at most 3.)
            int misses = 0;
            for (int c = first + 3; c < probe_end && 2 * misses <= probed;) {
                const int from = c - k;
                if (c + 4 <= probe_end && from + 4 <= SCREEN_COLS) {
                    unsigned equal = ~nonzero_cells(four_cells(now_cells + c) ^ four_cells(old_cells + from)) & 0xF;
                    if (unicode)
                        for (int i = 0; i < 4; ++i)
                            if ((equal >> i & 1) && !(now_glyphs[c + i] == old_glyphs[from + i])) equal &= ~(1u << i);
                    misses += 4 - cells_in(equal);
                    c += 4;
                } else {
                    misses += !(from < SCREEN_COLS && same(c, from));
                    ++c;
                }
            }
            if (2 * (probed - misses) >= probed) candidates[candidate_count++] = k;
        }
        if (candidate_count == 0) return;
    }
    // The row's unchanged end: from here on the terminal already shows the cells.
    int tail_start = SCREEN_COLS;
    while (tail_start > first && same(tail_start - 1, tail_start - 1)) --tail_start;

    // A shift must not cut a wide character in two: no insert or delete may
    // start or end on the right half of one (terminals differ in what they
    // do with the halves). Combining marks belong to their cell and move with it.
    auto right_half = [&](int c) { return c < SCREEN_COLS && old_glyphs[c].cp == WIDE_TAIL; };
    auto keeps_wide_characters = [&](int k, int t) {
        if (!unicode) return true;
        const int n = k > 0 ? k : -k;
        if (right_half(first)) return false;
        if (k > 0) return t < SCREEN_COLS ? !right_half(t - n) && !right_half(t) : !right_half(SCREEN_COLS - n);
        return !right_half(first + n) && (t == SCREEN_COLS || !right_half(t));
    };
    // Where the n blanks a shift of [first, t) by k brings in stand.
    auto blanks_start = [&](int k, int t) { return k > 0 ? first : t - (k > 0 ? k : -k); };
    // About the bytes the cells still to write cost: a run of changed cells
    // needs one cursor move (and often a colour change), then a byte a cell.
    constexpr int RUN_START_COST = 5;
    constexpr int SGR_COST = 8;
    // (Past tail_start nothing changes unless the shift moves the tail too.)
    auto cost = [&](int k, int t) {
        int total = 0;
        bool in_run = false;
        auto step = [&](int c, bool changed) {
            if (changed) {
                total += in_run ? 1 : RUN_START_COST;
                // A colour unlike the cell before it most likely needs its own SGR.
                if (c > 0 && now_cells[c].attr != now_cells[c - 1].attr) total += SGR_COST;
            }
            in_run = changed;
        };
        const int end = k != 0 && t == SCREEN_COLS ? SCREEN_COLS : tail_start;
        const int n = k > 0 ? k : -k;
        int c = first;
        if (k > 0) {  // blanks come in at first, the cells move right up to t
            for (; c < first + n && c < end; ++c) step(c, true);
            for (; c < t && c < end; ++c) step(c, !same(c, c - n));
        } else if (k < 0) {  // the cells move left, blanks come in before t
            for (; c < t - n && c < end; ++c) step(c, !same(c, c + n));
            for (; c < t && c < end; ++c) step(c, true);
        }
        for (; c < end; ++c) step(c, !same(c, c));
        return total;
    };
    int best_k = 0, best_t = SCREEN_COLS;
    int best_cost = cost(0, SCREEN_COLS);
    for (int i = 0; i < candidate_count; ++i) {
        const int k = candidates[i];
        const int n = k > 0 ? k : -k;
        // Without a tail one ICH or DCH moves the whole rest of the row; with
        // one, a second sequence keeps the tail (a scroll bar, say) in place.
        for (int t : {SCREEN_COLS, tail_start}) {
            if (t < first + n + 1) continue;
            // In a wider terminal a shift of the whole row would push cells
            // past column 80, or pull blanks in the current colours into the
            // row: only the shift that puts the tail back is used there.
            if (t == SCREEN_COLS && !exact_width()) continue;
            if (!keeps_wide_characters(k, t)) continue;
            const int sequences = t < SCREEN_COLS ? 10 : 4;
            // The n blanks that come in are always written: at least one run
            // of n cells, with their colour changes. Where that alone costs
            // no less than the best so far, the shift cannot win.
            const int blanks_at = blanks_start(k, t);
            int least = sequences + RUN_START_COST + n - 1;
            for (int b = blanks_at; b < blanks_at + n; ++b)
                if (b > 0 && now_cells[b].attr != now_cells[b - 1].attr) least += SGR_COST;
            if (least >= best_cost) continue;
            const int c = cost(k, t) + sequences;
            if (c < best_cost) best_cost = c, best_k = k, best_t = t;
        }
    }
    if (best_k == 0) return;
    // What the terminal shows once the row is shifted: [first, t) moved by
    // k, with blanks coming in at one end of it; the bytes go out with the
    // frame's first cell of this row (see emit_shift).
    const int n = best_k > 0 ? best_k : -best_k;
    const int moved_to = best_k > 0 ? first + n : first, moved_from = best_k > 0 ? first : first + n;
    const int blanks_at = blanks_start(best_k, best_t);
    const std::size_t moved = std::size_t(best_t - first - n);
    Cell* shifted_cells = &shown_.at(row, 0);
    std::memmove(shifted_cells + moved_to, shifted_cells + moved_from, moved * sizeof(Cell));
    std::fill_n(shifted_cells + blanks_at, n, Cell{});
    if (unicode) {
        std::memmove(static_cast<void*>(old_glyphs + moved_to), old_glyphs + moved_from, moved * sizeof(CellGlyph));
        std::fill_n(old_glyphs + blanks_at, n, CellGlyph{});
    }
    std::fill_n(stale.begin() + blanks_at, n, true);
    shifts_[std::size_t(row)] = RowShift{std::int8_t(best_k), std::uint8_t(first), std::uint8_t(best_t)};
    shift_due_[std::size_t(row)] = true;
}

void TerminalOutput::emit_shift(std::string& out, const TextMemory& text, int row) {
    shift_due_[std::size_t(row)] = false;
    const RowShift& s = shifts_[std::size_t(row)];
    const int n = s.k > 0 ? s.k : -s.k;
    auto sequence = [&](char final_byte) {
        out += "\x1b[";
        if (n > 1) append_number(out, n);
        out += final_byte;
    };
    if (s.k > 0) {
        if (s.tail < SCREEN_COLS) {
            move_to(out, text, row, s.tail - n, false);
            sequence('P');  // the cells that would be pushed into the tail go first
        }
        move_to(out, text, row, s.first, false);
        sequence('@');
    } else {
        move_to(out, text, row, s.first, false);
        sequence('P');
        if (s.tail < SCREEN_COLS) {
            move_to(out, text, row, s.tail - n, false);
            sequence('@');  // the tail goes back to its place
        }
    }
}

// ---- vertical scrolls -----------------------------------------------------------

namespace {

static_assert(sizeof(Cell) == 2, "cells are compared and copied as bytes");

// No cell of the row holds a Unicode glyph.
bool all_code_page(const TextMemory& t, int row) {
    if (!t.may_hold_glyphs(row)) return true;
    const CellGlyph* g = &t.glyph(row, 0);
    for (int c = 0; c < SCREEN_COLS; ++c)
        if (g[c].cp != 0) return false;
    return true;
}

bool rows_equal(const TextMemory& a, int row_a, const TextMemory& b, int row_b) {
    return std::memcmp(&a.at(row_a, 0), &b.at(row_b, 0), SCREEN_COLS * sizeof(Cell)) == 0;
}

// The cells that differ (counted up to more than `limit`), four cells to a
// compare of eight bytes.
int row_differences(const TextMemory& a, int row_a, const TextMemory& b, int row_b, int limit = SCREEN_COLS) {
    const auto* x = reinterpret_cast<const unsigned char*>(&a.at(row_a, 0));
    const auto* y = reinterpret_cast<const unsigned char*>(&b.at(row_b, 0));
    int n = 0;
    for (std::size_t i = 0; i < SCREEN_COLS * sizeof(Cell); i += 8) {
        std::uint64_t p, q;
        std::memcpy(&p, x + i, 8);
        std::memcpy(&q, y + i, 8);
        if (p == q) continue;
        const std::uint64_t d = p ^ q;
        n += ((d & 0xFFFF) != 0) + ((d >> 16 & 0xFFFF) != 0) + ((d >> 32 & 0xFFFF) != 0) + ((d >> 48) != 0);
        if (n > limit) return n;
    }
    return n;
}

}  // namespace

void TerminalOutput::scroll_rows_if_cheaper(std::string& out, const TextMemory& text, int rows,
                                            std::array<bool, MAX_SCREEN_ROWS>& stale_rows) {
    // A row counts as moved when it matches its neighbour's old contents but
    // for a few cells (a scroll bar's thumb, a margin).
    constexpr int MOVED_MAX_DIFFERENCES = 10;
    // Fewer moved rows than this are written out as they are.
    constexpr int MIN_BAND = 4;
    // A band needs several changed rows; most frames (a key typed) change one or two.
    int changed_rows = 0;
    for (int row = 0; row < rows && changed_rows < MIN_BAND; ++row)
        if (!sent_unchanged(text, row) && !rows_equal(text, row, shown_, row)) ++changed_rows;
    if (changed_rows < MIN_BAND) return;
    // The bands of rows that moved, both ways, in order.
    struct Band {
        int top, bottom, dir, scrolled;
    };
    std::array<Band, MAX_SCREEN_ROWS> bands;
    int band_count = 0;
    for (int dir : {1, -1}) {  // 1: the contents moved up; -1: down
        // How far each row's new contents are from the old contents of the
        // row below (up) or above (down): exact up to the most a moved row
        // may differ by, beyond that only more.
        std::array<int, MAX_SCREEN_ROWS> from_neighbour;
        for (int row = 0; row < rows; ++row) {
            const int from = row + dir;
            from_neighbour[std::size_t(row)] =
                from >= 0 && from < rows ? row_differences(text, row, shown_, from, MOVED_MAX_DIFFERENCES) : SCREEN_COLS + 1;
        }
        auto moved = [&](int row) { return from_neighbour[std::size_t(row)] <= MOVED_MAX_DIFFERENCES; };
        int r = 0;
        while (r < rows) {
            // A band: rows whose new contents are the old contents of the row
            // below (up) or above (down).
            int first = r;
            while (first < rows && !moved(first)) ++first;
            int last = first;
            while (last < rows && moved(last)) ++last;
            // [first, last) moved; the band also holds the row that comes free.
            // (No row moves up from below the last row or down from above
            // the first, so the band's rows [first, last) are the ones that
            // come from inside it.)
            if (last - first >= MIN_BAND) {
                int scrolled = SCREEN_COLS;  // the row that comes free is written whole
                for (int row = first; row < last; ++row) scrolled += from_neighbour[std::size_t(row)];
                bands[std::size_t(band_count++)] = Band{dir > 0 ? first : first - 1, dir > 0 ? last : last - 1, dir, scrolled};
            }
            r = last > first ? last : first + 1;
        }
    }
    // Setting and resetting the region and the index cost about 20 bytes.
    // The band that saves the most is taken; where there is one band, what
    // matters is only whether it saves anything, and the count of the cells
    // written without it stops there.
    int best_top = -1, best_bottom = -1, best_dir = 0, best_saving = 0;
    for (int i = 0; i < band_count; ++i) {
        const Band& b = bands[std::size_t(i)];
        const int enough = band_count == 1 ? b.scrolled + 20 + 1 : INT_MAX;
        int plain = 0;
        for (int row = b.top; row <= b.bottom && plain < enough; ++row) plain += row_differences(text, row, shown_, row);
        const int saving = plain - b.scrolled - 20;
        if (saving > best_saving) best_saving = saving, best_top = b.top, best_bottom = b.bottom, best_dir = b.dir;
    }
    if (best_dir == 0 || best_bottom <= best_top) return;
    out += "\x1b[";
    append_number(out, best_top + 1);
    out += ';';
    append_number(out, best_bottom + 1);
    out += 'r';
    cur_row_ = cur_col_ = -1;  // setting the region homes the cursor
    // The row that comes free is blank in the current colours to the
    // terminal's edge: past column 80 that must be the default ones.
    if (!exact_width()) set_rendition(out, Rendition{}, true);
    // The rows move in shown_ too, their Unicode glyphs with them (a band
    // of code-page rows has none to move).
    const int to = best_dir > 0 ? best_top : best_top + 1, from = best_dir > 0 ? best_top + 1 : best_top;
    const int moved_rows = best_bottom - best_top;
    bool any_unicode = false;
    for (int row = best_top; row <= best_bottom; ++row) any_unicode = any_unicode || shown_unicode_[std::size_t(row)];
    std::memmove(&shown_.at(to, 0), &shown_.at(from, 0), std::size_t(moved_rows) * SCREEN_COLS * sizeof(Cell));
    if (any_unicode) {
        std::memmove(static_cast<void*>(&shown_.glyph(to, 0)), &shown_.glyph(from, 0),
                     std::size_t(moved_rows) * SCREEN_COLS * sizeof(CellGlyph));
        std::memmove(&shown_unicode_[std::size_t(to)], &shown_unicode_[std::size_t(from)], std::size_t(moved_rows));
    }
    // A moved row is still the text row it was sent as; the row that comes free is nothing known.
    std::memmove(&sent_stamps_[std::size_t(to)], &sent_stamps_[std::size_t(from)],
                 std::size_t(moved_rows) * sizeof sent_stamps_[0]);
    sent_stamps_[std::size_t(best_dir > 0 ? best_bottom : best_top)] = 0;
    if (best_dir > 0) {
        move_to(out, text, best_bottom, 0);
        out += '\n';  // at the region's bottom: its rows move up one
        stale_rows[std::size_t(best_bottom)] = true;
    } else {
        move_to(out, text, best_top, 0);
        out += "\x1bM";  // at the region's top: its rows move down one
        stale_rows[std::size_t(best_top)] = true;
    }
    out += "\x1b[r";
    cur_row_ = cur_col_ = -1;
}

// ---- runs of blanks ------------------------------------------------------------

int TerminalOutput::erase_blanks(std::string& out, const TextMemory& text, int row, int col,
                                 const std::array<bool, SCREEN_COLS>& pending_row) {
    if (!options_.erase_in_colour) return 0;
    const Cell& first = text.at(row, col);
    const Rendition& want = rendition_of_[first.attr];
    // An erase gives blanks in the background colour, never underlined or reversed.
    if (want.reverse || want.underline || !blank(first)) return 0;
    // The run: blanks in this rendition, up to its last cell still to write
    // (cells not to write already show their blank, and an erase keeps that).
    int end = col + 1;
    for (int c = col + 1; c < SCREEN_COLS; ++c) {
        const Cell& cell = text.at(row, c);
        if (!blank(cell) || !(rendition_of_[cell.attr] == want)) break;
        if (pending_row[std::size_t(c)]) end = c + 1;
    }
    const int n = end - col;
    // ECH costs four or five bytes (EL three), and the cursor stays at the
    // run's start: when more of the row is to be written, a move follows.
    // EL clears to the terminal's edge: only where that is column 80.
    const bool to_row_end = end == SCREEN_COLS && exact_width();
    bool more_after = false;
    for (int c = end; c < SCREEN_COLS && !more_after; ++c) more_after = pending_row[std::size_t(c)];
    int cost = to_row_end ? 3 : (n < 10 ? 4 : 5) + (more_after ? 5 : 0);
    if (!(rendition_known_ && current_ == want)) {
        // Erasing may need its own colour change (reverse video off); writing
        // the blanks may not.
        std::string plain, written;
        rendition_change(plain, want, true);
        rendition_change(written, want, false);
        cost += int(plain.size()) - int(written.size());
    }
    if (n <= cost) return 0;
    move_to(out, text, row, col);
    set_rendition(out, want, true);
    if (to_row_end) {
        out += "\x1b[K";
    } else {
        out += "\x1b[";
        append_number(out, n);
        out += 'X';
    }
    return n;
}

// ---- frames -------------------------------------------------------------------

const std::string& TerminalOutput::render(const TextMemory& text, int rows, int cursor_row, int cursor_col) {
    if (rows < 1) rows = 1;
    if (rows > MAX_SCREEN_ROWS) rows = MAX_SCREEN_ROWS;
    // The frame's bytes are built in buffers kept from frame to frame, so
    // that a frame allocates nothing once they have grown.
    std::string& out = out_;
    out.clear();
    const bool known_size = term_cols_ > 0 && term_rows_ > 0;
    if (known_size && (term_cols_ < SCREEN_COLS || term_rows_ < rows)) {
        // Too small for the grid: one line that says so, and nothing else.
        if (notice_shown_ && notice_for_rows_ == rows) return out;
        out += "\x1b[0m\x1b[2J";
        if (!charset_.utf8) out += '\x0f';  // the notice is plain text
        shifted_in_ = false;
        int line_row = 0;
        for (const std::string& line : small_terminal_notice(rows, term_cols_, term_rows_)) {
            out += "\x1b[";
            append_number(out, ++line_row);
            out += "H" + line;
        }
        if (cursor_visible_) out += CURSOR_HIDE;
        cursor_visible_ = false;
        rendition_known_ = false;
        cur_row_ = cur_col_ = -1;
        notice_shown_ = true;
        notice_for_rows_ = rows;
        valid_ = false;
        return out;
    }
    notice_shown_ = false;

    const bool want_cursor = cursor_row >= 0 && cursor_row < rows && cursor_col >= 0 && cursor_col < SCREEN_COLS;
    // A frame that changes nothing writes nothing: every row as it was sent
    // (told by the stamps alone) and the cursor where, and as, the terminal
    // shows it. A key's waits after the one that drew it ask for such frames.
    if (valid_ && rows == shown_rows_ &&
        (want_cursor ? cursor_visible_ && cur_row_ == cursor_row && cur_col_ == cursor_col : !cursor_visible_)) {
        int r = 0;
        while (r < rows && sent_unchanged(text, r)) ++r;
        if (r == rows) return out;
    }

    const bool full = !valid_ || rows != shown_rows_;
    // The body of the frame goes straight into `out`, after what it will
    // need in front of it if it writes anything (taken off again if not):
    // no copy of it, and no move to make room in front.
    if (options_.synchronized) out += SYNC_BEGIN;
    const std::size_t opening_end = out.size();  // the begin mark's end (0 without one)
    if (cursor_visible_) out += CURSOR_HIDE;     // no cursor flying over the drawing
    const std::size_t body_start = out.size();
    std::string& body = out;
    if (full) {
        body += "\x1b[0m\x1b[2J";
        // What the terminal was left shifted to is not known.
        if (!charset_.utf8) body += '\x0f';
        shifted_in_ = false;
        rendition_known_ = true;
        current_ = Rendition{};
        cur_row_ = cur_col_ = -1;
    }
    // Rows holding Unicode glyphs (a UTF-8 document's) are compared cell by
    // cell with their glyphs; a scroll moves the glyphs with their rows.
    std::array<bool, MAX_SCREEN_ROWS> stale_rows{};
    if (!full) scroll_rows_if_cheaper(body, text, rows, stale_rows);
    auto glyph_rows_equal = [&](int r) {
        return std::memcmp(&text.glyph(r, 0), &shown_.glyph(r, 0), SCREEN_COLS * sizeof(CellGlyph)) == 0;
    };
    // Which cells to write: shifts planned first, so that what is left to
    // write is known before any cell goes out.
    // (Only the rows marked in row_pending have their cells filled in and read.)
    std::array<std::array<bool, SCREEN_COLS>, MAX_SCREEN_ROWS> pending;
    std::array<bool, MAX_SCREEN_ROWS> row_pending{};
    shift_due_.fill(false);
    // The rows looked at (all others are the same as the terminal's), and
    // which of them hold Unicode glyphs.
    std::array<bool, MAX_SCREEN_ROWS> touched{}, text_unicode_rows{};
    // Each row's first and last cell to write (rows with a shift alone: none).
    std::array<std::uint8_t, MAX_SCREEN_ROWS> span_lo{}, span_hi{};
    int changed_rows = 0;
    for (int r = 0; r < rows; ++r) {
        // Most frames change a row or two: the others are passed over whole,
        // without a look where the row has not been written since it was sent.
        const bool stale_row = full || stale_rows[std::size_t(r)];
        if (!stale_row && sent_unchanged(text, r)) continue;
        // A row the terminal shows without Unicode glyphs (all a code-page
        // document's) is the same in its glyphs when the text's row has none
        // either: that reads only the text's code points, not both tables.
        const bool shown_unicode = shown_unicode_[std::size_t(r)];
        const bool glyphs_same = shown_unicode ? glyph_rows_equal(r) : all_code_page(text, r);
        if (!stale_row && glyphs_same && rows_equal(text, r, shown_, r)) continue;
        // (Where the glyphs are the terminal's, so is whether they hold any.)
        const bool text_unicode = glyphs_same ? shown_unicode : !shown_unicode || !all_code_page(text, r);
        touched[std::size_t(r)] = true;
        const bool unicode = text_unicode || shown_unicode;
        text_unicode_rows[std::size_t(r)] = text_unicode;
        std::array<bool, SCREEN_COLS> stale{};
        if (stale_rows[std::size_t(r)]) stale.fill(true);
        else if (!full) shift_row_if_cheaper(text, r, unicode, stale);
        bool any = false;
        if (!full) {
            // The usual case, in a form the compiler can vectorize: a cell
            // is written where it differs from the terminal's or is stale
            // (in a row of Unicode glyphs, also where its glyph differs:
            // compared as two 8-byte words).
            const Cell* now_cells = &text.at(r, 0);
            const Cell* old_cells = &shown_.at(r, 0);
            auto& p = pending[std::size_t(r)];
            unsigned differ = 0;
            if (!unicode) {
                // Four cells to a compare of eight bytes.
                for (int c = 0; c < SCREEN_COLS; c += 4) {
                    const std::uint64_t d = four_cells(now_cells + c) ^ four_cells(old_cells + c);
                    if (d == 0) {  // four cells the same: written only where stale
                        std::uint32_t st;
                        std::memcpy(&st, &stale[std::size_t(c)], 4);
                        std::memcpy(&p[std::size_t(c)], &st, 4);
                        differ |= unsigned(st != 0);
                        continue;
                    }
                    for (int k = 0; k < 4; ++k) {
                        const bool w = stale[std::size_t(c + k)] | ((d >> (16 * k) & 0xFFFF) != 0);
                        p[std::size_t(c + k)] = w;
                        differ |= unsigned(w);
                    }
                }
            } else {
                const auto* now_glyphs = reinterpret_cast<const unsigned char*>(&text.glyph(r, 0));
                const auto* old_glyphs = reinterpret_cast<const unsigned char*>(&shown_.glyph(r, 0));
                for (int c = 0; c < SCREEN_COLS; ++c) {
                    std::uint64_t a[2], b[2];
                    std::memcpy(a, now_glyphs + std::size_t(c) * sizeof(CellGlyph), sizeof a);
                    std::memcpy(b, old_glyphs + std::size_t(c) * sizeof(CellGlyph), sizeof b);
                    const bool w = stale[std::size_t(c)] | (now_cells[c].ch != old_cells[c].ch) |
                                   (now_cells[c].attr != old_cells[c].attr) | (a[0] != b[0]) | (a[1] != b[1]);
                    p[std::size_t(c)] = w;
                    differ |= unsigned(w);
                }
            }
            any = differ != 0;
        } else {
            for (int c = 0; c < SCREEN_COLS; ++c) {
                const Cell& cell = text.at(r, c);
                bool write = full || stale[std::size_t(c)] || !(cell == shown_.at(r, c)) ||
                             (unicode && !(text.glyph(r, c) == shown_.glyph(r, c)));
                // A cleared screen already shows blanks in the default rendition.
                if (full && rendition_of_[cell.attr] == Rendition{} && blank(cell)) write = false;
                pending[std::size_t(r)][std::size_t(c)] = write;
                any = any || write;
            }
        }
        if (unicode) {
            // The two cells of a wide character, shown or to show, are written together.
            for (int c = 1; c < SCREEN_COLS; ++c) {
                if (text.glyph(r, c).cp != WIDE_TAIL && shown_.glyph(r, c).cp != WIDE_TAIL) continue;
                auto& p = pending[std::size_t(r)];
                if (p[std::size_t(c)] || p[std::size_t(c - 1)]) p[std::size_t(c)] = p[std::size_t(c - 1)] = true;
            }
        }
        row_pending[std::size_t(r)] = any || shift_due_[std::size_t(r)];
        changed_rows += any;
        if (any) {
            const auto& p = pending[std::size_t(r)];
            int lo = 0, hi = SCREEN_COLS - 1;
            while (!p[std::size_t(lo)]) ++lo;
            while (!p[std::size_t(hi)]) --hi;
            span_lo[std::size_t(r)] = std::uint8_t(lo), span_hi[std::size_t(r)] = std::uint8_t(hi);
        }
    }
    // The commonest colours change only with much of the screen.
    if (full || changed_rows >= 4) {
        std::array<int, 256> count{};
        // Four cells at a time where they share their attribute, as most do.
        static_assert(SCREEN_COLS % 4 == 0);
        constexpr std::uint64_t ATTR_BYTES = 0xFF00FF00FF00FF00u, EACH_CELL = 0x0100010001000100u;
        const Cell* cells = text.cells.data();
        for (int i = 0; i < rows * SCREEN_COLS; i += 4) {
            std::uint64_t w;
            std::memcpy(&w, cells + i, sizeof w);
            const std::uint8_t a = cells[i].attr;
            if ((w & ATTR_BYTES) == EACH_CELL * a) {
                count[a] += 4;
                continue;
            }
            for (int k = 0; k < 4; ++k) ++count[cells[i + k].attr];
        }
        int most = 0;
        for (int a = 1; a < 256; ++a)
            if (count[std::size_t(a)] > count[std::size_t(most)]) most = a;
        common_ = rendition_of_[std::size_t(most)];
    }
    // The cells c in [s, e] of row r still to write (in the terminal's
    // current rendition `now` only, or all).
    auto write_span = [&](int r, int s, int e, bool only_current, const Rendition& now) {
        std::array<bool, SCREEN_COLS>& pending_row = pending[std::size_t(r)];
        const Cell* row_cells = &text.at(r, 0);
        const bool unicode_row = text_unicode_rows[std::size_t(r)];
        int last_attr = -1;  // whether the last cell's attribute shows as `now`
        bool last_matches = false;
        for (int c = s; c <= e; ++c) {
            if (!pending_row[std::size_t(c)]) continue;
            const Cell& cell = row_cells[c];
            const Rendition& want = rendition_of_[cell.attr];
            if (only_current) {
                if (cell.attr != last_attr) last_attr = cell.attr, last_matches = want == now;
                if (!last_matches) continue;
            }
            if (shift_due_[std::size_t(r)]) emit_shift(body, text, r);
            // The commonest case, visible code-page characters at the
            // cursor in the terminal's rendition, go straight out (what the
            // general path below would do, without its calls): the run of
            // them in one attribute, with the gaps of up to three blanks
            // between words (too short to erase), gathered and appended at once.
            if (cur_row_ == r && cur_col_ == c && rendition_known_ && current_ == want && !invisible_[cell.attr]) {
                // In a row of Unicode glyphs a letter of one cell without
                // marks joins the run as its UTF-8; a wide or marked one, or a
                // glyph that may not be sent, ends it (the general path below
                // takes it).
                // (The row's kind is a constant of each instance of the run,
                // so that a code-page row's run pays nothing for glyphs.)
                auto try_run = [&](auto glyph_row) -> bool {
                    auto unicode_of = [&](int k) -> char32_t {
                        if constexpr (!decltype(glyph_row)::value) return 0;
                        return text.glyph(r, k).cp;
                    };
                    auto is_blank = [&](int k) { return unicode_of(k) == 0 && glyph_[row_cells[k].ch].blank; };
                    auto fits_run = [&](int k) {
                        const char32_t cp = unicode_of(k);
                        if (cp == 0) return glyph_[row_cells[k].ch].dec == shifted_in_;
                        return cp != WIDE_TAIL && text.glyph(r, k).marks[0] == 0 && sendable_code_point(cp) &&
                               !(k + 1 < SCREEN_COLS && text.glyph(r, k + 1).cp == WIDE_TAIL);
                    };
                    if (is_blank(c) || !fits_run(c)) return false;
                    char run[SCREEN_COLS * 4];
                    std::size_t size = 0;
                    int k = c;
                    // A few cells the terminal already shows between two parts
                    // of the run are written again, as the move over them
                    // would do (see move_to): the run goes on after them.
                    auto join_shown_cells = [&]() -> bool {
                        int next = k;
                        while (next <= e && next - k <= WRITE_AGAIN_MAX && !pending_row[std::size_t(next)]) ++next;
                        if (next == k || next > e || !can_write_again(text, r, k, next)) return false;
                        if (row_cells[next].attr != cell.attr || is_blank(next) || !fits_run(next)) return false;
                        for (; k < next; ++k) run[size++] = char(glyph_of(row_cells[k]).bytes[0]);
                        return true;
                    };
                    while (k <= e && (pending_row[std::size_t(k)] || join_shown_cells()) &&
                           row_cells[k].attr == cell.attr) {
                        if (is_blank(k)) {
                            // A gap: taken only when short and followed by more of the run.
                            int next = k + 1;
                            while (next <= e && next - k < 4 && pending_row[std::size_t(next)] &&
                                   row_cells[next].attr == cell.attr && is_blank(next))
                                ++next;
                            if (next > e || next - k >= 4 || !pending_row[std::size_t(next)] ||
                                row_cells[next].attr != cell.attr)
                                break;
                            if (is_blank(next) || !fits_run(next)) break;
                            for (; k < next; ++k) {
                                run[size++] = ' ';
                                pending_row[std::size_t(k)] = false;
                            }
                            continue;
                        }
                        if (!fits_run(k)) break;
                        if (const char32_t cp = unicode_of(k)) {
                            size += std::size_t(utf8_encode(cp, reinterpret_cast<std::uint8_t*>(run) + size));
                        } else {
                            const Glyph& h = glyph_[row_cells[k].ch];
                            std::memcpy(run + size, h.bytes, sizeof h.bytes);
                            size += h.size;
                        }
                        pending_row[std::size_t(k)] = false;
                        ++k;
                    }
                    body.append(run, size);
                    cur_col_ = k;
                    if (cur_col_ >= SCREEN_COLS) cur_row_ = cur_col_ = -1;
                    c = k - 1;
                    return true;
                };
                if (unicode_row && charset_.utf8 ? try_run(std::true_type{}) : try_run(std::false_type{})) continue;
            }
            // (An erase may turn reverse video off for the same colours:
            // what the terminal shows stays `now`.)
            if (blank(cell) && options_.erase_in_colour)
                if (const int n = erase_blanks(body, text, r, c, pending_row); n > 0) {
                    for (int k = c; k < c + n; ++k) pending_row[std::size_t(k)] = false;
                    c += n - 1;
                    continue;
                }
            pending_row[std::size_t(c)] = false;
            // A UTF-8 document's cell: its Unicode glyph where the terminal
            // takes UTF-8 (the right half of a wide one came with its left).
            const CellGlyph& unicode = text.glyph(r, c);
            const bool draw_unicode =
                unicode.cp != 0 && charset_.utf8 && !invisible_[cell.attr] && sendable_code_point(unicode.cp);
            if (draw_unicode && unicode.cp == WIDE_TAIL) continue;
            move_to(body, text, r, c);
            set_rendition(body, want);
            if (draw_unicode) {
                append_utf8(body, unicode.cp);
                for (char32_t m : unicode.marks)
                    if (m) append_utf8(body, m);
                if (c + 1 < SCREEN_COLS && text.glyph(r, c + 1).cp == WIDE_TAIL) {
                    pending_row[std::size_t(c + 1)] = false;
                    ++cur_col_;
                }
            } else {
                put_glyph(body, cell);
            }
            // After the last column the cursor's place differs between terminals.
            if (++cur_col_ >= SCREEN_COLS) cur_row_ = cur_col_ = -1;
        }
    };
    // One pass over the rows. Cells in the rendition the terminal is in may
    // go first: a frame that touches the text and the status line then
    // switches colours once, not twice. Within a row the runs of cells to
    // write go left to right, or right to left (the cursor may stand right
    // of them, as it does after a status field was written).
    // The rows with something to write, top to bottom.
    std::array<int, MAX_SCREEN_ROWS> pending_rows;
    int pending_count = 0;
    for (int r = 0; r < rows; ++r)
        if (row_pending[std::size_t(r)]) pending_rows[std::size_t(pending_count++)] = r;
    auto write_cells = [&](bool only_current, bool runs_backwards) {
        const Rendition now = visible(current_);
        for (int i = 0; i < pending_count; ++i) {
            const int r = pending_rows[std::size_t(i)];
            const int lo = span_lo[std::size_t(r)], hi = span_hi[std::size_t(r)];
            if (!runs_backwards) {
                write_span(r, lo, hi, only_current, now);
                continue;
            }
            const std::array<bool, SCREEN_COLS>& pending_row = pending[std::size_t(r)];
            for (int e = hi; e >= lo;) {
                while (e >= lo && !pending_row[std::size_t(e)]) --e;
                if (e < lo) break;
                int s = e;
                while (s > lo && pending_row[std::size_t(s - 1)]) --s;
                write_span(r, s, e, only_current, now);
                e = s - 1;
            }
        }
        // A shift whose row had nothing else to write.
        if (!only_current)
            for (int i = 0; i < pending_count; ++i)
                if (shift_due_[std::size_t(pending_rows[std::size_t(i)])])
                    emit_shift(body, text, pending_rows[std::size_t(i)]);
    };
    if (!full && rendition_known_ && changed_rows <= 3) {
        // A small frame (a key typed, the cursor moved): the cells in the
        // terminal's rendition go first, each row's runs left to right and
        // then right to left, and the shorter is kept (with the cursor's
        // move after it); both leave the same picture. (The orders without
        // the rendition's cells first were tried too once: they were the
        // shortest in about one small frame in ten of an editing session,
        // by a few bytes, 0.02 % of all the bytes, and cost as much again.)
        struct State {
            int row, col;
            bool known;
            Rendition current;
            bool shifted_in;
            std::array<bool, MAX_SCREEN_ROWS> shift_due;
        };
        auto save = [&] { return State{cur_row_, cur_col_, rendition_known_, current_, shifted_in_, shift_due_}; };
        auto restore = [&](const State& st) {
            cur_row_ = st.row, cur_col_ = st.col, rendition_known_ = st.known, current_ = st.current,
            shifted_in_ = st.shifted_in, shift_due_ = st.shift_due;
        };
        auto cost_with_cursor = [&](std::size_t base) {
            std::size_t n = body.size() - base;
            if (want_cursor) {
                const State st = save();
                move_scratch_.clear();
                move_to(move_scratch_, text, cursor_row, cursor_col);
                n += move_scratch_.size();
                restore(st);
            }
            return n;
        };
        const State start = save();
        // Only the changed rows' marks are kept for the retries.
        std::array<std::array<bool, SCREEN_COLS>, MAX_SCREEN_ROWS> start_pending;
        for (int i = 0; i < pending_count; ++i)
            start_pending[std::size_t(i)] = pending[std::size_t(pending_rows[std::size_t(i)])];
        const std::size_t base = body.size();
        std::size_t best_cost = SIZE_MAX;
        State best_state = start;
        for (bool backwards : {false, true}) {
            restore(start);
            for (int i = 0; i < pending_count; ++i)
                pending[std::size_t(pending_rows[std::size_t(i)])] = start_pending[std::size_t(i)];
            body.resize(base);
            write_cells(true, backwards);
            write_cells(false, backwards);
            const std::size_t cost = cost_with_cursor(base);
            if (cost < best_cost) {
                best_cost = cost;
                best_state = save();
                best_bytes_.assign(body, base, std::string::npos);
            }
        }
        body.resize(base);
        body += best_bytes_;
        restore(best_state);
    } else {
        if (!full && rendition_known_) write_cells(true, false);
        write_cells(false, false);
    }
    for (int r = 0; r < rows; ++r) {
        if (!touched[std::size_t(r)]) continue;
        std::memcpy(&shown_.at(r, 0), &text.at(r, 0), SCREEN_COLS * sizeof(Cell));
        // (Rows without Unicode glyphs on either side hold none to copy.)
        if (text_unicode_rows[std::size_t(r)] || shown_unicode_[std::size_t(r)])
            std::memcpy(static_cast<void*>(&shown_.glyph(r, 0)), &text.glyph(r, 0), SCREEN_COLS * sizeof(CellGlyph));
        shown_unicode_[std::size_t(r)] = text_unicode_rows[std::size_t(r)];
    }
    // The terminal now shows every row as it is.
    std::copy_n(text.row_stamps.begin(), rows, sent_stamps_.begin());
    shown_rows_ = rows;
    valid_ = true;

    if (out.size() > body_start) cursor_visible_ = false;
    else out.resize(opening_end);  // nothing drawn: nothing to hide
    if (want_cursor) {
        move_to(out, text, cursor_row, cursor_col);
        if (!cursor_visible_) out += CURSOR_SHOW;
        cursor_visible_ = true;
    } else if (cursor_visible_) {
        out += CURSOR_HIDE;
        cursor_visible_ = false;
    }
    if (options_.synchronized) {
        if (out.size() > opening_end) out += SYNC_END;
        else out.clear();
    }
    return out;
}

}  // namespace tdx
