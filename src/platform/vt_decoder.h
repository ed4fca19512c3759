// The terminal input decoder: bytes from the terminal in, the editor's input
// events out (BIOS key pairs with modifier flags, shift-flag changes, mouse
// reports, pasted text), plus the terminal's replies to the start-up queries.
// Pure: it owns no file descriptor and no clock; the caller passes the time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bios_keys.h"
#include "platform/code_page.h"
#include "platform/platform.h"

namespace tdx {

// What the terminal said about itself in reply to the start-up queries. Every
// reply is optional; -1 means "no reply".
struct TerminalReplies {
    bool primary_attributes = false;   // the DA1 reply arrived (the batch's sentinel)
    std::vector<int> da1;              // its attributes (4 = sixel)
    bool secondary_attributes = false;
    std::vector<int> da2;              // terminal type, version, ...
    std::string version;               // XTVERSION text, for example "XTerm(379)"
    int kitty_keyboard_flags = -1;     // "CSI ? flags u": the kitty keyboard protocol is there
    int sync_output_mode = -1;         // DECRQM 2026 (1 or 2: supported)
    int sgr_pixels_mode = -1;          // DECRQM 1016 (1 or 2: supported)
    bool kitty_graphics = false;       // a kitty graphics query was answered "OK"
};

struct DecoderConfig {
    int code_page = 437;
    // The terminal's character set: typed and pasted bytes are read in it.
    TerminalCharset charset;
    // The kitty keyboard protocol is on: modifier keys arrive as key events and
    // are tracked, so the shift flags (left and right Shift, Alt alone, the
    // locks) come from them. Otherwise every Alt combination is wrapped in an
    // Alt-down and Alt-up change so that the menu bar sees Alt.
    bool kitty_keyboard = false;
    // The Linux console: its sequences carry no modifiers, so the modifiers of
    // a function or editing key come from the shift state polled outside
    // (set_external_flags); its Shift+F1 and Shift+F2 arrive as F11 and F12.
    bool external_modifiers = false;
    // SGR pixel mouse reports (mode 1016) are on: the size of a cell in pixels.
    int cell_pixel_width = 0;
    int cell_pixel_height = 0;
};

class VtDecoder {
public:
    // A lone ESC followed by nothing for this long is the Esc key.
    static constexpr std::int64_t ESC_TIMEOUT_MS = 25;
    // An unfinished escape sequence followed by nothing for this long is dropped.
    static constexpr std::int64_t SEQUENCE_TIMEOUT_MS = 50;
    // A bracketed paste whose end marker does not come within this silence is
    // delivered as it is. Generous: the rest of a paste that stalled on a slow
    // link would otherwise arrive as typed keys.
    static constexpr std::int64_t PASTE_TIMEOUT_MS = 3000;

    explicit VtDecoder(DecoderConfig config = {});
    void configure(const DecoderConfig& config) { config_ = config; }
    const DecoderConfig& config() const { return config_; }

    // Decodes bytes that were read at `now_ms`; events are appended to `out`.
    // A wait that ran out before these bytes came is honoured first.
    void feed(std::string_view bytes, std::int64_t now_ms, std::vector<InputEvent>& out);
    // Lets time pass: a lone ESC becomes the Esc key, an unfinished sequence is dropped.
    void advance(std::int64_t now_ms, std::vector<InputEvent>& out);
    // The time at which advance() has something to do, or -1.
    std::int64_t deadline() const;
    // Forgets any unfinished sequence and the tracked modifier keys (after the
    // terminal was given back to the shell and taken again).
    void reset();

