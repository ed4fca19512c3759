// Count Words and Remove Carriage Returns on 10 MB and 100 MB documents of
// paragraphs (lines of about 70 bytes, blank lines between paragraphs, some
// indented lines). Each should take under 0.5 s at 100 MB and grow linearly
// with the size (the 100 MB / 10 MB ratio near 10). The joined text is checked
// against a plain reference. Run on demand from a Release build.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless_platform.h"
#include "editor/editor.h"
#include "startup/main_loop.h"
#include "startup/startup.h"
#include "utils/utils.h"

using namespace tdx;

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Either order of the two bytes counts as a pair, but two equal bytes do not, so LF LF is no pair.
bool is_pair(char a, char b) {
    return (a == '\r' && b == '\n') || (a == '\n' && b == '\r');
}

// Paragraphs of five to nine lines; every seventh paragraph starts indented.
std::string make_text(std::uint64_t size, std::uint64_t* words) {
    static const char* const WORDS[] = {"the",   "quick", "brown",  "fox",   "jumps", "over",  "lazy",
                                        "dog",   "and",   "then",   "runs",  "into",  "tall",  "grass,",
                                        "where", "it",    "sleeps", "until", "noon.", "While", "birds"};
    constexpr int NWORDS = int(sizeof WORDS / sizeof WORDS[0]);
    std::string text;
    text.reserve(size + 128);
    // A fixed seed and unsigned arithmetic that wraps at 32 bits give the same text for the same
    // size on every run.
    std::uint32_t seed = 2024;
    std::uint64_t n = 0;
    int line = 0, paragraph = 0, lines_in_paragraph = 5;
    std::size_t line_start = 0;
    while (text.size() < size) {
        // The size test limits the tab to the moment before the line's first word; without it,
        // each word of that line would get one.
        if (line == 0 && paragraph % 7 == 0 && text.size() == line_start) text += '\t';
        seed = seed * 1103515245u + 12345u;
        text += WORDS[(seed >> 16) % NWORDS];
        ++n;
        // Tested after the word is added, so a line ends without a trailing blank. With at most 69
        // bytes before the last word and words of up to 6 letters, a line holds at most 75 bytes.
        if (text.size() - line_start > 68) {
            text += "\r\n";
            line_start = text.size();
            if (++line == lines_in_paragraph) {
                text += "\r\n";
                line_start = text.size();
                line = 0;
                ++paragraph;
                lines_in_paragraph = 5 + int((seed >> 8) % 5);
            }
        } else {
            text += ' ';
        }
    }
    // The loop leaves a blank or a line break at the end, so this is always a separate word, the
    // one added to n below.
    text += "end\r\n";
    *words = n + 1;
    return text;
}

// The joined text by the command's rules, on plain strings.
std::string joined(const std::string& in, std::uint32_t* count) {
    std::string out;
    // Enough for the result, since a pair is either copied or shrinks to one blank.
    out.reserve(in.size());
    *count = 0;
    const std::size_t n = in.size();
    for (std::size_t i = 0; i < n;) {
        // At offset 0 no pair is recognised: that byte goes through the single-byte branch.
        if (i > 0 && i + 1 < n && is_pair(in[i], in[i + 1])) {
            const std::size_t after = i + 2;
            // A break stays if it follows a kept break, ends the text, or comes before a blank, a
            // tab, 0x1A or another pair. So "a\r\nb" becomes "a b" with a count of 1, while
            // "a\r\n\r\nb" stays whole: the first pair sees the second ahead, and the second finds
            // the first at the end of `out`.
            const bool keep = (out.size() >= 2 && is_pair(out[out.size() - 2], out.back())) || after >= n ||
                              in[after] == ' ' || in[after] == '\t' || in[after] == '\x1A' ||
                              (after + 1 < n && is_pair(in[after], in[after + 1]));
            if (keep) {
                out += in[i];
                out += in[i + 1];
            } else {
                out += ' ';
                ++*count;
            }
            i += 2;
        } else {
            out += in[i++];
        }
    }
    return out;
}

struct Result {
    double count_words_s = 0;
    double remove_returns_s = 0;
    bool ok = false;
};

// Counts words before removing returns, because the count is checked against the generated text,
// which the removal changes. A failed start-up returns with `ok` still false.
Result run(std::uint64_t size) {
    std::uint64_t words = 0;
    const std::string text = make_text(size, &words);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tandrix_utils_bench";
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "text.txt").string();
    {
        // The inner scope closes the stream, so the whole text is written out before the editor
        // loads it.
        std::ofstream f(file, std::ios::binary);
        f.write(text.data(), std::streamsize(text.size()));
    }
    HeadlessPlatform platform;
    platform.set_environment({"HOME=" + dir.string()});
    Editor ed(platform);
    Result r;
    if (!start_up(ed, {"-n", "-p", dir.string(), file})) {
        std::fprintf(stderr, "start-up failed\n");
        return r;
    }

    auto t0 = std::chrono::steady_clock::now();
    const WordCountFigures f = word_count_figures(ed);
    r.count_words_s = seconds_since(t0);

    // Both keys are queued before the clock starts, since the command is called directly and
    // nothing can be queued until it returns.
    platform.type("a");                    // All
    platform.key(KeyEvent{0x1C, 0x0D});    // closes the final count
    t0 = std::chrono::steady_clock::now();
    cmd_remove_carriage_returns(ed);
    r.remove_returns_s = seconds_since(t0);

    // The reference is built after both timings, so its cost is in neither figure.
    std::uint32_t expected_count = 0;
    const std::string expected = joined(text, &expected_count);
    const bool same = ed.text.text_of(1) == expected;
    r.ok = f.words == words && f.size == text.size() && same && ed.search.change_count == expected_count;
    std::printf("%4.0f MB: Count Words %6.3f s (%llu words, %s); Remove Carriage Returns %6.3f s (%u changes, %s)\n",
                double(text.size()) / (1 << 20), r.count_words_s, static_cast<unsigned long long>(f.words),
                f.words == words ? "right" : "WRONG", r.remove_returns_s, ed.search.change_count,
                same ? "same text as the reference" : "TEXT DIFFERS FROM THE REFERENCE");
    std::filesystem::remove_all(dir);
    return r;
}

}  // namespace

// The exit status depends on correct results alone; a missed time target is only printed.
int main() {
    const Result small = run(10ull << 20);
    const Result large = run(100ull << 20);
    std::printf("growth 100 MB / 10 MB: Count Words %.1f, Remove Carriage Returns %.1f (linear: about 10)\n",
                large.count_words_s / small.count_words_s, large.remove_returns_s / small.remove_returns_s);
    const bool fast = large.count_words_s < 0.5 && large.remove_returns_s < 0.5;
    std::printf("target under 0.5 s at 100 MB: %s\n", fast ? "met" : "MISSED");
    return small.ok && large.ok ? 0 : 1;
}
