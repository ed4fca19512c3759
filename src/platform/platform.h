// The platform: every service the editor core takes from the machine (video memory
// and mode, the clock, the speaker, the keyboard, the mouse, files). The core sees
// only this interface; a terminal implementation is the product, a headless one
// (memory screen, scripted input, virtual clock) runs the tests.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/file_services.h"
#include "platform/printer_port.h"

namespace tdx {

constexpr int SCREEN_COLS = 80;
constexpr int MAX_SCREEN_ROWS = 50;
constexpr int GRAPHICS_WIDTH = 640;
constexpr int GRAPHICS_HEIGHT = 200;

// BIOS video modes the editor uses.
constexpr std::uint8_t VIDEO_MODE_GRAPHICS = 6;  // 640 x 200, one bit per pixel
constexpr std::uint8_t VIDEO_MODE_COLOR = 3;     // 80 x 25 colour text
constexpr std::uint8_t VIDEO_MODE_MONO = 7;      // 80 x 25 monochrome text

// One cell of the text memory: a code page character and its attribute byte
// (bits 0-3 foreground, 4-6 background, 7 bright background).
struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};

// A cell's Unicode glyph, beside its byte: where a UTF-8 document's character
// stands in the cell, its code point and up to three combining marks drawn
// with it (cp 0: the cell shows the code page glyph of its byte, as always).
// WIDE_TAIL is the right half of the wide character in the cell before.
constexpr char32_t WIDE_TAIL = 0xFFFFFFFF;
struct CellGlyph {
    char32_t cp = 0;
    std::array<char32_t, 3> marks{};
    // As two 8-byte words: a cell writer compares every cell it writes.
    bool operator==(const CellGlyph& o) const {
        std::uint64_t a[2], b[2];
        std::memcpy(a, this, sizeof a);
        std::memcpy(b, &o, sizeof b);
        return ((a[0] ^ b[0]) | (a[1] ^ b[1])) == 0;
    }
};
static_assert(sizeof(CellGlyph) == 16 && std::is_trivially_copyable_v<CellGlyph>);

// The ticks from `now` until `tick`, 0 where it has been reached (the tick
// count wraps: a tick up to 2^31 behind counts as reached).
constexpr std::uint32_t ticks_until(std::uint32_t tick, std::uint32_t now) {
    const std::uint32_t ahead = tick - now;
    return ahead > 0x7FFFFFFFu ? 0 : ahead;
}

// The text memory: 80 columns by up to 50 rows, row-major, and the side table
// of Unicode glyphs (all 0 but in the rows of a UTF-8 document).
//
// Each row carries a stamp: taking a row's cell or glyph for writing gives the
// row a new one, unique in the process (copies of the memory carry theirs), so
// a row whose stamp is the one it had when it was last sent has not changed
// since, and the encoder passes it over without comparing its cells. 0 is no
// stamp (a memory filled in without at() or glyph()): such a row is compared.
//
// A row also knows whether it may hold Unicode glyphs: taking a glyph for
// writing marks it. A row without the mark has none (all its glyphs are 0), so
// code-page rows are neither cleared again nor compared glyph by glyph.
struct TextMemory {
    std::array<Cell, SCREEN_COLS * MAX_SCREEN_ROWS> cells{};
    std::array<CellGlyph, SCREEN_COLS * MAX_SCREEN_ROWS> glyphs{};
    std::array<std::uint64_t, MAX_SCREEN_ROWS> row_stamps{};
    std::array<bool, MAX_SCREEN_ROWS> glyph_rows{};
    Cell& at(int row, int col) {
        stamp(row);
        return cells[row * SCREEN_COLS + col];
    }
    const Cell& at(int row, int col) const { return cells[row * SCREEN_COLS + col]; }
    CellGlyph& glyph(int row, int col) {
        stamp(row);
        glyph_rows[std::size_t(row)] = true;
        return glyphs[row * SCREEN_COLS + col];
    }
    bool may_hold_glyphs(int row) const { return glyph_rows[std::size_t(row)]; }
    // Every glyph 0, no row marked.
    void clear_glyphs() {
        glyphs.fill(CellGlyph{});
        glyph_rows.fill(false);
    }
    const CellGlyph& glyph(int row, int col) const { return glyphs[row * SCREEN_COLS + col]; }
    // Writes the cells `cell_at(0)` to `cell_at(n - 1)` into a row from `col`
    // on, without Unicode glyphs; the row is stamped only when that changes
    // it, so that drawing again what is there costs the encoder nothing.
    template <class CellAt>
    void put_run(int row, int col, int n, CellAt cell_at) {
        Cell* c = &cells[std::size_t(row * SCREEN_COLS + col)];
        // (A row without the glyph mark has no glyphs to compare or clear.)
        CellGlyph* g = may_hold_glyphs(row) ? &glyphs[std::size_t(row * SCREEN_COLS + col)] : nullptr;
        int i = 0;
        while (i < n && c[i] == cell_at(i) && (!g || g[i] == CellGlyph{})) ++i;
        if (i == n) return;
        stamp(row);
        for (; i < n; ++i) {
            c[i] = cell_at(i);
            if (g) g[i] = CellGlyph{};
        }
    }
    void fill(int row, int col, Cell cell, int n) {
        put_run(row, col, n, [cell](int) { return cell; });
    }
    // Marks a row as written (every row: after a change through `cells` or `glyphs`).
    void stamp(int row) { row_stamps[std::size_t(row)] = ++stamp_clock; }
    void stamp_all() {
        for (std::uint64_t& s : row_stamps) s = ++stamp_clock;
    }

private:
    static inline std::uint64_t stamp_clock = 0;
};

