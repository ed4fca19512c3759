// Stepping back over rows inside one long paragraph: a 100 MB file that is a
// single line of words, keys through the real main loop on the headless
// platform. Ctrl+End, Up at the window's top and PgUp must each stay under
// 5 ms a key; the baseline is one re-wrap of the whole paragraph, which is
// what each of those keys cost when the rows were counted from the
// paragraph's start.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/headless_platform.h"
#include "screen/row_layout.h"
#include "editor/editor.h"
#include "startup/main_loop.h"
#include "startup/startup.h"

using namespace tdx;

namespace {

constexpr std::uint64_t BIG = 100ull << 20;
constexpr double LIMIT_MS = 5.0;
constexpr KeyEvent UP{0x48, 0xE0}, PGUP{0x49, 0xE0}, CTRL_END{0x75, 0xE0}, CTRL_HOME{0x77, 0xE0};

using Clock = std::chrono::steady_clock;

bool write_single_line(const std::string& path) {
    const char* words[] = {"the", "quick", "brown", "fox", "jumps", "over", "a", "lazy", "dog,", "and", "then"};
    std::mt19937 rng(1);
    std::string text;
    text.reserve(BIG + 16);
    while (text.size() < BIG) {
        text += words[rng() % std::size(words)];
        text += ' ';
    }
    text.resize(BIG);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return static_cast<bool>(out);
}

// Times each key of a group: from the step that queues it to the editor's next wait.
struct Timings {
    std::vector<std::pair<std::string, double>> samples;  // (group, ms)
    Clock::time_point t0;
};

void timed_key(HeadlessPlatform& p, Timings& t, const std::string& group, KeyEvent k) {
    p.check([&t] { t.t0 = Clock::now(); });
    p.key(k);
    p.check([&t, group] {
        t.samples.emplace_back(group, std::chrono::duration<double, std::milli>(Clock::now() - t.t0).count());
    });
}

bool report(const Timings& t, const std::string& group) {
    std::vector<double> ms;
    for (const auto& [g, v] : t.samples)
        if (g == group) ms.push_back(v);
    if (ms.empty()) return false;
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2], worst = ms.back();
    const bool pass = worst < LIMIT_MS;
    std::printf("%-34s %3zu keys  median %7.3f ms  worst %7.3f ms  %s\n", group.c_str(), ms.size(), median, worst,
                pass ? "ok" : "TOO SLOW");
    return pass;
}

}  // namespace

int main() {
    std::random_device rd;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tandrix-scroll-bench-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    const std::string big = (dir / "line.txt").string();
    if (!write_single_line(big)) {
        std::fprintf(stderr, "cannot write %s\n", big.c_str());
        return 1;
    }

    HeadlessPlatform p;
    p.set_environment({"HOME=" + dir.string()});
    Editor ed(p);
    if (!start_up(ed, std::vector<std::string>{"-n", "-p", dir.string(), big})) {
        std::fprintf(stderr, "start-up failed\n");
        return 1;
    }

    // The baseline: one re-wrap of the paragraph from its start.
    double rewrap_ms = 0;
    p.check([&] {
        const Document& d = ed.doc();
        const auto t0 = Clock::now();
        std::uint64_t rows = 0;
        for (TextPos r = d.text_start; r <= d.text_end; r = next_row_start(ed.text, d, r, row_params(ed))) ++rows;
        rewrap_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        const auto t1 = Clock::now();
        const TextPos line = paragraph_start_before(ed.text, d, d.text_end + 1);
        const double search_ms = std::chrono::duration<double, std::milli>(Clock::now() - t1).count();
        std::printf("100 MB single line: %llu rows; one re-wrap from the start %.1f ms; its start found in %.2f ms\n",
                    static_cast<unsigned long long>(rows), rewrap_ms, search_ms);
        if (line != d.text_start) std::printf("wrong paragraph start\n");
    });

    Timings t;
    timed_key(p, t, "Ctrl+End, first after loading", CTRL_END);
    for (int i = 0; i < 60; ++i) timed_key(p, t, "Up (from the last row)", UP);
    for (int i = 0; i < 40; ++i) timed_key(p, t, "PgUp", PGUP);
    for (int i = 0; i < 5; ++i) {
        timed_key(p, t, "Ctrl+Home", CTRL_HOME);
        timed_key(p, t, "Ctrl+End, again", CTRL_END);
    }
    // A character typed at the end keeps every checkpoint before it.
    p.key(KeyEvent{0x1E, 'a'});
    for (int i = 0; i < 20; ++i) timed_key(p, t, "PgUp after typing at the end", PGUP);
    // A character typed at the start moves every checkpoint: they are made again.
    p.key(CTRL_HOME);
    p.key(KeyEvent{0x1E, 'a'});
    timed_key(p, t, "Ctrl+End after typing at the start", CTRL_END);

    try {
        run_main_loop(ed, Next::RefreshAndLoop);
    } catch (const ScriptEnded&) {
    }

    bool all = true;
    for (const char* g : {"Ctrl+End, first after loading", "Up (from the last row)", "PgUp", "Ctrl+End, again",
                          "PgUp after typing at the end", "Ctrl+End after typing at the start"})
        all &= report(t, g);
    report(t, "Ctrl+Home");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return all ? 0 : 1;
}
