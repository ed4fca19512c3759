// Find near the end of a large text: patterns with a rare first letter, a
// common first letter, only common letters, one letter, capitals typed for
// lower-case text, bytes without case (digits, UTF-8), the line-break escape
// and the lone halves of a line break, in a CR LF, an LF and a UTF-8 LF text
// of 100 MB and a CR LF text of 1 GB. Each is timed through the editor's own
// Find (the widest vector scan) and again with the 16-byte and the portable
// scans, and its position checked against a plain search. Targets: at most
// 20 ms at 100 MB, at most 0.7 s at 1 GB, whatever the pattern.
//
//   find_bench                     the tables
//   find_bench --write FILE [MiB]  writes the CR LF text (1 GB unless told) to FILE (for the
//                                  pseudo-terminal run of bench/keystroke_latency/find_latency.py)
//   find_bench --sizes 100         only the 100 MB texts
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor.h"
#include "platform/headless_platform.h"
#include "screen/screen_output.h"
#include "search/search.h"
#include "search/search_text.h"

using namespace tdx;

namespace {

enum class Kind { CrLf, Lf, Utf8Lf };

const char* kind_name(Kind k) {
    return k == Kind::CrLf ? "CR LF" : k == Kind::Lf ? "LF" : "UTF-8 LF";
}

// Words with none of the letters j, k, q, x, z, none starting with e, and no
// digits: the patterns below occur only in the tail.
const char* const WORDS[] = {"the",   "brown", "dog",   "and",    "then",  "runs",  "into",   "tall",
                             "grass", "where", "it",    "sleeps", "until", "noon",  "while",  "birds",
                             "sing",  "of",    "summer", "rain",  "on",    "hills", "over",   "a",
                             "small", "old",   "mill",  "by",     "river", "in",    "spring", "The"};
// Words of a UTF-8 text besides those: accented Latin and Cyrillic.
const char* const UTF8_WORDS[] = {"\xC3\xA9t\xC3\xA9", "na\xC3\xAFve", "\xC3\xBC" "ber", "stra\xC3\x9F" "e",
                                  "ma\xC3\xB1" "ana", "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"};

std::string make_text(std::uint64_t size, Kind kind) {
    const std::string brk = kind == Kind::CrLf ? "\r\n" : "\n";
    constexpr int NWORDS = int(sizeof WORDS / sizeof WORDS[0]);
    constexpr int NUTF8 = int(sizeof UTF8_WORDS / sizeof UTF8_WORDS[0]);
    std::string text;
    text.reserve(size + 256);
    std::uint32_t seed = 12345;
    std::size_t line_start = 0;
    while (text.size() < size) {
        seed = seed * 1103515245u + 12345u;
        const std::uint32_t r = seed >> 16;
        if (kind == Kind::Utf8Lf && r % 5 == 0)
            text += UTF8_WORDS[(r / 5) % NUTF8];
        else
            text += WORDS[r % NWORDS];
        if (text.size() - line_start > 70) {
            text += brk;
            line_start = text.size();
        } else {
            text += ' ';
        }
    }
    // The tail: every pattern's one occurrence, a lone CR and a lone LF among them.
    text += "the last words" + brk + "the zqxjk 2026-12-24 e e caf\xC3\xA9 x\r lone\n end" + brk;
    return text;
}

struct Pattern {
    const char* label;
    const char* typed;  // as typed into Find's field, escapes and all
};
const Pattern PATTERNS[] = {
    {"rare first letter", "zqxjk"},
    {"common first letter", "the zqxjk"},
    {"only common letters", "the last words"},
    {"typed in capitals", "THE LAST WORDS"},
    {"\"e e\"", "e e"},
    {"one letter", "x"},
    {"digits (no case)", "2026-12-24"},
    {"UTF-8 letter (no case)", "caf\xC3\xA9"},
    {"line-break escape", "words^Pthe"},
    {"lone CR (^M)", "^M"},
    {"lone LF (^J)", "^J"},
};

bool is_lone_half(const std::string& decoded) {
    return decoded == "\r" || decoded == "\n";
}

// The plain search: case-blind for ASCII letters, lone halves with no partner.
std::size_t reference_find(const std::string& text, const std::string& decoded) {
    if (is_lone_half(decoded)) {
        const char c = decoded[0], partner = c == '\r' ? '\n' : '\r';
        for (std::size_t p = text.find(c); p != std::string::npos; p = text.find(c, p + 1))
            if ((p + 1 >= text.size() || text[p + 1] != partner) && (p == 0 || text[p - 1] != partner)) return p;
        return std::string::npos;
    }
    auto fold = [](char c) { return char(fold_ascii(std::uint8_t(c))); };
    const std::boyer_moore_horspool_searcher searcher(
        decoded.begin(), decoded.end(), [&](char c) { return std::hash<char>()(fold(c)); },
        [&](char a, char b) { return fold(a) == fold(b); });
    const auto it = std::search(text.begin(), text.end(), searcher);
    return it == text.end() ? std::string::npos : std::size_t(it - text.begin());
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct BenchEditor {
    HeadlessPlatform platform;
    Editor ed{platform};
    explicit BenchEditor(const std::string& text, bool lf_breaks) {
        if (!ed.text.init(std::max<std::uint64_t>(DEFAULT_ARENA_SIZE, text.size() + (64u << 20)))) std::abort();
        ed.text.set_up_documents("/", 3);
        init_display(ed);
        if (!ed.text.insert_block({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()})) std::abort();
        ed.doc().lf_breaks = lf_breaks;
        ed.doc().cursor = ed.doc().text_start;
    }
};

// One pattern through the editor's Find from the top of the text: the time
// and the offset found (npos when none).
std::pair<double, std::size_t> editor_find(BenchEditor& b, const char* typed) {
    Editor& ed = b.ed;
    ed.doc().cursor = ed.doc().text_start;
    ed.search.find_string = typed;
    ed.search.search_from_cursor = true;
    const auto t0 = std::chrono::steady_clock::now();
    decode_search_strings(ed);
    const bool found = find_next(ed);
    const double s = seconds_since(t0);
    restore_search_strings(ed);
    return {s, found ? std::size_t(ed.doc().cursor - ed.doc().text_start) : std::string::npos};
}

// The same scan with a chosen kernel, straight over the arena's spans.
std::pair<double, std::size_t> kernel_find(BenchEditor& b, const std::string& decoded, ScanKernel kernel) {
    Editor& ed = b.ed;
    const Document& d = ed.doc();
    TextView view;
    view.first = d.text_start;
    int n = 0;
    ed.text.arena.for_each_span(d.text_start, d.text_end, [&](const std::uint8_t* data, std::size_t size) {
        if (n < 2) view.spans[std::size_t(n++)] = std::span<const std::uint8_t>(data, size);
    });
    const auto t0 = std::chrono::steady_clock::now();
    const TextPos hit = find_pattern(view, decoded, d.text_start, d.text_start, kernel);
    const double s = seconds_since(t0);
    return {s, hit == NULL_POS ? std::string::npos : std::size_t(hit - d.text_start)};
}

bool run(std::uint64_t mib, Kind kind) {
    const std::string text = make_text(mib << 20, kind);
    const bool lf = kind != Kind::CrLf;
    BenchEditor b(text, lf);
    const int reps = mib >= 1000 ? 3 : 7;
    const double target = mib >= 1000 ? 0.7 : 0.02;
    std::printf("\n%llu MiB %s text (%.1f MB); median of %d, ms; target at most %.0f ms\n\n",
                (unsigned long long)mib, kind_name(kind), double(text.size()) / 1e6, reps, target * 1000);
    std::printf("| pattern | typed | Find (widest scan) | 16-byte scan | portable scan | found |\n");
    std::printf("|---|---|---|---|---|---|\n");
    bool ok = true;
    for (const Pattern& p : PATTERNS) {
        if (lf && std::string_view(p.typed) == "^J") continue;  // every LF of an LF text is a lone LF
        std::string decoded = decode_search_escapes(p.typed);
        if (lf) {
            const std::size_t at = decoded.find("\r\n");
            if (at != std::string::npos) decoded.replace(at, 2, "\n");
        }
        const std::size_t want = reference_find(text, decoded);
        std::vector<double> t_find, t_sse2, t_portable;
        bool right = true;
        for (int i = 0; i < reps; ++i) {
            const auto [s, at] = editor_find(b, p.typed);
            t_find.push_back(s);
            right = right && at == want;
            const auto [s2, at2] = kernel_find(b, decoded, ScanKernel::Sse2);
            t_sse2.push_back(s2);
            right = right && at2 == want;
            const auto [s3, at3] = kernel_find(b, decoded, ScanKernel::Portable);
            t_portable.push_back(s3);
            right = right && at3 == want;
        }
        const bool near_end = want != std::string::npos && text.size() - want < 200;
        std::string shown;
        for (char c : std::string(p.typed)) shown += c == '|' ? std::string("\\|") : std::string(1, c);
        std::printf("| %s | \"%s\" | %.2f | %.2f | %.2f | %s |\n", p.label, shown.c_str(), median(t_find) * 1e3,
                    median(t_sse2) * 1e3, median(t_portable) * 1e3,
                    !right ? "WRONG PLACE" : near_end ? "at the end" : "NOT AT THE END");
        ok = ok && right && near_end;
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::uint64_t> sizes = {100, 1000};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--write") == 0 && i + 1 < argc) {
            const std::uint64_t mib = i + 2 < argc ? std::strtoull(argv[i + 2], nullptr, 10) : 1000;
            const std::string text = make_text(mib << 20, Kind::CrLf);
            std::ofstream f(argv[i + 1], std::ios::binary);
            f.write(text.data(), std::streamsize(text.size()));
            return f ? 0 : 1;
        }
        if (std::strcmp(argv[i], "--sizes") == 0 && i + 1 < argc) {
            sizes.clear();
            for (const char* s = argv[++i]; *s;) {
                char* e = nullptr;
                sizes.push_back(std::strtoull(s, &e, 10));
                s = *e ? e + 1 : e;
            }
        }
    }
    bool ok = true;
    for (std::uint64_t mib : sizes) {
        if (mib < 1000) {
            ok = run(mib, Kind::CrLf) && ok;
            ok = run(mib, Kind::Lf) && ok;
            ok = run(mib, Kind::Utf8Lf) && ok;
        } else {
            ok = run(mib, Kind::CrLf) && ok;
        }
    }
    return ok ? 0 : 1;
}
