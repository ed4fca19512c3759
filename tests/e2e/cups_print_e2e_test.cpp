// Printing for real: a private CUPS scheduler (cupsd, started by the test on
// a port of its own, with a queue whose backend writes each job to a file),
// and the real program in tmux printing through the system spooler's `lp`
// as LPT1 does by default. The job that arrives holds exactly the formatted
// bytes.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "support/temp_dir.h"
#include "support/tmux_session.h"

// Sends one print job from the editor through a scheduler that belongs to the test and compares
// the bytes that come out. CupsQueue lays out the folders and configuration, starts the scheduler
// and stops it on destruction. add_queue has to succeed before the editor prints, since it creates
// the default queue. The path from job() ties the ends together: it goes into the queue's URI, the
// backend writes there, and the test polls it.
extern char** environ;

namespace tdx::test {
namespace {

const std::string BINARY = TANDRIX_BINARY;
const std::string CUPSD = "/usr/sbin/cupsd";

// The TempDir has to outlive this object: the scheduler uses its folders until the destructor has
// signalled it and waited for its end.
class CupsQueue {
public:
    explicit CupsQueue(const TempDir& dir) : root_(dir.file("cups")) {
        namespace fs = std::filesystem;
        // bin/backend is created as a real folder, so the loop below links everything else from
        // the system's tree and skips that one name, leaving it to hold the capture script alone.
        for (const char* d : {"spool", "cache", "state", "log", "tmp", "out", "bin/backend"})
            fs::create_directories(root_ + "/" + d);
        ::chmod((root_ + "/out").c_str(), 0777);
        ::chmod((root_ + "/tmp").c_str(), 0777);
        ::chmod(dir.path().c_str(), 0755);
        ::chmod(root_.c_str(), 0755);
        // The distribution's filters and backends, and a backend of our own
        // that writes the job to the file its URI names.
        for (const auto& e : fs::directory_iterator("/usr/lib/cups"))
            if (e.path().filename() != "backend")
                fs::create_symlink(e.path(), root_ + "/bin/" + e.path().filename().string());
        const std::string backend = root_ + "/bin/backend/capture";
        // CUPS calls a backend without arguments to list its devices, and with a sixth argument
        // when the job is in a file; otherwise the job comes on standard input. Writing to
        // job.prn.part and renaming it afterwards means the polling test cannot read half a job.
        write_bytes(backend,
                    "#!/bin/sh\n"
                    "if [ $# -eq 0 ]; then echo 'direct capture \"Unknown\" \"Capture to a file\"'; exit 0; fi\n"
                    "out=\"${DEVICE_URI#capture:}\"\n"
                    "if [ -n \"$6\" ]; then cat \"$6\" > \"$out.part\"; else cat > \"$out.part\"; fi\n"
                    "mv \"$out.part\" \"$out\"\n");
        ::chmod(backend.c_str(), ::geteuid() == 0 ? 0700 : 0755);
        // Gives a port from 20000 to 39999: pid 45123 leaves 5123 and so gets 25123.
        port_ = 20000 + int(::getpid() % 20000);
        write_bytes(root_ + "/cupsd.conf",
                    "Listen 127.0.0.1:" + std::to_string(port_) +
                        "\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                        "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                        "<Policy default>\n  JobPrivateAccess all\n  JobPrivateValues none\n"
                        "  SubscriptionPrivateAccess all\n  SubscriptionPrivateValues none\n"
                        "  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n</Policy>\n");
        // ServerBin names the linked tree, which is how the scheduler finds the capture backend.
        write_bytes(root_ + "/cups-files.conf",
                    "ServerRoot " + root_ + "\nRequestRoot " + root_ + "/spool\nCacheDir " + root_ +
                        "/cache\nStateDir " + root_ + "/state\nTempDir " + root_ + "/tmp\nErrorLog " + root_ +
                        "/log/error_log\nAccessLog " + root_ + "/log/access_log\nPageLog " + root_ +
                        "/log/page_log\nServerBin " + root_ + "/bin\nDataDir /usr/share/cups\n");
        const std::string conf = root_ + "/cupsd.conf", files = root_ + "/cups-files.conf";
        // -f keeps cupsd in the foreground, so pid_ is the scheduler itself; if it detached, the
        // destructor would signal and wait for the wrong process.
        const char* argv[] = {CUPSD.c_str(), "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
        // With -1, add_queue gives up at once and the destructor sends nothing; kill with pid -1
        // would signal every process the user may reach.
        if (posix_spawn(&pid_, CUPSD.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
    }
    ~CupsQueue() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int st = 0;
            ::waitpid(pid_, &st, 0);
        }
    }
    // Adds the queue (retrying while the scheduler starts) and makes it the default.
    bool add_queue() {
        const std::string host = "127.0.0.1:" + std::to_string(port_);
        // Fifty tries 100 ms apart allow about five seconds, plus the time lpadmin itself takes.
        for (int i = 0; i < 50 && pid_ > 0; ++i) {
            // After -p, -E enables the queue and lets it accept jobs; placed before it, the same
            // option would ask for encryption.
            const std::string cmd = "lpadmin -h " + host + " -p testq -v capture:" + job() + " -E >/dev/null 2>&1";
            if (std::system(cmd.c_str()) == 0)
                return std::system(("lpadmin -h " + host + " -d testq >/dev/null 2>&1").c_str()) == 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    std::string server() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string job() const { return root_ + "/out/job.prn"; }

private:
    std::string root_;
    int port_ = 0;
    pid_t pid_ = -1;
};

TEST(CupsPrintE2e, PrintGoesThroughTheSystemSpoolerToAQueueAndArrivesExactly) {
    ASSERT_TRUE(TmuxSession::available()) << "tmux is required for the end-to-end tests";
    ASSERT_TRUE(std::filesystem::exists(CUPSD)) << "cupsd is required (test.sh installs cups)";
    TempDir dir;
    CupsQueue cups(dir);
    ASSERT_TRUE(cups.add_queue()) << "the private CUPS scheduler did not start";
    std::filesystem::create_directories(dir.file("support"));
    write_bytes(dir.file("letter.txt"), "Dear Ann,\r\n\r\n\tThe parcel came today.\r\n");
    TmuxSession s("CUPS_SERVER=" + cups.server() + " HOME='" + dir.path() + "' '" + BINARY + "' -n -p '" +
                  dir.file("support") + "' '" + dir.file("letter.txt") + "'");
    ASSERT_TRUE(s.wait_for_text("letter.txt")) << s.capture();
    s.send_keys({"C-p"});
    std::string want;
    const std::string margin(10, ' ');
    // The page opens with six lines holding only the ten-space margin. The three lines of text
    // follow, the tab widened to eight spaces, and a form feed ends the page.
    for (int i = 0; i < 6; ++i) want += margin + "\r\n";
    want += margin + "Dear Ann,\r\n" + margin + "\r\n" + margin + "        The parcel came today.\r\n\f";
    std::string got;
    // Polls for up to about six seconds and stops early only on an exact match, so a wrong job is
    // reported by the comparison below.
    for (int i = 0; i < 300 && got != want; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (std::filesystem::exists(cups.job())) got = read_bytes(cups.job());
    }
    EXPECT_EQ(got, want);
    EXPECT_TRUE(s.wait_for_text_gone("Printing Page")) << s.capture();
    // lp announces an accepted job with a "request id" line, which must not spill onto the
    // editor's screen.
    EXPECT_EQ(s.capture().find("request id"), std::string::npos) << s.capture();
}

}  // namespace
}  // namespace tdx::test
