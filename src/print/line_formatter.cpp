// The line formatter's break rule.
#include "print/line_formatter.h"

#include <algorithm>

#include "editor/text_arena.h"

namespace tdx {

PageGeometry page_geometry(const Settings& s) {
    PageGeometry g;
    g.net_width = int(s.page_width) - int(s.left_margin) - int(s.right_margin);
    g.net_lines = int(s.page_length) - int(s.top_margin) - int(s.bottom_margin);
    g.printed_lines = int(s.page_length) - int(s.bottom_margin);
    return g;
}

LineFormatter::LineFormatter(std::span<const std::uint8_t> text, int net_width, int tab_width)
    : text_(text), net_width_(std::max(net_width, 1)), tab_width_(std::max(tab_width, 1)) {
    if (!text_.empty() && text_[0] == 0x10) {
        // A format line is not printed: the text starts after its LF (or not at
        // all when it has none).
        const auto lf = std::find(text_.begin(), text_.end(), LF);
        pos_ = lf == text_.end() ? text_.size() : std::size_t(lf - text_.begin()) + 1;
    }
}

bool LineFormatter::format_next_line(std::string& line, int line_on_page, int lines_per_page) {
    line.clear();
    if (pending_blank_lines > 0) {
        --pending_blank_lines;
        return true;
    }
    const std::size_t n = text_.size();
    const std::uint8_t* t = text_.data();
    if (pos_ >= n) {
        at_end_ = true;
        return false;
    }
    const std::size_t width = std::size_t(net_width_);
    // The last break candidate: the line's length before it and its text position.
    std::size_t candidate_len = 0;
    std::size_t candidate_pos = 0;
    bool have_candidate = false;

    // A character that does not fit: cut at the last candidate after the
    // line's first character, else hard (the character begins the next line).
    auto cut = [&]() {
        if (have_candidate && candidate_len > 0) {
            pos_ = candidate_pos;
            while (pos_ < n && t[pos_] == ' ') ++pos_;
            line.resize(candidate_len);
            while (!line.empty() && line.back() == ' ') line.pop_back();
        }
        return true;
    };

    for (;;) {
        if (pos_ >= n) {
            at_end_ = true;
            return true;
        }
        const std::uint8_t c = t[pos_];
        if (c > 0x20) {
            // A run of printable characters that are no blanks, as far as it fits.
            const std::size_t room = width - line.size();
            if (room == 0) return cut();
            std::size_t end = pos_;
            const std::size_t limit = std::min(n, pos_ + room);
            while (end < limit && t[end] > 0x20) ++end;
            line.append(reinterpret_cast<const char*>(t + pos_), end - pos_);
            pos_ = end;
            continue;
        }
        if (c == ' ') {
            if (line.size() + 1 > width) {
                // The blank that does not fit is where the line breaks.
                have_candidate = true;
                candidate_len = line.size();
                candidate_pos = pos_;
                return cut();
            }
            have_candidate = true;
            candidate_len = line.size();
            candidate_pos = pos_;
            line.push_back(' ');
            ++pos_;
            continue;
        }
        if (const int brk = line_break_of(c, pos_ + 1 < n ? t[pos_ + 1] : 0, lf_)) {
            pos_ += std::size_t(brk);
            return true;
        }
        // A lone CR, or a lone LF outside an LF document, is shown in caret form below.
        if (c == TAB) {
            const std::size_t tab = std::size_t(tab_width_);
            const std::size_t blanks = tab - line.size() % tab;
            if (line.size() + blanks > width) {
                if (line.empty()) {
                    // Not even an empty line has room for it: it is dropped.
                    ++pos_;
                    return true;
                }
                have_candidate = true;
                candidate_len = line.size();
                candidate_pos = pos_;
                return cut();
            }
            have_candidate = true;
            candidate_len = line.size();
            candidate_pos = pos_;
            line.append(blanks, ' ');
            ++pos_;
            continue;
        }
        if (c == FORM_FEED) {
            ++pos_;
            pending_blank_lines = std::max(0, lines_per_page - line_on_page - 1);
            return true;
        }
        // Any other control character: a caret and the character plus 0x40.
        if (line.size() + 2 > width) {
            if (line.empty()) {
                // Only one cell on the whole line: the caret alone, so that
                // every line consumes text.
                line.push_back('^');
                ++pos_;
                return true;
            }
            return cut();
        }
        line.push_back('^');
        line.push_back(char(c + 0x40));
        ++pos_;
    }
}

}  // namespace tdx
