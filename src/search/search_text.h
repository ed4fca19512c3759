// The pure pieces of searching: the "^" escapes, the byte comparison that
// ignores the case of ASCII letters, the case transfer of a replacement and the
// scan for a pattern over the (at most two) spans of a document's text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "editor/text_arena.h"

namespace tdx {

// The typed form of a search or change string decoded: "^^" is one caret; "^"
// and a character c is the byte c & 0x1F, where 0x14 stands for a tab and 0x10
// for CR LF; a result of 0 (a trailing "^" included) ends the string.
std::string decode_search_escapes(std::string_view typed);

// ASCII a-z as A-Z; every other byte is itself.
constexpr std::uint8_t fold_ascii(std::uint8_t b) {
    return (b >= 'a' && b <= 'z') ? std::uint8_t(b - 0x20) : b;
}
constexpr bool bytes_match(std::uint8_t a, std::uint8_t b) {
    return fold_ascii(a) == fold_ascii(b);
}
bool equal_ignoring_case(std::string_view a, std::string_view b);

// The replacement for one match: the change string as typed when it equals the
// find string but for case; otherwise each ASCII letter takes the case of the
// matched byte at its index (an upper-case letter makes it upper case, a
// lower-case letter or a byte from 0x80 up lower case, anything else leaves it),
// letters beyond the match following its last byte.
std::string adapt_change_case(std::string_view find, std::string_view change, std::string_view matched);
// The same into `out`, whose storage is reused from match to match.
void adapt_change_case(std::string_view find, std::string_view change, std::string_view matched,
                       std::string& out);

// A stretch of a document's text as the arena holds it: up to two physical
// spans that together are the logical range [first, first + size()).
struct TextView {
    TextPos first = 0;
    std::array<std::span<const std::uint8_t>, 2> spans{};

    std::uint64_t size() const { return spans[0].size() + spans[1].size(); }
    TextPos end() const { return first + size(); }
    std::uint8_t at(TextPos p) const {
        const std::uint64_t off = p - first;
        return off < spans[0].size() ? spans[0][off] : spans[1][off - spans[0].size()];
    }
};

// How find_pattern looks for candidate starts.
enum class ScanKernel : std::uint8_t {
    Best,      // the widest vector scan the processor has
    Sse2,      // 16 starts at a time (x86-64 only; elsewhere as Portable)
    Portable,  // memchr for the rarest byte
};

// Finds the first position p in [from, view.end()) where `pattern` matches with
// every byte before view.end() (the document's text_end). A pattern of exactly
// one CR or one LF matches only a byte with no LF or CR on either side, so the
// halves of a line break are never found alone; `text_start` bounds that look
// back. The view must start at `from` or one byte before it. NULL_POS when none,
// and for an empty pattern. `kernel` picks how candidates are looked for;
// every kernel finds the same.
TextPos find_pattern(const TextView& view, std::string_view pattern, TextPos from, TextPos text_start,
                     ScanKernel kernel = ScanKernel::Best);

// Finds the first p in [from, view.end() - 1) whose two bytes are CR LF or LF CR.
TextPos find_line_break_pair(const TextView& view, TextPos from);
// Finds the first LF in [from, view.end()): the line break of an LF document.
TextPos find_lf_break(const TextView& view, TextPos from);

}  // namespace tdx
