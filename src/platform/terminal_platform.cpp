// The terminal platform: raw mode, the protocol start-up and shut-down, the
// signals, the clock and the idle wait, around the pure decoder and encoder.
#include "platform/terminal_platform.h"

#include <fcntl.h>
#include <langinfo.h>
#include <linux/kd.h>
#include <linux/keyboard.h>
#include <linux/tiocl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/graphics_presenter.h"
#include "platform/vt_decoder.h"

extern char** environ;

namespace tdx {

// ---- pure helpers ---------------------------------------------------------------

TerminalTraits terminal_traits(std::string_view term, std::string_view colorterm, bool no_color,
                               bool inside_tmux) {
    TerminalTraits t;
    auto starts = [term](std::string_view prefix) { return term.substr(0, prefix.size()) == prefix; };
    auto contains = [term](std::string_view part) { return term.find(part) != std::string_view::npos; };
    t.linux_console = term == "linux";
    const bool colourless = term.empty() || term == "dumb" || starts("vt52") || starts("vt100") ||
                            starts("vt102") || starts("vt220") || contains("-mono") || contains("-m-");
    if (no_color || colourless) t.color = ColorMode::Mono;
    else if (t.linux_console) t.color = ColorMode::LinuxConsole;
    else if (colorterm == "truecolor" || colorterm == "24bit") t.color = ColorMode::TrueColor;
    else if (contains("256color") || contains("direct")) t.color = ColorMode::Palette256;
    else t.color = ColorMode::Ansi16;
    for (std::string_view family : {"xterm", "tmux", "screen", "rxvt", "kitty", "foot", "alacritty", "vte",
                                    "gnome", "konsole", "mlterm", "wezterm", "contour", "st-", "putty"})
        if (starts(family)) t.mouse = true;
    if (term == "st") t.mouse = true;
    // GNU screen erases in the default colours unless told otherwise; tmux,
    // which may also call itself "screen", erases in the current ones. The
    // VT100 family has no ECH at all.
    t.erase_in_colour = (!starts("screen") || inside_tmux) && !starts("vt52") && !starts("vt100") &&
                        !starts("vt102");
    t.meta_sends_escape = !term.empty() && term != "dumb" && !starts("vt52");
    t.graphics_query = !t.linux_console && !inside_tmux && !starts("screen") && !starts("tmux") && !colourless;
    return t;
}

std::string locale_codeset() {
    // The environment's LC_CTYPE, read and then put back: nothing else in the
    // editor depends on the C library's locale.
    const char* was = std::setlocale(LC_CTYPE, nullptr);
    const std::string previous = was ? was : "C";
    std::string codeset;
    if (std::setlocale(LC_CTYPE, "")) {
        const char* c = ::nl_langinfo(CODESET);
        codeset = c ? c : "";
        std::setlocale(LC_CTYPE, previous.c_str());
        return codeset;
    }
    // A locale that is named but not installed: its name still says the
    // codeset ("en_US.UTF-8", "de_DE.ISO-8859-1").
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(var);
        if (!value || !*value) continue;
        const std::string name = value;
        const std::size_t dot = name.find('.');
        if (dot == std::string::npos) return {};
        return name.substr(dot + 1, name.find('@', dot) - dot - 1);
    }
    return codeset;
}

std::string protocol_start_sequence(const ProtocolModes& m) {
    std::string start = "\x1b[?1049h\x1b[?25l\x1b[?2004h\x1b[?1002h\x1b[?1006h";
    if (m.dec_graphics) start += "\x1b)0";  // G1: the DEC special graphics set
    if (m.sgr_pixels) start += "\x1b[?1016h";  // after 1006: the last encoding set wins
    // The kitty flags after the alternate screen: each screen keeps its own.
    if (m.kitty_keyboard) start += "\x1b[>31u";
    if (m.modify_other_keys) start += "\x1b[>4;2m";
    if (m.meta_sends_escape) start += "\x1b[?1036h";
    return start;
}

std::string protocol_stop_sequence(const ProtocolModes& m) {
    std::string stop;
    if (m.meta_sends_escape) stop += "\x1b[?1036l";
    if (m.kitty_keyboard) stop += "\x1b[<u";
    if (m.modify_other_keys) stop += "\x1b[>4m";
    if (m.sgr_pixels) stop += "\x1b[?1016l";
    stop += "\x1b[?1006l\x1b[?1002l\x1b[?2004l\x1b[0m\x1b[?25h";
    if (m.linux_console) stop += "\x1b[2J\x1b[H";  // no alternate screen there
    if (m.dec_graphics) stop += "\x0f\x1b)B";  // G0 in use, G1 back to ASCII
    stop += "\x1b[?1049l";
    return stop;
}

AdapterClass adapter_for_terminal(int rows, bool monochrome) {
    if (monochrome) return AdapterClass::Mono;
    if (rows >= 50) return AdapterClass::Vga;
    if (rows >= 43) return AdapterClass::Ega;
    return AdapterClass::Cga;
}