    const TerminalReplies& replies() const { return replies_; }
    // Ctrl+Z presses since the last call: each is a request to suspend.
    int take_suspend_requests();
    // Typed or pasted characters the code page lacks, dropped since the last
    // call (the platform beeps for them).
    int take_rejected_chars();
    // The shift flags known from outside the byte stream (the Linux console's
    // polled state); the Alt wrapping returns to them.
    void set_external_flags(std::uint8_t flags) { external_flags_ = flags; }
    // The shift flags as the decoder last reported them.
    std::uint8_t flags() const { return config_.kitty_keyboard ? tracked_flags() : external_flags_; }

private:
    enum class State : std::uint8_t {
        Ground, Escape, Csi, CsiBracket, Ss3, String, StringEscape, Utf8, X10Mouse, Paste,
    };
    // Modifier bits of the terminal's modifier parameter (value - 1).
    struct Mods {
        bool shift = false, alt = false, ctrl = false;
        bool caps = false, num = false;
        bool reported = false;  // from a sequence, whose modifier field (or its absence) is the truth
        bool field = false;     // the sequence had a modifier field
    };
    void step(std::uint8_t b, std::vector<InputEvent>& out);
    void on_timeout(std::vector<InputEvent>& out);
    void control_byte(std::uint8_t b, bool alt, std::vector<InputEvent>& out);
    // A byte 0x80-0xFF of a terminal that is not in UTF-8, read in its character set.
    void narrow_char(std::uint8_t b, bool alt, std::vector<InputEvent>& out);
    void typed_char(char32_t cp, bool alt, std::vector<InputEvent>& out);
    void dispatch_csi(std::uint8_t final_byte, std::vector<InputEvent>& out);
    void dispatch_ss3(std::uint8_t final_byte, std::vector<InputEvent>& out);
    void dispatch_string(std::vector<InputEvent>& out);
    void sgr_mouse(const std::vector<std::vector<long>>& params, bool release, std::vector<InputEvent>& out);
    void x10_mouse(std::vector<InputEvent>& out);
    void unicode_key(long code, long shifted, long base, Mods mods, int event,
                     const std::vector<long>& text, std::vector<InputEvent>& out);
    void function_key(pc_keys::Fn fn, Mods mods, int event, std::vector<InputEvent>& out);
    void char_key(char32_t cp, Mods mods, std::vector<InputEvent>& out);
    void modifier_key(long code, Mods mods, int event, std::vector<InputEvent>& out);
    void finish_paste(std::vector<InputEvent>& out);

    // Sends a key: in kitty mode after bringing the tracked flags in line with
    // the key's modifiers; otherwise wrapped in Alt down/up when Alt is held.
    void emit_key(KeyEvent key, Mods mods, std::vector<InputEvent>& out);
    void emit_alt_tap(std::vector<InputEvent>& out);
    void reconcile(Mods mods, bool modifier_bits, std::vector<InputEvent>& out);
    void report_flags(std::vector<InputEvent>& out);
    std::uint8_t tracked_flags() const;
    std::uint8_t modifier_flags(Mods mods) const;

    DecoderConfig config_;
    TerminalReplies replies_;
    State state_ = State::Ground;
    std::int64_t last_byte_ms_ = 0;
    std::string seq_;           // the body of the sequence being read
    bool seq_overflow_ = false;  // it grew past its limit: dropped at its end
    std::uint8_t string_kind_ = 0;  // 'P' DCS, ']' OSC, '_' APC, 'X' SOS, '^' PM
    std::string paste_;
    char32_t utf8_cp_ = 0;
    int utf8_need_ = 0;
    char32_t utf8_min_ = 0;
    bool utf8_alt_ = false;
    std::uint8_t x10_[3]{};
    int x10_have_ = 0;
    bool mouse_left_down_ = false;
    MouseState last_mouse_{-1, -1, false};  // the last mouse event sent

    // Modifier keys held (kitty protocol) and lock states.
    bool left_shift_ = false, right_shift_ = false;
    bool left_ctrl_ = false, right_ctrl_ = false;
    bool left_alt_ = false, right_alt_ = false;
    bool caps_lock_ = false, num_lock_ = false, scroll_lock_ = false;
    std::uint8_t reported_flags_ = 0;  // the flags of the last shift change sent
    std::uint8_t external_flags_ = 0;

    int suspend_requests_ = 0;
    int rejected_chars_ = 0;
};

}  // namespace tdx
