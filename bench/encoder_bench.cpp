// The terminal output encoder alone: the frames an editing window makes (a
// letter typed at a row's start, Down with the window scrolling by a row,
// PgDn to a new window), each encoded many times from a screen laid out as
// the editor's is (menu bar, a framed window of text rows with a scroll
// bar, the status line). Prints the time and the bytes per frame; under
// `valgrind --tool=callgrind --toggle-collect='tdx::TerminalOutput::render*'`
// with one kind named (`encoder_bench pgdn`) the instructions per frame are
// the total over the frame count printed. The typed letter is the frame of a
// letter typed at a row's start (the row shifted, Size and the column).
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/terminal_output.h"

using namespace tdx;

namespace {

constexpr int ROWS = 25, TEXT_TOP = 1, TEXT_BOTTOM = 23;
constexpr std::uint8_t TEXT = 0x07, FRAME = 0x70;

// Lines of words as the keystroke benchmark's files hold them.
std::vector<std::string> make_lines(int n) {
    const char* words[] = {"alpha", "beta", "gamma", "delta", "editor", "window", "row", "text", "line",
                           "break", "cursor", "screen", "memory", "status", "column", "page", "a", "of", "the"};
    std::mt19937 rng(7);
    std::vector<std::string> lines;
    for (int i = 0; i < n; ++i) {
        std::string line;
        const std::size_t target = 40 + rng() % 37;
        while (line.size() < target) {
            if (!line.empty()) line += ' ';
            line += words[rng() % std::size(words)];
        }
        if (line.size() > 77) line.resize(77);
        lines.push_back(line);
    }
    return lines;
}

// The window showing lines [top, top + 23), the cursor cell lit at (row, col),
// `size` in the status line.
void lay_out(TextMemory& t, const std::vector<std::string>& lines, std::size_t top, int cursor_row, int cursor_col,
             long size) {
    for (int c = 0; c < SCREEN_COLS; ++c) t.at(0, c) = Cell{' ', FRAME};
    for (int r = TEXT_TOP; r <= TEXT_BOTTOM; ++r) {
        const std::string& line = lines[(top + std::size_t(r - TEXT_TOP)) % lines.size()];
        t.at(r, 0) = Cell{' ', FRAME};
        for (int c = 1; c < 79; ++c) {
            const std::size_t i = std::size_t(c - 1);
            t.at(r, c) = Cell{i < line.size() ? std::uint8_t(line[i]) : std::uint8_t(' '), TEXT};
        }
        t.at(r, 79) = Cell{r == TEXT_TOP ? std::uint8_t(0x18) : r == TEXT_BOTTOM ? std::uint8_t(0x19) : std::uint8_t(0xB0), FRAME};
    }
    const int thumb = TEXT_TOP + 1 + int(top / 7 % 21);
    t.at(thumb, 79).ch = 0xDB;
    t.at(cursor_row, cursor_col).attr = FRAME;
    const std::string status = "(1) text10mb.txt      Size:" + std::to_string(size) + " Free:500M   Ins    1";
    for (int c = 0; c < SCREEN_COLS; ++c)
        t.at(24, c) = Cell{c < int(status.size()) ? std::uint8_t(status[std::size_t(c)]) : std::uint8_t(' '), FRAME};
}

using Clock = std::chrono::steady_clock;

}  // namespace

int main(int argc, char** argv) {
    // Only the frames named on the command line (typed, down, pgdn), or all.
    auto wanted = [&](const char* name) {
        if (argc < 2) return true;
        for (int i = 1; i < argc; ++i)
            if (std::string(argv[i]) == name) return true;
        return false;
    };
    std::vector<std::string> lines = make_lines(5000);
    struct Result {
        const char* what;
        int frames;
        double ns;
        std::size_t bytes;
    };
    std::vector<Result> results;
    auto run = [&](const char* what, int frames, auto&& step) {
        if (!wanted(what)) return;
        TerminalOutput enc(OutputOptions{ColorMode::Palette256, 437, false});
        enc.set_terminal_size(80, ROWS);
        TextMemory t;
        lay_out(t, lines, 0, 1, 1, 10000000);
        enc.render(t, ROWS, 99, 0);
        std::size_t bytes = 0;
        const auto start = Clock::now();
        for (int i = 0; i < frames; ++i) {
            step(t, i);
            bytes += enc.render(t, ROWS, 99, 0).size();
        }
        const double ns = double(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count());
        results.push_back({what, frames, ns / frames, bytes / std::size_t(frames)});
    };
    // A letter typed at the start of the first text row, again and again.
    run("typed", 20000, [&](TextMemory& t, int i) {
        lines[0].insert(0, 1, char('a' + i % 26));
        if (lines[0].size() > 70) lines[0].resize(40);
        lay_out(t, lines, 0, 1, 2 + i % 2, 10000001 + i);
    });
    // Down on the window's last row: the window scrolls by one row.
    run("down", 20000, [&](TextMemory& t, int i) { lay_out(t, lines, std::size_t(1 + i), 23, 5, 10000000); });
    // PgDn: a new window.
    run("pgdn", 5000, [&](TextMemory& t, int i) { lay_out(t, lines, std::size_t(22 * (1 + i)), 23, 5, 10000000); });
    for (const Result& r : results)
        std::printf("%-16s %6d frames  %8.0f ns a frame  %5zu bytes a frame\n", r.what, r.frames, r.ns, r.bytes);
    return 0;
}
