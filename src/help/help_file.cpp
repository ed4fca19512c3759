// Reading TANDRIX.HLP through a checked view of its bytes.
#include "help/help_file.h"

namespace tdx {

std::uint16_t HelpFile::word(std::size_t at) const {
    // The low byte comes first, so bytes 34 12 read as 0x1234. Nothing is checked here: `at` and
    // `at` + 1 must already lie inside the file.
    return static_cast<std::uint16_t>(bytes_[at] | (bytes_[at + 1] << 8));
}

std::size_t HelpFile::position(std::size_t offset_at) const {
    // Paragraph 0x12 with offset 0x34 gives 0x120 + 0x34 = 0x154. The result can lie beyond the
    // file, so callers compare it with the size before reading there.
    return std::size_t(word(offset_at + 2)) * 16 + word(offset_at);
}

std::optional<HelpFile> HelpFile::open(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < HELP_HEADER_SIZE) return std::nullopt;
    if (bytes[HELP_MARK_OFFSET] != 'L' || bytes[HELP_MARK_OFFSET + 1] != 'E' || bytes[HELP_MARK_OFFSET + 2] != 0 ||
        bytes[HELP_MARK_OFFSET + 3] != 0)
        return std::nullopt;
    HelpFile f(bytes, 0, 0);
    const std::size_t index = f.position(HELP_INDEX_OFFSET);
    const std::size_t count = f.word(HELP_INDEX_OFFSET + 4);
    // Testing the position first keeps the subtraction from wrapping. With 1000 bytes and the
    // index at 900, 100 / 26 leaves room for 3 entries, so a count of 4 is refused. Later reads of
    // entry fields rely on this test.
    if (index > bytes.size() || count > (bytes.size() - index) / HELP_ENTRY_SIZE) return std::nullopt;
    return HelpFile(bytes, index, count);
}

HelpKey HelpFile::key(std::size_t entry) const {
    const std::size_t at = entry_at(entry);
    return HelpKey{static_cast<char>(bytes_[at]), static_cast<char>(bytes_[at + 1])};
}

std::string_view HelpFile::title(std::size_t entry) const {
    const std::size_t start = position(entry_at(entry) + 16);
    if (start >= bytes_.size()) return {};
    std::size_t end = start;
    while (end < bytes_.size() && bytes_[end] != 0) ++end;
    return std::string_view(reinterpret_cast<const char*>(bytes_.data()) + start, end - start);
}

std::optional<HelpText> HelpFile::text(std::size_t entry) const {
    const std::size_t at = entry_at(entry);
    const std::size_t start = position(at + 20);
    const std::size_t length = word(at + 24);
    if (start > bytes_.size() || length > bytes_.size() - start) return std::nullopt;
    return HelpText{start, start + length};
}

std::optional<std::size_t> HelpFile::find(HelpKey k) const {
    for (std::size_t i = 0; i < count_; ++i)
        if (key(i) == k) return i;
    return std::nullopt;
}

std::size_t help_next_line(std::span<const std::uint8_t> bytes, std::size_t p, std::size_t end) {
    while (p < end && bytes[p] != '\n') ++p;
    return p < end ? p + 1 : end;
}

std::size_t help_prev_line(std::span<const std::uint8_t> bytes, std::size_t p, std::size_t start) {
    if (p <= start) return start;
    // In "ab\ncd\n" with `p` at 6, `q` starts on the LF at 5 and walks back to 3, just after the
    // LF at 2.
    std::size_t q = p - 1;  // the LF that ends the line above
    while (q > start && bytes[q - 1] != '\n') --q;
    return q;
}

}  // namespace tdx
