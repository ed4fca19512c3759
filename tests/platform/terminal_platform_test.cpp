// The terminal platform's pieces that need no terminal: what the environment
// says about the terminal, the adapter it stands for, the BIOS clock, the
// reverse code page map, and a start that must fail without a terminal; the
// input queue and the text memory's glyph marks, which both platforms share.
#include "platform/terminal_platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <utility>

#include "platform/code_page.h"
#include "platform/headless_platform.h"

namespace tdx {
namespace {

TEST(TerminalTraits, FromTheEnvironment) {
    struct Case {
        const char* term;
        const char* colorterm;
        bool no_color;
        bool inside_tmux;
        ColorMode color;
        bool mouse;
        bool console;
        bool erase_in_colour;
    };
    const Case cases[] = {
        {"xterm-256color", "", false, false, ColorMode::Palette256, true, false, true},
        {"xterm-256color", "truecolor", false, false, ColorMode::TrueColor, true, false, true},
        {"xterm-kitty", "24bit", false, false, ColorMode::TrueColor, true, false, true},
        {"tmux-256color", "", false, true, ColorMode::Palette256, true, false, true},
        {"screen", "", false, false, ColorMode::Ansi16, true, false, false},  // GNU screen
        {"screen-256color", "", false, true, ColorMode::Palette256, true, false, true},  // tmux
        {"foot", "", false, false, ColorMode::Ansi16, true, false, true},
        {"linux", "", false, false, ColorMode::LinuxConsole, false, true, true},
        {"linux", "truecolor", false, false, ColorMode::LinuxConsole, false, true, true},
        {"xterm", "truecolor", true, false, ColorMode::Mono, true, false, true},  // NO_COLOR wins
        {"dumb", "", false, false, ColorMode::Mono, false, false, true},
        {"vt100", "", false, false, ColorMode::Mono, false, false, false},
        {"", "", false, false, ColorMode::Mono, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.term) + " / " + c.colorterm);
        const TerminalTraits t = terminal_traits(c.term, c.colorterm, c.no_color, c.inside_tmux);
        EXPECT_EQ(t.color, c.color);
        EXPECT_EQ(t.mouse, c.mouse);
        EXPECT_EQ(t.linux_console, c.console);
        EXPECT_EQ(t.erase_in_colour, c.erase_in_colour);
    }
}

// The kitty graphics query is not sent where a multiplexer would show its
// string as the pane's title, nor to the Linux console.
TEST(TerminalTraits, GraphicsQueryOnlyWhereNoMultiplexerTakesItForATitle) {
    EXPECT_TRUE(terminal_traits("xterm-kitty", "", false).graphics_query);
    EXPECT_TRUE(terminal_traits("foot", "", false).graphics_query);
    EXPECT_FALSE(terminal_traits("xterm-256color", "", false, true).graphics_query) << "inside tmux";
    EXPECT_FALSE(terminal_traits("tmux-256color", "", false).graphics_query);
    EXPECT_FALSE(terminal_traits("screen", "", false).graphics_query);
    EXPECT_FALSE(terminal_traits("linux", "", false).graphics_query);
}

// Alt+key as ESC and the key is asked for wherever modifyOtherKeys is, and
// under every TERM that knows private modes (TERM=linux inside xterm too);
// the stop sequence gives it back.
TEST(TerminalTraits, MetaSendsEscapeWhereverTermAllows) {
    for (const char* term : {"linux", "xterm", "xterm-256color", "vt100", "screen", "foot"}) {
        SCOPED_TRACE(term);
        const TerminalTraits t = terminal_traits(term, "", false);
        EXPECT_TRUE(t.meta_sends_escape);
        ProtocolModes m;
        m.linux_console = t.linux_console;
        m.meta_sends_escape = t.meta_sends_escape;
        EXPECT_NE(protocol_start_sequence(m).find("\x1b[?1036h"), std::string::npos);
        const std::string stop = protocol_stop_sequence(m);
        EXPECT_EQ(stop.rfind("\x1b[?1036l", 0), 0u) << "undone first, as it was set last";
        EXPECT_EQ(stop.substr(stop.size() - 8), "\x1b[?1049l");
    }
    for (const char* term : {"dumb", "", "vt52"}) EXPECT_FALSE(terminal_traits(term, "", false).meta_sends_escape);
    ProtocolModes dec;
    dec.dec_graphics = true;
    EXPECT_NE(protocol_start_sequence(dec).find("\x1b)0"), std::string::npos);
    EXPECT_NE(protocol_stop_sequence(dec).find("\x0f\x1b)B"), std::string::npos);
    ProtocolModes plain;
    EXPECT_EQ(protocol_start_sequence(plain).find("1036"), std::string::npos);
    EXPECT_EQ(protocol_stop_sequence(plain).find("1036"), std::string::npos);
}

// The codeset of the locale decides how the screen is drawn and keys are read.
TEST(TerminalCharset, FromTheLocalesCodeset) {
    EXPECT_TRUE(terminal_charset("UTF-8").utf8);
    EXPECT_TRUE(terminal_charset("utf8").utf8);
    const TerminalCharset latin1 = terminal_charset("ISO-8859-1");
    EXPECT_FALSE(latin1.utf8);
    EXPECT_EQ(latin1.high[0xE9 - 0x80], U'\u00E9');
    EXPECT_EQ(latin1.high[0x85 - 0x80], 0u) << "C1 controls are no characters";
    const TerminalCharset ascii = terminal_charset("ANSI_X3.4-1968");
    EXPECT_FALSE(ascii.utf8);
    for (char32_t c : ascii.high) EXPECT_EQ(c, 0u);
    EXPECT_FALSE(terminal_charset("no-such-codeset").utf8);

    struct Case {
        std::uint8_t byte;
        NarrowGlyph latin1, ascii;
    };
    const Case cases[] = {
        {'A', {'A', false}, {'A', false}},
        {0x00, {' ', false}, {' ', false}},
        {0xC9, {'l', true}, {'l', true}},    // double corner: a single one
        {0xCD, {'q', true}, {'q', true}},
        {0xB3, {'x', true}, {'x', true}},
        {0xB0, {'a', true}, {'a', true}},    // shades and blocks: the checkerboard
        {0xDB, {'a', true}, {'a', true}},
        {0x82, {0xE9, false}, {'e', false}},  // e acute: the codeset's own, else plain
        {0x9C, {0xA3, false}, {'}', true}},   // the pound sign
        {0x1B, {'<', false}, {'<', false}},   // arrows in ASCII
        {0xF8, {0xB0, false}, {'f', true}},   // the degree sign
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.byte));
        const NarrowGlyph l = narrow_glyph(c.byte, 437, latin1);
        const NarrowGlyph a = narrow_glyph(c.byte, 437, ascii);
        EXPECT_EQ(l.byte, c.latin1.byte);
        EXPECT_EQ(l.dec, c.latin1.dec);
        EXPECT_EQ(a.byte, c.ascii.byte);
        EXPECT_EQ(a.dec, c.ascii.dec);
    }

    // The environment's locale: LANG=C is not UTF-8.
    const char* old_all = std::getenv("LC_ALL");
    const std::string saved = old_all ? old_all : "";
    ::setenv("LC_ALL", "C", 1);
    EXPECT_FALSE(terminal_charset(locale_codeset()).utf8) << locale_codeset();
    // A locale that is not installed: the codeset its name gives.
    ::setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
    EXPECT_EQ(locale_codeset(), "UTF-8");
    ::setenv("LC_ALL", "xx_NOWHERE.ISO-8859-1@euro", 1);
    EXPECT_EQ(locale_codeset(), "ISO-8859-1");
    if (old_all) ::setenv("LC_ALL", saved.c_str(), 1);
    else ::unsetenv("LC_ALL");
}

