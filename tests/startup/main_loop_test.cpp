// Dispatch rules of the main loop, driven through the real loop on the headless
// platform with scripted keys and a virtual clock.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/keys.h"
#include "support/editor_harness.h"

namespace tdx {
namespace {

using test::EditorHarness;

using namespace test::keys;

const std::string ABOUT = "Tandrix Editor 3.5a";

// The keys the loop dispatches itself: typed text, then keys (with the Shift
// and Ctrl flags held, and the select mode expected after the key where given),
// then more typed text; the document, the cursor and the clipboard after.
TEST(MainLoop, DispatchOfEditingKeys) {
    struct Press {
        KeyEvent key;
        std::uint8_t flags = 0;
        std::optional<bool> select_mode = std::nullopt;
    };
    struct Case {
        const char* name;
        std::string typed;
        std::vector<Press> presses;
        std::string typed_after;
        std::string text;
        std::optional<std::size_t> cursor;      // offset in the text
        std::optional<std::string> clipboard;
    };
    const Case cases[] = {
        {"Enter inserts a line break, Ctrl+M toggles select mode", "ab",
         {{ENTER}, {CTRL_M, 0, true}, {CTRL_M, 0, false}}, "", "ab\r\n", std::nullopt, std::nullopt},
        {"Ctrl+Enter stores a form feed, Ctrl+J nothing", "x", {{CTRL_ENTER}, {CTRL_J}}, "y", "x\x0Cy",
         std::nullopt, std::nullopt},
        {"F2 and Ctrl+Del do nothing", "abc", {{HOME}, {F2}, {CTRL_DEL, shift::CTRL}}, "", "abc", 0u,
         std::nullopt},
        {"Del deletes, Ctrl+Shift+Ins copies, Shift+Del cuts", "abcd",
         {{HOME},
          {DEL},                                        // bcd
          {CTRL_INS, shift::CTRL | shift::LEFT_SHIFT},  // copies "b"
          {DEL, shift::LEFT_SHIFT}},                    // cuts "b": cd
         "", "cd", std::nullopt, "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorHarness h;
        h.platform().type(c.typed);
        for (const Press& press : c.presses) {
            h.platform().key(press.key, press.flags);
            if (press.select_mode)
                h.platform().check([&h, want = *press.select_mode] {
                    EXPECT_EQ(h.editor().selection.select_mode, want);
                });
        }
        h.platform().type(c.typed_after);
        EXPECT_FALSE(h.start_and_run());
        EXPECT_EQ(h.text(), c.text);
        if (c.cursor) {
            EXPECT_EQ(h.editor().doc().cursor - h.editor().doc().text_start, *c.cursor);
        }
        if (c.clipboard) {
            EXPECT_EQ(h.editor().text.clipboard_text(), *c.clipboard);
        }
    }
}

// A check queued where the editor never waits again (after Ctrl+X ended it)
// would pass without looking at anything: the harness fails the test.
TEST(MainLoop, ACheckThatNeverRunsFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(
        {
            EditorHarness h;
            h.platform().key(CTRL_X);
            h.platform().check([] {});
            h.start_and_run();
        },
        "a scripted check never ran");
}

TEST(MainLoop, RepeatFilterCollapsesQueuedDownKeys) {
    EditorHarness h;
    h.write_file("lines.txt", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n");
    h.platform().keys_together({DOWN, DOWN, DOWN, DOWN, DOWN});
    h.start_and_run({"lines.txt"});
    // The first Down moves, the queued repeats collapse into one more move.
    EXPECT_EQ(h.editor().window.cursor_cell.row, 3);
}

TEST(MainLoop, CursorBlinksWithAPeriodOfEightTicks) {
    EditorHarness h;
    HeadlessPlatform& p = h.platform();
    const int row = 1, col = 1;  // the empty document's end mark
    std::uint8_t lit = 0, dark = 0;
    p.check([&] { lit = h.attr(row, col); });
    p.advance(4);
    p.check([&] { dark = h.attr(row, col); });
    p.advance(4);
    p.check([&] { EXPECT_EQ(h.attr(row, col), lit); });
    h.start_and_run();
    EXPECT_NE(lit, dark);
    EXPECT_EQ(lit, 0x70);   // the highlight role in the default scheme
    EXPECT_EQ(dark, 0x07);  // plain text
}

// The idle editor sleeps until the blink's next visible step. A key typed at
// each of the eight ticks of a blink period: the cursor cell at every wake-up
// matches a run woken at every tick, and it wakes only where that run's cell
// changes (the step that redraws the lit cursor unchanged is slept through).
TEST(MainLoop, IdleWakeUpsAreTheBlinkStepsThatShow) {
    constexpr int WINDOW = 40;
    struct Shown {
        std::uint32_t tick;
        std::uint8_t attr;
    };
    const auto run = [](int offset, bool every_tick) {
        EditorHarness h;
        HeadlessPlatform& p = h.platform();
        std::vector<Shown> shown;
        bool typed = false;
        p.on_present = [&] {
            if (typed) shown.push_back({p.ticks(), h.attr(1, 2)});
        };
        p.advance(offset);
        p.act([&] { typed = true; });
        p.type("x");
        if (every_tick)
            for (int i = 0; i < WINDOW; ++i) p.advance(1);
        else
            p.advance(WINDOW);
        h.start_and_run();
        return shown;
    };
    for (int offset = 0; offset < 8; ++offset) {
        SCOPED_TRACE("typed at tick " + std::to_string(offset));
        const std::vector<Shown> every = run(offset, true);
        const std::vector<Shown> woken = run(offset, false);
        ASSERT_FALSE(every.empty());
        const std::uint32_t key_tick = every.front().tick, end_tick = every.back().tick;
        ASSERT_EQ(end_tick, key_tick + WINDOW);
        std::vector<std::uint8_t> cell(WINDOW + 1);
        std::vector<std::uint32_t> changes;
        for (const Shown& s : every) cell[s.tick - key_tick] = s.attr;
        for (int t = 1; t <= WINDOW; ++t)
            if (cell[t] != cell[t - 1] && t < WINDOW) changes.push_back(key_tick + std::uint32_t(t));
        EXPECT_GE(changes.size(), 8u);  // the blink goes on
        std::vector<std::uint32_t> wakes;
        for (const Shown& s : woken) {
            ASSERT_GE(s.tick, key_tick);
            ASSERT_LE(s.tick, end_tick);
            if (s.tick == key_tick) continue;  // the key's own frames
            EXPECT_EQ(s.attr, cell[s.tick - key_tick]) << "at tick " << s.tick;
            if (s.tick != end_tick) wakes.push_back(s.tick);
        }
        EXPECT_EQ(wakes, changes);
    }
}

TEST(MainLoop, AltAloneEntersTheMenuMode) {
    EditorHarness h;
    HeadlessPlatform& p = h.platform();
    p.event(InputEvent::make_shift(shift::ALT));
    p.check([&] { EXPECT_EQ(h.row_text(24, 3, 3 + int(ABOUT.size()) - 1), ABOUT); });
    p.event(InputEvent::make_shift(0));
    h.start_and_run();
}

TEST(MainLoop, EscDoesNothingWhereAltAloneCanBeSeen) {
    EditorHarness h;
    HeadlessPlatform& p = h.platform();
    p.set_keyboard(KeyboardAbilities{true, true, true});
    p.key(ESC);
    p.check([&] { EXPECT_NE(h.row_text(24, 3, 3 + int(ABOUT.size()) - 1), ABOUT); });
    p.type("z");
    h.start_and_run();
    EXPECT_EQ(h.text(), "z");
}

TEST(MainLoop, EscEntersTheMenuModeWhereAltAloneCannotBeSeen) {
    EditorHarness h;
    HeadlessPlatform& p = h.platform();
    p.key(ESC);
    p.check([&] { EXPECT_EQ(h.row_text(24, 3, 3 + int(ABOUT.size()) - 1), ABOUT); });
    p.key(ESC);  // leaves the menu mode again
    p.type("z");
    h.start_and_run();
    EXPECT_EQ(h.text(), "z");
}

TEST(MainLoop, CtrlXExits) {
    EditorHarness h;
    h.platform().key(CTRL_X);
    EXPECT_TRUE(h.start_and_run());
}

TEST(MainLoop, VersionBoxNeedsTheRightShiftKeyAlone) {
    EditorHarness h;
    HeadlessPlatform& p = h.platform();
    p.set_keyboard(KeyboardAbilities{true, true, true});
    p.event(InputEvent::make_shift(shift::CTRL | shift::RIGHT_SHIFT));
    p.key({0x2F, 0x16}, shift::CTRL | shift::RIGHT_SHIFT);
    p.check([&] { EXPECT_EQ(h.row_text(4, 36, 42), "4.02r06"); });
    p.key(LEFT);
    h.start_and_run();
}

}  // namespace
}  // namespace tdx
