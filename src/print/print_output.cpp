// Formatting to a file, and the small helpers the printing commands share.
#include "print/print_output.h"

#include "config/config_file.h"
#include "files/document_io.h"
#include "files/file_io.h"
#include "print/output_bytes.h"
#include "print/print.h"
#include "screen/window_render.h"
#include "editor/editor.h"

namespace tdx {

namespace {

// The key check costs a look at the terminal: a file run makes it every few
// hundred lines, or as soon as the clock has moved, which keeps a key's
// answer well under a tick while formatting runs at full speed.
constexpr int LINES_BETWEEN_KEY_CHECKS = 256;

class KeyCheckedFileSink final : public PageSink {
public:
    KeyCheckedFileSink(Editor& ed, OutputKind kind) : ed_(ed), image_(kind, ed.settings.left_margin) {
        last_tick_ = ed.platform.ticks();
        // Save With Line Breaks keeps an LF document's own line breaks.
        if (kind == OutputKind::LineBreakFile && ed.doc().lf_breaks) image_.use_lf_lines();
    }
    bool start_page(PrintRun& run) override {
        if (run.output_kind == OutputKind::NamedFile) {
            ed_.screen.current_role = ColorRole::Box;
            put_string_at(ed_, ScreenPos{std::uint8_t(4 + window_offset(ed_)), 26},
                          "Printing Page " + format_decimal(std::uint32_t(run.page_number)));
            put_char(ed_, ' ');
            // Page 1 at once, later pages at most once a clock tick.
            const std::uint32_t now = ed_.platform.ticks();
            if (run.page_number == 1 || now != ed_.print.page_number_tick) {
                ed_.print.page_number_tick = now;
                ed_.platform.present();
            }
        }
        return true;
    }
    bool put_line(PrintRun& run, std::string& line) override { return image_.put_line(run, line); }
    bool end_page(PrintRun& run) override { return image_.end_page(run); }
    bool after_line(PrintRun&) override {
        const std::uint32_t now = ed_.platform.ticks();
        if (++lines_ < LINES_BETWEEN_KEY_CHECKS && now == last_tick_) return true;
        lines_ = 0;
        last_tick_ = now;
        return line_key_check(ed_);
    }
    OutputBuffer& buffer() { return image_.buffer(); }

private:
    Editor& ed_;
    FileImageSink image_;
    int lines_ = 0;
    std::uint32_t last_tick_ = 0;
};

}  // namespace

bool read_small_file(FileServices& fs, const std::string& path, std::string& out) {
    constexpr std::size_t LIMIT = 64 * 1024;
    FileInfo info;
    if (fs.stat(path, info) != 0 || info.type != FileType::Regular || info.size > LIMIT) return false;
    std::string bytes(std::size_t(info.size), '\0');
    const ReadResult r = read_file_into(fs, path, {reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()});
    if (r.error.failed()) return false;
    bytes.resize(std::size_t(r.got));
    out = std::move(bytes);
    return true;
}

FormatToFileEnd format_and_save(Editor& ed, LineFormatter& formatter, OutputKind kind, const std::string& path) {
    FormatToFileEnd end;
    PrintRun& run = ed.print.run;
    KeyCheckedFileSink sink(ed, kind);
    if (run_page_loop(run, formatter, sink) == RunEnd::Stopped) {
        end.stopped = true;
        return end;
    }
    // The one place a formatted file is written: the safe save of the files
    // subsystem (new file beside the old, flushed, renamed over it).
    const SaveResult r = save_file(ed.platform.files(), path, sink.buffer().ranges());
    if (r.error.failed()) end.error = message_for(ed, r.error);
    return end;
}

}  // namespace tdx
