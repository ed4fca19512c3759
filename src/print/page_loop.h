// The page loop shared by printing, saving with line breaks and the two
// previews: it counts formatted lines into pages, puts the top margin's blank
// lines at the start of each page and hands every line to a sink, which sends,
// writes or draws it. Pure over the formatter and the sink, so that the pages
// are tested byte for byte without an editor.
#pragma once

#include <cstdint>
#include <string>

#include "print/line_formatter.h"

namespace tdx {

// Where formatted lines go when printing.
enum class OutputKind : std::uint8_t {
    Lpt1 = 1,
    Lpt2 = 2,
    Com1 = 3,
    Com2 = 4,
    NamedFile = 5,      // a file or device the user names at print time
    LineBreakFile = 6,  // the file of Save As With Line Breaks
};
inline bool is_printer(OutputKind k) { return std::uint8_t(k) >= 1 && std::uint8_t(k) <= 4; }
inline bool is_serial(OutputKind k) { return k == OutputKind::Com1 || k == OutputKind::Com2; }

enum class LayoutMode : std::uint8_t { Print, ViewLayout, PrintToDisplay };

// The state of one run of the page loop.
struct PrintRun {
    LayoutMode mode = LayoutMode::Print;
    OutputKind output_kind = OutputKind::Lpt1;
    int page_number = 0;     // the page being produced, from 1 (0 before the first)
    int line_on_page = 0;    // lines already produced on the current page
    int lines_per_page = 0;  // printing: page_length - bottom_margin; previews: the net lines
    int net_width = 0;
    int top_lines = 0;       // blank lines that open each page (printing only)
    bool at_end = false;     // the end of the text was reached
    // Status checks a parallel printer gets before the user is asked: 1 at the
    // start of each Print, 255 once a character was accepted.
    int retry_limit = 1;
};

// What a run does with its pages and lines. Each call answers false to end
// the run there (Esc, a failure, the user giving up).
class PageSink {
public:
    virtual ~PageSink() = default;
    // A page begins (run.page_number is its number).
    virtual bool start_page(PrintRun& run) = 0;
    // The formatted line (run.line_on_page already counts it; run.at_end is
    // set on the text's last line).
    virtual bool put_line(PrintRun& run, std::string& line) = 0;
    // A page is complete: between pages, and once after the last one (then
    // with run.at_end set).
    virtual bool end_page(PrintRun& run) = 0;
    // After each line: the key check (a key pauses, Esc ends).
    virtual bool after_line(PrintRun& run) = 0;
};

enum class RunEnd : std::uint8_t { Done, Stopped };

// Runs the loop to the end of the text or until the sink ends it. `run` gives
// the mode, the widths and the top lines; the loop keeps its counters there.
RunEnd run_page_loop(PrintRun& run, LineFormatter& formatter, PageSink& sink);

}  // namespace tdx