// One tick is 65536 / 1193182 s (the PC timer's divider over its clock).
// ns * 1193182 / (65536 * 10^9) is ns * 596591 / (5^9 * 2^24): the 5^9 is
// divided out first, so that no product needs more than 64 bits (the clock
// is read at every wait; a 128-bit division is a library call).
constexpr std::uint64_t TICK_FIVES = 1953125;  // 5^9
constexpr std::uint64_t TICK_NUM = 596591;     // 1193182 / 2
constexpr std::uint64_t TICK_TWOS = std::uint64_t(1) << 24;

std::uint32_t ticks_in_ns(std::int64_t ns) {
    if (ns <= 0) return 0;
    const std::uint64_t n = std::uint64_t(ns);
    return std::uint32_t((n / TICK_FIVES * TICK_NUM + n % TICK_FIVES * TICK_NUM / TICK_FIVES) / TICK_TWOS);
}

// The first nanosecond of a tick: tick * 5^9 * 2^24 / 596591 rounded up,
// taken apart the same way (whole 596591s of ticks first, then of the rest).
std::int64_t tick_start_ns(std::uint64_t tick) {
    const std::uint64_t whole = tick / TICK_NUM, rest = tick % TICK_NUM * TICK_FIVES;
    return std::int64_t(whole * TICK_FIVES * TICK_TWOS + rest / TICK_NUM * TICK_TWOS +
                        (rest % TICK_NUM * TICK_TWOS + TICK_NUM - 1) / TICK_NUM);
}

namespace {

// ---- the process-wide restore record -----------------------------------------------
// Signal handlers cannot reach the platform object, so what they need to give
// the terminal back (the saved modes and the stop sequence) lives here, filled
// before the terminal is changed and read only with async-signal-safe calls.
// It is the one piece of global state of the editor, and only signals need it.
struct RestoreRecord {
    volatile sig_atomic_t active = 0;  // the terminal is in the editor's modes
    int in_fd = 0;
    int out_fd = 1;
    termios saved{};
    char stop[256]{};
    std::size_t stop_len = 0;
    // Writes the recovery files after a crash (async-signal-safe).
    Platform::CrashWriter crash_writer = nullptr;
    void* crash_context = nullptr;
    volatile sig_atomic_t crash_written = 0;  // the crash writer ran (once, even if it faults itself)
};
RestoreRecord g_restore;
volatile sig_atomic_t g_terminate_signal = 0;  // SIGHUP or SIGTERM, for the waits
volatile sig_atomic_t g_resize = 0;
volatile sig_atomic_t g_resumed = 0;
volatile sig_atomic_t g_wake_fd = -1;          // the self-pipe that wakes poll()
volatile sig_atomic_t g_alarm = 0;             // the wait's timer ran out

void write_all(int fd, const char* data, std::size_t len) {
    while (len > 0) {
        const ssize_t n = ::write(fd, data, len);
        if (n > 0) {
            data += n;
            len -= std::size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return;  // a terminal that is gone takes nothing more
        }
    }
}

// Gives the terminal back: the stop sequence, then the saved modes. Safe in a
// signal handler and safe to call twice.
void restore_terminal() {
    if (!g_restore.active) return;
    g_restore.active = 0;
    const int saved_errno = errno;
    write_all(g_restore.out_fd, g_restore.stop, g_restore.stop_len);
    // TCSAFLUSH waits for the output to drain, and a signal can cut that short.
    while (::tcsetattr(g_restore.in_fd, TCSAFLUSH, &g_restore.saved) != 0 && errno == EINTR) {
    }
    errno = saved_errno;
}

void wake_poll() {
    const int saved_errno = errno;
    if (g_wake_fd >= 0) {
        const char b = 1;
        [[maybe_unused]] ssize_t n = ::write(g_wake_fd, &b, 1);
    }
    errno = saved_errno;
}

// Runs the crash writer once, and only once even if it crashes itself.
void write_after_crash() {
    if (g_restore.crash_written || !g_restore.crash_writer) return;
    g_restore.crash_written = 1;
    const int saved_errno = errno;
    g_restore.crash_writer(g_restore.crash_context);
    errno = saved_errno;
}

// Once the recovery files are being written, nothing may cut that short.
volatile sig_atomic_t g_writing_recovery = 0;
// When the first termination request came (monotonic seconds).
volatile sig_atomic_t g_terminate_at = 0;
// A request that is still not taken up this long after the first means the
// editor is not reaching its waits.
constexpr long STUCK_SECONDS = 10;

long monotonic_seconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long>(ts.tv_sec);
}

void on_terminate(int sig) {
    if (!g_terminate_signal) {
        g_terminate_signal = sig;
        g_terminate_at = static_cast<sig_atomic_t>(monotonic_seconds());
        wake_poll();
        return;
    }
    // Further requests come in bursts (a shell passes on a hang-up and the
    // kernel sends its own; a stopped editor gets SIGHUP, SIGTERM and SIGCONT
    // together): they are noted by the first one and ignored, above all while
    // the recovery files are written. Only an editor that has not reached its
    // waits long after the first request ends here.
    if (g_writing_recovery || monotonic_seconds() - g_terminate_at < STUCK_SECONDS) return;
    g_writing_recovery = 1;
    write_after_crash();
    restore_terminal();
    ::_exit(1);
}

