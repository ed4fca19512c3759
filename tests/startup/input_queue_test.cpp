// The main loop never stops answering, whatever the terminal sends: terminal
// bytes go through the real decoder into the headless platform's queue and the
// real main loop takes them. A loop that spins without taking its input makes
// the headless platform throw InputStalled, so such a fault fails the test
// instead of hanging it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/vt_decoder.h"
#include "support/editor_harness.h"
#include "support/keys.h"

namespace tdx {
namespace {

using test::EditorHarness;
using namespace test::keys;

// Feeds terminal bytes through a decoder; the events arrive as one step (one read).
class Terminal {
public:
    Terminal(HeadlessPlatform& p, DecoderConfig config = {}) : p_(p), d_(config) {}
    void send(std::string_view bytes, bool let_time_pass = true) {
        std::vector<InputEvent> out;
        now_ += 5;
        d_.feed(bytes, now_, out);
        if (let_time_pass) {
            now_ += 10000;  // a lone ESC becomes Esc, an unfinished sequence ends
            d_.advance(now_, out);
        }
        if (!out.empty()) p_.events_together(std::move(out));
    }

private:
    HeadlessPlatform& p_;
    VtDecoder d_;
    std::int64_t now_ = 1000;
};

DecoderConfig kitty() {
    DecoderConfig c;
    c.kitty_keyboard = true;
    return c;
}

// A left-button press that is never released (or whose release comes after
// the keys), then keys: the keys are typed, a late release changes nothing,
// and Ctrl+X still ends the editor.
TEST(InputQueue, APressWithoutItsReleaseNeverHoldsUpTheKeys) {
    struct Case {
        const char* what;
        std::string press;
    };
    const Case cases[] = {
        {"in the text", "\x1b[<0;10;10M"},
        {"on the scroll bar", "\x1b[<0;80;10M"},
        {"on the status row", "\x1b[<0;40;25M"},
        {"far outside the screen", "\x1b[<0;300;300M"},
        {"at zero", "\x1b[<0;0;0M"},
        {"without parameters", "\x1b[<M"},
        {"an X10 report", std::string("\x1b[M") + char(32) + char(33 + 9) + char(33 + 9)},
        {"an X10 report outside", std::string("\x1b[M") + char(32) + char(255) + char(255)},
        {"a press with motion after it", "\x1b[<0;10;10M\x1b[<32;12;11M"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool same_read : {false, true}) {
            SCOPED_TRACE(same_read ? "keys in the same read" : "keys in the next read");
            EditorHarness h;
            Terminal t(h.platform());
            if (same_read) {
                t.send(c.press + "abc");
            } else {
                t.send(c.press);
                t.send("abc");
            }
            t.send("\x1b[<0;10;10m");  // the release, late
            t.send("d");
            h.platform().key(ESC);  // leaves a menu the press may have opened
            h.platform().key(ESC);
            h.platform().type("e");
            h.platform().check([&] {
                EXPECT_NE(h.text().find("abcd"), std::string::npos) << h.screen();
                EXPECT_NE(h.text().find('e'), std::string::npos) << h.screen();
            });
            h.platform().key(CTRL_X);
            h.platform().type("n");  // the text is not saved
            EXPECT_TRUE(h.start_and_run()) << h.screen();
        }
    }
}

// kitty and foot report Alt's press and release; Alt+Tab to another window
// loses the release. A paste after it is inserted, and the menus stay usable.
TEST(InputQueue, AnAltPressWithoutItsReleaseLetsAPasteIn) {
    const char* presses[] = {"\x1b[57443;3u", "\x1b[57449;3u", "\x1b[57443;3u\x1b[97;3u"};
    for (const char* press : presses) {
        SCOPED_TRACE(press);
        EditorHarness h;
        Terminal t(h.platform(), kitty());
        t.send(press);
        t.send("\x1b[200~pasted\x1b[201~");
        h.platform().check([&] {
            EXPECT_EQ(h.text(), "pasted") << h.screen();
            EXPECT_EQ(h.row_text(24, 3, 21).find("Tandrix Editor"), std::string::npos) << "no menu mode";
        });
        t.send("\x1b[57443u\x1b[57443;1:3u");  // a whole Alt tap: the menu bar
        h.platform().check([&] { EXPECT_EQ(h.row_text(24, 3, 21), "Tandrix Editor 3.5a") << h.screen(); });
        t.send("\x1b");
        h.platform().key(CTRL_X);
        h.platform().type("n");
        EXPECT_TRUE(h.start_and_run()) << h.screen();
    }
}

// Random and structured input of every kind, then a way out: the editor must
// take every event (no spin: InputStalled) and still answer Esc and Ctrl+X.
TEST(InputQueue, RandomInputNeverStopsTheLoopTakingKeys) {
    const std::vector<std::string> fragments = {
        // mouse reports of every kind
        "\x1b[<0;10;5M", "\x1b[<0;10;5m", "\x1b[<32;20;8M", "\x1b[<35;30;9M", "\x1b[<1;5;5M", "\x1b[<2;5;5M",
        "\x1b[<2;5;5m", "\x1b[<64;5;5M", "\x1b[<65;5;5M", "\x1b[<66;5;5M", "\x1b[<128;5;5M", "\x1b[<0;999;999M",
        "\x1b[<0;0;0M", "\x1b[<M", "\x1b[<m", "\x1b[<0;3;1M", "\x1b[<0;3;1m", "\x1b[<0;80;12M", "\x1b[<0;80;2M",
        "\x1b[<0;80;24M", "\x1b[<0;40;25M", "\x1b[<0;40;25m", "\x1b[<4;10;10M", "\x1b[<16;10;10M",
        std::string("\x1b[M") + char(32) + char(40) + char(40), std::string("\x1b[M") + char(35) + char(40) + char(40),
        std::string("\x1b[M") + char(96) + char(40) + char(40), "\x1b[M",
        // Alt: taps, presses without releases, letters, F10
        "\x1b[57443u", "\x1b[57443;1:3u", "\x1b[57449;3u", "\x1b[102;3u", "\x1b" "f", "\x1b" "s", "\x1b[21~",
        // pastes: whole, with line breaks, unfinished
        "\x1b[200~text\x1b[201~", "\x1b[200~line\r\nbreak\r\x1b[201~", "\x1b[200~unfinished", "\x1b[201~",
        // keys that open boxes and move in them
        "\x06", "\x03", "\x0f", "\x1b", "\r", "\t", "\x1b[Z", "\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D", "\x7f",
        "\x1b[6~", "\x1b[5~", "\x1b[H", "\x1b[F", "\x1bOP", "y", "n", "abc", " ",
        // the utilities, printing, Setup and help: their dialogs and boxes
        "\x1bus", "\x1buw", "\x1bum", "\x1buh", "\x1bur", "\x1b" "ed", "\x1bpd", "\x17", "\x10", "\x16",
        "\x0c", "\x14", "\x07",
        // presses and releases where those boxes have fields, buttons and scroll bars
        "\x1b[<0;7;11M", "\x1b[<0;13;15M", "\x1b[<0;13;15m", "\x1b[<0;34;15M", "\x1b[<0;46;10M",
        "\x1b[<0;21;4M", "\x1b[<0;23;17M", "\x1b[<0;56;19M", "\x1b[<0;45;20M", "\x1b[<0;66;5M",
        "\x1b[<0;66;17M", "\x1b[<0;66;10M", "\x1b[<0;74;8M", "\x1b[<0;62;3M", "\x1b[<0;20;6M",
        // broken sequences
        "\x1b[", "\x1b[<", "\x1b[<0;", "\x1b[1;", "\x1b]0;title", "\xc3", "\xff",
    };
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        EditorHarness h;
        h.platform().set_stall_limit(200000);
        Terminal t(h.platform(), seed % 2 != 0 ? kitty() : DecoderConfig{});
        for (int i = 0; i < 40; ++i) {
            std::string bytes;
            const int together = 1 + int(rng() % 3);
            for (int j = 0; j < together; ++j) {
                if (rng() % 3 == 0) {
                    // A left-button report anywhere, in or beyond the screen.
                    const char* kinds[] = {"0", "32", "0"};
                    bytes += "\x1b[<" + std::string(kinds[rng() % 3]) + ";" + std::to_string(rng() % 90) + ";" +
                             std::to_string(rng() % 30) + (rng() % 2 ? "M" : "m");
                } else {
                    bytes += fragments[rng() % fragments.size()];
                }
            }
            const bool wait = rng() % 4 != 0;
            t.send(bytes, wait);
            if (rng() % 5 == 0) h.platform().advance(int(rng() % 12));
        }
        t.send("\x1b[201~\x1b[<0;1;30m\x1b[57443;1:3u");  // ends whatever is still open in the decoder
        // Esc closes a box or a dialog, or enters or leaves the menu mode
        // (where Alt alone cannot be seen): so Ctrl+X comes after each Esc.
        // The keys come from the terminal as well: in kitty's form each carries
        // its modifiers, which mends an Alt whose release was lost.
        const bool in_kitty = seed % 2 != 0;
        for (int round = 0; round < 8; ++round) {
            t.send(in_kitty ? "\x1b[27u" : "\x1b");
            t.send(in_kitty ? "\x1b[120;5u" : "\x18");
            t.send(in_kitty ? "\x1b[110u" : "n");  // No for file 1 (or file 2 when current) ...
            t.send(in_kitty ? "\x1b[110u" : "n");  // ... and No for the other file
        }
        bool exited = false;
        try {
            exited = h.start_and_run();
        } catch (const InputStalled&) {
            ADD_FAILURE() << "the loop spins without taking its input\n" << h.screen();
        }
        EXPECT_TRUE(exited) << "Esc and Ctrl+X no longer end the editor\n" << h.screen();
    }
}

}  // namespace
}  // namespace tdx
