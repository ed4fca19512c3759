// Escapes, case-blind comparison, case transfer and the pattern scan.
#include "search/search_text.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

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

// How often a byte turns up in ordinary text (prose and program code in
// ASCII or UTF-8), in rough parts per ten thousand. The scan looks for the
// pattern's rarest bytes by this table, so that a pattern of common letters
// stops the scan no more often than a rare one does.
constexpr std::array<std::uint16_t, 256> make_byte_frequency() {
    std::array<std::uint16_t, 256> t{};
    struct Weight {
        char c;
        std::uint16_t w;
    };
    constexpr Weight LETTERS[] = {
        {'e', 900}, {'t', 650}, {'a', 580}, {'o', 560}, {'i', 540}, {'n', 530}, {'s', 480},
        {'r', 460}, {'h', 350}, {'l', 300}, {'d', 280}, {'c', 230}, {'u', 200}, {'m', 180},
        {'f', 150}, {'p', 140}, {'g', 130}, {'w', 120}, {'y', 110}, {'b', 100}, {'v', 70},
        {'k', 50},  {'x', 15},  {'j', 10},  {'q', 8},   {'z', 6},
    };
    for (const Weight& l : LETTERS) {
        t[std::uint8_t(l.c)] = l.w;
        t[std::uint8_t(l.c - 0x20)] = std::uint16_t(l.w / 10 + 2);  // capitals
    }
    constexpr Weight OTHERS[] = {
        {' ', 1500}, {'\r', 170}, {'\n', 170}, {'\t', 60},  {',', 100}, {'.', 100}, {'(', 50},
        {')', 50},   {'"', 40},   {'-', 40},   {'_', 40},   {'=', 40},  {'\'', 30}, {';', 30},
        {'/', 30},   {':', 30},   {'0', 60},   {'1', 60},   {'2', 40},  {'*', 15},  {'{', 15},
        {'}', 15},   {'[', 10},   {']', 10},   {'<', 10},   {'>', 10},  {'+', 10},  {'#', 8},
        {'!', 8},    {'?', 8},    {'&', 8},    {'|', 5},    {'\\', 5},  {'%', 4},   {'$', 4},
        {'@', 3},    {'`', 2},    {'^', 1},    {'~', 1},
    };
    for (const Weight& o : OTHERS) t[std::uint8_t(o.c)] = o.w;
    for (int d = '3'; d <= '9'; ++d) t[d] = 25;
    // UTF-8: the continuation bytes, and lead bytes by how many scripts use them.
    for (int b = 0x80; b <= 0xBF; ++b) t[b] = 15;
    for (int b = 0xC2; b <= 0xDF; ++b) t[b] = 5;
    t[0xC2] = t[0xC3] = t[0xD0] = t[0xD1] = 30;
    for (int b = 0xE0; b <= 0xEF; ++b) t[b] = 5;
    t[0xE2] = 10;
    for (int b = 0xF0; b <= 0xF4; ++b) t[b] = 2;
    return t;
}
constexpr std::array<std::uint16_t, 256> BYTE_FREQUENCY = make_byte_frequency();

constexpr std::array<std::uint8_t, 256> make_fold_table() {
    std::array<std::uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = fold_ascii(std::uint8_t(b));
    return t;
}
constexpr std::array<std::uint8_t, 256> FOLD = make_fold_table();

bool is_letter(std::uint8_t b) { return is_upper(b) || is_lower(b); }

// One byte a candidate must hold (or, negated, must not hold) at an offset
// from its start, compared after an OR with `fold`: 0x20 for an ASCII letter,
// which takes both its cases to the lower one and no other byte to it.
struct Probe {
    int offset = 0;
    std::uint8_t fold = 0;
    std::uint8_t value = 0;
    bool negate = false;

    bool holds(const std::uint8_t* candidate) const {
        return (std::uint8_t(candidate[offset] | fold) == value) != negate;
    }
};

Probe probe_for(std::uint8_t b, int offset) {
    Probe p;
    p.offset = offset;
    p.fold = is_letter(b) ? 0x20 : 0;
    p.value = std::uint8_t(b | p.fold);
    return p;
}

