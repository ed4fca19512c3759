// The print formatter: cuts a document's text into output lines no wider than
// the net characters per line, breaking at blanks and tabs, expanding tabs,
// showing other control characters as caret pairs and turning a form feed into
// blank lines to the end of its page. Pure: it works over a byte span, so the
// page loop, the previews and the tests share it without an editor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "config/settings.h"

namespace tdx {

// The room a page layout leaves, in signed arithmetic: a layout whose net
// width or net text lines are 0 or less would never consume text.
struct PageGeometry {
    int net_width = 0;        // page_width - left_margin - right_margin
    int net_lines = 0;        // page_length - top_margin - bottom_margin
    int printed_lines = 0;    // page_length - bottom_margin: the lines of a printed page
    bool legal() const { return net_width >= 1 && net_lines >= 1; }
};
PageGeometry page_geometry(const Settings& s);

// Longest line the formatter builds: at most 250 columns of text (the widths
// are bytes), so a fixed buffer with room for a margin and a line end is ample.
constexpr std::size_t LINE_BUFFER_SIZE = 512;

class LineFormatter {
public:
    // `text` is the document's text without its end marker. A text whose first
    // byte is 0x10 (a format line) starts after its first LF.
    LineFormatter(std::span<const std::uint8_t> text, int net_width, int tab_width);

    // Fills the line with the next output line; false when the text has ended
    // and no line is left (the text's last line break or form feed is not
    // followed by an empty line). `line_on_page` counts the lines already made
    // on this page, `lines_per_page` the page's length, for form feeds.
    bool format_next_line(std::string& line, int line_on_page, int lines_per_page);

    // The text is an LF document's: only LF ends a line, and a CR is a control
    // character like any other (shown in caret form).
    void set_lf_breaks(bool lf) { lf_ = lf; }

    // Blank lines still due before text resumes (top margin, rest of a page).
    int pending_blank_lines = 0;
    // The end of the text was reached.
    bool at_end() const { return at_end_; }
    std::size_t position() const { return pos_; }
    // Whether another line is due: blank lines pending or text left.
    bool has_more() const { return pending_blank_lines > 0 || pos_ < text_.size(); }

private:
    std::span<const std::uint8_t> text_;
    std::size_t pos_ = 0;
    int net_width_;
    int tab_width_;
    bool at_end_ = false;
    bool lf_ = false;
};

}  // namespace tdx