void on_fatal(int sig) {
    // The text first: the handler is reset, so a fault in here ends the process.
    if (sig != SIGINT && sig != SIGQUIT) write_after_crash();
    restore_terminal();
    ::signal(sig, SIG_DFL);
    ::raise(sig);  // delivered with the default action once the handler returns
}

void on_resize(int) {
    g_resize = 1;
    wake_poll();
}

// Ends a wait blocked in read(): the read returns EINTR.
void on_alarm(int) { g_alarm = 1; }

void on_continue(int) {
    g_resumed = 1;
    wake_poll();
}

void on_stop(int) {
    // Give the terminal back before stopping; set it up again on resume.
    restore_terminal();
    ::signal(SIGTSTP, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(SIGTSTP);
    // Running again.
    struct sigaction sa{};
    sa.sa_handler = on_stop;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGTSTP, &sa, nullptr);
    g_resumed = 1;
    wake_poll();
}

void restore_at_exit() { restore_terminal(); }

// The editor's terminal mode, from the user's: no ISIG, IXON, ICRNL, echo or
// line editing, so every key reaches the editor; a read blocks for a byte (a
// look that must not wait asks poll() first).
termios raw_mode(const termios& user) {
    termios raw = user;
    ::cfmakeraw(&raw);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

constexpr int HANDLED_SIGNALS[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS,
                                   SIGFPE, SIGWINCH, SIGCONT, SIGTSTP, SIGALRM};

std::int64_t monotonic_ns() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The batch of start-up queries; DA1 last, as the sentinel every terminal answers.
constexpr char QUERIES[] = "\x1b[?u\x1b[?2026$p\x1b[?1016$p\x1b[>0q\x1b[>c\x1b[c";
constexpr int QUERY_TIMEOUT_MS = 200;
// Sent just before that batch: a kitty graphics query (answered only where the
// protocol is there, before the DA1 reply).
constexpr char KITTY_GRAPHICS_QUERY[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";

class TerminalPlatform final : public Platform {
public:
    TerminalPlatform() = default;
    ~TerminalPlatform() override;

    // Raw mode, the queries, the protocols. False (and `error`) on failure,
    // with the terminal as it was.
    bool start(std::string& error);

    AdapterClass adapter_class() const override {
        return adapter_for_terminal(size_.rows, traits_.color == ColorMode::Mono);
    }
    TerminalSize terminal_size() const override { return size_; }
    void teletype(const std::string& text) override;
    void present() override;
    std::uint32_t ticks() override { return ticks_in_ns(monotonic_ns() - start_ns_); }
    void wait_event_or_tick() override;
    void wait_event_until_tick(std::uint32_t tick) override;
    void sound_beep() override { write_all(g_restore.out_fd, "\a", 1); }
    KeyboardAbilities keyboard_abilities() const override { return abilities_; }
    bool mouse_present() const override { return traits_.mouse; }
    void set_crash_writer(CrashWriter writer, void* context) override {
        g_restore.crash_writer = nullptr;  // never half set when a signal comes
        g_restore.crash_context = context;
        g_restore.crash_writer = writer;
    }
    FileServices& files() override { return files_; }
    PrinterPort& printer() override { return printer_; }
    std::string program_path() override;
    std::vector<std::string> environment() override;
    int code_page() override { return code_page_; }
    void set_type_font(std::span<const std::uint8_t> font) override { graphics_.set_font(font); }

protected:
    void pump_input() override;
    void wait_for_input() override;

private:
    std::int64_t now_ms() const { return (monotonic_ns() - start_ns_) / 1000000; }
    // Sends the start sequence (after the queries) and takes the terminal.
    void enter_modes();
    ProtocolModes protocol_modes() const {
        return ProtocolModes{kitty_keyboard_, modify_other_keys_,
                             modify_other_keys_ || traits_.meta_sends_escape, sgr_pixels_,
                             traits_.linux_console, !charset_.utf8};
    }
    void read_size();
    // Presents, then waits for an event or the start of the tick `ahead`
    // ticks after the one at `now` (the monotonic clock).
    void wait_event_or_ticks(std::uint32_t ahead, std::int64_t now);
    // pump_input with the clock already read: one look at the clock serves
    // the look and the decoder's deadlines.
    void pump_input_at(std::int64_t now);
    void decode(std::string_view bytes, std::int64_t now_ms);
    void handle_signals();
    [[noreturn]] void terminate();
    void suspend();
    void resume();
    void poll_console_state();
    // Blocks in poll() for input or the self-pipe, at most `timeout_ms` (-1: no limit).
    void block(int timeout_ms);
    // Blocks in read() until a byte comes, a signal, or the monotonic clock
    // reaches `end_ns` (the timer's signal): a key costs one read and no poll().
    // The bytes are held for the next look.
    void block_in_read(std::int64_t end_ns);
    // One read() of what the terminal has into `held_`; at its end (no bytes,
    // or EIO) the hang-up is noted.
    enum class ReadResult { Bytes, Interrupted, Failed };
    ReadResult read_held();
    // Sets the timer to signal at `end_ns`, or not at all (0). False if it cannot.
    bool set_timer(std::int64_t end_ns);
    int ms_to_deadline(std::int64_t deadline_ms) const;

    int in_fd_ = 0;
    int out_fd_ = 1;
    int wake_read_ = -1;
    int wake_write_ = -1;
    bool handlers_installed_ = false;
    struct sigaction old_actions_[std::size(HANDLED_SIGNALS)]{};
    struct sigaction old_xfsz_action_{};
    std::vector<char> alt_stack_;

    std::int64_t start_ns_ = monotonic_ns();
    // When the terminal was last asked for bytes (0: ask at the next look).
    std::int64_t last_pump_ns_ = 0;
    bool input_ready_ = false;  // the last wait saw the terminal readable
    bool input_idle_ = false;   // the last wait ran out with nothing to read
    // What a read() took (the wait's, for the next look), still to decode.
    char held_[4096];
    std::size_t held_len_ = 0;
    // The timer that ends a wait blocked in read(), and when it is set for (0: not set).
    timer_t timer_{};
    bool timer_made_ = false;
    std::int64_t timer_end_ns_ = 0;
    TerminalTraits traits_;
    TerminalSize size_{0, 0};
    int pixel_width_ = 0, pixel_height_ = 0;  // the terminal's size in pixels (0: unknown)
    TerminalReplies replies_;
    bool kitty_keyboard_ = false;
    bool modify_other_keys_ = false;
    bool sgr_pixels_ = false;
    bool console_state_ = false;  // the Linux console's shift state can be read
    std::uint8_t console_flags_ = 0;
    KeyboardAbilities abilities_{};
    int code_page_ = 437;
    TerminalCharset charset_;  // the locale's: UTF-8, or one byte a character
    bool terminating_ = false;
    bool started_ = false;  // the start sequence is out: Ctrl+Z may suspend

    // How the graphics memory is shown, and whether frames are synchronized.
    void choose_graphics();
    GraphicsPresenter graphics_;
    bool synchronized_ = false;

    VtDecoder decoder_;
    TerminalOutput output_;
    std::vector<InputEvent> events_;
    FileServices files_;
    HostPrinterPort printer_;
};

// ---- start and stop -----------------------------------------------------------------

bool TerminalPlatform::start(std::string& error) {
    if (!::isatty(in_fd_)) {
        error = "standard input is not a terminal";
        return false;
    }
    if (!::isatty(out_fd_)) {
        error = "standard output is not a terminal";
        return false;
    }
    if (g_restore.active) {
        error = "the terminal is already in use by the editor";
        return false;
    }
    termios saved{};
    if (::tcgetattr(in_fd_, &saved) != 0) {
        error = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
        return false;
    }
    charset_ = terminal_charset(locale_codeset());
    const char* term = std::getenv("TERM");
    const char* colorterm = std::getenv("COLORTERM");
    const char* no_color = std::getenv("NO_COLOR");
    traits_ = terminal_traits(term ? term : "", colorterm ? colorterm : "", no_color && *no_color,
                              std::getenv("TMUX") != nullptr);

    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_NONBLOCK | O_CLOEXEC) != 0) {
        error = std::string("cannot create a pipe: ") + std::strerror(errno);
        return false;
    }
    wake_read_ = pipe_fds[0];
    wake_write_ = pipe_fds[1];
    g_wake_fd = wake_write_;

    g_restore.in_fd = in_fd_;
    g_restore.out_fd = out_fd_;
    g_restore.saved = saved;
    g_restore.stop_len = 0;

    // The handlers go in before the terminal changes, so that no way out is missed.
    alt_stack_.resize(64 * 1024);
    stack_t ss{};
    ss.ss_sp = alt_stack_.data();
    ss.ss_size = alt_stack_.size();
    ::sigaltstack(&ss, nullptr);
    for (std::size_t i = 0; i < std::size(HANDLED_SIGNALS); ++i) {
        const int sig = HANDLED_SIGNALS[i];
        struct sigaction sa{};
        sigemptyset(&sa.sa_mask);
        switch (sig) {
        // Without SA_RESTART: each of these ends a wait blocked in read().
        case SIGHUP: case SIGTERM: sa.sa_handler = on_terminate; break;
        case SIGWINCH: sa.sa_handler = on_resize; break;
        case SIGCONT: sa.sa_handler = on_continue; break;
        case SIGTSTP: sa.sa_handler = on_stop; break;
        case SIGALRM: sa.sa_handler = on_alarm; break;
        default: sa.sa_handler = on_fatal; sa.sa_flags = SA_ONSTACK | SA_RESETHAND; break;
        }
        ::sigaction(sig, &sa, &old_actions_[i]);
    }
    // A file-size limit (ulimit -f) fails a write with EFBIG, which a save
    // reports like a full disk, instead of killing the editor mid-save.
    {
        struct sigaction ignore{};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGXFSZ, &ignore, &old_xfsz_action_);
    }
    handlers_installed_ = true;
    sigevent ev{};
    ev.sigev_notify = SIGEV_SIGNAL;
    ev.sigev_signo = SIGALRM;
    timer_made_ = ::timer_create(CLOCK_MONOTONIC, &ev, &timer_) == 0;  // else every wait polls
    static bool at_exit_registered = false;  // once per process; the record says whether to act
    if (!at_exit_registered) at_exit_registered = std::atexit(restore_at_exit) == 0;

    const termios raw = raw_mode(saved);
    // Mark the record active first: a signal between here and the end restores.
    g_restore.active = 1;
    if (::tcsetattr(in_fd_, TCSANOW, &raw) != 0) {
        g_restore.active = 0;
        error = std::string("cannot put the terminal in raw mode: ") + std::strerror(errno);
        return false;
    }
    read_size();

    // The queries: every reply is optional; DA1 ends the wait.
    if (traits_.graphics_query) write_all(out_fd_, KITTY_GRAPHICS_QUERY, sizeof KITTY_GRAPHICS_QUERY - 1);
    write_all(out_fd_, QUERIES, sizeof QUERIES - 1);
    const std::int64_t give_up = now_ms() + QUERY_TIMEOUT_MS;
    while (!decoder_.replies().primary_attributes && now_ms() < give_up) {
        block(ms_to_deadline(give_up));
        pump_input();
    }
    replies_ = decoder_.replies();
    kitty_keyboard_ = replies_.kitty_keyboard_flags >= 0;
    sgr_pixels_ = (replies_.sgr_pixels_mode == 1 || replies_.sgr_pixels_mode == 2) && pixel_width_ > 0 &&
                  pixel_height_ > 0 && size_.cols > 0 && size_.rows > 0;
    modify_other_keys_ = !kitty_keyboard_ && !traits_.linux_console;

    char probe = 0;
    console_state_ = traits_.linux_console && ::ioctl(in_fd_, KDGKBLED, &probe) == 0;
    if (kitty_keyboard_ || console_state_) abilities_ = KeyboardAbilities{true, true, true};

    DecoderConfig config;
    config.code_page = code_page_;
    config.charset = charset_;
    config.kitty_keyboard = kitty_keyboard_;
    config.external_modifiers = console_state_;
    decoder_.configure(config);
    read_size();  // also gives the decoder the cell size in pixels

    OutputOptions out;
    out.color = traits_.color;
    out.code_page = code_page_;
    out.erase_in_colour = traits_.erase_in_colour;
    out.synchronized = replies_.sync_output_mode == 1 || replies_.sync_output_mode == 2;
    output_.set_options(out);
    synchronized_ = out.synchronized;
    choose_graphics();
    output_.set_charset(charset_);

    // The stop sequence undoes the start sequence, last step first.
    std::string stop;
    if (graphics_.protocol() == GraphicsProtocol::Sixel) stop += "\x1b[?80l";  // sixel display mode
    stop += protocol_stop_sequence(protocol_modes());
    std::memcpy(g_restore.stop, stop.data(), stop.size());
    g_restore.stop_len = stop.size();

    enter_modes();
    started_ = true;
    return true;
}