// The 640 x 200 one-bit graphics memory, 80 bytes per pixel row, bit 7 leftmost.
struct GraphicsMemory {
    std::array<std::uint8_t, GRAPHICS_WIDTH / 8 * GRAPHICS_HEIGHT> bytes{};
    bool pixel(int x, int y) const { return bytes[y * 80 + x / 8] & (0x80 >> (x % 8)); }
    void set_pixel(int x, int y, bool on) {
        std::uint8_t& b = bytes[y * 80 + x / 8];
        const std::uint8_t bit = std::uint8_t(0x80 >> (x % 8));
        b = on ? std::uint8_t(b | bit) : std::uint8_t(b & ~bit);
    }
};

// The display adapter the platform stands for (the terminal's abilities).
enum class AdapterClass : std::uint8_t { Mono = 0, Cga = 1, Mcga = 2, Ega = 3, Vga = 4 };

// A key as the PC BIOS delivers it: scan code and character code.
struct KeyEvent {
    std::uint8_t scan = 0;
    std::uint8_t ch = 0;
    // A typed character that is not ASCII: its code point (0 otherwise). `ch`
    // holds its code page byte, or 0 (with scan 0) when the code page lacks
    // it: only a UTF-8 document takes such a key; everything else ignores it.
    char32_t cp = 0;
    bool operator==(const KeyEvent&) const = default;
};

// BIOS shift-flag bits.
namespace shift {
constexpr std::uint8_t RIGHT_SHIFT = 0x01;
constexpr std::uint8_t LEFT_SHIFT = 0x02;
constexpr std::uint8_t CTRL = 0x04;
constexpr std::uint8_t ALT = 0x08;
constexpr std::uint8_t SCROLL_LOCK = 0x10;
constexpr std::uint8_t NUM_LOCK = 0x20;
constexpr std::uint8_t CAPS_LOCK = 0x40;
constexpr std::uint8_t INSERT = 0x80;
constexpr std::uint8_t MODIFIERS = 0x0F;
}  // namespace shift

// The mouse as the driver reports it: pixel position on the 640 x 200 (text: x8)
// virtual screen and the left button.
struct MouseState {
    int x = 0;
    int y = 0;
    bool left_down = false;
    bool operator==(const MouseState&) const = default;
};

// One input event in arrival order. The terminal decoder and the test scripts
// both produce these; the keyboard and mouse services consume them.
struct InputEvent {
    enum class Kind : std::uint8_t {
        Key,          // a key; `flags` holds its modifier bits (0-3)
        ShiftChange,  // the shift flags became `flags` (Alt taps, lock keys, modifier presses)
        Mouse,        // the mouse became `mouse`
        Paste,        // a block of pasted text, already in the code page (`text`)
        Wheel,        // one notch of the mouse wheel: `wheel` -1 up (back), +1 down
    };
    Kind kind = Kind::Key;
    KeyEvent key{};
    std::uint8_t flags = 0;
    std::int8_t wheel = 0;
    MouseState mouse{};
    std::string text;
    // A paste as UTF-8, every character kept (CR LF breaks, the same controls
    // dropped), for a UTF-8 document; empty: `text` says it in the code page.
    std::string utf8_text;

