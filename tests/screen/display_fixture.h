// A scenario fixture for the split screen and the display modes: the shipped
// type font in the support directory, the keys of these commands, and readers
// of what the graphics screen shows.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/glyph_reader.h"
#include "support/editor_harness.h"
#include "support/keys.h"

namespace tdx::test {

constexpr KeyEvent CTRL_G{0x22, 0x07};
constexpr KeyEvent CTRL_L{0x26, 0x0C};
constexpr KeyEvent CTRL_T{0x14, 0x14};

inline std::vector<std::uint8_t> shipped_font() {
    std::ifstream in(std::string(TANDRIX_SOURCE_DIR) + "/data/TANDRIX.FON", std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// "line01\r\n" ... : `n` lines of 8 bytes each.
inline std::string numbered_lines(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += "line" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\r\n";
    return s;
}

struct DisplayScenario : EditorHarness {
    explicit DisplayScenario(bool with_font = true) {
        if (with_font) {
            const std::vector<std::uint8_t> font = shipped_font();
            write_file(support_dir() + "/TANDRIX.FON", std::string(font.begin(), font.end()));
            reader = GlyphReader(std::span<const std::uint8_t>(font.data(), 0x2800));
        }
    }
    void run(std::vector<std::string> args = {}) {
        start_and_run(std::move(args));
        EXPECT_TRUE(platform().script_done()) << "the editor stopped before the script's end";
    }
    // The characters of large row `row` from large column `first`, `n` of them
    // ('?' where a cell holds no glyph).
    std::string large_text(int row, int first, int n) const {
        std::string s;
        for (int c = first; c < first + n; ++c) {
            const auto g = reader.large_at(const_cast<DisplayScenario*>(this)->platform().graphics, row, c);
            s += g ? char(g->ch) : '?';
        }
        return s;
    }
    bool large_inverted(int row, int col) const {
        const auto g = reader.large_at(const_cast<DisplayScenario*>(this)->platform().graphics, row, col);
        return g && g->inverted;
    }
    // The same for small 8 x 8 cells of the graphics screen.
    std::string small_text(int row, int first, int n) const {
        std::string s;
        for (int c = first; c < first + n; ++c) {
            const auto g = reader.small_at(const_cast<DisplayScenario*>(this)->platform().graphics, row, c);
            s += g ? char(g->ch) : '?';
        }
        return s;
    }
    // The window columns of a text row that carry the cursor highlight.
    std::vector<int> lit(int row) {
        const std::uint8_t highlight = role_attribute(editor(), ColorRole::Highlight);
        std::vector<int> cols;
        for (int c = 1; c <= 78; ++c)
            if (attr(row, c) == highlight) cols.push_back(c - 1);
        return cols;
    }
    // Alt+U, then the item's hot letter.
    void utility_menu(char item) {
        platform().alt_key(KeyEvent{0x16, 0});
        platform().type(std::string(1, item));
    }
    void expect_on_screen(const std::string& text) {
        platform().check([this, text] { EXPECT_NE(screen().find(text), std::string::npos) << screen(); });
    }

    // A picture of the screen as it stands: into docs/ (the manual's pictures)
    // when UPDATE_SCREENSHOTS is 1, else into a temporary folder; either way it
    // must be written.
    void save_png_check(const std::string& name) {
        platform().check([this, name] {
            const char* update = std::getenv("UPDATE_SCREENSHOTS");
            const std::string path = update && std::string(update) == "1"
                                         ? std::string(TANDRIX_SOURCE_DIR) + "/docs/" + name
                                         : dir() + "/" + name;
            save_png(path);
            EXPECT_TRUE(std::filesystem::exists(path)) << path;
        });
    }

    GlyphReader reader;
};

}  // namespace tdx::test
