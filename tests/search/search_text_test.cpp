// The escapes, the case transfer and the pattern scan, without an editor.
#include "search/search_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tdx {
namespace {

TEST(DecodeSearchEscapes, EveryCaretRule) {
    struct Case {
        const char* typed;
        std::string decoded;
    };
    const Case cases[] = {
        {"abc", "abc"},
        {"^^", "^"},
        {"a^^^^b", "a^^b"},
        {"^T", "\t"},
        {"^t", "\t"},
        {"^P", "\r\n"},
        {"x^py", "x\r\ny"},
        {"^M", "\r"},
        {"^J", "\n"},
        {"^L", "\x0C"},
        {"^A^[", std::string("\x01\x1B")},
        {"end^", "end"},      // a trailing caret is dropped
        {"ab^@cd", "ab"},     // a result of 0 ends the string
        {"ab^ cd", "ab"},
        {"^^T", "^T"},        // the escaped caret does not start another escape
        {"\x81^\x94", "\x81\t"},  // 0x94 & 0x1F is 0x14 as for ^T: a tab
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(decode_search_escapes(c.typed), c.decoded);
    }
}

TEST(AdaptChangeCase, TransfersTheCaseOfTheMatch) {
    struct Case {
        const char* find;
        const char* change;
        const char* matched;
        const char* result;
    };
    const Case cases[] = {
        {"cat", "dog", "Cat", "Dog"},
        {"cat", "dog", "CAT", "DOG"},
        {"cat", "dog", "cAt", "dOg"},
        {"cat", "kitten", "CAT", "KITTEN"},
        {"cat", "kitten", "Cat", "Kitten"},
        {"cat", "Dog", "cat", "dog"},     // lower-case text lowers the typed capital
        {"color", "Color", "COLOR", "Color"},  // equal but for case: as typed
        {"cat", "CAT", "cat", "CAT"},
        {"a1", "xy", "A1", "Xy"},         // a digit leaves the letter as typed
        {"a\xE9", "xY", "a\xE9", "xy"},   // a byte from 0x80 up lowers
        {"ab", "1-2", "AB", "1-2"},       // only letters change
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.find) + " -> " + c.change + " on " + c.matched);
        EXPECT_EQ(adapt_change_case(c.find, c.change, c.matched), c.result);
    }
}

// A view of `text` (as the whole document, text_start 0) split into two spans
// at `split`, as the arena's gap may split it.
TextView view_of(const std::string& text, std::size_t split, TextPos from) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    TextView v;
    v.first = from > 0 ? from - 1 : 0;
    const std::size_t start = std::size_t(v.first);
    split = std::max(split, start);
    v.spans[0] = std::span<const std::uint8_t>(data + start, split - start);
    v.spans[1] = std::span<const std::uint8_t>(data + split, text.size() - split);
    return v;
}

constexpr ScanKernel KERNELS[] = {ScanKernel::Best, ScanKernel::Sse2, ScanKernel::Portable};

// The match every kernel finds; a kernel that disagrees fails the test.
TextPos find_in(const std::string& text, const std::string& pattern, TextPos from, std::size_t split) {
    const TextPos found = find_pattern(view_of(text, split, from), pattern, from, 0, ScanKernel::Portable);
    for (ScanKernel k : KERNELS) {
        SCOPED_TRACE(int(k));
        EXPECT_EQ(find_pattern(view_of(text, split, from), pattern, from, 0, k), found);
    }
    return found;
}

TEST(FindPattern, MatchingRulesAtEverySplitOfTheText) {
    struct Case {
        const char* name;
        std::string text;
        std::string pattern;
        TextPos from;
        TextPos found;
    };
    const Case cases[] = {
        {"upper case text", "xx ABC", "abc", 0, 3},
        {"mixed case text", "xx aBc", "abc", 0, 3},
        {"upper pattern", "xx abc", "ABC", 0, 3},
        {"high byte only itself", "\xC1\xE1\x81", "\x81", 0, 2},
        {"high byte no folding", "\xE1", "\xC1", 0, NULL_POS},
        {"start is tested", "abc", "a", 0, 0},
        {"from skips earlier", "abcabc", "abc", 1, 3},
        {"match on the last bytes", "xyzabc", "abc", 0, 3},
        {"pattern beyond the end", "xyzab", "abc", 0, NULL_POS},
        {"line break", "a\n\rb\r\nc", "\r\n", 0, 4},
        {"lone CR only", "a\r\nb\rc", "\r", 0, 4},
        {"lone CR not before LF", "\r\n", "\r", 0, NULL_POS},
        {"lone LF only", "a\r\nb\n\rc\nd", "\n", 0, 7},
        {"lone LF after CR refused", "\r\n\r", "\n", 0, NULL_POS},
        {"caret", "a^b", "^", 0, 1},
        {"empty pattern", "abc", "", 0, NULL_POS},
        {"overlapping start", "aaab", "aab", 0, 1},
        {"both cases of the first letter in turn", "AxaXAyaB", "ab", 0, 6},
        {"a line break pattern among lone halves", "\r\r\n\n", "\r\n", 0, 1},
        // The scan looks for the pattern's rarest letter, not its first.
        {"rare letter inside the pattern", "the cat the Zebra", "THE z", 0, 8},
        {"rare letter seen before a full match", "ab xq abxq", "abxq", 0, 6},
        {"rare letter too near the start for a match", "qabq", "abq", 0, 1},
        {"match starting before from", "xxabqz", "abq", 3, NULL_POS},
        {"match ending on the last byte", "the the zqx", "the zqx", 0, 4},
    };
    for (const Case& c : cases) {
        for (std::size_t split = 0; split <= c.text.size(); ++split) {
            SCOPED_TRACE(std::string(c.name) + ", split at " + std::to_string(split));
            EXPECT_EQ(find_in(c.text, c.pattern, c.from, split), c.found);
        }
    }
}