void TerminalPlatform::enter_modes() {
    const std::string start = protocol_start_sequence(protocol_modes());
    write_all(out_fd_, start.data(), start.size());
    output_.invalidate();
    graphics_.invalidate();
}

void TerminalPlatform::choose_graphics() {
    GraphicsAbilities a;
    a.kitty_graphics = replies_.kitty_graphics;
    for (int attr : replies_.da1) a.sixel = a.sixel || attr == 4;
    // Double-size lines: xterm (by its version reply) and mlterm (DA2 type 24);
    // tmux drops them.
    const bool inside_tmux = std::getenv("TMUX") != nullptr;
    a.double_size = !inside_tmux && !traits_.linux_console &&
                    (replies_.version.rfind("XTerm", 0) == 0 || (!replies_.da2.empty() && replies_.da2[0] == 24));
    const char* forced = std::getenv("TDX_GRAPHICS");
    graphics_.set_protocol(choose_graphics_protocol(a, forced ? forced : ""));
}

TerminalPlatform::~TerminalPlatform() {
    g_restore.crash_writer = nullptr;
    if (timer_made_) ::timer_delete(timer_);
    restore_terminal();
    if (handlers_installed_) {
        for (std::size_t i = 0; i < std::size(HANDLED_SIGNALS); ++i)
            ::sigaction(HANDLED_SIGNALS[i], &old_actions_[i], nullptr);
        ::sigaction(SIGXFSZ, &old_xfsz_action_, nullptr);
        stack_t ss{};
        ss.ss_flags = SS_DISABLE;
        ::sigaltstack(&ss, nullptr);
    }
    g_wake_fd = -1;
    if (wake_read_ >= 0) ::close(wake_read_);
    if (wake_write_ >= 0) ::close(wake_write_);
}

