// Printer destinations over Linux: posix_spawn for the spooler (no shell; the
// job on its standard input through a pipe that never blocks), open(2) with
// O_NONBLOCK for devices, LPGETSTATUS for a parallel printer's status, termios
// for serial ports. And the capture that stands for them in tests.
#include "platform/printer_port.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace tdx {

namespace {

speed_t speed_of(int baud) {
    switch (baud) {
    case 110: return B110;
    case 150: return B150;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B9600;
    }
}

// The parallel port's status lines as the PC printer service reports them:
// selected and out of paper as they are, the error line (active low) as the
// I/O error bit.
std::uint8_t bios_status_of_lp(int raw) {
    std::uint8_t s = 0;
    if (raw & LP_PSELECD) s |= printer_status::SELECTED;
    if (raw & LP_POUTPA) s |= printer_status::OUT_OF_PAPER;
    if (!(raw & LP_PERRORP)) s |= printer_status::IO_ERROR;
    return s;
}

}  // namespace

// A spooler still running keeps its job: it is left to finish on its own.
HostPrinterPort::~HostPrinterPort() { close(); }

int HostPrinterPort::open(const PrinterRoute& route) {
    close();
    child_done_ = true;
    route_ = route;
    have_route_ = true;
    return open_now();
}

int HostPrinterPort::open_now() {
    if (!have_route_) return ENODEV;
    switch (route_.type) {
    case PrinterRoute::Type::Spooler: {
        // A spooler that ends early must not end the editor: writes to its
        // pipe then fail with EPIPE instead of raising SIGPIPE.
        ::signal(SIGPIPE, SIG_IGN);
        int err = ENOENT;
        for (const std::vector<std::string>& words : route_.programs) {
            if (words.empty()) continue;
            int p[2];
            if (::pipe2(p, O_CLOEXEC) != 0) return errno;
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_adddup2(&actions, p[0], 0);
            // What the spooler says ("request id is ...") must not reach the screen.
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
            posix_spawnattr_t attr;
            posix_spawnattr_init(&attr);
            sigset_t defaults;
            sigemptyset(&defaults);
            sigaddset(&defaults, SIGPIPE);
            sigaddset(&defaults, SIGINT);
            sigaddset(&defaults, SIGQUIT);
            sigaddset(&defaults, SIGTERM);
            sigaddset(&defaults, SIGHUP);
            sigset_t none;
            sigemptyset(&none);
            posix_spawnattr_setsigdefault(&attr, &defaults);
            posix_spawnattr_setsigmask(&attr, &none);
            posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
            posix_spawnattr_setpgroup(&attr, 0);  // keys typed at the terminal never reach it
            std::vector<char*> argv;
            for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
            argv.push_back(nullptr);
            pid_t pid = -1;
            err = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
            posix_spawn_file_actions_destroy(&actions);
            posix_spawnattr_destroy(&attr);
            ::close(p[0]);
            if (err != 0) {
                ::close(p[1]);
                if (err == ENOENT || err == EACCES) continue;  // the next program may be there
                return err;
            }
            ::fcntl(p[1], F_SETFL, ::fcntl(p[1], F_GETFL) | O_NONBLOCK);
            fd_ = p[1];
            child_ = pid;
            child_done_ = false;
            child_result_ = 0;
            return 0;
        }
        return err;
    }
    case PrinterRoute::Type::Device: {
        // A FIFO without a reader, a missing or busy device: ENXIO, ENOENT, EBUSY.
        const int fd = ::open(route_.path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return errno;
        fd_ = fd;
        return 0;
    }
    case PrinterRoute::Type::Serial: {
        const int fd = ::open(route_.path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return errno;
        termios t{};
        if (::tcgetattr(fd, &t) == 0) {
            saved_termios_.assign(reinterpret_cast<const std::uint8_t*>(&t),
                                  reinterpret_cast<const std::uint8_t*>(&t) + sizeof t);
            saved_termios_valid_ = true;
            ::cfmakeraw(&t);
            // Flow control is ours (XON/XOFF read back as data), the modem
            // lines are not watched.
            t.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
            t.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
            t.c_cflag |= (route_.serial.data_bits == 7 ? CS7 : CS8) | CLOCAL | CREAD;
            if (route_.serial.parity != 'N') {
                t.c_cflag |= PARENB;
                if (route_.serial.parity == 'O') t.c_cflag |= PARODD;
            }
            if (route_.serial.stop_bits == 2) t.c_cflag |= CSTOPB;
            t.c_cc[VMIN] = 0;
            t.c_cc[VTIME] = 0;
            ::cfsetispeed(&t, speed_of(route_.serial.baud));
            ::cfsetospeed(&t, speed_of(route_.serial.baud));
            if (::tcsetattr(fd, TCSANOW, &t) != 0) {
                const int err = errno;
                ::close(fd);
                saved_termios_valid_ = false;
                return err;
            }
        }
        // Not a terminal (a FIFO standing for the port): used as it is.
        fd_ = fd;
        return 0;
    }
    }
    return ENODEV;
}

std::uint8_t HostPrinterPort::status() {
    if (fd_ < 0 && open_now() != 0) return printer_status::TIME_OUT | printer_status::IO_ERROR;
    if (route_.type == PrinterRoute::Type::Device) {
        int raw = 0;
        if (::ioctl(fd_, LPGETSTATUS, &raw) == 0) return bios_status_of_lp(raw);
    }
    // A pipe, a FIFO, a terminal or a file: ready while it is open.
    return printer_status::READY;
}

int HostPrinterPort::write(const std::uint8_t* data, std::size_t size, std::size_t& written) {
    written = 0;
    if (fd_ < 0) return EBADF;
    while (written < size) {
        const ssize_t n = ::write(fd_, data + written, size - written);
        if (n > 0) {
            written += std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;  // busy
        return n < 0 ? errno : EIO;
    }
    return 0;
}

int HostPrinterPort::read(std::uint8_t* buffer, std::size_t size, std::size_t& got) {
    got = 0;
    if (fd_ < 0 || route_.type != PrinterRoute::Type::Serial) return 0;
    const ssize_t n = ::read(fd_, buffer, size);
    if (n > 0) got = std::size_t(n);
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return errno;
    return 0;
}

int HostPrinterPort::close() {
    if (fd_ < 0) return 0;
    if (saved_termios_valid_) {
        termios t{};
        std::memcpy(&t, saved_termios_.data(), sizeof t);
        ::tcsetattr(fd_, TCSANOW, &t);
        saved_termios_valid_ = false;
    }
    const int r = ::close(fd_);
    fd_ = -1;
    return r == 0 ? 0 : errno;
}

bool HostPrinterPort::finished(int& result) {
    if (child_done_) {
        result = child_result_;
        return true;
    }
    int st = 0;
    const pid_t r = ::waitpid(child_, &st, WNOHANG);
    if (r == 0) return false;
    child_done_ = true;
    if (r < 0) child_result_ = 0;  // already reaped elsewhere: nothing to tell
    else if (WIFEXITED(st)) child_result_ = WEXITSTATUS(st);
    else if (WIFSIGNALED(st)) child_result_ = 128 + WTERMSIG(st);
    result = child_result_;
    return true;
}

void HostPrinterPort::abandon() {
    close();
    if (child_done_) return;
    ::kill(child_, SIGTERM);
    int st = 0;
    while (::waitpid(child_, &st, 0) < 0 && errno == EINTR) {  // a signal may cut the wait short
    }
    child_done_ = true;
    child_result_ = 128 + SIGTERM;
}

// ---- the capture ----------------------------------------------------------------

std::string route_name(const PrinterRoute& route) {
    if (route.type == PrinterRoute::Type::Spooler)
        return route.programs.empty() || route.programs[0].empty() ? std::string("|") : "|" + route.programs[0][0];
    return route.path;
}

int CapturePrinterPort::open(const PrinterRoute& route) {
    close();
    route_ = route;
    opened.push_back(route);
    if (open_error) return open_error;
    open_ = true;
    current = route_name(route);
    received[current];
    return 0;
}

std::uint8_t CapturePrinterPort::status() {
    if (!open_) {
        if (open_error) return printer_status::TIME_OUT | printer_status::IO_ERROR;
        open_ = true;
        current = route_name(route_);
    }
    if (!statuses.empty()) {
        const std::uint8_t s = statuses.front();
        statuses.erase(statuses.begin());
        return s;
    }
    return printer_status::READY;
}

int CapturePrinterPort::write(const std::uint8_t* data, std::size_t size, std::size_t& written) {
    written = 0;
    if (!open_) return EBADF;
    if (write_error) return write_error;
    if (busy_writes > 0) {
        --busy_writes;
        return 0;
    }
    if (busy_after_writes == 0) return 0;
    if (busy_after_writes > 0) --busy_after_writes;
    received[current].append(reinterpret_cast<const char*>(data), size);
    written = size;
    return 0;
}

int CapturePrinterPort::read(std::uint8_t* buffer, std::size_t size, std::size_t& got) {
    got = 0;
    // One byte a call, so that a test's XOFF and XON are seen apart.
    if (!open_ || incoming.empty() || size == 0) return 0;
    buffer[0] = std::uint8_t(incoming[0]);
    incoming.erase(0, 1);
    got = 1;
    return 0;
}

int CapturePrinterPort::close() {
    if (!open_) return 0;
    open_ = false;
    ++closes;
    return 0;
}

bool CapturePrinterPort::finished(int& result) {
    if (spooler_polls > 0) {
        --spooler_polls;
        return false;
    }
    result = route_.type == PrinterRoute::Type::Spooler ? spooler_result : 0;
    return true;
}

}  // namespace tdx
