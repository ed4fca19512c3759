// Change All and Find over a 100 MB document. Change All of a three-letter word
// that occurs a million times, into a four-letter and into a two-letter word, is
// timed next to sed doing the same to the same file (the target is under twice
// sed's time); Find of a string near the very end of the text should take
// under 20 ms whatever its first letter. Run on demand from a Release build.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/headless_platform.h"
#include "screen/screen_output.h"
#include "search/search.h"
#include "editor/editor.h"

using namespace tdx;

namespace {

constexpr std::uint64_t TEXT_SIZE = 100ull << 20;
constexpr int OCCURRENCES = 1000000;
const std::string WORD = "cat";
const std::string FIND_TARGET = "the last words";
// Find targets near the end: a common first letter, and the same rare word
// alone (the two should take about the same time).
const std::string FIND_TAIL = " the zqxjk";
const char* const FIND_PATTERNS[] = {"the last words", "the zqxjk", "zqxjk"};

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Lines of ordinary words with WORD spread evenly through them, and none of
// the words holding it by accident.
std::string make_text() {
    static const char* const WORDS[] = {"the",   "quick", "brown", "fox",   "jumps", "over",  "lazy",
                                        "dog",   "and",   "then",  "runs",  "into",  "tall",  "grass",
                                        "where", "it",    "sleeps", "until", "noon", "while", "birds",
                                        "sing",  "of",    "summer", "rain", "on",    "the",   "hills"};
    constexpr int NWORDS = int(sizeof WORDS / sizeof WORDS[0]);
    const std::uint64_t spacing = TEXT_SIZE / OCCURRENCES;
    std::string text;
    text.reserve(TEXT_SIZE + 64);
    std::uint32_t seed = 12345;
    std::uint64_t next_word_at = spacing / 2;
    int placed = 0;
    std::size_t line_start = 0;
    while (text.size() < TEXT_SIZE) {
        if (placed < OCCURRENCES && text.size() >= next_word_at) {
            text += WORD;
            ++placed;
            next_word_at += spacing;
        } else {
            seed = seed * 1103515245u + 12345u;
            text += WORDS[(seed >> 16) % NWORDS];
        }
        if (text.size() - line_start > 70) {
            text += "\r\n";
            line_start = text.size();
        } else {
            text += ' ';
        }
    }
    text += FIND_TARGET + FIND_TAIL;
    return text;
}

std::size_t count_of(const std::string& text, const std::string& word) {
    std::size_t n = 0;
    for (std::size_t p = text.find(word); p != std::string::npos; p = text.find(word, p + 1)) ++n;
    return n;
}

// An editor over the headless platform with `text` as file 1, cursor at its start.
struct BenchEditor {
    HeadlessPlatform platform;
    Editor ed{platform};
    explicit BenchEditor(const std::string& text) {
        if (!ed.text.init(DEFAULT_ARENA_SIZE)) std::abort();
        ed.text.set_up_documents("/", 3);
        init_display(ed);
        if (!ed.text.insert_block({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()})) std::abort();
        ed.doc().cursor = ed.doc().text_start;
        // Change's box, as the dialog leaves it for the count line.
        ed.screen.box = BoxRect{9, 2, 70, 7};
        ed.dialog.content_right = 69;
    }
};

struct Run {
    double seconds;
    std::uint32_t count;
    bool same_as_sed;
};

Run time_change_all(const std::string& text, const std::string& change, const std::string& sed_output) {
    BenchEditor b(text);
    Editor& ed = b.ed;
    b.platform.key(KeyEvent{0x39, ' '});  // closes the final count
    ed.search.find_string = WORD;
    ed.search.change_string = change;
    ed.search.search_from_cursor = true;
    decode_search_strings(ed);
    const auto t0 = std::chrono::steady_clock::now();
    run_change_all(ed);
    const double s = seconds_since(t0);
    return Run{s, ed.search.change_count, ed.text.text_of(1) == sed_output};
}

// sed's replacement of WORD, without case (as Change matches) or with case.
double time_sed(const std::string& in, const std::string& out, const std::string& change, bool ignore_case) {
    const std::string cmd = "LC_ALL=C sed 's/" + WORD + "/" + change + "/g" + (ignore_case ? "I" : "") + "' '" + in +
                            "' > '" + out + "'";
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "sed failed\n");
    return seconds_since(t0);
}

std::string read_all(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

int main() {
    const std::string text = make_text();
    std::printf("text: %.1f MB, \"%s\" %zu times\n", double(text.size()) / (1 << 20), WORD.c_str(),
                count_of(text, WORD));

    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tandrix_change_all_bench";
    std::filesystem::create_directories(dir);
    const std::string in = (dir / "in.txt").string();
    const std::string out = (dir / "out.txt").string();
    {
        std::ofstream f(in, std::ios::binary);
        f.write(text.data(), std::streamsize(text.size()));
    }

    bool ok = true;
    for (const std::string change : {"dogs", "ox"}) {
        const double sed_case_s = time_sed(in, out, change, false);
        const double sed_s = time_sed(in, out, change, true);
        const Run r = time_change_all(text, change, read_all(out));
        std::printf("Change All %s -> %-4s: %6.3f s; sed /gI %6.3f s, ratio %.2f; sed /g %6.3f s, ratio %.2f "
                    "(target < 2); %u changes, %s\n",
                    WORD.c_str(), change.c_str(), r.seconds, sed_s, r.seconds / sed_s, sed_case_s,
                    r.seconds / sed_case_s, r.count, r.same_as_sed ? "same text as sed" : "TEXT DIFFERS FROM SED");
        ok = ok && r.same_as_sed && r.count == std::uint32_t(OCCURRENCES);
    }

    for (const std::string pattern : FIND_PATTERNS) {
        BenchEditor b(text);
        Editor& ed = b.ed;
        ed.search.find_string = pattern;
        decode_search_strings(ed);
        const auto t0 = std::chrono::steady_clock::now();
        const bool found = find_next(ed);
        const double s = seconds_since(t0);
        const bool right = found && ed.doc().cursor == ed.doc().text_start + text.find(pattern);
        std::printf("Find \"%s\" near the end of the text: %7.3f s (target < 0.02), %s\n", pattern.c_str(), s,
                    right ? "found" : "NOT FOUND WHERE IT IS");
        ok = ok && right;
    }

    std::filesystem::remove_all(dir);
    return ok ? 0 : 1;
}