void TerminalPlatform::read_size() {
    winsize ws{};
    if (::ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        size_ = TerminalSize{ws.ws_col, ws.ws_row};
        pixel_width_ = ws.ws_xpixel;
        pixel_height_ = ws.ws_ypixel;
    }
    output_.set_terminal_size(size_.cols, size_.rows);
    graphics_.set_cell_pixels(size_.cols > 0 ? pixel_width_ / size_.cols : 0,
                              size_.rows > 0 ? pixel_height_ / size_.rows : 0, size_.rows);
    graphics_.invalidate();
    if (sgr_pixels_ && size_.cols > 0 && size_.rows > 0) {
        DecoderConfig config = decoder_.config();
        config.cell_pixel_width = pixel_width_ / size_.cols;
        config.cell_pixel_height = pixel_height_ / size_.rows;
        decoder_.configure(config);
    }
}

// ---- signals ------------------------------------------------------------------------

void TerminalPlatform::handle_signals() {
    if (g_terminate_signal && !terminating_) terminate();
    if (g_resumed) {
        g_resumed = 0;
        resume();
    }
    if (g_resize) {
        g_resize = 0;
        read_size();
        present();  // now, not at the next key: the editor may be waiting for one
    }
}

void TerminalPlatform::terminate() {
    terminating_ = true;
    g_writing_recovery = 1;
    // Recovery files first, from the editor's own thread: the terminal may be gone.
    if (terminate_handler) {
        auto handler = terminate_handler;
        handler();
    }
    restore_terminal();
    if (!exit_report.empty()) write_all(2, exit_report.data(), exit_report.size());
    std::exit(1);
}

