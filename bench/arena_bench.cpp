// How editing costs scale with the size of the document: typing and deleting at
// one place in an empty and in a 100 MB document (the ratio should be about 1),
// and a forward run of replacements through 100 MB (should cost about as much
// as a few copies of the document, not one copy per replacement).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "editor/text_arena.h"

using namespace tdx;

namespace {

constexpr std::uint64_t BIG = 100ull << 20;
constexpr int KEYSTROKES = 1000000;
constexpr int REPLACEMENTS = 1000000;

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A store whose file 1 holds `size` bytes and whose file 2 holds a little text.
bool make_store(TextStore& s, std::uint64_t size) {
    if (!s.init(DEFAULT_ARENA_SIZE)) return false;
    s.set_up_documents("/", 3);
    s.relocate_file2();
    s.current_doc = 2;
    const char two[] = "file two";
    s.insert_block({reinterpret_cast<const std::uint8_t*>(two), sizeof two - 1});
    s.current_doc = 1;
    s.share_used_top();
    std::vector<std::uint8_t> text(size);
    for (std::uint64_t i = 0; i < size; ++i) text[i] = i % 61 == 60 ? '\n' : static_cast<std::uint8_t>('a' + i % 26);
    return s.insert_block(text);
}

struct Typing {
    double insert_s;
    double delete_s;
};

// Types at the middle of the text, then deletes what was typed.
Typing time_typing(TextStore& s) {
    Document& d = s.doc();
    d.cursor = d.text_start + (d.text_end - d.text_start) / 2;
    s.insert_byte('w');  // brings the gap to the edit point once
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < KEYSTROKES; ++i) s.insert_byte(static_cast<std::uint8_t>('a' + i % 26));
    const double ins = seconds_since(t0);
    t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < KEYSTROKES; ++i) s.delete_byte_before_cursor();
    return {ins, seconds_since(t0)};
}

}  // namespace

int main() {
    TextStore empty;
    TextStore big;
    if (!make_store(empty, 0) || !make_store(big, BIG)) {
        std::fprintf(stderr, "cannot reserve the arenas\n");
        return 1;
    }

    const Typing e = time_typing(empty);
    const Typing b = time_typing(big);
    std::printf("typing %d bytes at one place: empty %.1f ms, 100 MB %.1f ms, ratio %.2f\n", KEYSTROKES,
                e.insert_s * 1e3, b.insert_s * 1e3, b.insert_s / e.insert_s);
    std::printf("deleting %d bytes at one place: empty %.1f ms, 100 MB %.1f ms, ratio %.2f\n", KEYSTROKES,
                e.delete_s * 1e3, b.delete_s * 1e3, b.delete_s / e.delete_s);

    // One copy of the document, the unit the replacement run is measured in.
    std::vector<std::uint8_t> from(BIG, 'x');
    std::vector<std::uint8_t> to(BIG);
    std::memset(to.data(), 0, BIG);  // its pages faulted in before timing
    auto t0 = std::chrono::steady_clock::now();
    std::memcpy(to.data(), from.data(), BIG);
    const double copy_s = seconds_since(t0);

    // Change All: every 100 bytes, two bytes become three or one, alternately.
    Document& d = big.doc();
    const std::uint8_t with[3] = {'X', 'Y', 'Z'};
    TextPos at = d.text_start;
    t0 = std::chrono::steady_clock::now();
    int done = 0;
    for (; done < REPLACEMENTS && at + 2 < d.text_end; ++done, at += 100) {
        if (done % 2 == 0) {
            big.open_gap(at, 1);
            big.arena.write(at, with, 3);
        } else {
            big.remove_range(at, at);
            big.arena.write(at, with, 1);
        }
    }
    const double change_s = seconds_since(t0);
    std::printf("%d forward replacements in 100 MB: %.1f ms = %.1f copies of the document (%.0f ns each)\n", done,
                change_s * 1e3, change_s / copy_s, change_s / done * 1e9);
    const std::string problems = big.check_invariants();
    if (!problems.empty()) {
        std::fprintf(stderr, "store broken: %s\n", problems.c_str());
        return 1;
    }
    return to[BIG / 2] == 'x' ? 0 : 1;
}