TEST(TerminalTraits, AdapterFollowsTheRows) {
    EXPECT_EQ(adapter_for_terminal(24, false), AdapterClass::Cga);
    EXPECT_EQ(adapter_for_terminal(42, false), AdapterClass::Cga);
    EXPECT_EQ(adapter_for_terminal(43, false), AdapterClass::Ega);
    EXPECT_EQ(adapter_for_terminal(49, false), AdapterClass::Ega);
    EXPECT_EQ(adapter_for_terminal(50, false), AdapterClass::Vga);
    EXPECT_EQ(adapter_for_terminal(60, true), AdapterClass::Mono);
}

TEST(TerminalClock, TicksAre65536Over1193182Seconds) {
    EXPECT_EQ(ticks_in_ns(0), 0u);
    EXPECT_EQ(ticks_in_ns(1'000'000'000), 18u);             // 18.2 a second
    EXPECT_EQ(ticks_in_ns(3600'000'000'000LL), 65543u);     // an hour, with no drift
    EXPECT_EQ(ticks_in_ns(86400'000'000'000LL), 1573042u);  // past midnight: no wrap at 0x1800B0
    // Against the exact quotient in 128 bits, from nanoseconds to centuries of clock.
    std::uint64_t ns = 1;
    for (int i = 0; i < 20000; ++i, ns = ns * 6364136223846793005ull + 1442695040888963407ull) {
        const std::int64_t t = std::int64_t((ns >> 1) >> (i % 63));
        SCOPED_TRACE(t);
        ASSERT_EQ(ticks_in_ns(t),
                  std::uint32_t(static_cast<unsigned __int128>(t) * 1193182u / (65536ull * 1000000000ull)));
        const std::uint64_t tick = (ns >> 1) >> (29 + i % 34);  // up to 2^34 ticks (a tick count and a wait ahead)
        const unsigned __int128 num = static_cast<unsigned __int128>(tick) * 65536ull * 1000000000ull;
        ASSERT_EQ(tick_start_ns(tick), std::int64_t((num + 1193182u - 1) / 1193182u)) << "tick " << tick;
    }
    for (std::uint64_t tick : {1ull, 2ull, 17ull, 18ull, 65543ull, 1'000'000'000ull}) {
        SCOPED_TRACE(tick);
        const std::int64_t start = tick_start_ns(tick);
        EXPECT_EQ(ticks_in_ns(start), std::uint32_t(tick));
        EXPECT_EQ(ticks_in_ns(start - 1), std::uint32_t(tick - 1));
    }
}

// The input queue reuses one buffer and drops taken events from its front:
// events come out in the order they went in through both.
TEST(InputQueue, KeepsArrivalOrderAcrossReuseAndCompaction) {
    InputQueue q;
    int pushed = 0, popped = 0;
    auto push = [&](int n) {
        for (int i = 0; i < n; ++i, ++pushed)
            q.push_back(InputEvent::make_paste(std::string(40, 'a') + std::to_string(pushed)));
    };
    auto pop = [&](int n) {
        for (int i = 0; i < n; ++i, ++popped) {
            ASSERT_FALSE(q.empty());
            ASSERT_EQ(q.front().text, std::string(40, 'a') + std::to_string(popped));
            q.pop_front();
        }
    };
    push(100);
    pop(70);
    push(50);  // the 70 taken ones are dropped here
    pop(30);
    std::vector<std::string> left;
    for (const InputEvent& e : q) left.push_back(e.text);
    ASSERT_EQ(left.size(), 50u);
    EXPECT_EQ(left.front(), std::string(40, 'a') + "100");
    pop(50);
    EXPECT_TRUE(q.empty());
    push(3);  // empty again: the buffer starts over
    pop(3);
    EXPECT_TRUE(q.empty());
}

// A row without the glyph mark holds no glyphs, however rows are scrolled:
// the encoder and the row drawing trust the mark and look no further.
TEST(TextMemory, RowsWithoutTheGlyphMarkHoldNoGlyphs) {
    HeadlessPlatform p;
    p.set_video_mode(VIDEO_MODE_COLOR);
    TextMemory& t = p.text;
    auto check_marks = [&] {
        for (int r = 0; r < MAX_SCREEN_ROWS; ++r) {
            if (t.may_hold_glyphs(r)) continue;
            for (int c = 0; c < SCREEN_COLS; ++c)
                ASSERT_EQ(std::as_const(t).glyph(r, c), CellGlyph{}) << "row " << r << " col " << c;
        }
    };
    for (int r = 0; r < MAX_SCREEN_ROWS; ++r) EXPECT_FALSE(t.may_hold_glyphs(r));
    t.glyph(2, 5) = CellGlyph{U'é', {}};
    EXPECT_TRUE(t.may_hold_glyphs(2));
    p.scroll_rect(0, 0, 10, 79, -1, 0x07);  // down: row 2's glyph to row 3
    check_marks();
    EXPECT_EQ(std::as_const(t).glyph(3, 5).cp, U'é');
    EXPECT_EQ(std::as_const(t).glyph(2, 5).cp, 0u);
    p.scroll_rect(0, 0, 10, 79, 3, 0x07);  // up three: to row 0; rows 8-10 blanked
    check_marks();
    EXPECT_EQ(std::as_const(t).glyph(0, 5).cp, U'é');
    p.scroll_rect(0, 0, 10, 79, 0, 0x07);  // all blank
    check_marks();
    EXPECT_EQ(std::as_const(t).glyph(0, 5).cp, 0u);
    t.glyph(4, 0) = CellGlyph{U'→', {}};
    t.fill(4, 0, Cell{'x', 0x07}, 1);  // a code-page cell over it
    check_marks();
    EXPECT_EQ(std::as_const(t).glyph(4, 0).cp, 0u);
    p.set_video_mode(VIDEO_MODE_COLOR);
    for (int r = 0; r < MAX_SCREEN_ROWS; ++r) EXPECT_FALSE(t.may_hold_glyphs(r));
}

TEST(CodePage, ReverseMapRoundTripsEveryGlyph) {
    for (int cp : {437, 850}) {
        for (int b = 0x01; b < 0x100; ++b) {
            SCOPED_TRACE(cp * 1000 + b);
            // 850 shows 0x14 and 0x15 with the glyphs of its 0xF4 and 0xF5: those win.
            const int expected = cp == 850 && (b == 0x14 || b == 0x15) ? b + 0xE0 : b;
            EXPECT_EQ(unicode_to_code_page(code_page_to_unicode(std::uint8_t(b), cp), cp), expected);
        }
        EXPECT_EQ(unicode_to_code_page(U' ', cp), 0x20) << "never the blank of 0x00";
        EXPECT_EQ(unicode_to_code_page(U'\u20AC', cp), -1) << "the euro sign is in neither";
        EXPECT_EQ(unicode_to_code_page(U'\u25C6', cp), 0x04) << "shared alternate";
        EXPECT_EQ(unicode_to_code_page(U'\uFFFD', cp), 0xFE);
    }
    EXPECT_EQ(unicode_to_code_page(U'\u03B2', 437), 0xE1) << "beta for the sharp s";
    EXPECT_EQ(unicode_to_code_page(U'\u2126', 437), 0xEA) << "the ohm sign for omega";
    EXPECT_EQ(unicode_to_code_page(U'\u00D8', 437), 0xE8);
    EXPECT_EQ(unicode_to_code_page(U'\u00D8', 850), 0x9D) << "850 has the letter itself";
    EXPECT_EQ(unicode_to_code_page(U'\u03B2', 850), -1) << "the 437 alternates do not hold for 850";
}

TEST(TerminalPlatform, StartFailsWithoutATerminal) {
    // Standard input from /dev/null for the call (restored after it).
    const int saved = ::dup(0);
    ASSERT_GE(saved, 0);
    const int null = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(null, 0);
    ::dup2(null, 0);
    std::string error;
    auto platform = make_terminal_platform(error);
    ::dup2(saved, 0);
    ::close(saved);
    ::close(null);
    EXPECT_EQ(platform, nullptr);
    EXPECT_EQ(error, "standard input is not a terminal");
}

}  // namespace
}  // namespace tdx