// How common a pattern byte is, both its cases together.
int probe_weight(std::uint8_t b) {
    const std::uint8_t o = other_case(b);
    return BYTE_FREQUENCY[b] + (o != b ? BYTE_FREQUENCY[o] : 0);
}

// The three probes of a pattern: its rarest byte, then the next rarest at
// other indexes (the first such index on a tie). A shorter pattern repeats
// its last probe.
using Probes = std::array<Probe, 3>;
Probes pattern_probes(const std::uint8_t* folded, std::size_t m, int& used) {
    std::array<std::size_t, 3> index{};
    for (std::size_t k = 0; k < index.size(); ++k) {
        std::size_t best = m;
        for (std::size_t i = 0; i < m; ++i) {
            if (std::find(index.begin(), index.begin() + k, i) != index.begin() + k) continue;
            if (best == m || probe_weight(folded[i]) < probe_weight(folded[best])) best = i;
        }
        index[k] = best == m ? index[k - 1] : best;
    }
    Probes p;
    for (std::size_t k = 0; k < index.size(); ++k) p[k] = probe_for(folded[index[k]], int(index[k]));
    // A third probe costs a load and a compare for every start, and pays
    // where the first two bytes together are common (as "e" and "e" of "e e",
    // or two bytes from 0x80 up, which may be one UTF-8 character's and so
    // come together however rare each is).
    const auto pair_weight =
        std::uint32_t(probe_weight(folded[index[0]])) * std::uint32_t(probe_weight(folded[index[1]]));
    const bool both_high = folded[index[0]] >= 0x80 && folded[index[1]] >= 0x80;
    used = m == 1 ? 1 : m == 2 || (pair_weight < 100000 && !both_high) ? 2 : 3;
    return p;
}

// ---- the candidate scans ----------------------------------------------------------
// Each scans the candidate starts q = p, p + 1, ..., p + count - 1 in order,
// keeping those where every probe holds and calling verify(q) for them, until
// verify answers true; that q is returned (nullptr when none). Every byte a
// probe reads must lie inside the caller's span for every such q.

// The portable scan: memchr for the first probe's byte (both cases of a
// letter in two streams), then the other probes, then verify.
template <class Verify>
const std::uint8_t* scan_portable(const std::uint8_t* p, std::size_t count, const Probes& probes, Verify& verify) {
    const Probe& a = probes[0];
    const std::uint8_t* first = p + a.offset;
    const std::uint8_t lower = a.value;
    const std::uint8_t upper = a.fold ? std::uint8_t(a.value & ~0x20) : a.value;
    EitherByteScan scan(first, first + count, lower, upper);
    while (const std::uint8_t* hit = scan.next()) {
        const std::uint8_t* q = hit - a.offset;
        if (probes[1].holds(q) && probes[2].holds(q) && verify(q)) return q;
    }
    return nullptr;
}

// The scalar check of the starts [p, p + count): the ends of a vector scan.
template <class Verify>
const std::uint8_t* scan_each(const std::uint8_t* p, std::size_t count, const Probes& probes, Verify& verify) {
    for (const std::uint8_t* q = p; q < p + count; ++q)
        if (probes[0].holds(q) && probes[1].holds(q) && probes[2].holds(q) && verify(q)) return q;
    return nullptr;
}

