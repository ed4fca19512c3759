// Printing with the real program in tmux: a program standing for the print
// spooler (named in TANDRIX.PRN) gets the exact bytes on its input, a FIFO
// standing for a printer device gets them too, and a missing device brings
// up the "not ready" question that Esc answers.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace tdx::test {
namespace {

const std::string BINARY = TANDRIX_BINARY;

// What the default layout prints for "one" and "two": six blank lines and the
// two lines, each with ten blanks of left margin, then the page's form feed.
std::string two_lines_printed() {
    std::string s;
    for (int i = 0; i < 6; ++i) s += std::string(10, ' ') + "\r\n";
    return s + std::string(10, ' ') + "one\r\n" + std::string(10, ' ') + "two\r\n\f";
}

class PrintE2e : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(TmuxSession::available()) << "tmux is required for the end-to-end tests and was not found";
        std::filesystem::create_directories(files.file("support"));
        write_bytes(files.file("doc.txt"), "one\r\ntwo");
    }
    std::string command() const {
        return "HOME='" + files.path() + "' '" + BINARY + "' -n -p '" + files.file("support") + "' '" +
               files.file("doc.txt") + "'";
    }
    void printer_file(const std::string& text) const { write_bytes(files.file("support/TANDRIX.PRN"), text); }
    TempDir files;
};

TEST_F(PrintE2e, TheSpoolerOfThePrinterFileGetsTheExactBytesAndItsOutputStaysOffTheScreen) {
    const std::string script = files.file("spool.sh");
    write_bytes(script, "#!/bin/sh\necho 'request id is job-1'\ncat > \"$1\"\n");
    ::chmod(script.c_str(), 0755);
    printer_file("LPT1=|" + script + " " + files.file("job.out") + "\n");
    TmuxSession s(command());
    ASSERT_TRUE(s.wait_for_text("doc.txt")) << s.capture();
    s.send_keys({"C-p"});
    ASSERT_TRUE(s.wait_for_text("Printing Page 1")) << s.capture();
    std::string got;
    for (int i = 0; i < 200 && got != two_lines_printed(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        got = read_bytes(files.file("job.out"));
    }
    EXPECT_EQ(got, two_lines_printed());
    EXPECT_TRUE(s.wait_for_text_gone("Printing Page")) << s.capture();
    EXPECT_EQ(s.capture().find("request id"), std::string::npos) << s.capture();
}

TEST_F(PrintE2e, AFifoStandingForThePrinterDeviceGetsTheExactBytes) {
    const std::string fifo = files.file("lp.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int rd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    const int keep = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // no end of file before the editor writes
    ASSERT_GE(rd, 0);
    printer_file("LPT1=" + fifo + "\n");
    TmuxSession s(command());
    ASSERT_TRUE(s.wait_for_text("doc.txt")) << s.capture();
    s.send_keys({"C-p"});
    std::string got;
    char buf[256];
    for (int i = 0; i < 250 && got.size() < two_lines_printed().size(); ++i) {
        const ssize_t n = ::read(rd, buf, sizeof buf);
        if (n > 0) got.append(buf, std::size_t(n));
        else std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::close(keep);
    ::close(rd);
    EXPECT_EQ(got, two_lines_printed());
}

TEST_F(PrintE2e, AMissingDeviceAsksWhetherToTryAgainAndEscEndsThePrint) {
    printer_file("LPT1=" + files.file("no/such/lp0") + "\n");
    TmuxSession s(command());
    ASSERT_TRUE(s.wait_for_text("doc.txt")) << s.capture();
    s.send_keys({"C-p"});
    ASSERT_TRUE(s.wait_for_text("Printer not ready.  Try again?")) << s.capture();
    s.send_keys({"Escape"});
    EXPECT_TRUE(s.wait_for_text_gone("Printer not ready")) << s.capture();
    EXPECT_TRUE(s.wait_for_text("one")) << s.capture();
    s.send_keys({"C-x"});
    EXPECT_GE(s.wait_for_exit(), 0) << s.capture();
}

}  // namespace
}  // namespace tdx::test
