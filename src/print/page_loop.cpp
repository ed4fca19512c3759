// The page loop.
#include "print/page_loop.h"

namespace tdx {

RunEnd run_page_loop(PrintRun& run, LineFormatter& formatter, PageSink& sink) {
    run.at_end = false;
    run.page_number = 1;
    run.line_on_page = 0;
    formatter.pending_blank_lines = 0;
    std::string line;
    line.reserve(LINE_BUFFER_SIZE);
    for (;;) {
        if (run.line_on_page >= run.lines_per_page) {
            // No page is begun for nothing: a text that ended with the page's
            // last line (its blank rest included) ends the run here.
            formatter.pending_blank_lines = 0;
            if (!formatter.has_more()) break;
            if (!sink.end_page(run)) return RunEnd::Stopped;
            run.line_on_page = 0;
            ++run.page_number;
        }
        if (run.line_on_page == 0) {
            formatter.pending_blank_lines = run.top_lines;
            if (!sink.start_page(run)) return RunEnd::Stopped;
        }
        if (!formatter.format_next_line(line, run.line_on_page, run.lines_per_page)) {
            // The text ended with its last line break: no empty line follows.
            break;
        }
        ++run.line_on_page;
        run.at_end = formatter.at_end() && !formatter.has_more();
        if (!sink.put_line(run, line)) return RunEnd::Stopped;
        if (!sink.after_line(run)) return RunEnd::Stopped;
        if (run.at_end) break;
    }
    // The last page ends with at_end set (a file gets its final 0x1A there).
    run.at_end = true;
    if (!sink.end_page(run)) return RunEnd::Stopped;
    return RunEnd::Done;
}

}  // namespace tdx
