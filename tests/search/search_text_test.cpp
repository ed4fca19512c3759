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

TextPos find_in(const std::string& text, const std::string& pattern, TextPos from, std::size_t split) {
    return find_pattern(view_of(text, split, from), pattern, from, 0);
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