TEST(FindPattern, LoneCrLooksBackOnlyInsideTheText) {
    // A view that starts one byte before `from` sees the LF before the CR.
    const std::string text = "\n\rx";
    EXPECT_EQ(find_in(text, "\r", 1, 3), NULL_POS);
    // With the text starting at the CR, the byte before it is not the document's.
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    TextView v;
    v.first = 1;
    v.spans[0] = std::span<const std::uint8_t>(data + 1, 2);
    EXPECT_EQ(find_pattern(v, "\r", 1, 1), 1u);
}

// The rule stated plainly: every start from `from` on, each byte equal but
// for the case of ASCII letters, and a pattern of one CR or one LF only where
// neither neighbour inside the text is its partner.
TextPos reference_find(const std::string& text, const std::string& pattern, TextPos from, TextPos text_start,
                       TextPos view_first) {
    const std::size_t m = pattern.size();
    if (m == 0) return NULL_POS;
    for (std::size_t p = from; p + m <= text.size(); ++p) {
        if (!equal_ignoring_case(std::string_view(text).substr(p, m), pattern)) continue;
        if (m == 1 && (pattern[0] == '\r' || pattern[0] == '\n')) {
            const char partner = pattern[0] == '\r' ? '\n' : '\r';
            if (p + 1 < text.size() && text[p + 1] == partner) continue;
            if (p > text_start && p - 1 >= view_first && text[p - 1] == partner) continue;
        }
        return p;
    }
    return NULL_POS;
}

// Random texts over a few bytes that make near misses likely (both cases of
// two letters, the halves of line breaks, a UTF-8 character, a space), split
// anywhere as the gap may split them, against the plain rule.
TEST(FindPattern, EveryKernelAgreesWithThePlainRuleOnRandomTexts) {
    const std::string alphabet[] = {"a", "A", "b", "B", "\r", "\n", "\r\n", " ", "\xC3\xA9", "\xC3\x89", "^", "z"};
    std::uint32_t seed = 2024;
    auto rnd = [&](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const std::uint32_t length = round % 10 == 0 ? 200 + rnd(400) : rnd(80);
        while (text.size() < length) text += alphabet[rnd(std::size(alphabet))];
        std::string pattern;
        if (rnd(4) == 0 || text.empty()) {
            const std::uint32_t n = 1 + rnd(4);
            for (std::uint32_t i = 0; i < n; ++i) pattern += alphabet[rnd(std::size(alphabet))];
        } else {
            // A piece of the text with its letters' case changed here and there.
            const std::size_t at = rnd(std::uint32_t(text.size()));
            pattern = text.substr(at, 1 + rnd(round % 7 == 0 ? 90 : 6));
            for (char& c : pattern)
                if (rnd(3) == 0 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) c ^= 0x20;
        }
        const TextPos text_start = text.empty() || rnd(3) ? 0 : rnd(std::uint32_t(text.size()));
        const TextPos from = text_start + rnd(std::uint32_t(text.size() - text_start + 1));
        const TextPos first = from > text_start ? from - 1 : from;
        const std::size_t split = first + rnd(std::uint32_t(text.size() - first + 1));
        const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
        TextView v;
        v.first = first;
        v.spans[0] = std::span<const std::uint8_t>(data + first, split - first);
        v.spans[1] = std::span<const std::uint8_t>(data + split, text.size() - split);
        const TextPos want = reference_find(text, pattern, from, text_start, first);
        for (ScanKernel k : KERNELS) {
            const TextPos got = find_pattern(v, pattern, from, text_start, k);
            if (got != want) {
                ADD_FAILURE() << "round " << round << ", kernel " << int(k) << ": found " << got << ", want " << want
                              << "; text size " << text.size() << ", pattern size " << pattern.size() << ", from "
                              << from << ", start " << text_start << ", split " << split;
                return;
            }
        }
    }
}

TEST(FindLineBreakPair, EitherOrderAcrossTheSplit) {
    const std::string text = "ab\rc\n\rd\r\n";
    for (std::size_t split = 0; split <= text.size(); ++split) {
        SCOPED_TRACE(split);
        EXPECT_EQ(find_line_break_pair(view_of(text, split, 0), 0), 4u);
        EXPECT_EQ(find_line_break_pair(view_of(text, split, 5), 5), 7u);
        EXPECT_EQ(find_line_break_pair(view_of(text, split, 6), 6), 7u);
        EXPECT_EQ(find_line_break_pair(view_of(text, split, 8), 8), NULL_POS);
    }
}

}  // namespace
}  // namespace tdx
