// Output bytes of formatted lines and the file buffer.
#include "print/output_bytes.h"

#include <algorithm>
#include <cstring>

namespace tdx {

namespace {
constexpr std::size_t CHUNK = std::size_t{1} << 20;
}

void append_output_line(std::string& out, OutputKind kind, int left_margin, std::string_view line,
                        std::string_view line_end) {
    const bool file = kind == OutputKind::NamedFile || kind == OutputKind::LineBreakFile;
    const bool margin = kind != OutputKind::LineBreakFile && !(file && line.empty());
    // The test also keeps a negative margin from becoming a huge count in the cast.
    if (margin && left_margin > 0) out.append(std::size_t(left_margin), ' ');
    out.append(line);
    out.append(line_end);
}

// Tops up the last chunk before opening another: with 10 bytes free, a 25-byte append puts 10
// there and 15 in a new chunk.
void OutputBuffer::append(std::string_view bytes) {
    size_ += bytes.size();
    while (!bytes.empty()) {
        if (chunks_.empty() || chunks_.back().size() == CHUNK) {
            chunks_.emplace_back();
            // No chunk grows past CHUNK, so the resize below stays within this capacity and bytes
            // already stored do not move.
            chunks_.back().reserve(CHUNK);
        }
        std::vector<std::uint8_t>& c = chunks_.back();
        // At least 1, since a full chunk was replaced above; the loop therefore always advances.
        const std::size_t n = std::min(bytes.size(), CHUNK - c.size());
        const std::size_t at = c.size();
        c.resize(at + n);
        std::memcpy(c.data() + at, bytes.data(), n);
        bytes.remove_prefix(n);
    }
}

// The spans point into the chunks: clear() leaves them dangling, and bytes appended later are not
// covered.
std::vector<std::span<const std::uint8_t>> OutputBuffer::ranges() const {
    std::vector<std::span<const std::uint8_t>> out;
    for (const auto& c : chunks_)
        if (!c.empty()) out.emplace_back(c.data(), c.size());
    return out;
}

std::string OutputBuffer::to_string() const {
    std::string s;
    s.reserve(std::size_t(size_));
    for (const auto& c : chunks_) s.append(reinterpret_cast<const char*>(c.data()), c.size());
    return s;
}

void OutputBuffer::clear() {
    chunks_.clear();
    size_ = 0;
}

bool FileImageSink::put_line(PrintRun&, std::string& line) {
    // Clearing first keeps the previous line out of the buffer.
    scratch_.clear();
    append_output_line(scratch_, kind_, left_margin_, line, line_end_);
    buffer_.append(scratch_);
    return true;
}

bool FileImageSink::end_page(PrintRun& run) {
    // Even an empty text gets the byte, because the page loop sets at_end before its last
    // end_page.
    if (run.at_end && end_byte_) buffer_.append_byte(0x1A);
    return true;
}

}  // namespace tdx
