// Escapes, case-blind comparison, case transfer and the pattern scan.
#include "search/search_text.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace tdx {

namespace {

constexpr std::uint8_t CARET = '^';
// Escape results with a meaning of their own: ^T and ^P.
constexpr std::uint8_t ESCAPED_TAB = 0x14;
constexpr std::uint8_t ESCAPED_LINE_BREAK = 0x10;

bool is_upper(std::uint8_t b) { return b >= 'A' && b <= 'Z'; }
bool is_lower(std::uint8_t b) { return b >= 'a' && b <= 'z'; }

// The other case of an ASCII letter; any other byte is its own only form.
std::uint8_t other_case(std::uint8_t b) {
    if (is_upper(b)) return std::uint8_t(b + 0x20);
    if (is_lower(b)) return std::uint8_t(b - 0x20);
    return b;
}

// How common a byte is in ordinary text, 0 (rare) to 255 (commonest): a scan
// looks for the pattern's rarest letter, so that a common first letter does not
// stop the scan at every occurrence of it.
constexpr std::array<std::uint8_t, 256> make_byte_commonness() {
    std::array<std::uint8_t, 256> t{};
    for (int b = 0x21; b < 0x7F; ++b) t[b] = 40;                 // punctuation and digits
    for (int b = '0'; b <= '9'; ++b) t[b] = 60;
    // Letters by their frequency in English text, commonest first.
    const char* by_frequency = "etaoinshrdlcumwfgypbvkjxqz";
    for (int i = 0; by_frequency[i]; ++i) {
        const auto c = std::uint8_t(by_frequency[i]);
        t[c] = std::uint8_t(250 - i * 7);
        t[c - 0x20] = std::uint8_t(150 - i * 4);
    }
    t[' '] = 255;
    t['\r'] = t['\n'] = 120;
    t['\t'] = 80;
    t['.'] = t[','] = 100;
    return t;
}
constexpr std::array<std::uint8_t, 256> BYTE_COMMONNESS = make_byte_commonness();

// The index of the pattern byte to scan for: the one whose two case forms
// together are rarest (the first such on a tie).
std::size_t rarest_index(const std::uint8_t* folded, std::size_t m) {
    std::size_t best = 0;
    int best_score = 1 << 30;
    for (std::size_t i = 0; i < m; ++i) {
        const std::uint8_t b = folded[i];
        const std::uint8_t o = other_case(b);
        const int score = BYTE_COMMONNESS[b] + (o != b ? BYTE_COMMONNESS[o] : 0);
        if (score < best_score) {
            best_score = score;
            best = i;
        }
    }
    return best;
}

// Walks the positions in [p, end) holding byte `a` or byte `b`, in order, with
// one memchr stream per byte. Both streams look only inside a window ahead of
// the position, which starts small and doubles while nothing is found, so a
// scanner that stops at its first hit has read about twice the bytes up to
// that hit, whichever of the two bytes is rare.
class EitherByteScan {
public:
    EitherByteScan(const std::uint8_t* p, const std::uint8_t* end, std::uint8_t a, std::uint8_t b)
        : pos_(p), end_(end), window_end_(p), a_(a), b_(b), two_(a != b) {}

    // The next position, or nullptr when there is none.
    const std::uint8_t* next() {
        while (pos_ < end_) {
            if (pos_ >= window_end_) {
                window_end_ = pos_ + std::min<std::size_t>(window_, std::size_t(end_ - pos_));
                window_ = std::min(window_ * 2, MAX_WINDOW);
                a_.known = b_.known = false;
            }
            const std::uint8_t* hit = a_.next_from(pos_, window_end_);
            if (two_) {
                const std::uint8_t* hit_b = b_.next_from(pos_, window_end_);
                if (hit_b && (!hit || hit_b < hit)) hit = hit_b;
            }
            if (hit) {
                pos_ = hit + 1;
                return hit;
            }
            pos_ = window_end_;
        }
        return nullptr;
    }

private:
    // Small enough that a match found soon costs little; large enough that a
    // long scan makes few calls.
    static constexpr std::size_t FIRST_WINDOW = 256;
    static constexpr std::size_t MAX_WINDOW = std::size_t(1) << 20;

    // One byte's stream: the first occurrence at or after the position inside
    // the window, once known (nullptr: none in the window).
    struct Stream {
        std::uint8_t byte;
        const std::uint8_t* next = nullptr;
        bool known = false;
        Stream(std::uint8_t b) : byte(b) {}
        const std::uint8_t* next_from(const std::uint8_t* from, const std::uint8_t* window_end) {
            if (!known || (next && next < from)) {
                next = static_cast<const std::uint8_t*>(std::memchr(from, byte, std::size_t(window_end - from)));
                known = true;
            }
            return next;
        }
    };

