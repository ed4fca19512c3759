// Count Words: the size of the file as saving would write it, its words, the
// clipboard's bytes and the free bytes, in a box that widens for long numbers.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "screen/screen_output.h"
#include "editor/editor.h"
#include "ui/keyboard.h"
#include "editor/loop.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "utils/utils.h"

namespace tdx {

namespace {

constexpr std::string_view TITLE = "Count Words";
constexpr std::array<std::string_view, 4> LABELS = {"     Size: ", "    Words: ", "Clipboard: ", "     Free: "};
// The box at its narrowest: columns 28 to 48, rows 2 to 9, the rule on row 7.
constexpr int NARROW_LEFT = 28;
constexpr int NARROW_RIGHT = 48;
constexpr int CENTRE = (NARROW_LEFT + NARROW_RIGHT) / 2;

}  // namespace

void WordCounter::add(std::span<const std::uint8_t> bytes) {
    // A word starts wherever a word byte follows a separator; counting the
    // starts keeps the loop free of branches on the data.
    bool in = in_word;
    std::uint64_t starts = 0;
    for (const std::uint8_t b : bytes) {
        const bool word_byte = b > 0x20;
        starts += static_cast<std::uint64_t>(word_byte & !in);
        in = word_byte;
    }
    words += starts;
    in_word = in;
}

std::uint64_t count_words(const TextArena& arena, TextPos first, TextPos end) {
    WordCounter counter;
    if (end > first)
        arena.for_each_span(first, end, [&](const std::uint8_t* data, std::size_t n) { counter.add({data, n}); });
    return counter.words;
}

WordCountFigures word_count_figures(const Editor& ed) {
    const TextStore& t = ed.text;
    const Document& d = t.doc();
    WordCountFigures f;
    f.size = d.text_end - d.text_start + (saves_end_marker(d) ? 1 : 0);
    f.words = count_words(t.arena, d.text_start, d.text_end);
    f.clipboard = t.clipboard_size();
    f.free = t.free_bytes();
    return f;
}

Next cmd_count_words(Editor& ed) {
    const WordCountFigures f = word_count_figures(ed);
    const std::array<std::string, 4> numbers = {std::to_string(f.size), std::to_string(f.words),
                                                std::to_string(f.clipboard), std::to_string(f.free)};
    std::size_t widest = 0;
    for (const std::string& n : numbers) widest = std::max(widest, n.size());
    // The text starts two columns inside the left edge and keeps one blank
    // column before the right edge; the box grows evenly on both sides when the
    // exact numbers need more room than its usual width.
    const int text_width = int(LABELS[0].size() + widest);
    const int half = std::max((NARROW_RIGHT - NARROW_LEFT) / 2, (text_width + 4) / 2);
    const int left = CENTRE - half;
    const int right = CENTRE + half;
    const BoxSpec box_spec{std::uint8_t(left + 1), std::uint8_t(right - left - 2), 7, 5};
    open_titled_box(ed, TITLE, box_spec, ColorRole::Box);
    draw_ok_line(ed, ColorRole::Selected);
    ed.screen.current_role = ColorRole::Box;
    const int top = ed.screen.box.box_top;
    for (std::size_t i = 0; i < LABELS.size(); ++i)
        put_string_at(ed, ScreenPos{std::uint8_t(top + 1 + int(i)), std::uint8_t(left + 2)},
                      std::string(LABELS[i]) + numbers[i]);
    read_key_or_mouse(ed);
    return Next::RefreshAndLoop;
}

}  // namespace tdx
