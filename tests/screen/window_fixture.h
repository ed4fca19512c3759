// A small editor over the headless platform for tests of the window: the text
// arena with both documents, the display set up, a text loaded into file 1 and
// its window drawn. Used by the screen and text tests of rows, drawing,
// cursor movement and editing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/headless_platform.h"
#include "screen/row_layout.h"
#include "screen/screen_output.h"
#include "screen/window_render.h"
#include "editor/editor.h"
#include "startup/commands.h"
#include "text/cursor_movement.h"

namespace tdx::test {

struct WindowFixture {
    HeadlessPlatform p;
    Editor ed{p};

    explicit WindowFixture(std::uint64_t arena_size = 1 << 20) {
        ed.text.init(arena_size);
        ed.text.set_up_documents("/", VIDEO_MODE_COLOR);
        install_commands(ed);
        init_display(ed);
        // The "Standard" scheme gives the text, highlight and status roles
        // attributes of their own, so roles can be told apart on the screen.
        ed.settings.display_color = 10;
    }

    // A scripted check that never ran would pass without looking at anything.
    ~WindowFixture() { EXPECT_EQ(p.checks_left(), 0u) << "a scripted check never ran"; }

    Document& doc() { return ed.doc(); }

    // Puts `text` into the current document, the cursor at its start, the
    // window at the top, drawn.
    void load(std::string_view text) {
        Document& d = ed.doc();
        d.cursor = d.text_start;
        ed.text.insert_block({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
        d.cursor = d.text_start;
        d.modified = false;
        reset_window_to_text_start(ed);
        redraw_window(ed);
        locate_cursor(ed);
    }

    // Moves the cursor to byte `offset` of the text and makes the window show it.
    void put_cursor(std::uint64_t offset) {
        ed.doc().cursor = ed.doc().text_start + offset;
        keep_cursor_visible(ed);
    }

    std::string text() { return ed.text.text_of(ed.text.current_doc); }
    std::uint64_t cursor_offset() { return ed.doc().cursor - ed.doc().text_start; }

    // The bytes of the cells [first_col, last_col] of a screen row.
    std::string cells(int row, int first_col = 1, int last_col = 78) const {
        std::string out;
        for (int c = first_col; c <= last_col; ++c) out += char(p.text.at(row, c).ch);
        return out;
    }
    // The text cells of a screen row with trailing blanks removed.
    std::string row_text(int row) const {
        std::string s = cells(row);
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
    // One letter per cell of a screen row: 'H' for the highlight role, '.' for the text role, '?' otherwise.
    std::string roles(int row, int first_col = 1, int last_col = 78) const {
        std::string out;
        for (int c = first_col; c <= last_col; ++c) {
            const std::uint8_t a = p.text.at(row, c).attr;
            out += a == role_attribute(ed, ColorRole::Highlight) ? 'H' : a == role_attribute(ed, ColorRole::Text) ? '.' : '?';
        }
        return out;
    }
    bool has_role(int row, int col, ColorRole role) const {
        return p.text.at(row, col).attr == role_attribute(ed, role);
    }
    ColorRole role_at(int row, int col) const {
        const std::uint8_t a = p.text.at(row, col).attr;
        for (int r = 0; r < 10; ++r)
            if (role_attribute(ed, ColorRole(r)) == a) return ColorRole(r);
        return ColorRole::Unused9;
    }

    // The window's visible text rows as the screen shows them.
    std::vector<std::string> window_rows() const {
        std::vector<std::string> out;
        const int n = text_rows(ed);
        const int first = window_screen_row(ed, 1);
        for (int r = 0; r < n; ++r) out.push_back(cells(first + r, 0, 79));
        return out;
    }
};

}  // namespace tdx::test