#if defined(__SSE2__)
// 16 candidate starts at a time: each probe is one unaligned load, an OR and
// a compare, the probes are joined in the vector and only where all of them
// hold is anything called. There is no branch on one probe alone: where its
// byte is common that branch would be taken and missed at random.
template <int N, bool NEGATE, class Verify>
const std::uint8_t* scan_sse2(const std::uint8_t* p, std::size_t count, const Probes& probes, Verify& verify) {
    __m128i fold[N], value[N];
    int offset[N];
    for (int k = 0; k < N; ++k) {
        fold[k] = _mm_set1_epi8(char(probes[k].fold));
        value[k] = _mm_set1_epi8(char(probes[k].value));
        offset[k] = probes[k].offset;
    }
    auto hits = [&](const std::uint8_t* at, int k) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + offset[k]));
        return _mm_cmpeq_epi8(_mm_or_si128(x, fold[k]), value[k]);
    };
    const std::uint8_t* const end = p + count;
    for (; end - p >= 16; p += 16) {
        __m128i all = hits(p, 0);
        for (int k = 1; k < N; ++k)
            all = NEGATE ? _mm_andnot_si128(hits(p, k), all) : _mm_and_si128(all, hits(p, k));
        for (unsigned bits = unsigned(_mm_movemask_epi8(all)); bits; bits &= bits - 1) {
            const std::uint8_t* q = p + __builtin_ctz(bits);
            if (verify(q)) return q;
        }
    }
    return scan_each(p, std::size_t(end - p), probes, verify);
}

// The same 32 starts at a time, where the processor has AVX2.
template <int N, bool NEGATE, class Verify>
__attribute__((target("avx2"))) const std::uint8_t* scan_avx2(const std::uint8_t* p, std::size_t count,
                                                              const Probes& probes, Verify& verify) {
    __m256i fold[N], value[N];
    int offset[N];
    for (int k = 0; k < N; ++k) {
        fold[k] = _mm256_set1_epi8(char(probes[k].fold));
        value[k] = _mm256_set1_epi8(char(probes[k].value));
        offset[k] = probes[k].offset;
    }
    auto hits = [&](const std::uint8_t* at, int k) __attribute__((target("avx2"))) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + offset[k]));
        return _mm256_cmpeq_epi8(_mm256_or_si256(x, fold[k]), value[k]);
    };
    const std::uint8_t* const end = p + count;
    for (; end - p >= 32; p += 32) {
        __m256i all = hits(p, 0);
        for (int k = 1; k < N; ++k)
            all = NEGATE ? _mm256_andnot_si256(hits(p, k), all) : _mm256_and_si256(all, hits(p, k));
        for (auto bits = std::uint32_t(_mm256_movemask_epi8(all)); bits; bits &= bits - 1) {
            const std::uint8_t* q = p + __builtin_ctz(bits);
            if (verify(q)) return q;
        }
    }
    return scan_each(p, std::size_t(end - p), probes, verify);
}

// NEGATE: every probe after the first must not hold (the lone halves of a
// line break); otherwise all must.
template <int N, bool NEGATE, class Verify>
const std::uint8_t* scan_vector(const std::uint8_t* p, std::size_t count, const Probes& probes, Verify& verify,
                                ScanKernel kernel) {
    if (kernel == ScanKernel::Best && __builtin_cpu_supports("avx2"))
        return scan_avx2<N, NEGATE>(p, count, probes, verify);
    return scan_sse2<N, NEGATE>(p, count, probes, verify);
}
#endif