    static InputEvent make_key(KeyEvent k, std::uint8_t modifiers = 0) {
        InputEvent e;
        e.kind = Kind::Key;
        e.key = k;
        e.flags = modifiers;
        return e;
    }
    static InputEvent make_shift(std::uint8_t flags) {
        InputEvent e;
        e.kind = Kind::ShiftChange;
        e.flags = flags;
        return e;
    }
    static InputEvent make_mouse(MouseState m) {
        InputEvent e;
        e.kind = Kind::Mouse;
        e.mouse = m;
        return e;
    }
    static InputEvent make_wheel(int notch) {
        InputEvent e;
        e.kind = Kind::Wheel;
        e.wheel = static_cast<std::int8_t>(notch < 0 ? -1 : 1);
        return e;
    }
    static InputEvent make_paste(std::string text, std::string utf8_text = {}) {
        InputEvent e;
        e.kind = Kind::Paste;
        e.text = std::move(text);
        e.utf8_text = std::move(utf8_text);
        return e;
    }
};

// The input queue: events in arrival order, kept in one buffer that is
// reused, so that a key costs no allocation (the queue is empty again after
// nearly every key).
class InputQueue {
public:
    bool empty() const { return head_ == items_.size(); }
    InputEvent& front() { return items_[head_]; }
    const InputEvent& front() const { return items_[head_]; }
    void push_back(InputEvent e) {
        // Taken events are dropped from the front once they are the most of it.
        if (head_ >= 64 && head_ * 2 >= items_.size()) {
            items_.erase(items_.begin(), items_.begin() + std::ptrdiff_t(head_));
            head_ = 0;
        }
        items_.push_back(std::move(e));
    }
    void pop_front() {
        items_[head_] = InputEvent{};  // a large paste's text goes at once
        if (++head_ == items_.size()) items_.clear(), head_ = 0;
    }
    auto begin() { return items_.begin() + std::ptrdiff_t(head_); }
    auto end() { return items_.end(); }
    void swap(InputQueue& other) {
        items_.swap(other.items_);
        std::swap(head_, other.head_);
    }

private:
    std::vector<InputEvent> items_;
    std::size_t head_ = 0;
};

// What the platform can tell about the keyboard it reads from.
struct KeyboardAbilities {
    bool bare_alt = false;       // a lone Alt press and release can be seen
    bool left_right_shift = false;  // left and right Shift are told apart
    bool lock_states = false;    // Caps Lock and Num Lock states are known
};

// The size of the terminal (or window) the grid is shown in, in cells.
struct TerminalSize {
    int cols = SCREEN_COLS;
    int rows = MAX_SCREEN_ROWS;
    bool operator==(const TerminalSize&) const = default;
};

// The platform. Video memory is plain memory here; the implementations present it.
// Input is one ordered queue of events: each service looks only at the head, so
// a key, an Alt tap and a mouse change are seen in the order they happened.
// Terminal reports are not a driver: a release can be lost, so a key or a paste
// found waiting while the left button is down ends the press (counts as its
// release), and positions are clamped to the screen as they are taken.
class Platform {
public:
    virtual ~Platform() = default;

    // ---- video -------------------------------------------------------------
    TextMemory text;
    GraphicsMemory graphics;

    virtual AdapterClass adapter_class() const = 0;
    // The cells the display can show (it may change while the editor runs:
    // the adapter class follows it). Platforms without a terminal: the largest grid.
    virtual TerminalSize terminal_size() const { return {}; }
    // Rows of the text grid in the current mode (25, 43 or 50).
    int text_rows() const { return text_rows_; }
    std::uint8_t video_mode() const { return video_mode_; }
    // Sets a BIOS video mode (3, 7 or 6): clears the text and graphics memory.
    virtual void set_video_mode(std::uint8_t mode);
    // Loads the 8 x 8 character set: 43 rows on EGA, 50 on VGA; rows = 25 restores.
    virtual void set_text_rows(int rows);
    // The hardware cursor; a row outside the grid hides it.
    void set_hw_cursor(int row, int col) { cursor_row_ = row; cursor_col_ = col; }
    int hw_cursor_row() const { return cursor_row_; }
    int hw_cursor_col() const { return cursor_col_; }
    bool hw_cursor_visible() const { return cursor_row_ >= 0 && cursor_row_ < text_rows_; }
    // BIOS scroll of a rectangle (inclusive cells) by `lines` (positive: up,
    // negative: down, 0: blank the whole rectangle), filling with `fill_attr` blanks.
    void scroll_rect(int top, int left, int bottom, int right, int lines, std::uint8_t fill_attr);
    // BIOS teletype output of a text (used only before the display is set up).
    virtual void teletype(const std::string& text) = 0;
    // Makes what the core wrote visible (the terminal sends changed cells).
    virtual void present() = 0;

