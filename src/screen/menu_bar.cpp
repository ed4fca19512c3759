// The menu bar's titles and version, drawn idle or active.
#include "screen/menu_bar.h"

#include <algorithm>
#include <utility>

#include "editor/editor.h"
#include "screen/window.h"

namespace tdx {

const std::string_view VERSION_TEXT = "Tandrix Editor 3.5a";
constexpr int VERSION_COL = 58;     // 0xB3, a blank, the version, a blank: columns 58-79

const std::array<std::string_view, MENU_COUNT> MENU_TITLES = {"_File", "_Edit", "_Search",
                                                             "_Print", "_Utility", "_Help"};

const std::array<TitleColumns, MENU_COUNT> MENU_TITLE_COLUMNS = {
    TitleColumns{1, 6}, TitleColumns{7, 12}, TitleColumns{13, 20},
    TitleColumns{21, 27}, TitleColumns{28, 36}, TitleColumns{52, 57},
};

namespace {

std::uint8_t byte(int v) {
    return static_cast<std::uint8_t>(v);
}

// The bar in its idle or active form.
void draw_bar(Editor& ed, bool active) {
    MenuState& m = ed.menu;
    const int row = menu_bar_row(ed);
    const ColorRole base = active ? ColorRole::Box : ColorRole::Status;
    // The idle bar in the text grid is all titles in the status colour: once
    // drawn, its cells stand for it until that colour changes.
    const bool cacheable = !active && text_grid_row(ed, row);
    const std::uint8_t attr = role_attribute(ed, base);
    ed.platform.hide_pointer();
    if (cacheable && m.idle_bar_attr == attr) {
        put_row_cells(ed, row, m.idle_bar);
        ed.platform.show_pointer();
        return;
    }
    // The blanks between the titles are filled in as the titles go, so that
    // no cell is written twice (the bar is redrawn with every status refresh).
    int undrawn = 0;  // the first column not yet drawn
    for (int n = 1; n <= MENU_COUNT; ++n) {
        const TitleColumns span = MENU_TITLE_COLUMNS[static_cast<std::size_t>(n - 1)];
        const bool highlighted = active && n == m.menu_index;
        const ColorRole role = highlighted ? ColorRole::Selected : base;
        std::optional<ColorRole> hot;
        if (active && m.menu_item == 0) hot = highlighted ? ColorRole::HotSelected : ColorRole::HotLetter;
        fill_row(ed, row, undrawn, span.first - 1, base);
        put_cell(ed, ScreenPos{byte(row), byte(span.first)}, ' ', role);
        const int end = write_label(ed, ScreenPos{byte(row), byte(span.first + 1)},
                                    MENU_TITLES[static_cast<std::size_t>(n - 1)], role, hot);
        put_cell(ed, ScreenPos{byte(row), byte(end)}, ' ', role);
        undrawn = end + 1;
    }
    fill_row(ed, row, undrawn, VERSION_COL - 1, base);
    put_cell(ed, ScreenPos{byte(row), byte(VERSION_COL)}, 0xB3, base);
    put_cell(ed, ScreenPos{byte(row), byte(VERSION_COL + 1)}, ' ', base);
    const int end = write_label(ed, ScreenPos{byte(row), byte(VERSION_COL + 2)}, VERSION_TEXT, base, std::nullopt);
    put_cell(ed, ScreenPos{byte(row), byte(end)}, ' ', base);
    fill_row(ed, row, end + 1, 79, base);
    if (cacheable) {
        std::copy_n(&std::as_const(ed.platform.text).at(row, 0), SCREEN_COLS, m.idle_bar.begin());
        m.idle_bar_attr = attr;
    }
    ed.platform.show_pointer();
}

}  // namespace

int write_label(Editor& ed, ScreenPos pos, std::string_view label, ColorRole role,
                std::optional<ColorRole> hot) {
    bool next_is_hot = false;
    // Runs of the label's plain letters go out at once; a hot letter alone.
    std::size_t run = 0;
    ScreenPos run_pos = pos;
    char letters[SCREEN_COLS];
    auto flush = [&] {
        if (run > 0) put_cells(ed, run_pos, std::string_view(letters, run), role);
        run = 0;
    };
    for (char c : label) {
        if (c == '_' && !next_is_hot) {
            next_is_hot = true;
            continue;
        }
        if (next_is_hot && hot) {
            flush();
            put_cell(ed, pos, static_cast<std::uint8_t>(c), *hot);
        } else {
            if (run == 0) run_pos = pos;
            if (run == sizeof letters || pos.col == 0) flush(), run_pos = pos;  // (a column that wrapped round)
            letters[run++] = c;
        }
        ++pos.col;
        next_is_hot = false;
    }
    flush();
    return pos.col;
}

void fill_row(Editor& ed, int row, int from, int to, ColorRole role) {
    if (from <= to) put_cell_n(ed, ScreenPos{byte(row), byte(from)}, ' ', to - from + 1, role);
}

void draw_menu_bar(Editor& ed) {
    draw_bar(ed, false);
}

void draw_active_menu_bar(Editor& ed) {
    draw_bar(ed, true);
}

int menu_bar_row(const Editor& ed) {
    if (!ed.window.split_screen || ed.text.current_doc != 2) return 0;
    return LAYOUT_ROWS[static_cast<std::size_t>(ed.screen.screen_layout)].divider_row;
}

int menu_title_at(int col) {
    for (int i = 0; i < MENU_COUNT; ++i)
        if (col >= MENU_TITLE_COLUMNS[i].first && col <= MENU_TITLE_COLUMNS[i].last) return i + 1;
    return 0;
}

}  // namespace tdx
