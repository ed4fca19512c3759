// The bytes a formatted line becomes on its way out, and the buffer a file's
// formatted text collects in before the file is replaced in one step.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "print/page_loop.h"

namespace tdx {

constexpr std::uint8_t FORM_FEED_BYTE = 0x0C;

// Appends what `line` becomes for `kind`: the left margin (not for Save With
// Line Breaks, and not for an empty line of a file), the line, its line end
// (CR LF; an LF document's Save With Line Breaks ends lines with LF).
void append_output_line(std::string& out, OutputKind kind, int left_margin, std::string_view line,
                        std::string_view line_end = "\r\n");

// The formatted text of a file, in pieces of a megabyte so that a large
// document is never copied as it grows.
class OutputBuffer {
public:
    void append(std::string_view bytes);
    void append_byte(std::uint8_t b) { append(std::string_view(reinterpret_cast<const char*>(&b), 1)); }
    std::vector<std::span<const std::uint8_t>> ranges() const;
    std::uint64_t size() const { return size_; }
    std::string to_string() const;
    void clear();

private:
    std::vector<std::vector<std::uint8_t>> chunks_;
    std::uint64_t size_ = 0;
};

// A sink that collects a whole run's bytes for a file destination (kinds 5
// and 6): the lines, and one 0x1A at the end of the text. Nothing is ever
// sent for a page end: files get no form feeds. after_line is the caller's.
class FileImageSink : public PageSink {
public:
    FileImageSink(OutputKind kind, int left_margin) : kind_(kind), left_margin_(left_margin) {}
    // The lines of an LF document's text: each ends with LF, and no 0x1A follows.
    void use_lf_lines() {
        line_end_ = "\n";
        end_byte_ = false;
    }
    bool start_page(PrintRun&) override { return true; }
    bool put_line(PrintRun& run, std::string& line) override;
    bool end_page(PrintRun& run) override;
    bool after_line(PrintRun&) override { return true; }
    OutputBuffer& buffer() { return buffer_; }

private:
    OutputKind kind_;
    int left_margin_;
    std::string_view line_end_ = "\r\n";
    bool end_byte_ = true;
    std::string scratch_;
    OutputBuffer buffer_;
};

}  // namespace tdx
