// Printing through the host's real destinations: a program standing for the
// print spooler (named in TANDRIX.PRN, started with no shell), a FIFO standing
// for a parallel printer device, a pseudo-terminal standing for a serial port,
// and destinations that are missing or closed.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "print_fixture.h"
#include "support/editor_harness.h"

namespace tdx::test {
namespace {

using keys::ENTER;
using keys::ESC;

class HostPrinterTest : public PrintTest {
protected:
    HostPrinterTest() {
        p.use_host_printer(true);
        ed.settings.top_margin = 1;
        ed.settings.left_margin = 2;
    }
    // Script steps that let real time pass (a spooler ends, a reader reads),
    // each with one clock tick; the editor takes as many as it needs.
    void let_time_pass(int steps) {
        for (int i = 0; i < steps; ++i) {
            p.act([] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
            p.advance(1);
        }
    }
    void write_script(const std::string& name, const std::string& body) {
        write(name, "#!/bin/sh\n" + body);
        ::chmod(path(name).c_str(), 0755);
    }
};

// What the default-like layout sends for "one" and "two": the top line, the
// lines with their margin, and the page's form feed.
const std::string TWO_LINES = "  \r\n  one\r\n  two\r\n\f";

TEST_F(HostPrinterTest, TheSpoolerNamedInThePrinterFileGetsTheExactBytesOnItsInput) {
    write_script("spool.sh", "cat > \"$1\"\n");
    write("TANDRIX.PRN", "LPT1=|" + path("spool.sh") + " " + path("job.out") + "\n");
    set_text("one\r\ntwo");
    let_time_pass(400);
    print_command(ed);
    EXPECT_EQ(read("job.out"), TWO_LINES);
}

TEST_F(HostPrinterTest, ASpoolerThatFailsIsReported) {
    write_script("refuse.sh", "cat > /dev/null\nexit 3\n");
    write("TANDRIX.PRN", "LPT1=|" + path("refuse.sh") + "\n");
    set_text("one");
    std::string screen;
    p.act([] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); });
    let_time_pass(200);
    // The box waits for its key; the steps before it let the spooler end.
    capture_screen(screen);
    p.key(ENTER);
    print_command(ed);
    EXPECT_NE(screen.find("The print spooler did not take the job."), std::string::npos) << screen;
}

TEST_F(HostPrinterTest, AFifoStandingForTheParallelPrinterGetsTheExactBytes) {
    const std::string fifo = path("lp.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The reader holds a write end of its own, so that it sees no end of
    // file before the editor has opened the FIFO.
    const int rd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(rd, 0);
    const int keep = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(keep, 0);
    write("TANDRIX.PRN", "LPT2=" + fifo + "\n");
    ed.settings.printer_port = 2;
    set_text("one\r\ntwo");
    p.advance(36);
    print_command(ed);
    std::string got;
    char buf[256];
    for (int i = 0; i < 200 && got.size() < TWO_LINES.size(); ++i) {
        const ssize_t n = ::read(rd, buf, sizeof buf);
        if (n > 0) got.append(buf, std::size_t(n));
        else std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(keep);
    ::close(rd);
    EXPECT_EQ(got, TWO_LINES);
}

TEST_F(HostPrinterTest, AMissingOrClosedDeviceAsksWhetherToTryAgainAndEscEndsIt) {
    const std::string fifo = path("nobody.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // no reader: the device is closed
    for (const std::string& device : {path("missing/lp0"), fifo}) {
        SCOPED_TRACE(device);
        write("TANDRIX.PRN", "LPT2=" + device + "\n");
        ed.settings.printer_port = 2;
        set_text("x");
        std::string screen;
        p.advance(2);
        capture_screen(screen);
        p.key(ESC);
        print_command(ed);
        EXPECT_NE(screen.find("Printer not ready.  Try again?"), std::string::npos) << screen;
        EXPECT_TRUE(p.script_done());
    }
}

// Reads what the pseudo-terminal's master has, waiting up to `ms` for the first byte.
std::string drain(int master, int ms) {
    std::string got;
    char buf[256];
    pollfd pf{master, POLLIN, 0};
    while (::poll(&pf, 1, got.empty() ? ms : 20) > 0) {
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, std::size_t(n));
    }
    return got;
}

TEST(HostSerialPrinter, APseudoTerminalStandingForASerialPortIsSetUpAndHonoursXoff) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string slave = ::ptsname(master);
    EditorHarness h;
    // A pseudo-terminal keeps 8 data bits and no parity whatever it is told;
    // the speed and the flow control show.
    h.write_file("support/TANDRIX.PRN", "COM1=" + slave + " 4800,N,8,1\n");
    h.write_file("doc.txt", "one\r\ntwo");
    HeadlessPlatform& p = h.platform();
    p.use_host_printer(true);
    p.check([&] {
        Settings& s = h.editor().settings;
        s.printer_port = 3;
        s.top_margin = 0;
        s.left_margin = 0;
    });
    // Ctrl+P with a key behind it: the run pauses after its first line.
    p.keys_together({KeyEvent{0x19, 0x10}, KeyEvent{0x2D, 'x'}});
    std::string first, held;
    p.check([&] {
        first = drain(master, 1000);
        ASSERT_EQ(::write(master, "\x13", 1), 1);  // XOFF
    });
    p.key(KeyEvent{0x2D, 'x'});  // resumes: the sender now waits for XON
    p.advance(5);
    p.check([&] {
        termios t{};
        const int fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        const int got = ::tcgetattr(fd, &t);
        ::close(fd);
        ASSERT_EQ(got, 0);
        EXPECT_EQ(::cfgetospeed(&t), speed_t(B4800));
        EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
        EXPECT_FALSE(t.c_iflag & IXON);
        held = drain(master, 50);
        ASSERT_EQ(::write(master, "\x11", 1), 1);  // XON
    });
    for (int i = 0; i < 100; ++i) {
        p.act([] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
        p.advance(1);
    }
    h.start_and_run({"doc.txt"});
    EXPECT_EQ(first, "one\r\n");
    EXPECT_EQ(held, "");
    EXPECT_EQ(drain(master, 1000), "two\r\n\f");
    ::close(master);
}

}  // namespace
}  // namespace tdx::test
