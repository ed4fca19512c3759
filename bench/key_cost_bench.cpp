// The editor's own work per key: a 10 MB file (lines of words ending in CR LF,
// or a UTF-8 text with LF line ends) loaded into the real editor on the
// headless platform, then typing at the start, Down and PgDn pressed through
// the main loop, as bench/keystroke_latency presses them, and then the steps of
// the cursor's blink while no key comes ("blink": four ticks each).
//
//   key_cost_bench [--kind crlf|utf8-lf] [--mb N] [--keys N] [--encode] [--cold] [--frames FILE]
//
// Run natively it prints the median time per key of each group. Under
// callgrind (`valgrind --tool=callgrind --collect-atstart=no`; the script
// bench/key_cost.sh does it and divides) only the key groups are counted: each
// group is one dump, named after it. --encode also turns each frame into the
// terminal's bytes (the encoder's share of a key, included in the counts).
// --cold writes 64 MiB between keys (outside the timing), so that each key
// finds its data and code out of the caches, as a key read after a wait does.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
// Without valgrind's headers the groups are timed only.
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS_AT(name) (void)(name)
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "platform/headless_platform.h"
#include "platform/terminal_output.h"
#include "startup/main_loop.h"
#include "startup/startup.h"

using namespace tdx;

namespace {

constexpr KeyEvent DOWN{0x50, 0xE0}, PGDN{0x51, 0xE0}, TYPED_X{0x2D, 'x'};

using Clock = std::chrono::steady_clock;

// Lines of 40 to 76 bytes of words; `utf8`: some words hold letters beyond
// ASCII and the lines end in LF alone.
bool write_text(const std::string& path, std::uint64_t size, bool utf8) {
    std::vector<std::string> words = {"alpha", "beta", "gamma",  "delta",  "editor", "window", "row",
                                      "text",  "line", "break",  "cursor", "screen", "memory", "status",
                                      "column", "page", "a",     "of",     "the"};
    if (utf8)
        for (const char* w : {"caf\xC3\xA9", "na\xC3\xAFve", "\xE2\x86\x92", "Gr\xC3\xBC\xC3\x9F" "e",
                              "se\xC3\xB1" "al", "d\xC3\xA9j\xC3\xA0"})
            words.push_back(w);
    const std::string line_end = utf8 ? "\n" : "\r\n";
    std::mt19937 rng{static_cast<unsigned>(size)};
    std::string out;
    out.reserve(size + 128);
    while (out.size() < size) {
        const std::size_t target = 40 + rng() % 37;
        std::size_t length = 0;
        std::string line;
        while (length < target) {
            const std::string& w = words[rng() % words.size()];
            if (!line.empty()) line += ' ';
            line += w;
            length += w.size() + 1;
        }
        out += line + line_end;
    }
    // Cut at `size`, never inside a character.
    std::size_t cut = size;
    while (cut > 0 && (std::uint8_t(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(out.data(), std::streamsize(out.size()));
    return bool(f);
}

struct Group {
    const char* name;
    KeyEvent key;
    std::vector<double> ms;
    bool idle = false;  // no key: four ticks pass, one step of the cursor's blink
};

}  // namespace

int main(int argc, char** argv) {
    std::string kind = "crlf";
    std::uint64_t mb = 10;
    int keys = 300;
    bool encode = false;
    // Each key starts with the caches holding other data, as after the wait
    // for a key in a terminal (the kernel's work, other processes): 64 MiB
    // written between keys, outside the timing.
    bool cold = false;
    std::vector<std::uint8_t> evict;
    // --frames FILE (with --encode) writes every frame's bytes to FILE, so
    // that two builds of the encoder can be checked for the same output.
    std::string frames_path;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--kind" && i + 1 < argc) kind = argv[++i];
        else if (a == "--mb" && i + 1 < argc) mb = std::stoull(argv[++i]);
        else if (a == "--keys" && i + 1 < argc) keys = std::stoi(argv[++i]);
        else if (a == "--encode") encode = true;
        else if (a == "--cold") cold = true;
        else if (a == "--frames" && i + 1 < argc) frames_path = argv[++i];
        else {
            std::fprintf(stderr, "usage: key_cost_bench [--kind crlf|utf8-lf] [--mb N] [--keys N] [--encode] [--cold] [--frames FILE]\n");
            return 2;
        }
    }
    if (!frames_path.empty() && !encode) {
        std::fprintf(stderr, "--frames needs --encode: without it no frame is turned into bytes\n");
        return 2;
    }
    if (kind != "crlf" && kind != "utf8-lf") {
        std::fprintf(stderr, "unknown kind %s\n", kind.c_str());
        return 2;
    }

    std::random_device rd;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tandrix-key-cost-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "text.txt").string();
    if (!write_text(file, mb << 20, kind == "utf8-lf")) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return 1;
    }

