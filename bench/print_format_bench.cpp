// Save As With Line Breaks of a 100 MB document: the print formatter cuts
// every paragraph into lines of 65 columns (tabs to blanks, control bytes to
// caret pairs) into memory, and the file is written through the safe save
// (new file, flushed, renamed). The formatting and the write together must
// run at 100 MB/s or more; the whole command (with the reload of the new file)
// is shown too. A second run has Esc waiting: it must stop at once and leave
// no file.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "platform/headless_platform.h"
#include "print/line_formatter.h"
#include "print/print.h"
#include "print/print_output.h"
#include "editor/editor.h"

using namespace tdx;

namespace {

constexpr std::uint64_t BIG = 100ull << 20;
constexpr double TARGET_MB_S = 100.0;

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Paragraphs of words between 1 and 12 letters, a tab now and then, each
// paragraph one long line of about 700 bytes, as a word processor leaves them.
std::string big_text() {
    std::string s;
    s.reserve(BIG + 1024);
    std::mt19937 rng(7);
    std::size_t in_paragraph = 0;
    while (s.size() < BIG) {
        const int len = 1 + int(rng() % 12);
        for (int i = 0; i < len; ++i) s.push_back(char('a' + rng() % 26));
        in_paragraph += std::size_t(len) + 1;
        if (in_paragraph > 700) {
            s += "\r\n";
            in_paragraph = 0;
        } else {
            s.push_back(rng() % 40 == 0 ? '\t' : ' ');
        }
    }
    s.resize(BIG);
    return s;
}

}  // namespace

int main() {
    std::random_device rd;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tandrix-print-bench-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    const std::string out = (dir / "formatted.txt").string();

    HeadlessPlatform platform;
    Editor ed(platform);
    if (!ed.text.init(DEFAULT_ARENA_SIZE)) {
        std::fprintf(stderr, "no arena\n");
        return 1;
    }
    ed.text.set_up_documents(dir.string(), 3);
    {
        const std::string text = big_text();
        if (!ed.text.insert_block({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()})) {
            std::fprintf(stderr, "the text does not fit\n");
            return 1;
        }
    }
    ed.doc().cursor = ed.doc().text_start;
    const double mb = double(BIG) / double(1 << 20);

    // The formatting and the safe write, as Save With Line Breaks runs them.
    ed.print.run = start_run(ed, LayoutMode::Print, OutputKind::LineBreakFile);
    auto t0 = std::chrono::steady_clock::now();
    LineFormatter formatter(document_text(ed), ed.print.run.net_width, ed.settings.tab_width);
    const FormatToFileEnd e = format_and_save(ed, formatter, OutputKind::LineBreakFile, out);
    const double format_s = seconds_since(t0);
    const auto written = std::filesystem::file_size(out);
    const double rate = mb / format_s;
    std::printf("format and write   %7.3f s  %6.0f MB/s  (%llu bytes written)  %s\n", format_s, rate,
                static_cast<unsigned long long>(written), e.error ? "FAILED" : rate >= TARGET_MB_S ? "ok" : "TOO SLOW");

    // The whole command: formatting, the write and the reload of the file.
    std::filesystem::remove(out);
    platform.advance(36);  // the pause after the run
    t0 = std::chrono::steady_clock::now();
    const bool saved = save_with_line_breaks(ed, out);
    const double whole_s = seconds_since(t0);
    std::printf("whole command      %7.3f s  %6.0f MB/s  (with the reload)  %s\n", whole_s, mb / whole_s,
                saved ? "ok" : "FAILED");

    // Esc waiting: the run stops within its first few hundred lines.
    std::filesystem::remove(out);
    platform.key(KeyEvent{0x01, 0x1B});
    platform.wait_event_or_tick();  // the Esc is now waiting
    platform.key(KeyEvent{0x1C, 0x0D});  // for the box that says the save stopped
    t0 = std::chrono::steady_clock::now();
    const bool stopped = !save_with_line_breaks(ed, out);
    const double stop_s = seconds_since(t0);
    const bool none = !std::filesystem::exists(out);
    std::printf("Esc stops it       %7.3f s  %s\n", stop_s, stopped && none && stop_s < 0.1 ? "ok" : "FAILED");

    std::filesystem::remove_all(dir);
    return !e.error && rate >= TARGET_MB_S && saved && stopped && none ? 0 : 1;
}
