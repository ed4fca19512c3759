// Print through the capture printer: the pages each port receives, the
// destinations of TANDRIX.PRN, the "not ready" question, Esc, the serial
// XON/XOFF rule, and printing to a named file.
#include <algorithm>
#include <cerrno>

#include "print/printer_routes.h"
#include "print_fixture.h"

namespace tdx::test {
namespace {

using keys::ENTER;
using keys::ESC;

TEST_F(PrintTest, HundredLinesReachTheSpoolerAsTwoPagesWithFormFeeds) {
    set_text(numbered_lines(100));
    std::string screen;
    capture_screen(screen);  // during the pause after the last page
    p.advance(36);
    EXPECT_EQ(print_command(ed), Next::RefreshAndLoop);
    ASSERT_EQ(printer().opened.size(), 1u);
    EXPECT_EQ(printer().opened[0], default_printer_routes()[0]);
    EXPECT_EQ(printer().received["|lp"], printed_page(1, 54) + printed_page(55, 100));
    EXPECT_NE(screen.find("Printing Page 2"), std::string::npos) << screen;
    EXPECT_NE(screen.find("<<Esc=Cancel>>"), std::string::npos) << screen;
    EXPECT_FALSE(ed.doc().modified);
}

// The print box reaches the terminal before the first byte goes out, not
// only at the pause after the last page: a fast printer would otherwise
// print the whole file with nothing on the screen.
TEST_F(PrintTest, ThePrintBoxIsShownBeforeTheFirstByteGoesOut) {
    set_text(numbered_lines(300));  // six pages
    bool box_before_bytes = false;
    // Looks at the bytes received each time the screen is presented. One present that shows the
    // box while the port is still empty is enough to set the flag.
    p.on_present = [&] {
        const bool box = p.screen_row(4).find("Printing Page 1 ") != std::string::npos;
        if (box && printer().received["|lp"].empty()) box_before_bytes = true;
    };
    p.advance(36);
    print_command(ed);
    // The callback refers to a local variable, so it is taken off before that variable goes out of
    // scope.
    p.on_present = nullptr;
    EXPECT_TRUE(box_before_bytes);
    std::string pages;
    for (int first = 1; first <= 300; first += 54) pages += printed_page(first, std::min(first + 53, 300));
    EXPECT_EQ(printer().received["|lp"], pages);
}

// A page length of 4 less one top line leaves three text lines, so a, b and c fill the first page.
// The blank line before d is the second page's top line, which is all that separates the pages
// here.
TEST_F(PrintTest, NoFormFeedWithoutABottomMarginAndEveryPageStillOpensWithItsTopLines) {
    ed.settings.bottom_margin = 0;
    ed.settings.page_length = 4;
    ed.settings.top_margin = 1;
    ed.settings.left_margin = 0;
    set_text("a\r\nb\r\nc\r\nd");
    p.advance(36);
    print_command(ed);
    EXPECT_EQ(printer().received["|lp"], "\r\na\r\nb\r\nc\r\n\r\nd\r\n");
}

TEST_F(PrintTest, TheDestinationsOfThePrinterFileAreUsed) {
    write("TANDRIX.PRN", "# printers\nLPT1=|myspool -d office\nLPT2=/dev/usb/lp0\nCOM1=/dev/ttyUSB0 2400,E,7,2\n");
    set_text("x");
    // Ports 1, 2 and 3 stand for LPT1, LPT2 and COM1, and each run opens one destination, so
    // opened[port - 1] belongs to that run.
    for (int port : {1, 2, 3}) {
        ed.settings.printer_port = std::uint8_t(port);
        p.advance(36);
        print_command(ed);
    }
    ASSERT_EQ(printer().opened.size(), 3u);
    EXPECT_EQ(printer().opened[0].programs, (std::vector<std::vector<std::string>>{{"myspool", "-d", "office"}}));
    EXPECT_EQ(printer().opened[1].path, "/dev/usb/lp0");
    EXPECT_EQ(printer().opened[2].type, PrinterRoute::Type::Serial);
    EXPECT_EQ(printer().opened[2].path, "/dev/ttyUSB0");
    EXPECT_EQ(printer().opened[2].serial, (SerialParams{2400, 'E', 7, 2}));
    // Skips the six top lines, each ten margin blanks plus CR LF, 12 bytes, so 72 in all.
    EXPECT_EQ(printer().received["/dev/usb/lp0"].substr(6 * 12), std::string(10, ' ') + "x\r\n\f");
}

TEST_F(PrintTest, APrinterThatIsOffGetsOneLookThenTheQuestionAndEscEndsTheRun) {
    ed.settings.printer_port = 2;
    printer().open_error = ENXIO;
    set_text("text");
    std::string screen;
    p.advance(2);            // the one look at the status
    capture_screen(screen);  // the question is up
    p.key(ESC);
    EXPECT_EQ(print_command(ed), Next::RefreshAndLoop);
    EXPECT_NE(screen.find("Printer not ready.  Try again?"), std::string::npos) << screen;
    EXPECT_TRUE(printer().received["/dev/lp1"].empty());
    // A finished script shows that Esc was taken by the question and not left waiting.
    EXPECT_TRUE(p.script_done());
}

// The failed look must neither lose nor repeat anything: after the answer y, the line and its form
// feed arrive exactly once.
TEST_F(PrintTest, YesTriesAgainWithTheSameBytes) {
    ed.settings.printer_port = 2;
    ed.settings.top_margin = 0;
    ed.settings.left_margin = 0;
    printer().statuses = {0x08};  // an I/O error at the first look
    set_text("ab");
    p.advance(2);
    p.type("y");
    p.advance(36);
    print_command(ed);
    EXPECT_EQ(printer().received["/dev/lp1"], "ab\r\n\f");
}

// Only the line accepted before the printer became busy may arrive. Esc drops the two waiting
// lines and the form feed that would otherwise end the page.
TEST_F(PrintTest, EscWhileAPrinterIsBusyEndsTheRunWithNoFormFeed) {
    ed.settings.top_margin = 0;
    ed.settings.left_margin = 0;
    set_text("one\r\ntwo\r\nthree");
    printer().busy_after_writes = 1;  // the first line goes out, then the printer is busy
    p.advance(3);
    p.key(ESC);
    print_command(ed);
    EXPECT_EQ(printer().received["|lp"], "one\r\n");
    EXPECT_TRUE(p.script_done());
}

TEST_F(PrintTest, AKeyPausesTheRunUntilTheNextKey) {
    ed.settings.top_margin = 0;
    ed.settings.left_margin = 0;
    set_text("one\r\ntwo");
    printer().busy_after_writes = 1;
    p.advance(1);
    p.type("x");  // arrives while line 2 waits: the run pauses after it
    p.check([this] { printer().busy_after_writes = -1; });
    p.advance(3);
    std::string screen;
    // Copies the bytes received so far, not the display, while the run is still paused.
    p.check([this, &screen] { screen = printer().received["|lp"]; });
    p.type("x");  // resumes
    p.advance(36);
    print_command(ed);
    EXPECT_EQ(screen, "one\r\ntwo\r\n");  // paused before the page end
    EXPECT_EQ(printer().received["|lp"], "one\r\ntwo\r\n\f");
}

// The check is played while the run waits for XON, so it proves that nothing was sent in that
// time. It then supplies the XON byte itself, since otherwise the wait would go on.
TEST_F(PrintTest, ASerialPrinterHoldsOutputAfterXoffUntilItSendsXon) {
    ed.settings.printer_port = 3;
    ed.settings.top_margin = 0;
    ed.settings.left_margin = 0;
    set_text("go");
    printer().incoming = "\x13";  // XOFF before the first byte
    p.advance(5);
    p.check([this] {
        EXPECT_TRUE(printer().received["/dev/ttyS0"].empty());
        printer().incoming = "\x11";
    });
    p.advance(40);
    print_command(ed);
    EXPECT_EQ(printer().received["/dev/ttyS0"], "go\r\n\f");
    EXPECT_EQ(printer().opened[0].serial, SerialParams{});
}

TEST_F(PrintTest, EscEndsAWaitForXon) {
    ed.settings.printer_port = 4;
    set_text("go");
    printer().incoming = "\x13";
    p.advance(3);
    p.key(ESC);
    print_command(ed);
    EXPECT_TRUE(printer().received["/dev/ttyS1"].empty());
    EXPECT_TRUE(p.script_done());
}

// XON never comes here. After 255 * 2 = 510 clock steps the wait turns into the same question a
// parallel printer gets, and n ends the run with nothing sent.
TEST_F(PrintTest, AWaitForXonAsLongAsAParallelPrintersLimitAsksTheUser) {
    ed.settings.printer_port = 3;
    set_text("go");
    printer().incoming = "\x13";
    std::string screen;
    p.advance(255 * 2);
    capture_screen(screen);
    p.type("n");
    print_command(ed);
    EXPECT_NE(screen.find("Printer not ready.  Try again?"), std::string::npos) << screen;
    EXPECT_TRUE(printer().received["/dev/ttyS0"].empty());
    EXPECT_TRUE(p.script_done());
}

// The net width is 12 - 2 - 0 = 10, which "alpha beta" fills exactly, so gamma wraps. The page has
// 5 - 1 - 1 = 3 text lines: the two halves and the empty line. The two line ends after gamma are
// that empty line and the next page's top line; the bottom margin adds nothing to a file. Blank
// lines carry no left margin.
TEST_F(PrintTest, APrintToFileHasMarginsTopLinesNoFormFeedsAndAFinalEndByte) {
    ed.settings.printer_port = 5;
    ed.settings.page_length = 5;
    ed.settings.top_margin = 1;
    ed.settings.bottom_margin = 1;
    ed.settings.left_margin = 2;
    ed.settings.right_margin = 0;
    ed.settings.page_width = 12;
    set_text("alpha beta gamma\r\n\r\nend");
    p.type("out.prn");
    p.key(ENTER);
    p.advance(36);
    print_command(ed);
    EXPECT_EQ(read("out.prn"), "\r\n  alpha beta\r\n  gamma\r\n\r\n\r\n  end\r\n\x1A");
    EXPECT_TRUE(p.script_done());
    // The name typed for the output does not become the document's name.
    EXPECT_EQ(ed.doc().file_name, "Untitled");
}

// The device goes through the printer port, yet gets the file form of the output: a bare top line,
// no form feed and the end byte 0x1A.
TEST_F(PrintTest, ADeviceNamedAtPrintToIsWrittenAsItIsWithTheBytesOfAFile) {
    ed.settings.printer_port = 5;
    ed.settings.top_margin = 1;
    ed.settings.left_margin = 1;
    set_text("ab");
    p.type("/dev/null");  // a character device: opened without a question
    p.key(ENTER);
    p.advance(36);
    print_command(ed);
    ASSERT_EQ(printer().opened.size(), 1u);
    EXPECT_EQ(printer().opened[0].type, PrinterRoute::Type::Device);
    EXPECT_EQ(printer().received["/dev/null"], "\r\n ab\r\n\x1A");
}

TEST_F(PrintTest, PrintToAnExistingFileAsksAndNKeepsIt) {
    ed.settings.printer_port = 5;
    write("keep.txt", "old");
    set_text("new");
    std::string screen;
    p.type("keep.txt");
    p.key(ENTER);
    capture_screen(screen);
    p.type("n");
    print_command(ed);
    EXPECT_NE(screen.find("File exists.  Overwrite? "), std::string::npos) << screen;
    EXPECT_EQ(read("keep.txt"), "old");
}

// Esc discards the name already typed, so neither a file nor a port is opened.
TEST_F(PrintTest, EscAtPrintToPrintsNothing) {
    ed.settings.printer_port = 5;
    set_text("x");
    p.type("name");
    p.key(ESC);
    print_command(ed);
    EXPECT_FALSE(exists("name"));
    EXPECT_TRUE(printer().opened.empty());
}

// The layout is checked before a destination is opened, so the refusal leaves the port untouched.
TEST_F(PrintTest, AnIllegalLayoutRefusesEveryRun) {
    ed.settings.left_margin = 90;  // 85 - 90 - 10: no room on a line
    set_text("x");
    std::string screen;
    capture_screen(screen);
    p.key(ENTER);
    print_command(ed);
    EXPECT_NE(screen.find("Illegal margin settings."), std::string::npos) << screen;
    EXPECT_TRUE(printer().opened.empty());
}

}  // namespace
}  // namespace tdx::test
