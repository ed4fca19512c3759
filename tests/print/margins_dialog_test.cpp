// Set Margins: the net values as typed, the refusal of a layout with no room,
// Restore Defaults, Cancel, Save into TANDRIX.CFG, and the mouse.
#include "config/config_file.h"
#include "screen/row_layout.h"
#include "print_fixture.h"

namespace tdx::test {
namespace {

using keys::ENTER;
using keys::ESC;

class MarginsTest : public PrintTest {
protected:
    std::uint8_t ch(int r, int c) const { return p.text.at(r, c).ch; }
    // The code page bytes of cells first..last of a row.
    std::string cells(int r, int first, int last) const {
        std::string s;
        for (int c = first; c <= last; ++c) s += char(p.text.at(r, c).ch);
        return s;
    }
    void click(int r, int c) {
        p.mouse_at(c * 8 + 4, r * 8 + 4, true);
        p.mouse_at(c * 8 + 4, r * 8 + 4, false);
    }
};

TEST_F(MarginsTest, TheDefaultsShowTheirNetValuesAndOkKeepsThem) {
    std::string screen;
    capture_screen(screen);
    p.check([this] {
        EXPECT_EQ(cells(12, 17, 37), "Net Chars/Line     65");
        EXPECT_EQ(cells(12, 42, 62), "Net Lines/Page     54");
        EXPECT_EQ(cells(8, 17, 37), "Left Margin        10");
        EXPECT_EQ(cells(10, 42, 62), "Page Length        66");
        EXPECT_EQ(ch(7, 63), '?');
        EXPECT_EQ(cells(14, 15, 20), "<<OK>>");
    });
    p.key(ENTER);
    EXPECT_EQ(margins_dialog(ed), Next::RefreshAndLoop);
    EXPECT_NE(screen.find("Set Margins"), std::string::npos) << screen;
    EXPECT_EQ(ed.settings.left_margin, 10);
    EXPECT_TRUE(p.script_done());
}

TEST_F(MarginsTest, ALeftMarginPastTheWidthIsRefusedAndKeptAfterTheRestart) {
    p.type("l90");
    p.key(ENTER);
    p.check([this] { EXPECT_EQ(cells(12, 35, 37), "???"); });
    std::string screen;
    p.type("o");  // OK: refused
    capture_screen(screen);
    p.key(ENTER);
    p.check([this] { EXPECT_EQ(cells(8, 35, 37), " 90"); });
    p.type("c");  // Cancel returns to the values of the restart
    margins_dialog(ed);
    EXPECT_NE(screen.find("Illegal margin settings."), std::string::npos) << screen;
    EXPECT_EQ(ed.settings.left_margin, 90);
}

TEST_F(MarginsTest, EntriesStopAtThreeDigitsAreCappedAndEscKeepsTheOldValue) {
    p.type("w999");  // the third digit ends the entry
    p.check([this] { EXPECT_EQ(ed.settings.page_width, 250); });
    p.type("t4");
    p.key(ESC);      // leaves the field as it was
    p.check([this] { EXPECT_EQ(ed.settings.top_margin, 6); });
    p.key(ESC);      // Cancel
    margins_dialog(ed);
    EXPECT_EQ(ed.settings.page_width, 85);
    EXPECT_TRUE(p.script_done());
}

TEST_F(MarginsTest, RestoreDefaultsThenCancelLeavesTheDefaults) {
    ed.settings.left_margin = 3;
    ed.settings.page_length = 100;
    ed.settings.printer_port = 2;
    p.type("dc");
    margins_dialog(ed);
    EXPECT_EQ(ed.settings.left_margin, 10);
    EXPECT_EQ(ed.settings.page_length, 66);
    EXPECT_EQ(ed.settings.printer_port, 2);
}

TEST_F(MarginsTest, SaveRewritesOnlyTheFormatLineOfTheConfigurationFile) {
    Settings other;
    other.tab_width = 4;
    other.beep_off = 0xFF;
    const std::vector<std::uint8_t> file = build_config_file(other, 20, true);
    write("TANDRIX.CFG", std::string(file.begin(), file.end()));
    load_config_image(ed.config, file, true);
    p.type("r5");
    p.key(ENTER);
    p.type("s");
    p.check([this] { EXPECT_EQ(cells(14, 15, 27), "Saving......."); });
    p.advance(4);
    p.check([this] { EXPECT_EQ(cells(14, 15, 20), "<<OK>>"); });
    p.key(ESC);  // Cancel after Save: the file keeps what was saved
    margins_dialog(ed);
    const std::string saved = read("TANDRIX.CFG");
    // The file read had no end byte; a new document's save adds one.
    ASSERT_EQ(saved.size(), file.size() + 1);
    EXPECT_EQ(saved.back(), '\x1A');
    EXPECT_EQ(saved.substr(0, 10), std::string(file.begin(), file.begin() + 10));
    Settings want = ed.settings;
    want.right_margin = 5;
    const auto line = build_format_line(want, ed.config.margins_from_file);
    EXPECT_EQ(saved.substr(10, line.size()), std::string(line.begin(), line.end()));
    // Cancel puts back the values of the dialog's start: the file keeps the save.
    EXPECT_EQ(ed.settings.right_margin, 10);
}

TEST_F(MarginsTest, AClickOnAFieldEditsItAndAClickInTheBoxIsQuiet) {
    click(9, 45);  // Bottom Margin
    p.type("0");
    p.key(ENTER);
    p.check([this] { EXPECT_EQ(cells(12, 60, 62), " 60"); });
    click(15, 40);  // the bottom edge is still the box
    p.check([this] { EXPECT_EQ(p.beeps(), 0); });
    click(14, 17);  // OK
    margins_dialog(ed);
    EXPECT_EQ(ed.settings.bottom_margin, 0);
}

TEST_F(MarginsTest, WithPrintWidthWrapNewMarginsWrapTheWindowAgain) {
    ed.settings.word_wrap = 1;
    p.type("l20");
    p.key(ENTER);
    p.type("o");
    margins_dialog(ed);
    EXPECT_EQ(wrap_width_for(ed, ed.doc()), 55);
}

}  // namespace
}  // namespace tdx::test
