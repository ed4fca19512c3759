// Large type: switching a 100 MB document to large type and back (the command
// and the full redraw that follows it), and a typed key in large type through
// the real main loop with each way the terminal platform shows the graphics
// screen: the time per key and the bytes sent per key.
//
//   build/bench/large_type_bench [megabytes]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/graphics_presenter.h"
#include "platform/headless_platform.h"
#include "screen/display_modes.h"
#include "screen/row_layout.h"
#include "screen/window_render.h"
#include "editor/editor.h"
#include "startup/main_loop.h"
#include "startup/startup.h"
#include "text/cursor_movement.h"

using namespace tdx;

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The headless platform whose frames go through a graphics presenter (as the
// terminal platform's do on the graphics screen), counting the bytes.
class PresentingPlatform : public HeadlessPlatform {
public:
    GraphicsPresenter presenter;
    std::uint64_t bytes = 0;
    bool presenting = false;
    void present() override {
        HeadlessPlatform::present();
        if (presenting && video_mode() == VIDEO_MODE_GRAPHICS) bytes += presenter.render(graphics).size();
    }
    void set_type_font(std::span<const std::uint8_t> font) override { presenter.set_font(font); }
};

std::string make_file(const std::string& dir, std::uint64_t megabytes) {
    const std::string path = dir + "/big.txt";
    std::ofstream out(path, std::ios::binary);
    std::string line;
    for (int i = 0; i < 70; ++i) line += char('a' + i % 26);
    line[20] = ' ';
    line[45] = ' ';
    line += "\r\n";
    const std::uint64_t lines = (megabytes << 20) / line.size();
    std::string block;
    for (int i = 0; i < 1000; ++i) block += line;
    for (std::uint64_t i = 0; i < lines / 1000; ++i) out << block;
    return path;
}

bool start(Editor& ed, PresentingPlatform& p, const std::string& file) {
    p.set_program_path(std::string(TANDRIX_SOURCE_DIR) + "/data/tandrix");
    return start_up(ed, std::vector<std::string>{"-n", file});
}

}  // namespace

int main(int argc, char** argv) {
    const std::uint64_t megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100;
    char dir_template[] = "/tmp/tandrix-bench-XXXXXX";
    const char* dir = ::mkdtemp(dir_template);
    if (!dir) return 1;
    const std::string file = make_file(dir, megabytes);

    // ---- toggling ----------------------------------------------------------------
    {
        PresentingPlatform p;
        Editor ed(p);
        if (!start(ed, p, file)) return 1;
        // The cursor in the middle of the document, as after a search.
        Document& d = ed.doc();
        d.cursor = d.text_start + (d.text_end - d.text_start) / 2;
        place_row_in_window(ed, d.cursor, 5);
        relayout_window(ed);
        locate_cursor(ed);
        std::vector<double> on, off;
        for (int i = 0; i < 21; ++i) {
            auto t0 = Clock::now();
            toggle_large_type(ed);
            redraw_windows(ed);
            locate_cursor(ed);
            on.push_back(ms_since(t0));
            t0 = Clock::now();
            toggle_large_type(ed);
            redraw_windows(ed);
            locate_cursor(ed);
            off.push_back(ms_since(t0));
        }
        std::printf("document: %llu MB\n", static_cast<unsigned long long>(megabytes));
        std::printf("large type on (command and redraw): median %.3f ms, worst %.3f ms\n", median(on),
                    *std::max_element(on.begin(), on.end()));
        std::printf("large type off (command and redraw): median %.3f ms, worst %.3f ms\n", median(off),
                    *std::max_element(off.begin(), off.end()));
    }

    // ---- typing in large type ---------------------------------------------------------
    std::printf("\ntyped key in large type, through the main loop (%d keys each)\n", 2000);
    std::printf("%-8s %12s %14s\n", "shown as", "ms per key", "bytes per key");
    for (GraphicsProtocol protocol : {GraphicsProtocol::Kitty, GraphicsProtocol::Sixel, GraphicsProtocol::DoubleSize,
                                      GraphicsProtocol::Blocks}) {
        PresentingPlatform p;
        p.presenter.set_protocol(protocol);
        p.presenter.set_cell_pixels(10, 20, 25);
        Editor ed(p);
        if (!start(ed, p, file)) return 1;
        toggle_large_type(ed);
        // One frame to show the whole screen, then the keys.
        p.presenting = true;
        constexpr int KEYS = 2000;
        p.check([&] { p.bytes = 0; });
        for (int i = 0; i < KEYS; ++i) p.type(i % 40 == 39 ? "\r" : std::string(1, char('a' + i % 26)));
        auto t0 = Clock::now();
        p.check([&] {});
        try {
            run_main_loop(ed, Next::RefreshAndLoop);
        } catch (const ScriptEnded&) {
        }
        const double ms = ms_since(t0);
        std::printf("%-8s %12.3f %14.0f\n", std::string(graphics_protocol_name(protocol)).c_str(), ms / KEYS,
                    double(p.bytes) / KEYS);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