    HeadlessPlatform p;
    p.set_environment({"HOME=" + dir.string()});
    TerminalOutput output(OutputOptions{ColorMode::TrueColor, 437, false, true});
    std::size_t bytes = 0;
    std::FILE* frames = nullptr;
    if (!frames_path.empty() && !(frames = std::fopen(frames_path.c_str(), "wb"))) {
        std::fprintf(stderr, "cannot write %s\n", frames_path.c_str());
        return 1;
    }
    if (encode)
        p.on_present = [&] {
            const std::string& frame = output.render(p.text, p.text_rows(), p.hw_cursor_row(), p.hw_cursor_col());
            bytes += frame.size();
            if (frames) std::fwrite(frame.data(), 1, frame.size(), frames);
        };
    Editor ed(p);
    if (!start_up(ed, std::vector<std::string>{"-n", "-p", dir.string(), file})) {
        std::fprintf(stderr, "start-up failed\n");
        return 1;
    }

    std::vector<Group> groups = {
        {"type", TYPED_X, {}}, {"down", DOWN, {}}, {"pgdn", PGDN, {}}, {"blink", KeyEvent{}, {}, true}};
    Clock::time_point t0;
    std::size_t bytes0 = 0;
    std::vector<std::size_t> group_bytes(groups.size());
    // Keys first, so that neither the first frame's whole redraw nor the first
    // edit's move of the gap to the text's start is counted.
    p.key(DOWN);
    p.key(KeyEvent{0x77, 0xE0});  // Ctrl+Home: the cursor at the text's start
    p.key(TYPED_X);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        p.check([&, g] {
            bytes0 = bytes;
            CALLGRIND_ZERO_STATS;
            CALLGRIND_TOGGLE_COLLECT;
        });
        for (int i = 0; i < keys; ++i) {
            p.check([&] {
                if (cold) {
                    evict.resize(64 << 20);
                    for (std::size_t k = 0; k < evict.size(); k += 64) evict[k] = std::uint8_t(evict[k] + 1);
                }
                t0 = Clock::now();
            });
            if (groups[g].idle) p.advance(4);
            else p.key(groups[g].key);
            p.check([&, g] {
                groups[g].ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            });
        }
        p.check([&, g] {
            CALLGRIND_TOGGLE_COLLECT;
            CALLGRIND_DUMP_STATS_AT(groups[g].name);
            group_bytes[g] = bytes - bytes0;
        });
    }
    try {
        run_main_loop(ed, Next::RefreshAndLoop);
    } catch (const ScriptEnded&) {
    }

    std::printf("%s, %llu MB, %d keys a group%s\n", kind.c_str(), static_cast<unsigned long long>(mb), keys,
                encode ? ", frames encoded" : "");
    for (std::size_t g = 0; g < groups.size(); ++g) {
        std::vector<double> ms = groups[g].ms;
        std::sort(ms.begin(), ms.end());
        std::printf("%-5s median %.4f ms a key", groups[g].name, ms.empty() ? 0.0 : ms[ms.size() / 2]);
        if (encode) std::printf(", %.1f bytes a key", double(group_bytes[g]) / keys);
        std::printf("\n");
    }
    if (frames) std::fclose(frames);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