    // ---- clock and speaker -------------------------------------------------
    // BIOS clock ticks since start-up (65536 / 1193182 s each, about 18.2 a second).
    virtual std::uint32_t ticks() = 0;
    // Blocks until an input event is queued or the tick count changes.
    virtual void wait_event_or_tick() = 0;
    // Blocks until an input event is queued or the tick count reaches `tick`
    // (or at least changes): an idle caller with nothing to do before then
    // sleeps once rather than waking at every tick. Here: one tick.
    virtual void wait_event_until_tick(std::uint32_t tick) {
        (void)tick;
        wait_event_or_tick();
    }
    virtual void sound_beep() = 0;

    // ---- keyboard ----------------------------------------------------------
    virtual KeyboardAbilities keyboard_abilities() const = 0;
    // The current shift flags; a ShiftChange event at the head of the queue is
    // consumed and applied first (one per call, so each change is seen).
    std::uint8_t shift_flags();
    // A key is at the head of the queue (after consuming any ShiftChange before it).
    bool key_waiting();
    // Blocks for a key (consuming shift and mouse events before it, and pastes,
    // which only a text field takes and which never act as keys); its modifier
    // bits become bits 0-3 of the shift flags where the terminal cannot report
    // modifier presses of its own.
    KeyEvent read_key();
    // Anything at all waiting (a key, a shift change, a mouse change or a paste).
    bool event_waiting();
    // Discards all pending keys and pastes (type-ahead flush).
    void flush_type_ahead();
    // A paste block at the head of the queue: taken whole. A waiting paste ends
    // any hold of Alt: it carries no modifiers, and a terminal that reports
    // Alt's press may have lost its release to a focus change.
    bool paste_waiting();
    // The paste's text in the code page, or (`utf8`) as UTF-8 for a UTF-8 document.
    std::string take_paste(bool utf8 = false);

    // ---- mouse -------------------------------------------------------------
    virtual bool mouse_present() const = 0;
    // The mouse state; a Mouse event at the head of the queue is taken and
    // applied first (one per call, so a press and its release are two looks).
    MouseState mouse();
    // The mouse state as last taken, without taking anything from the queue.
    MouseState mouse_state() const { return mouse_; }
    // A wheel notch at the head of the queue: taken, -1 up or +1 down; 0 for
    // none. Where nobody scrolls, mouse() takes wheel notches and drops them.
    int take_wheel();
    // Input events taken from the queue so far (a measure of progress).
    std::uint64_t inputs_taken() const { return inputs_taken_; }

    // ---- files -------------------------------------------------------------
    virtual FileServices& files() = 0;

    // ---- printers ----------------------------------------------------------
    // The printer destination (spooler, parallel or serial device, a named device).
    virtual PrinterPort& printer() = 0;

    // ---- process -----------------------------------------------------------
    // Absolute path of the running program, empty if unknown.
    virtual std::string program_path() = 0;
    // The process environment as NAME=VALUE strings.
    virtual std::vector<std::string> environment() = 0;
    // The console's active code page (437 or 850).
    virtual int code_page() { return 437; }
    // Run (from the editor's own thread, never inside a signal handler) when the
    // terminal hangs up or the process is told to terminate, before the platform
    // restores the terminal and ends the process: writes the recovery files.
    std::function<void()> terminate_handler;
    // Lines the terminate handler leaves for standard error (where each
    // recovery file went), written once the terminal is given back.
    std::string exit_report;
    // Called from a crash signal's handler, before the terminal is given back,
    // with `context`: must use async-signal-safe calls only. Platforms without
    // such signals ignore it.
    using CrashWriter = void (*)(void* context);
    virtual void set_crash_writer(CrashWriter, void*) {}
    // Set from the beep setting: the platform's own beeps (a typed character
    // the code page lacks) stay silent too.
    bool beeps_silenced = false;
    // The mouse driver's pointer is drawn by the terminal: these do nothing there.
    virtual void show_pointer() {}
    virtual void hide_pointer() {}
    // The type font's glyph set (10,240 bytes), so that a platform that cannot
    // show pixels can read characters back from the graphics memory.
    virtual void set_type_font(std::span<const std::uint8_t> /*font*/) {}

protected:
    // Pulls whatever the implementation has (terminal bytes, script steps) into
    // the queue without blocking.
    virtual void pump_input() {}
    // Blocks until at least one event is queued.
    virtual void wait_for_input() = 0;

    InputQueue queue_;
    std::uint64_t inputs_taken_ = 0;
    std::uint8_t flags_ = 0;
    MouseState mouse_{};
    std::uint8_t video_mode_ = VIDEO_MODE_COLOR;
    int text_rows_ = 25;
    int cursor_row_ = 50;
    int cursor_col_ = 0;

private:
    void apply_head_non_key();
    void pop_head();
    // A key or paste at the head while the button is down: the press ends.
    void key_ends_press();
    void clamp_mouse();
};

}  // namespace tdx
