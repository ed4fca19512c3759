// Every dialog and box of the utilities, printing, Setup and help answers a
// click through the real main loop, whether the terminal sends the press and
// the release in one read or in two: the press acts once, the release that
// came with it is not lost (no wait for a release that was already taken),
// and the editor takes keys again afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/editor_harness.h"
#include "support/keys.h"

namespace tdx::test {
namespace {

using namespace keys;

// The second value is the character: 0 for the Alt keys, the control code for the Ctrl keys. For
// Ctrl+P, 'P' is 0x50 and 0x50 & 0x1F is 0x10.
constexpr KeyEvent ALT_E{0x12, 0};
constexpr KeyEvent ALT_U{0x16, 0};
constexpr KeyEvent CTRL_P{0x19, 0x10};
constexpr KeyEvent CTRL_W{0x11, 0x17};

// A character cell, with row and column counted from 0; the test turns it into pixels.
struct Click {
    int row;
    int col;
};

// One dialog's part of the script. open and then are called before the editor starts, so they can
// only queue steps; whatever must touch the running editor goes into a check step. then and expect
// may be null, and the test looks before it calls them.
struct DialogCase {
    const char* what;
    std::function<void(HeadlessPlatform&, Editor&)> open;  // keys (and checks) that open the dialog
    std::vector<Click> clicks;                             // the clicks that answer it
    std::function<void(HeadlessPlatform&)> then;          // keys after the clicks (may be none)
    std::function<void(EditorHarness&)> expect;            // what the clicks did, once the dialog is gone
};

// Queues the Alt key that opens a menu and then the letter that picks the item.
void menu(HeadlessPlatform& p, KeyEvent alt, char item) {
    p.alt_key(alt);
    p.type(std::string(1, item));
}

std::vector<DialogCase> dialog_cases() {
    return {
        {"Setup: a field toggles, OK closes",
         [](HeadlessPlatform& p, Editor&) { menu(p, ALT_U, 's'); },
         {{10, 6}, {14, 12}},
         nullptr,
         [](EditorHarness& h) { EXPECT_EQ(h.editor().settings.save_clipboard, 'Y'); }},
        {"Word Wrap: an option, then OK",
         [](HeadlessPlatform& p, Editor&) { menu(p, ALT_U, 'w'); },
         {{11, 40}, {14, 33}},
         nullptr,
         [](EditorHarness& h) { EXPECT_NE(h.editor().settings.word_wrap, 0); }},
        {"Set Margins: a field is edited, then OK",
         [](HeadlessPlatform& p, Editor&) { menu(p, ALT_U, 'm'); },
         {{9, 45}},
         [](HeadlessPlatform& p) {
             // The OK click is queued by hand because it must follow the typing, and the clicks
             // list is sent before this function runs. It hits the middle of column 17, row 14,
             // and always arrives as two steps.
             p.type("0");
             p.key(ENTER);
             p.mouse_at(17 * 8 + 4, 14 * 8 + 4, true);
             p.mouse_at(17 * 8 + 4, 14 * 8 + 4, false);
         },
         [](EditorHarness& h) { EXPECT_EQ(h.editor().settings.bottom_margin, 0); }},
        {"Change Case: Upper",
         [](HeadlessPlatform& p, Editor& ed) {
             // The selection is set in a step of the script, since the file is not loaded yet when
             // this function is called, and before the menu opens. The end is inclusive:
             // text_start + 4 is the "o" of "hello", so five letters change.
             p.check([&ed] {
                 ed.selection.sel_start = ed.doc().text_start;
                 ed.selection.sel_end = ed.doc().text_start + 4;
                 ed.selection.sel_anchor = ed.selection.sel_start;
             });
             menu(p, ALT_U, 'h');
         },
         {{3, 20}},
         nullptr,
         [](EditorHarness& h) { EXPECT_EQ(h.text().substr(0, 6), "HELLO ") << h.screen(); }},
        {"Remove Carriage Returns: All, then the closing click",
         [](HeadlessPlatform& p, Editor&) { menu(p, ALT_U, 'r'); },
         {{16, 22}, {16, 40}},
         nullptr,
         [](EditorHarness& h) { EXPECT_NE(h.text().find("world second"), std::string::npos) << h.screen(); }},
        {"Count Words: a click closes the box",
         [](HeadlessPlatform& p, Editor&) { p.key(CTRL_W); },
         {{12, 40}},
         nullptr,
         nullptr},
        {"the clipboard viewer: Done",
         [](HeadlessPlatform& p, Editor&) { menu(p, ALT_E, 'd'); },
         {{18, 55}},
         nullptr,
         nullptr},
        {"the help index: Done",
         [](HeadlessPlatform& p, Editor&) { p.key(F1); },
         {{19, 44}},
         nullptr,
         nullptr},
        {"the print box: a key pauses, a click goes on",
         [](HeadlessPlatform& p, Editor&) { p.keys_together({CTRL_P, KeyEvent{0x2D, 'x'}}); },
         {{12, 40}},
         [](HeadlessPlatform& p) { p.advance(40); },
         [](EditorHarness& h) {
             const auto& got = h.platform().capture_printer().received;
             // Stops this function when nothing was printed, as the next line reads the first
             // entry.
             ASSERT_FALSE(got.empty());
             EXPECT_NE(got.begin()->second.find("world"), std::string::npos);
         }},
        {"View Layout: a click ends the view",
         [](HeadlessPlatform& p, Editor&) { p.key(KeyEvent{0x2F, 0x16}); },
         {{10, 40}},
         nullptr,
         nullptr},
        {"Print To Display: a click goes on after each screen and ends the display",
         [](HeadlessPlatform& p, Editor&) { menu(p, KeyEvent{0x19, 0}, 'd'); },
         {{10, 40}, {10, 40}, {10, 40}, {10, 40}},  // clicks after the display are below the text
         nullptr,
         nullptr},
        {"the Print To box: a click in the field, then a name",
         [](HeadlessPlatform& p, Editor& ed) {
             // With this port Ctrl+P asks for a file name instead of printing at once, so the
             // setting must change before the key is taken.
             p.check([&ed] { ed.settings.printer_port = 5; });
             p.key(CTRL_P);
         },
         {{5, 30}},
         [](HeadlessPlatform& p) {
             // The carriage return confirms the name; the time that passes afterwards lets the
             // printing get on before out.prn is read.
             p.type("out.prn\r");
             p.advance(40);
         },
         [](EditorHarness& h) { EXPECT_NE(h.read_file("out.prn").find("world"), std::string::npos); }},
    };
}

// Queues the whole script first (open, clicks, further keys, final check) and only then runs the
// editor over it. Each case runs twice, with a new harness each time, so settings and text changed
// by one run do not reach the next.
TEST(DialogMouse, EveryDialogAnswersAClickInOneReadOrTwo) {
    for (const DialogCase& c : dialog_cases()) {
        for (const bool one_read : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (one_read ? ", press and release in one read" : ", in two reads"));
            EditorHarness h;
            HeadlessPlatform& p = h.platform();
            // The cases rely on this text: "hello" is what Change Case raises, and removing the
            // line break must give "world second".
            h.write_file("t.txt", "hello world\r\nsecond line\r\n");
            c.open(p, h.editor());
            for (const Click& k : c.clicks) {
                // The middle of an 8 by 8 pixel cell: column 40, row 12 gives x 324 and y 100.
                const int x = k.col * 8 + 4, y = k.row * 8 + 4;
                if (one_read) {
                    // Both events form a single step, so the release is already in the queue when
                    // the press is handled; the other branch makes them two steps.
                    p.events_together({InputEvent::make_mouse({x, y, true}), InputEvent::make_mouse({x, y, false})});
                } else {
                    p.mouse_at(x, y, true);
                    p.mouse_at(x, y, false);
                }
            }
            if (c.then) c.then(p);
            // Moves to the end of the text, so the "z" must become its last character. A dialog
            // still open would take the keys and the check below would fail.
            p.key(CTRL_END);
            p.type("z");  // the dialog is gone: the key types
            // The references stay valid because the editor runs further down in this same scope.
            p.check([&] {
                EXPECT_EQ(h.text().back(), 'z') << h.screen();
                if (c.expect) c.expect(h);
            });
            bool stalled = false;
            // Catching the stall here lets it be reported with the screen and the case's name, and
            // the remaining cases still run.
            try {
                h.start_and_run({"t.txt"});
            } catch (const InputStalled&) {
                stalled = true;
            }
            EXPECT_FALSE(stalled) << h.screen();
            // Guards the checks themselves: if the editor ended early, the final check step would
            // never run and its expectations could not fail.
            EXPECT_TRUE(p.script_done()) << "the editor stopped before the script's end\n" << h.screen();
        }
    }
}

}  // namespace
}  // namespace tdx::test
