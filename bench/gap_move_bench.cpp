// The first edit far from the last in a large text: a file is loaded as the
// editor loads a file of known size (into the top of the free space, the gap
// at its start), then one byte is typed at its start (no move), then one at
// its end, then at the start again. Each far edit moves the whole text once; its time and
// the peak resident memory while it happens are printed beside a plain memmove
// of the same bytes into fresh memory. Targets: peak memory within 1.1 x the
// text, and at most 0.2 s for a move across 1 GiB. Run on demand from a Release
// build: gap_move_bench [MiB ...] (default 100 and 1024). The free space beside
// the text is the text's size and 64 MiB, or GAP_MOVE_FREE_MIB (a free space
// smaller than the text makes the moves overlap their old place).
#include <sys/mman.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "editor/text_arena.h"

using namespace tdx;

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A field of /proc/self/status in MiB (VmRSS, VmHWM).
double status_mib(const char* field) {
    std::ifstream f("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(f, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
            return std::strtod(line.c_str() + n + 1, nullptr) / 1024.0;
    return 0;
}

void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct FarEdit {
    double seconds;
    double peak_over_text;  // peak resident memory during the edit / text size
};

FarEdit type_at(TextStore& s, TextPos at, double text_mib) {
    reset_peak();
    s.doc().cursor = at;
    const auto t0 = std::chrono::steady_clock::now();
    if (!s.insert_byte('x')) std::abort();
    const double sec = seconds_since(t0);
    return {sec, status_mib("VmHWM") / text_mib};
}

void run(std::uint64_t mib) {
    const std::uint64_t size = mib << 20;
    TextStore s;
    const char* free_env = std::getenv("GAP_MOVE_FREE_MIB");
    const std::uint64_t free_space = free_env && *free_env ? std::strtoull(free_env, nullptr, 10) << 20 : size + (64ull << 20);
    if (!s.init(size + free_space)) {
        std::fprintf(stderr, "cannot reserve %llu MiB\n", static_cast<unsigned long long>(mib));
        std::exit(1);
    }
    s.set_up_documents("/", 3);
    std::span<std::uint8_t> dest = s.begin_load_at_top(LoadMode::Open, size);
    for (std::uint64_t i = 0; i < size; ++i) dest[i] = i % 61 == 60 ? '\n' : static_cast<std::uint8_t>('a' + i % 26);
    s.finish_load_at_top(LoadMode::Open, size);
    const double text_mib = double(mib);

    const FarEdit first = type_at(s, s.doc().text_start, text_mib);
    const FarEdit end = type_at(s, s.doc().text_end, text_mib);
    const FarEdit again = type_at(s, s.doc().text_start, text_mib);

    // The same bytes moved once into memory never touched before.
    void* from_p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    void* to_p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    std::memset(from_p, 'y', size);
    const auto t0 = std::chrono::steady_clock::now();
    std::memmove(to_p, from_p, size);
    const double plain = seconds_since(t0);
    ::munmap(from_p, size);
    ::munmap(to_p, size);

    std::printf("%5llu MiB: first edit at the top %.3f s (peak %.2f x the text); then at the end %.3f s (%.2f x); "
                "at the top again %.3f s (%.2f x); memmove into fresh memory %.3f s\n",
                static_cast<unsigned long long>(mib), first.seconds, first.peak_over_text, end.seconds,
                end.peak_over_text, again.seconds, again.peak_over_text, plain);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        run(100);
        run(1024);
    }
    for (int i = 1; i < argc; ++i) run(std::strtoull(argv[i], nullptr, 10));
    return 0;
}
