// Open, Merge and Save of a 100 MB file through the editor's file routines,
// on the real file system: each should take well under a second. Save writes
// a new file, flushes it to the disk and renames it over the old one, so its
// time includes the flush.
//
//   file_io_bench --save FILE [RUNS]   opens FILE and saves it as FILE.saved
//                                      RUNS times (for strace -T of the write
//                                      path beside the flush; see
//                                      bench/keystroke_latency/find_save_peers.py)
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "files/document_io.h"
#include "files/file_paths.h"
#include "platform/headless_platform.h"
#include "editor/editor.h"

using namespace tdx;

namespace {

constexpr std::uint64_t BIG = 100ull << 20;
constexpr double LIMIT_S = 1.0;

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

bool write_big_file(const std::string& path) {
    std::vector<char> text(BIG);
    for (std::uint64_t i = 0; i < BIG; ++i) text[i] = i % 61 == 60 ? '\n' : static_cast<char>('a' + i % 26);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return static_cast<bool>(out);
}

bool report(const char* what, double s, bool ok) {
    const bool pass = ok && s < LIMIT_S;
    std::printf("%-8s %7.3f s  %s\n", what, s, !ok ? "FAILED" : pass ? "ok" : "TOO SLOW");
    return pass;
}

// Opens `path` and saves it beside itself `runs` times, each save timed whole.
int save_only(const std::string& path, int runs) {
    HeadlessPlatform platform;
    Editor ed(platform);
    const std::uint64_t size = std::filesystem::file_size(path);
    if (!ed.text.init(std::max<std::uint64_t>(DEFAULT_ARENA_SIZE, size + (size >> 3) + (64u << 20)))) {
        std::fprintf(stderr, "no arena\n");
        return 1;
    }
    ed.text.set_up_documents(dir_part(path), 3);
    ed.text.reset_document();
    if (read_into_document(ed, path, LoadMode::Open, size) != 0) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        return 1;
    }
    const std::string saved = path + ".saved";
    bool ok = true;
    for (int i = 0; i < runs; ++i) {
        ::sync();  // no dirty pages of earlier writes slow this save down
        const auto t0 = std::chrono::steady_clock::now();
        const bool wrote = write_document_file(ed, saved) && std::filesystem::file_size(saved) == size;
        std::printf("save %.1f MB: %.3f s%s\n", double(size) / 1e6, seconds_since(t0), wrote ? "" : " FAILED");
        ok = ok && wrote;
    }
    std::error_code ec;
    std::filesystem::remove(saved, ec);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--save") return save_only(argv[2], argc >= 4 ? std::atoi(argv[3]) : 1);
    std::random_device rd;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tandrix-file-bench-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    const std::string big = (dir / "big.txt").string();
    const std::string saved = (dir / "saved.txt").string();
    if (!write_big_file(big)) {
        std::fprintf(stderr, "cannot write %s\n", big.c_str());
        return 1;
    }

    HeadlessPlatform platform;
    Editor ed(platform);
    if (!ed.text.init(DEFAULT_ARENA_SIZE)) {
        std::fprintf(stderr, "no arena\n");
        return 1;
    }
    ed.text.set_up_documents(dir.string(), 3);
    bool all = true;

    auto t0 = std::chrono::steady_clock::now();
    ed.text.reset_document();
    bool ok = read_into_document(ed, big, LoadMode::Open, BIG) == 0 && ed.doc().text_end - ed.doc().text_start == BIG;
    all &= report("Open", seconds_since(t0), ok);

    t0 = std::chrono::steady_clock::now();
    ok = write_document_file(ed, saved) && std::filesystem::file_size(saved) == BIG;  // unchanged, so no 0x1A added
    all &= report("Save", seconds_since(t0), ok);

    ed.doc().cursor = ed.doc().text_start + BIG / 2;
    t0 = std::chrono::steady_clock::now();
    ok = read_into_document(ed, big, LoadMode::Merge, BIG) == 0 && ed.doc().text_end - ed.doc().text_start == 2 * BIG;
    all &= report("Merge", seconds_since(t0), ok);

    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return all ? 0 : 1;
}