// `used` of the probes are looked at by a vector scan (the others repeat one of them).
template <class Verify>
const std::uint8_t* scan_starts(const std::uint8_t* p, std::size_t count, const Probes& probes, int used,
                                Verify& verify, ScanKernel kernel) {
#if defined(__SSE2__)
    if (kernel != ScanKernel::Portable) {
        if (probes[1].negate) return scan_vector<3, true>(p, count, probes, verify, kernel);
        if (used == 1) return scan_vector<1, false>(p, count, probes, verify, kernel);
        if (used == 2) return scan_vector<2, false>(p, count, probes, verify, kernel);
        return scan_vector<3, false>(p, count, probes, verify, kernel);
    }
#else
    (void)used;
#endif
    return scan_portable(p, count, probes, verify);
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

TextPos find_pattern(const TextView& view, std::string_view pattern, TextPos from, TextPos text_start,
                     ScanKernel kernel) {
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
    for (std::size_t i = 0; i < m; ++i) folded[i] = FOLD[std::uint8_t(pattern[i])];

    const auto first_byte = static_cast<std::uint8_t>(pattern[0]);
    const bool lone_cr = m == 1 && first_byte == CR;
    const bool lone_lf = m == 1 && first_byte == LF;
    int used = 0;
    Probes probes = pattern_probes(folded, m, used);
    if (lone_cr || lone_lf) {
        used = 3;
        // A lone half of a line break: the scan skips the half of a pair by
        // its partner on either side; the verify looks again, inside the text.
        const std::uint8_t partner = lone_cr ? LF : CR;
        probes[1] = probe_for(partner, 1);
        probes[2] = probe_for(partner, -1);
        probes[1].negate = probes[2].negate = true;
    }

    // The lone-half rule: no partner byte on either side inside the text.
    auto lone_half = [&](TextPos pos) {
        const std::uint8_t partner = lone_cr ? LF : CR;
        if (pos + 1 < end && view.at(pos + 1) == partner) return false;
        if (pos > text_start && pos - 1 >= view.first && view.at(pos - 1) == partner) return false;
        return true;
    };
    // A start whose bytes do not all lie in one span (the pattern across the
    // split, or a probe beyond the span): tested byte by byte.
    auto matches_at = [&](TextPos pos) {
        for (std::size_t i = 0; i < m; ++i)
            if (FOLD[view.at(pos + i)] != folded[i]) return false;
        return !(lone_cr || lone_lf) || lone_half(pos);
    };

    // The starts: [from, end - m], in the order of the text. Inside a span,
    // where the whole pattern and every probe lie in it (and a probe before
    // the start looks at a byte of the text), the vector scan runs; the few
    // starts at the spans' edges are tested one by one.
    const TextPos last_start = end - m;
    int low_offset = 0, high_offset = int(m) - 1;
    for (const Probe& p : probes) {
        low_offset = std::min(low_offset, p.offset);
        high_offset = std::max(high_offset, p.offset);
    }
    TextPos next = from;
    auto test_one_by_one = [&](TextPos upto) {  // the starts [next, upto)
        for (; next < upto; ++next)
            if (matches_at(next)) return true;
        return false;
    };
    TextPos span_first = view.first;
    for (const auto& span : view.spans) {
        const TextPos span_end = span_first + span.size();
        const TextPos fast_first =
            std::max({next, span_first + TextPos(-low_offset), text_start + TextPos(-low_offset)});
        if (span_end >= span_first + TextPos(high_offset) + 1) {
            const TextPos fast_last = std::min(last_start, span_end - 1 - TextPos(high_offset));
            if (fast_first <= fast_last) {
                if (test_one_by_one(fast_first)) return next;
                const std::uint8_t* base = span.data() + (fast_first - span_first);
                auto verify = [&](const std::uint8_t* q) {
                    for (std::size_t i = 0; i < m; ++i)
                        if (FOLD[q[i]] != folded[i]) return false;
                    return !(lone_cr || lone_lf) || lone_half(fast_first + TextPos(q - base));
                };
                const std::size_t count = std::size_t(fast_last - fast_first + 1);
                if (const std::uint8_t* q = scan_starts(base, count, probes, used, verify, kernel))
                    return fast_first + TextPos(q - base);
                next = fast_last + 1;
            }
        }
        span_first = span_end;
    }
    return test_one_by_one(last_start + 1) ? next : NULL_POS;
}

TextPos find_line_break_pair(const TextView& view, TextPos from) {
    const TextPos end = view.end();
    if (from >= end || end - from < 2) return NULL_POS;
    auto test = [&](TextPos pos, const std::uint8_t* p, TextPos, TextPos span_end) {
        const std::uint8_t second = pos + 1 < span_end ? p[1] : view.at(pos + 1);
        return line_break_of(p[0], second, false) != 0;
    };
    return scan_candidates(view, from, end - 2, CR, LF, test);
}

TextPos find_lf_break(const TextView& view, TextPos from) {
    const TextPos end = view.end();
    if (from >= end) return NULL_POS;
    return scan_candidates(view, from, end - 1, LF, LF, [](TextPos, const std::uint8_t*, TextPos, TextPos) { return true; });
}

}  // namespace tdx