    const std::uint8_t* pos_;          // the next position to report from
    const std::uint8_t* end_;
    const std::uint8_t* window_end_;   // the streams have looked in [pos_, window_end_)
    std::size_t window_ = FIRST_WINDOW;
    Stream a_, b_;
    bool two_;
};

// Calls test(pos, pointer, span first, span end) for each position of the view in
// [lo, hi] that holds byte a or b, span by span, until test returns true;
// returns that position.
template <class Test>
TextPos scan_candidates(const TextView& view, TextPos lo, TextPos hi, std::uint8_t a, std::uint8_t b,
                        Test test) {
    TextPos span_first = view.first;
    for (const auto& span : view.spans) {
        const TextPos span_end = span_first + span.size();
        const TextPos first = std::max(lo, span_first);
        const TextPos last = std::min(hi, span_end - 1);
        if (!span.empty() && first <= last) {
            const std::uint8_t* start = span.data() + (first - span_first);
            const std::uint8_t* stop = span.data() + (last - span_first) + 1;
            EitherByteScan scan(start, stop, a, b);
            while (const std::uint8_t* hit = scan.next()) {
                const TextPos pos = span_first + TextPos(hit - span.data());
                if (test(pos, hit, span_first, span_end)) return pos;
            }
        }
        span_first = span_end;
    }
    return NULL_POS;
}

}  // namespace

std::string decode_search_escapes(std::string_view typed) {
    std::string out;
    out.reserve(typed.size() * 2);
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(typed[i]);
        if (c != CARET) {
            out.push_back(char(c));
            continue;
        }
        // A caret at the very end stands for nothing and ends the string.
        if (i + 1 >= typed.size()) break;
        const auto next = static_cast<std::uint8_t>(typed[++i]);
        if (next == CARET) {
            out.push_back(char(CARET));
            continue;
        }
        const std::uint8_t code = next & 0x1F;
        if (code == 0) break;  // the result 0 ends the string
        if (code == ESCAPED_TAB) {
            out.push_back(char(TAB));
        } else if (code == ESCAPED_LINE_BREAK) {
            out.push_back(char(CR));
            out.push_back(char(LF));
        } else {
            out.push_back(char(code));
        }
    }
    return out;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!bytes_match(std::uint8_t(a[i]), std::uint8_t(b[i]))) return false;
    return true;
}

std::string adapt_change_case(std::string_view find, std::string_view change, std::string_view matched) {
    std::string out;
    adapt_change_case(find, change, matched, out);
    return out;
}

void adapt_change_case(std::string_view find, std::string_view change, std::string_view matched,
                       std::string& out) {
    out.assign(change);
    if (equal_ignoring_case(find, change) || matched.empty()) return;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(out[i]);
        if (!is_upper(c) && !is_lower(c)) continue;
        const auto m = static_cast<std::uint8_t>(matched[std::min(i, matched.size() - 1)]);
        if (is_upper(m))
            out[i] = char(fold_ascii(c));
        else if (is_lower(m) || m >= 0x80)
            out[i] = char(is_upper(c) ? c + 0x20 : c);
    }
}

TextPos find_pattern(const TextView& view, std::string_view pattern, TextPos from, TextPos text_start) {
    const std::size_t m = pattern.size();
    const TextPos end = view.end();
    if (m == 0 || from >= end || end - from < m) return NULL_POS;
    assert(view.first == from || view.first + 1 == from);

    std::array<std::uint8_t, 64> folded_small{};
    std::string folded_large;
    std::uint8_t* folded = folded_small.data();
    if (m > folded_small.size()) {
        folded_large.resize(m);
        folded = reinterpret_cast<std::uint8_t*>(folded_large.data());
    }
    for (std::size_t i = 0; i < m; ++i) folded[i] = fold_ascii(std::uint8_t(pattern[i]));

    const auto first_byte = static_cast<std::uint8_t>(pattern[0]);
    const bool lone_cr = m == 1 && first_byte == CR;
    const bool lone_lf = m == 1 && first_byte == LF;
    // Candidates are found by the pattern's rarest byte at index k; the match
    // then starts k bytes before it.
    const std::size_t k = rarest_index(folded, m);

    auto test = [&](TextPos hit_pos, const std::uint8_t* p, TextPos span_first, TextPos span_end) {
        const TextPos pos = hit_pos - k;
        if (pos >= span_first && pos + m <= span_end) {
            const std::uint8_t* q = p - k;
            for (std::size_t i = 0; i < m; ++i)
                if (fold_ascii(q[i]) != folded[i]) return false;
        } else {
            for (std::size_t i = 0; i < m; ++i)
                if (fold_ascii(view.at(pos + i)) != folded[i]) return false;
        }
        if (lone_cr || lone_lf) {
            // The half of a line break never matches alone.
            const std::uint8_t partner = lone_cr ? LF : CR;
            if (pos + 1 < end && view.at(pos + 1) == partner) return false;
            if (pos > text_start && pos - 1 >= view.first && view.at(pos - 1) == partner) return false;
        }
        return true;
    };
    const std::uint8_t anchor = folded[k];
    const TextPos hit = scan_candidates(view, from + k, end - m + k, anchor, other_case(anchor), test);
    return hit == NULL_POS ? NULL_POS : hit - k;
}

TextPos find_line_break_pair(const TextView& view, TextPos from) {
    const TextPos end = view.end();
    if (from >= end || end - from < 2) return NULL_POS;
    auto test = [&](TextPos pos, const std::uint8_t* p, TextPos, TextPos span_end) {
        const std::uint8_t second = pos + 1 < span_end ? p[1] : view.at(pos + 1);
        return (p[0] == CR && second == LF) || (p[0] == LF && second == CR);
    };
    return scan_candidates(view, from, end - 2, CR, LF, test);
}

TextPos find_lf_break(const TextView& view, TextPos from) {
    const TextPos end = view.end();
    if (from >= end) return NULL_POS;
    return scan_candidates(view, from, end - 1, LF, LF, [](TextPos, const std::uint8_t*, TextPos, TextPos) { return true; });
}

}  // namespace tdx
