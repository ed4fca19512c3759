// TANDRIX.HLP: a header with the mark "LE" at 0x68 and the place and number of
// the index entries, 26-byte index entries keyed by two characters, titles
// ended by NUL and topic texts of LF-ended lines. Positions are a paragraph
// and an offset (paragraph x 16 + offset), words little-endian.
//
// The reader trusts nothing in the file: every position it takes from the
// header or an entry is checked against the bytes that were loaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tdx {

constexpr std::size_t HELP_MARK_OFFSET = 0x68;    // "LE", then a zero word
constexpr std::size_t HELP_INDEX_OFFSET = 0x72;   // offset, paragraph, count of the index
constexpr std::size_t HELP_HEADER_SIZE = 0x78;    // the header the program reads
constexpr std::size_t HELP_ENTRY_SIZE = 26;
constexpr int HELP_LINE_WIDTH = 51;               // characters a line shows

// A topic key: two characters.
struct HelpKey {
    char first = 0;
    char second = 0;
    bool operator==(const HelpKey&) const = default;
};

// Byte range [start, end) of a topic's text in the file.
struct HelpText {
    std::size_t start = 0;
    std::size_t end = 0;
};

// A checked view of a loaded help file. It keeps only the span it was given.
class HelpFile {
public:
    // The file, or nothing when it is not a usable help file: shorter than the
    // header, without the mark, or with an index that does not lie inside it.
    static std::optional<HelpFile> open(std::span<const std::uint8_t> bytes);

    std::size_t entry_count() const { return count_; }
    HelpKey key(std::size_t entry) const;
    // The entry's title up to its NUL (or the end of the file); empty when the
    // title's position lies outside the file.
    std::string_view title(std::size_t entry) const;
    // The entry's text, or nothing when its range does not lie inside the file.
    std::optional<HelpText> text(std::size_t entry) const;
    // The first entry with this key.
    std::optional<std::size_t> find(HelpKey key) const;
    std::span<const std::uint8_t> bytes() const { return bytes_; }

private:
    HelpFile(std::span<const std::uint8_t> bytes, std::size_t index, std::size_t count)
        : bytes_(bytes), index_(index), count_(count) {}
    std::uint16_t word(std::size_t at) const;
    // paragraph x 16 + offset from the words at `offset_at` and `offset_at` + 2.
    std::size_t position(std::size_t offset_at) const;
    std::size_t entry_at(std::size_t entry) const { return index_ + entry * HELP_ENTRY_SIZE; }

    std::span<const std::uint8_t> bytes_;
    std::size_t index_ = 0;
    std::size_t count_ = 0;
};

// Start of the line after the one that starts at `p` (the byte after its LF),
// or `end` when it is the last line.
std::size_t help_next_line(std::span<const std::uint8_t> bytes, std::size_t p, std::size_t end);
// Start of the line before the one that starts at `p`, never before `start`.
std::size_t help_prev_line(std::span<const std::uint8_t> bytes, std::size_t p, std::size_t start);

}  // namespace tdx