void TerminalPlatform::suspend() {
    present();
    restore_terminal();
    ::raise(SIGTSTP);  // our handler stops the process; it returns when continued
    g_resumed = 0;
    resume();
}

void TerminalPlatform::resume() {
    // The shell may have changed the modes meanwhile: take its current ones as
    // the ones to restore, then set everything up again and redraw whole.
    termios now{};
    if (::tcgetattr(in_fd_, &now) != 0) return;
    const bool was_active = g_restore.active;
    if (!was_active) g_restore.saved = now;
    const termios raw = raw_mode(g_restore.saved);
    g_restore.active = 1;
    ::tcsetattr(in_fd_, TCSANOW, &raw);
    decoder_.reset();
    if (!was_active) enter_modes();
    read_size();
    output_.invalidate();
    present();
}

// ---- input --------------------------------------------------------------------------

int TerminalPlatform::ms_to_deadline(std::int64_t deadline_ms) const {
    const std::int64_t left = deadline_ms - now_ms();
    return left <= 0 ? 0 : left > 1000000 ? 1000000 : int(left);
}

void TerminalPlatform::block(int timeout_ms) {
    // A wait in poll() has its own time: a timer left set would only wake it.
    if (timer_end_ns_ != 0) set_timer(0);
    pollfd fds[2] = {{in_fd_, POLLIN, 0}, {wake_read_, POLLIN, 0}};
    const int n = ::poll(fds, 2, timeout_ms);
    last_pump_ns_ = 0;  // whatever woke us is read at once
    // A wait that ran its time out saw nothing: the look that follows it
    // need not ask the terminal again.
    input_idle_ = n == 0;
    if (n <= 0) return;
    input_ready_ = (fds[0].revents & POLLIN) != 0;
    if (fds[1].revents & POLLIN) {
        char drain[64];
        while (::read(wake_read_, drain, sizeof drain) > 0) {
        }
    }
    // A terminal that hung up without a signal is treated as the hang-up signal
    // (else poll() would return at once for ever).
    if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) && !(fds[0].revents & POLLIN))
        g_terminate_signal = SIGHUP;
}

bool TerminalPlatform::set_timer(std::int64_t end_ns) {
    // Once it has run out the timer signals again every four ticks (a step of
    // the cursor's blink). A signal that comes between the wait's last look at
    // the flags and its read() cannot end that read; the next one does, so
    // that no wait outlasts the tick it waits for by more than four ticks.
    itimerspec when{};
    if (end_ns != 0) {
        when.it_value = timespec{time_t(end_ns / 1000000000), long(end_ns % 1000000000)};
        when.it_interval = timespec{0, long(tick_start_ns(4))};
    }
    if (::timer_settime(timer_, TIMER_ABSTIME, &when, nullptr) != 0) return false;
    timer_end_ns_ = end_ns;
    return true;
}

