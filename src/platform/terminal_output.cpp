// The terminal output encoder: frame differences as escape sequences.
#include "platform/terminal_output.h"

#include "platform/code_page.h"

namespace tdx {

namespace {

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

void append_number(std::string& out, int n) { out += std::to_string(n); }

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
    valid_ = false;
}

void TerminalOutput::set_terminal_size(int cols, int rows) {
    if (cols == term_cols_ && rows == term_rows_) return;
    term_cols_ = cols;
    term_rows_ = rows;
    valid_ = false;
    notice_shown_ = false;
}

std::string TerminalOutput::small_terminal_notice(int grid_rows, int cols, int rows) {
    std::string text = "Tandrix Editor needs a terminal of " + std::to_string(SCREEN_COLS) + " x " +
                       std::to_string(grid_rows) + "; this one is " + std::to_string(cols) + " x " +
                       std::to_string(rows) + ".";
    if (cols > 0 && int(text.size()) > cols) text.resize(std::size_t(cols));
    return text;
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

void TerminalOutput::set_rendition(std::string& out, const Rendition& r) {
    if (rendition_known_ && r == current_) return;
    const bool same_flags = rendition_known_ && r.bold == current_.bold && r.underline == current_.underline &&
                            r.reverse == current_.reverse;
    out += "\x1b[";
    if (same_flags && r.fg >= 0 && r.bg >= 0 && current_.fg >= 0 && current_.bg >= 0) {
        // Only what changed: the foreground, the background or both.
        if (r.fg != current_.fg) out += fg_sgr_[std::size_t(r.fg)];
        if (r.fg != current_.fg && r.bg != current_.bg) out += ';';
        if (r.bg != current_.bg) out += bg_sgr_[std::size_t(r.bg)];
    } else {
        out += '0';
        if (r.bold) out += ";1";
        if (r.underline) out += ";4";
        if (r.reverse) out += ";7";
        if (r.fg >= 0) out += ";" + fg_sgr_[std::size_t(r.fg)];
        if (r.bg >= 0) out += ";" + bg_sgr_[std::size_t(r.bg)];
    }
    out += 'm';
    current_ = r;
    rendition_known_ = true;
}

void TerminalOutput::put_glyph(std::string& out, const Cell& cell) {
    if (invisible(cell.attr))
        out += ' ';
    else
        append_utf8(out, code_page_to_unicode(cell.ch, options_.code_page));
}

// ---- cursor moves -------------------------------------------------------------

void TerminalOutput::move_to(std::string& out, const TextMemory& text, int row, int col) {
    if (cur_row_ == row && cur_col_ == col) return;
    // Absolute position: always possible.
    std::string best = "\x1b[";
    if (row > 0 || col > 0) append_number(best, row + 1);
    if (col > 0) {
        best += ';';
        append_number(best, col + 1);
    }
    best += 'H';
    auto consider = [&best](std::string candidate) {
        if (candidate.size() < best.size()) best = std::move(candidate);
    };
    auto relative = [](int n, char final_byte) {
        std::string s = "\x1b[";
        if (n > 1) s += std::to_string(n);
        s += final_byte;
        return s;
    };
    if (cur_row_ >= 0 && cur_col_ >= 0) {
        const int dr = row - cur_row_;
        std::string vertical = dr > 0 ? relative(dr, 'B') : dr < 0 ? relative(-dr, 'A') : "";
        if (col == cur_col_) consider(vertical);
        if (col == 0) consider("\r" + vertical);
        if (dr == 0 && col > cur_col_) {
            consider(relative(col - cur_col_, 'C'));
            // Writing the unchanged cells again can be shorter than a move.
            if (col - cur_col_ <= 4) {
                std::string again;
                bool same = true;
                for (int c = cur_col_; c < col && same; ++c) {
                    const Cell& cell = text.at(row, c);
                    same = rendition_known_ && rendition(cell.attr) == current_;
                    put_glyph(again, cell);
                }
                if (same) consider(again);
            }
        }
        if (dr == 0 && col < cur_col_) consider(relative(cur_col_ - col, 'D'));
        if (dr == 0) {
            std::string cha = "\x1b[";
            append_number(cha, col + 1);
            consider(cha + "G");
        }
    }
    out += best;
    cur_row_ = row;
    cur_col_ = col;
}

// ---- sideways shifts ----------------------------------------------------------

void TerminalOutput::shift_row_if_cheaper(std::string& out, const TextMemory& text, int row,
                                          std::array<bool, SCREEN_COLS>& stale) {
    int first = 0;
    while (first < SCREEN_COLS && text.at(row, first) == shown_.at(row, first)) ++first;
    // A shift pays only for a run of several moved cells.
    constexpr int MIN_RUN = 8;
    if (first > SCREEN_COLS - MIN_RUN) return;
    // A quick look first: in a shifted row most cells after the first change
    // equal their neighbour's old contents. A row that is simply new (after
    // PgDn, say) is told in a few compares.
    {
        constexpr int PROBE = 16;
        const int probe_end = first + PROBE < SCREEN_COLS ? first + PROBE : SCREEN_COLS;
        bool shifted = false;
        for (int k : {1, -1, 2, -2, 3, -3}) {
            int same = 0;
            for (int c = first + 3; c < probe_end; ++c) {
                const int from = c - k;
                if (from >= first && from < SCREEN_COLS && shown_.at(row, from) == text.at(row, c)) ++same;
            }
            if (2 * same >= probe_end - first - 3) {
                shifted = true;
                break;
            }
        }
        if (!shifted) return;
    }
    // The row's unchanged end: from here on the terminal already shows the cells.
    int tail_start = SCREEN_COLS;
    while (tail_start > first && text.at(row, tail_start - 1) == shown_.at(row, tail_start - 1)) --tail_start;

    // The cell the terminal would show at c after shifting [first, t) by k
    // (the tail [t, 80) kept in place), or nullptr where a blank came in.
    auto after_shift = [&](int c, int k, int t) -> const Cell* {
        if (c >= t || k == 0) return &shown_.at(row, c);
        const int n = k > 0 ? k : -k;
        if (k > 0) return c >= first + n ? &shown_.at(row, c - n) : nullptr;
        return c < t - n ? &shown_.at(row, c + n) : nullptr;
    };
    // About the bytes the cells still to write cost: a run of changed cells
    // needs one cursor move (and often a colour change), then a byte a cell.
    constexpr int RUN_START_COST = 5;
    constexpr int SGR_COST = 8;
    auto cost = [&](int k, int t) {
        int total = 0;
        bool in_run = false;
        for (int c = first; c < SCREEN_COLS; ++c) {
            const Cell* old = after_shift(c, k, t);
            const bool changed = !old || !(*old == text.at(row, c));
            if (changed) {
                total += in_run ? 1 : RUN_START_COST;
                // A colour unlike the cell before it most likely needs its own SGR.
                if (c > 0 && text.at(row, c).attr != text.at(row, c - 1).attr) total += SGR_COST;
            }
            in_run = changed;
        }
        return total;
    };
    int best_k = 0, best_t = SCREEN_COLS;
    int best_cost = cost(0, SCREEN_COLS);
    for (int k : {1, -1, 2, -2, 3, -3}) {
        const int n = k > 0 ? k : -k;
        // Without a tail one ICH or DCH moves the whole rest of the row; with
        // one, a second sequence keeps the tail (a scroll bar, say) in place.
        for (int t : {SCREEN_COLS, tail_start}) {
            if (t < first + n + 1) continue;
            const int c = cost(k, t) + (t < SCREEN_COLS ? 10 : 4);
            if (c < best_cost) best_cost = c, best_k = k, best_t = t;
        }
    }
    if (best_k == 0) return;
    const int n = best_k > 0 ? best_k : -best_k;
    auto sequence = [&](char final_byte) {
        out += "\x1b[";
        if (n > 1) append_number(out, n);
        out += final_byte;
    };
    if (best_k > 0) {
        if (best_t < SCREEN_COLS) {
            move_to(out, text, row, best_t - n);
            sequence('P');  // the cells that would be pushed into the tail go first
        }
        move_to(out, text, row, first);
        sequence('@');
    } else {
        move_to(out, text, row, first);
        sequence('P');
        if (best_t < SCREEN_COLS) {
            move_to(out, text, row, best_t - n);
            sequence('@');  // the tail goes back to its place
        }
    }
    std::array<Cell, SCREEN_COLS> now{};
    for (int c = first; c < SCREEN_COLS; ++c) {
        const Cell* old = nullptr;
        if (c >= best_t) {
            old = &shown_.at(row, c);
        } else if (best_k > 0) {
            if (c >= first + n) old = &shown_.at(row, c - n);
        } else if (c < best_t - n) {
            old = &shown_.at(row, c + n);
        }
        stale[std::size_t(c)] = old == nullptr;
        now[std::size_t(c)] = old ? *old : Cell{};
    }
    for (int c = first; c < SCREEN_COLS; ++c) shown_.at(row, c) = now[std::size_t(c)];
}

// ---- vertical scrolls -----------------------------------------------------------

namespace {

int row_differences(const TextMemory& a, int row_a, const TextMemory& b, int row_b) {
    int n = 0;
    for (int c = 0; c < SCREEN_COLS; ++c)
        if (!(a.at(row_a, c) == b.at(row_b, c))) ++n;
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
        if (row_differences(text, row, shown_, row) > 0) ++changed_rows;
    if (changed_rows < MIN_BAND) return;
    int best_top = -1, best_bottom = -1, best_dir = 0, best_saving = 0;
    for (int dir : {1, -1}) {  // 1: the contents moved up; -1: down
        int r = 0;
        while (r < rows) {
            // A band: rows whose new contents are the old contents of the row
            // below (up) or above (down).
            int first = r;
            auto moved = [&](int row) {
                const int from = row + dir;
                return from >= 0 && from < rows && row_differences(text, row, shown_, from) <= MOVED_MAX_DIFFERENCES;
            };
            while (first < rows && !moved(first)) ++first;
            int last = first;
            while (last < rows && moved(last)) ++last;
            // [first, last) moved; the band also holds the row that comes free.
            if (last - first >= MIN_BAND) {
                const int top = dir > 0 ? first : first - 1 < 0 ? first : first - 1;
                const int bottom = dir > 0 ? (last < rows ? last : rows - 1) : last - 1;
                int plain = 0, scrolled = SCREEN_COLS;  // the row that comes free is written whole
                for (int row = top; row <= bottom; ++row) {
                    plain += row_differences(text, row, shown_, row);
                    const int from = row + dir;
                    if (from >= top && from <= bottom) scrolled += row_differences(text, row, shown_, from);
                }
                // Setting and resetting the region and the index cost about 20 bytes.
                const int saving = plain - scrolled - 20;
                if (saving > best_saving) best_saving = saving, best_top = top, best_bottom = bottom, best_dir = dir;
            }
            r = last > first ? last : first + 1;
        }
    }
    if (best_dir == 0 || best_bottom <= best_top) return;
    out += "\x1b[";
    append_number(out, best_top + 1);
    out += ';';
    append_number(out, best_bottom + 1);
    out += 'r';
    cur_row_ = cur_col_ = -1;  // setting the region homes the cursor
    if (best_dir > 0) {
        move_to(out, text, best_bottom, 0);
        out += '\n';  // at the region's bottom: its rows move up one
        for (int row = best_top; row < best_bottom; ++row)
            for (int c = 0; c < SCREEN_COLS; ++c) shown_.at(row, c) = shown_.at(row + 1, c);
        stale_rows[std::size_t(best_bottom)] = true;
    } else {
        move_to(out, text, best_top, 0);
        out += "\x1bM";  // at the region's top: its rows move down one
        for (int row = best_bottom; row > best_top; --row)
            for (int c = 0; c < SCREEN_COLS; ++c) shown_.at(row, c) = shown_.at(row - 1, c);
        stale_rows[std::size_t(best_top)] = true;
    }
    out += "\x1b[r";
    cur_row_ = cur_col_ = -1;
}

// ---- frames -------------------------------------------------------------------

std::string TerminalOutput::render(const TextMemory& text, int rows, int cursor_row, int cursor_col) {
    if (rows < 1) rows = 1;
    if (rows > MAX_SCREEN_ROWS) rows = MAX_SCREEN_ROWS;
    std::string out;
    const bool known_size = term_cols_ > 0 && term_rows_ > 0;
    if (known_size && (term_cols_ < SCREEN_COLS || term_rows_ < rows)) {
        // Too small for the grid: one line that says so, and nothing else.
        if (notice_shown_ && notice_for_rows_ == rows) return out;
        out += "\x1b[0m\x1b[2J\x1b[H";
        out += small_terminal_notice(rows, term_cols_, term_rows_);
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

    const bool full = !valid_ || rows != shown_rows_;
    std::string body;
    if (full) {
        body += "\x1b[0m\x1b[2J";
        rendition_known_ = true;
        current_ = Rendition{};
        cur_row_ = cur_col_ = -1;
    }
    std::array<bool, MAX_SCREEN_ROWS> stale_rows{};
    if (!full) scroll_rows_if_cheaper(body, text, rows, stale_rows);
    // Which cells to write: shifted rows first, so that what is left to write
    // is known before any cell goes out.
    std::array<std::array<bool, SCREEN_COLS>, MAX_SCREEN_ROWS> pending{};
    for (int r = 0; r < rows; ++r) {
        std::array<bool, SCREEN_COLS> stale{};
        if (stale_rows[std::size_t(r)]) stale.fill(true);
        else if (!full) shift_row_if_cheaper(body, text, r, stale);
        for (int c = 0; c < SCREEN_COLS; ++c) {
            const Cell& cell = text.at(r, c);
            bool write = full || stale[std::size_t(c)] || !(cell == shown_.at(r, c));
            // A cleared screen already shows blanks in the default rendition.
            if (full && rendition(cell.attr) == Rendition{} && (cell.ch == ' ' || cell.ch == 0 || invisible(cell.attr)))
                write = false;
            pending[std::size_t(r)][std::size_t(c)] = write;
        }
    }
    // Cells in the rendition the terminal is in go first: a frame that touches
    // the text and the status line then switches colours once, not twice.
    auto write_cells = [&](bool only_current) {
        const Rendition now = current_;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < SCREEN_COLS; ++c) {
                if (!pending[std::size_t(r)][std::size_t(c)]) continue;
                const Cell& cell = text.at(r, c);
                const Rendition want = rendition(cell.attr);
                if (only_current && !(want == now)) continue;
                pending[std::size_t(r)][std::size_t(c)] = false;
                move_to(body, text, r, c);
                set_rendition(body, want);
                put_glyph(body, cell);
                // After the last column the cursor's place differs between terminals.
                if (++cur_col_ >= SCREEN_COLS) cur_row_ = cur_col_ = -1;
            }
        }
    };
    if (!full && rendition_known_) write_cells(true);
    write_cells(false);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < SCREEN_COLS; ++c) shown_.at(r, c) = text.at(r, c);
    shown_rows_ = rows;
    valid_ = true;

    const bool want_cursor = cursor_row >= 0 && cursor_row < rows && cursor_col >= 0 && cursor_col < SCREEN_COLS;
    const bool was_visible = cursor_visible_;
    if (!body.empty() && was_visible) {
        out += CURSOR_HIDE;  // no cursor flying over the drawing
        cursor_visible_ = false;
    }
    out += body;
    if (want_cursor) {
        move_to(out, text, cursor_row, cursor_col);
        if (!cursor_visible_) out += CURSOR_SHOW;
        cursor_visible_ = true;
    } else if (cursor_visible_) {
        out += CURSOR_HIDE;
        cursor_visible_ = false;
    }
    if (!out.empty() && options_.synchronized) out = SYNC_BEGIN + out + SYNC_END;
    return out;
}

}  // namespace tdx