void TerminalPlatform::block_in_read(std::int64_t end_ns) {
    last_pump_ns_ = 0;  // whatever ends the wait is looked at at once
    input_idle_ = false;
    if (timer_end_ns_ != end_ns && !set_timer(end_ns)) {
        timer_made_ = false;  // from now on the waits poll
        return;
    }
    // A signal that came since the last look is taken up before blocking
    // (a termination already under way is not waited on again).
    if (g_alarm || g_resize || g_resumed || (g_terminate_signal && !terminating_)) {
        g_alarm = 0;
        return;
    }
    if (read_held() == ReadResult::Interrupted) {
        g_alarm = 0;
        input_idle_ = true;  // a signal ended it: nothing came
    }
}

TerminalPlatform::ReadResult TerminalPlatform::read_held() {
    const ssize_t n = ::read(in_fd_, held_, sizeof held_);
    if (n > 0) {
        held_len_ = std::size_t(n);
        return ReadResult::Bytes;
    }
    if (n < 0 && errno == EINTR) return ReadResult::Interrupted;
    if (n == 0 || errno == EIO) g_terminate_signal = SIGHUP;  // readable or woken, yet nothing: gone
    return ReadResult::Failed;
}

void TerminalPlatform::decode(std::string_view bytes, std::int64_t now_ms) {
    events_.clear();
    if (bytes.empty())
        decoder_.advance(now_ms, events_);
    else
        decoder_.feed(bytes, now_ms, events_);
    for (InputEvent& e : events_) queue_.push_back(std::move(e));
    for (int n = decoder_.take_rejected_chars(); n > 0; --n)
        if (!beeps_silenced) sound_beep();
    if (decoder_.take_suspend_requests() > 0 && started_) suspend();
}

void TerminalPlatform::poll_console_state() {
    if (!console_state_) return;
    char state = TIOCL_GETSHIFTSTATE;
    char leds = 0;
    if (::ioctl(in_fd_, TIOCLINUX, &state) != 0 || ::ioctl(in_fd_, KDGKBLED, &leds) != 0) return;
    const unsigned s = static_cast<unsigned char>(state);
    std::uint8_t f = 0;
    if (s & (1u << KG_SHIFTR)) f |= shift::RIGHT_SHIFT;
    if (s & (1u << KG_SHIFTL)) f |= shift::LEFT_SHIFT;
    if ((s & (1u << KG_SHIFT)) && !(f & (shift::LEFT_SHIFT | shift::RIGHT_SHIFT))) f |= shift::LEFT_SHIFT;
    if (s & (1u << KG_CTRL)) f |= shift::CTRL;
    if (s & ((1u << KG_ALT) | (1u << KG_ALTGR))) f |= shift::ALT;
    if (leds & K_SCROLLLOCK) f |= shift::SCROLL_LOCK;
    if (leds & K_NUMLOCK) f |= shift::NUM_LOCK;
    if (leds & K_CAPSLOCK) f |= shift::CAPS_LOCK;
    decoder_.set_external_flags(f);
    if (f != console_flags_) {
        console_flags_ = f;
        queue_.push_back(InputEvent::make_shift(f));
    }
}

void TerminalPlatform::pump_input() { pump_input_at(monotonic_ns()); }

void TerminalPlatform::pump_input_at(std::int64_t now) {
    handle_signals();
    // The core looks for input many times between two waits. The terminal is
    // asked again only after a short while, so that a key costs one read and
    // not a dozen system calls; a wait always asks at once after it wakes.
    constexpr std::int64_t PUMP_INTERVAL_NS = 500'000;
    if (last_pump_ns_ != 0 && now - last_pump_ns_ < PUMP_INTERVAL_NS) return;
    last_pump_ns_ = now;
    const std::int64_t now_ms = (now - start_ns_) / 1000000;
    poll_console_state();
    for (;;) {
        // The bytes a wait's read() took come first.
        if (held_len_ == 0) {
            // Right after a wait that saw input there is no need to ask again.
            if (input_idle_) break;
            if (!input_ready_) {
                pollfd fd{in_fd_, POLLIN, 0};
                if (::poll(&fd, 1, 0) <= 0) break;
                if (!(fd.revents & POLLIN)) {
                    if (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) g_terminate_signal = SIGHUP;
                    break;
                }
            }
            input_ready_ = false;
            const ReadResult got = read_held();
            if (got == ReadResult::Interrupted) continue;
            if (got == ReadResult::Failed) break;
        }
        const std::size_t n = held_len_;
        held_len_ = 0;
        decode(std::string_view(held_, n), now_ms);
        // A short read took all there was; what comes later waits for the next look.
        if (n < sizeof held_) break;
    }
    input_idle_ = false;
    decode({}, now_ms);  // the ESC and unfinished-sequence deadlines
    handle_signals();
}

void TerminalPlatform::wait_for_input() {
    while (queue_.empty()) {
        int timeout = -1;
        if (decoder_.deadline() >= 0) timeout = ms_to_deadline(decoder_.deadline());
        if (console_state_) {
            // The console's shift keys change without a byte: look every tick.
            const int tick = 55;
            timeout = timeout < 0 || timeout > tick ? tick : timeout;
        }
        block(timeout);
        pump_input();
    }
}

void TerminalPlatform::wait_event_or_tick() { wait_event_or_ticks(1, monotonic_ns()); }

void TerminalPlatform::wait_event_until_tick(std::uint32_t tick) {
    // The console's shift keys change without a byte: they are looked at every tick.
    const std::int64_t now = monotonic_ns();
    const std::uint32_t ahead = ticks_until(tick, ticks_in_ns(now - start_ns_));
    wait_event_or_ticks(console_state_ || ahead == 0 ? 1 : ahead, now);
}

void TerminalPlatform::wait_event_or_ticks(std::uint32_t ahead, std::int64_t now) {
    const std::uint64_t tick = ticks_in_ns(now - start_ns_);
    const std::int64_t end_ns = start_ns_ + tick_start_ns(tick + ahead);
    present();
    for (;;) {
        // One look at the clock for each pass: after the frame went out, and after each wake-up.
        now = monotonic_ns();
        pump_input_at(now);
        if (!queue_.empty()) return;
        if (now >= end_ns) return;
        // Where only the clock can end the wait, it blocks in read() with the
        // timer set; the decoder's deadlines and the console's shift keys
        // have the poll() below.
        if (timer_made_ && decoder_.deadline() < 0 && !console_state_) {
            block_in_read(end_ns);
            if (timer_made_) continue;
        }
        // Round up: a wait that ends early would only poll again.
        std::int64_t timeout_ms = (end_ns - now + 999999) / 1000000;
        if (decoder_.deadline() >= 0) {
            const int to_deadline = ms_to_deadline(decoder_.deadline());
            if (to_deadline < timeout_ms) timeout_ms = to_deadline;
        }
        block(int(timeout_ms));
    }
}

// ---- output -------------------------------------------------------------------------

void TerminalPlatform::present() {
    if (!started_ || !g_restore.active) return;  // not before the alternate screen, nor while suspended
    const int rows = video_mode_ == VIDEO_MODE_GRAPHICS ? 25 : text_rows_;
    const bool fits = size_.cols == 0 || (size_.cols >= SCREEN_COLS && size_.rows >= rows);
    std::string bytes;
    if (video_mode_ != VIDEO_MODE_GRAPHICS || !fits) {
        std::string leaving = graphics_.leave();
        const std::string& frame = output_.render(text, rows, cursor_row_, cursor_col_);  // no copy
        if (leaving.empty()) {
            if (!frame.empty()) write_all(out_fd_, frame.data(), frame.size());  // one write per frame
            return;
        }
        bytes = std::move(leaving);
        bytes += frame;
    } else {
        // The graphics screen goes through its presenter; the text encoder
        // redraws whole when the text screen comes back.
        bytes = graphics_.render(graphics);
        output_.invalidate();
        if (synchronized_ && !bytes.empty()) bytes = "\x1b[?2026h" + bytes + "\x1b[?2026l";
    }
    if (!bytes.empty()) write_all(out_fd_, bytes.data(), bytes.size());  // one write per frame
}

void TerminalPlatform::teletype(const std::string& s) {
    // BIOS teletype: at the cursor, keeping each cell's attribute; CR, LF,
    // backspace and bell act; the grid scrolls up at its bottom.
    const int rows = video_mode_ == VIDEO_MODE_GRAPHICS ? 25 : text_rows_;
    int row = cursor_row_ >= 0 && cursor_row_ < rows ? cursor_row_ : 0;
    int col = cursor_col_ >= 0 && cursor_col_ < SCREEN_COLS ? cursor_col_ : 0;
    for (char c : s) {
        const auto b = static_cast<std::uint8_t>(c);
        if (b == '\r') {
            col = 0;
        } else if (b == '\n') {
            ++row;
        } else if (b == 0x08) {
            if (col > 0) --col;
        } else if (b == 0x07) {
            sound_beep();
        } else {
            text.at(row, col).ch = b;
            if (++col == SCREEN_COLS) col = 0, ++row;
        }
        if (row == rows) {
            scroll_rect(0, 0, rows - 1, SCREEN_COLS - 1, 1, 0x07);
            row = rows - 1;
        }
    }
    set_hw_cursor(row, col);
    present();
}

// ---- process ------------------------------------------------------------------------

std::string TerminalPlatform::program_path() {
    std::vector<char> buf(4096);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return {};
        if (std::size_t(n) < buf.size()) return std::string(buf.data(), std::size_t(n));
        buf.resize(buf.size() * 2);
    }
}

std::vector<std::string> TerminalPlatform::environment() {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
    return env;
}

}  // namespace

std::unique_ptr<Platform> make_terminal_platform(std::string& error) {
    auto p = std::make_unique<TerminalPlatform>();
    if (!p->start(error)) return nullptr;  // the destructor gives back whatever was taken
    return p;
}

}  // namespace tdx
