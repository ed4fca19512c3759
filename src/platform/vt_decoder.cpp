// The terminal input decoder. Every key a terminal can send is turned into the
// scan code and character code that a PC BIOS with an enhanced keyboard gives
// for that key and those modifiers; everything else (query replies, unknown
// or broken sequences) is consumed whole and never becomes text.
#include "platform/vt_decoder.h"

#include "platform/code_page.h"

namespace tdx {

using namespace pc_keys;

namespace {

constexpr std::size_t MAX_SEQUENCE = 256;   // longer CSI or SS3 bodies are dropped
constexpr std::size_t MAX_STRING = 4096;    // longer DCS/OSC/APC bodies are dropped
constexpr std::size_t MAX_PARAMS = 32;
constexpr std::size_t MAX_SUBPARAMS = 16;
constexpr long MAX_PARAM_VALUE = 10'000'000;

using Params = std::vector<std::vector<long>>;

long param(const Params& p, std::size_t i, std::size_t j, long fallback) {
    if (i >= p.size() || j >= p[i].size() || p[i][j] < 0) return fallback;
    return p[i][j];
}

bool ends_with(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

VtDecoder::VtDecoder(DecoderConfig config) : config_(config) {}

void VtDecoder::reset() {
    state_ = State::Ground;
    seq_.clear();
    seq_overflow_ = false;
    paste_.clear();
    utf8_need_ = 0;
    x10_have_ = 0;
    mouse_left_down_ = false;
    last_mouse_ = MouseState{-1, -1, false};
    left_shift_ = right_shift_ = left_ctrl_ = right_ctrl_ = left_alt_ = right_alt_ = false;
    reported_flags_ = tracked_flags();
}

int VtDecoder::take_suspend_requests() {
    const int n = suspend_requests_;
    suspend_requests_ = 0;
    return n;
}

int VtDecoder::take_rejected_chars() {
    const int n = rejected_chars_;
    rejected_chars_ = 0;
    return n;
}

// ---- time -------------------------------------------------------------------

std::int64_t VtDecoder::deadline() const {
    switch (state_) {
    case State::Ground: return -1;
    case State::Escape: return last_byte_ms_ + ESC_TIMEOUT_MS;
    case State::Paste: return last_byte_ms_ + PASTE_TIMEOUT_MS;
    default: return last_byte_ms_ + SEQUENCE_TIMEOUT_MS;
    }
}

void VtDecoder::advance(std::int64_t now_ms, std::vector<InputEvent>& out) {
    const std::int64_t due = deadline();
    if (due >= 0 && now_ms >= due) on_timeout(out);
}

void VtDecoder::feed(std::string_view bytes, std::int64_t now_ms, std::vector<InputEvent>& out) {
    if (bytes.empty()) return;
    advance(now_ms, out);
    for (char c : bytes) step(static_cast<std::uint8_t>(c), out);
    last_byte_ms_ = now_ms;
}

void VtDecoder::on_timeout(std::vector<InputEvent>& out) {
    const State was = state_;
    const bool bare = seq_.empty() && !seq_overflow_;
    state_ = State::Ground;
    switch (was) {
    case State::Escape:
        function_key(Fn::Esc, Mods{}, 1, out);
        break;
    // An introducer with nothing after it was Alt with that key: ESC [ is
    // Alt+[, ESC O is Alt+Shift+O, ESC P is Alt+Shift+P, and so on.
    case State::Csi:
        if (bare) typed_char('[', true, out);
        break;
    case State::Ss3:
        if (bare) typed_char('O', true, out);
        break;
    case State::String:
        if (bare) typed_char(string_kind_, true, out);
        break;
    case State::Paste:
        finish_paste(out);
        break;
    default:
        break;  // an unfinished sequence or character: dropped
    }
    seq_.clear();
    seq_overflow_ = false;
}

// ---- the byte state machine -------------------------------------------------

void VtDecoder::step(std::uint8_t b, std::vector<InputEvent>& out) {
    auto begin_utf8 = [this](std::uint8_t lead, bool alt) {
        if (lead >= 0xC2 && lead <= 0xDF) {
            utf8_need_ = 1, utf8_cp_ = lead & 0x1F, utf8_min_ = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            utf8_need_ = 2, utf8_cp_ = lead & 0x0F, utf8_min_ = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            utf8_need_ = 3, utf8_cp_ = lead & 0x07, utf8_min_ = 0x10000;
        } else {
            state_ = State::Ground;  // not a lead byte: dropped
            return;
        }
        utf8_alt_ = alt;
        state_ = State::Utf8;
    };
    auto append = [this](std::uint8_t c, std::size_t limit) {
        if (seq_.size() >= limit)
            seq_overflow_ = true;
        else
            seq_.push_back(char(c));
    };
    auto abandon_and_redo = [&] {
        state_ = State::Ground;
        seq_.clear();
        seq_overflow_ = false;
        step(b, out);
    };

    switch (state_) {
    case State::Ground:
        if (b == 0x1B)
            state_ = State::Escape;
        else if (b < 0x20 || b == 0x7F)
            control_byte(b, false, out);
        else if (b < 0x80)
            typed_char(b, false, out);
        else if (!config_.charset.utf8)
            narrow_char(b, false, out);
        else
            begin_utf8(b, false);
        return;

    case State::Escape:
        seq_.clear();
        seq_overflow_ = false;
        if (b == '[') {
            state_ = State::Csi;
        } else if (b == 'O') {
            state_ = State::Ss3;
        } else if (b == 'P' || b == ']' || b == '_' || b == 'X' || b == '^') {
            string_kind_ = b;
            state_ = State::String;
        } else if (b == 0x1B) {
            function_key(Fn::Esc, Mods{}, 1, out);  // the first ESC was the Esc key
        } else if (b < 0x20 || b == 0x7F) {
            state_ = State::Ground;
            control_byte(b, true, out);
        } else if (b < 0x80) {
            state_ = State::Ground;
            typed_char(b, true, out);
        } else if (!config_.charset.utf8) {
            state_ = State::Ground;
            narrow_char(b, true, out);
        } else {
            begin_utf8(b, true);
        }
        return;

    case State::Csi:
        if (seq_.empty() && !seq_overflow_ && b == '[') {
            state_ = State::CsiBracket;
        } else if (b >= 0x30 && b <= 0x3F) {
            // A parameter byte after an intermediate byte is malformed.
            for (char c : seq_)
                if (c >= 0x20 && c <= 0x2F) seq_overflow_ = true;
            append(b, MAX_SEQUENCE);
        } else if (b >= 0x20 && b <= 0x2F) {
            // rxvt ends Shift+editing keys with '$' ("CSI 2 $"), which is an
            // intermediate byte for everyone else.
            const bool digits_only = !seq_.empty() && seq_.find_first_not_of("0123456789") == std::string::npos;
            if (b == '$' && digits_only && !seq_overflow_) {
                state_ = State::Ground;
                dispatch_csi(b, out);
                seq_.clear();
            } else {
                append(b, MAX_SEQUENCE);
            }
        } else if (b >= 0x40 && b <= 0x7E) {
            state_ = State::Ground;
            if (!seq_overflow_) dispatch_csi(b, out);
            seq_.clear();
            seq_overflow_ = false;
        } else {
            abandon_and_redo();
        }
        return;

    case State::CsiBracket:
        state_ = State::Ground;
        if (b >= 'A' && b <= 'E')
            function_key(fn_plus(Fn::F1, b - 'A'), Mods{}, 1, out);  // Linux console F1..F5
        else if (b < 0x20 || b >= 0x7F)
            step(b, out);
        return;

    case State::Ss3:
        if ((b >= '0' && b <= '9') || b == ';') {
            append(b, 16);
        } else if (b >= 0x40 && b <= 0x7E) {
            state_ = State::Ground;
            if (!seq_overflow_) dispatch_ss3(b, out);
            seq_.clear();
            seq_overflow_ = false;
        } else {
            abandon_and_redo();
        }
        return;

    case State::String:
        if (b == 0x1B) {
            state_ = State::StringEscape;
        } else if (b == 0x07) {
            state_ = State::Ground;
            if (!seq_overflow_) dispatch_string(out);
            seq_.clear();
            seq_overflow_ = false;
        } else if (b == 0x18 || b == 0x1A) {  // CAN and SUB cancel a string
            state_ = State::Ground;
            seq_.clear();
            seq_overflow_ = false;
        } else {
            append(b, MAX_STRING);
        }
        return;

    case State::StringEscape:
        if (b == '\\') {
            state_ = State::Ground;
            if (!seq_overflow_) dispatch_string(out);
            seq_.clear();
            seq_overflow_ = false;
        } else {
            // The string never ended: drop it and read the ESC afresh.
            seq_.clear();
            seq_overflow_ = false;
            state_ = State::Escape;
            step(b, out);
        }
        return;

    case State::Utf8:
        if ((b & 0xC0) != 0x80) {
            state_ = State::Ground;  // the character broke off: dropped
            step(b, out);
            return;
        }
        utf8_cp_ = (utf8_cp_ << 6) | (b & 0x3F);
        if (--utf8_need_ > 0) return;
        state_ = State::Ground;
        if (utf8_cp_ < utf8_min_ || (utf8_cp_ >= 0xD800 && utf8_cp_ <= 0xDFFF) || utf8_cp_ > 0x10FFFF) return;
        typed_char(utf8_cp_, utf8_alt_, out);
        return;

    case State::X10Mouse:
        x10_[x10_have_++] = b;
        if (x10_have_ == 3) {
            state_ = State::Ground;
            x10_mouse(out);
        }
        return;

    case State::Paste:
        paste_.push_back(char(b));
        if (b == '~' && ends_with(paste_, "\x1b[201~")) {
            paste_.resize(paste_.size() - 6);
            state_ = State::Ground;
            finish_paste(out);
        }
        return;
    }
}

// ---- plain bytes --------------------------------------------------------------

void VtDecoder::control_byte(std::uint8_t b, bool alt, std::vector<InputEvent>& out) {
    Mods m;
    m.alt = alt;
    switch (b) {
    case 0x0D: function_key(Fn::Enter, m, 1, out); return;
    case 0x0A:  // what Ctrl+Enter and Ctrl+J send: the page break's key
        m.ctrl = true;
        function_key(Fn::Enter, m, 1, out);
        return;
    case 0x09:
        // The Linux console sends Shift+Tab as ESC TAB.
        if (alt) m.alt = false, m.shift = true;
        function_key(Fn::Tab, m, 1, out);
        return;
    case 0x7F:
    case 0x08: function_key(Fn::Backspace, m, 1, out); return;
    case 0x00:
        m.ctrl = true;
        char_key(' ', m, out);
        return;
    case 0x1A:
        if (!alt) {
            ++suspend_requests_;
            return;
        }
        break;
    default: break;
    }
    m.ctrl = true;
    if (b >= 0x01 && b <= 0x1A) {
        char_key(char32_t('a' + b - 1), m, out);
        return;
    }
    constexpr char OTHERS[] = "\\]^_";  // 0x1C..0x1F
    if (b >= 0x1C && b <= 0x1F) char_key(char32_t(OTHERS[b - 0x1C]), m, out);
}

void VtDecoder::narrow_char(std::uint8_t b, bool alt, std::vector<InputEvent>& out) {
    const char32_t cp = config_.charset.high[b - 0x80];
    if (cp == 0)
        ++rejected_chars_;  // no character of the terminal's set
    else
        typed_char(cp, alt, out);
}

void VtDecoder::typed_char(char32_t cp, bool alt, std::vector<InputEvent>& out) {
    Mods m;
    m.alt = alt;
    char_key(cp, m, out);
}

// A character key with its modifiers, by the US layout for ASCII characters.
void VtDecoder::char_key(char32_t cp, Mods mods, std::vector<InputEvent>& out) {
    UsKey k;
    const bool ascii = us_key(cp, k);
    if (mods.ctrl && !mods.alt) {
        if (!ascii) return;
        if (k.plain == 'z') {
            ++suspend_requests_;
            return;
        }
        const std::uint16_t code = ctrl_code(k);
        if (code) emit_key(bios(code), mods, out);
        return;
    }
    if (mods.alt && ascii) {
        emit_key(bios(alt_code(k)), mods, out);
        return;
    }
    int byte = ascii ? int(cp) : unicode_to_code_page(cp, config_.code_page);
    // Typed text carries no Shift flag of its own: the flag would outlive the key.
    if (!config_.kitty_keyboard) mods.shift = false;
    if (!ascii && cp >= 0xA0) {
        // Glyphs of the control codes are not typed as control codes (that
        // would run commands): a character the code page lacks, or has only
        // as a control code's glyph, comes with its code point alone, for a
        // UTF-8 document to take (the editor beeps elsewhere).
        emit_key(KeyEvent{0, std::uint8_t(byte < 0x20 ? 0 : byte), cp}, mods, out);
        return;
    }
    if (byte < 0x20) {
        ++rejected_chars_;
        return;
    }
    emit_key(KeyEvent{ascii ? k.scan : std::uint8_t(0), std::uint8_t(byte), ascii ? char32_t(0) : cp}, mods, out);
}

// ---- escape sequences -------------------------------------------------------

namespace {

Params parse_params(const std::string& body, std::size_t from) {
    Params p(1, std::vector<long>(1, -1));
    for (std::size_t i = from; i < body.size(); ++i) {
        const char c = body[i];
        if (c >= '0' && c <= '9') {
            long& v = p.back().back();
            v = (v < 0 ? 0 : v) * 10 + (c - '0');
            if (v > MAX_PARAM_VALUE) v = MAX_PARAM_VALUE;
        } else if (c == ';') {
            if (p.size() < MAX_PARAMS) p.push_back(std::vector<long>(1, -1));
        } else if (c == ':') {
            if (p.back().size() < MAX_SUBPARAMS) p.back().push_back(-1);
        } else {
            break;  // intermediate bytes end the parameters
        }
    }
    return p;
}

}  // namespace

void VtDecoder::dispatch_csi(std::uint8_t final_byte, std::vector<InputEvent>& out) {
    std::uint8_t marker = 0;
    std::size_t from = 0;
    if (!seq_.empty() && seq_[0] >= 0x3C && seq_[0] <= 0x3F) {
        marker = std::uint8_t(seq_[0]);
        from = 1;
    }
    std::string intermediates;
    for (std::size_t i = from; i < seq_.size(); ++i) {
        const char c = seq_[i];
        if (c >= 0x20 && c <= 0x2F) intermediates.push_back(c);
        else if (c >= 0x3C && c <= 0x3F) return;  // a second marker: malformed
    }
    const Params p = parse_params(seq_, from);
    auto mods_of = [this](long value) {  // -1: the sequence has no modifier field
        Mods m;
        m.field = value >= 0;
        const long bits = (value < 1 ? 1 : value) - 1;
        m.shift = bits & 1;
        m.alt = (bits & 2) || (!config_.kitty_keyboard && (bits & 8));  // xterm's Meta
        m.ctrl = bits & 4;
        m.caps = bits & 64;
        m.num = bits & 128;
        m.reported = true;
        return m;
    };

    if (marker == '?') {
        if (final_byte == 'u' && intermediates.empty()) {
            replies_.kitty_keyboard_flags = int(param(p, 0, 0, 0));
        } else if (final_byte == 'c' && intermediates.empty()) {
            replies_.primary_attributes = true;
            replies_.da1.clear();
            for (const auto& v : p) replies_.da1.push_back(int(v[0]));
        } else if (final_byte == 'y' && intermediates == "$") {
            const long mode = param(p, 0, 0, 0), value = param(p, 1, 0, 0);
            if (mode == 2026) replies_.sync_output_mode = int(value);
            if (mode == 1016) replies_.sgr_pixels_mode = int(value);
        }
        return;
    }
    if (marker == '>') {
        if (final_byte == 'c' && intermediates.empty()) {
            replies_.secondary_attributes = true;
            replies_.da2.clear();
            for (const auto& v : p) replies_.da2.push_back(int(v[0]));
        }
        return;
    }
    if (marker == '<') {
        if ((final_byte == 'M' || final_byte == 'm') && intermediates.empty())
            sgr_mouse(p, final_byte == 'm', out);
        return;
    }
    if (marker != 0) return;

    // rxvt's modified editing keys: '$' Shift, '^' Ctrl, '@' Ctrl+Shift.
    if ((final_byte == '$' || final_byte == '^' || final_byte == '@') && intermediates.empty()) {
        Fn fn;
        bool shift;
        if (!tilde_key(param(p, 0, 0, -1), fn, shift)) return;
        Mods m;
        m.shift = shift || final_byte != '^';
        m.ctrl = final_byte != '$';
        function_key(fn, m, 1, out);
        return;
    }
    if (!intermediates.empty()) return;

    if (final_byte == '~') {
        const long n = param(p, 0, 0, -1);
        if (n == 200) {
            state_ = State::Paste;
            paste_.clear();
            return;
        }
        if (n == 27 && p.size() >= 3) {  // xterm modifyOtherKeys: CSI 27 ; mods ; code ~
            unicode_key(param(p, 2, 0, 0), -1, -1, mods_of(param(p, 1, 0, -1)), 1, {}, out);
            return;
        }
        Fn fn;
        bool shift;
        if (!tilde_key(n, fn, shift)) return;
        Mods m = mods_of(param(p, 1, 0, -1));
        m.shift = m.shift || shift;
        function_key(fn, m, int(param(p, 1, 1, 1)), out);
        return;
    }
    if (final_byte == 'u') {  // kitty keys, and modifyOtherKeys' other form
        std::vector<long> text;
        if (p.size() >= 3)
            for (long cp : p[2])
                if (cp > 0) text.push_back(cp);
        unicode_key(param(p, 0, 0, 0), param(p, 0, 1, -1), param(p, 0, 2, -1), mods_of(param(p, 1, 0, -1)),
                    int(param(p, 1, 1, 1)), text, out);
        return;
    }
    if (final_byte == 'Z') {  // Shift+Tab
        Mods m = mods_of(param(p, 1, 0, -1));
        m.shift = true;
        function_key(Fn::Tab, m, int(param(p, 1, 1, 1)), out);
        return;
    }
    if (final_byte >= 'a' && final_byte <= 'd' && p.size() == 1 && p[0][0] < 0) {  // rxvt Shift+arrows
        constexpr Fn RXVT[] = {Fn::Up, Fn::Down, Fn::Right, Fn::Left};
        Mods m;
        m.shift = true;
        function_key(RXVT[final_byte - 'a'], m, 1, out);
        return;
    }
    if (final_byte == 'M' && seq_.empty()) {  // X10 mouse report: three raw bytes follow
        state_ = State::X10Mouse;
        x10_have_ = 0;
        return;
    }
    Fn fn;
    // A key has no first parameter or 1; "CSI 12;40R" is a cursor report.
    if (letter_key(final_byte, fn) && param(p, 0, 0, 1) == 1) {
        function_key(fn, mods_of(param(p, 1, 0, -1)), int(param(p, 1, 1, 1)), out);
        return;
    }
    // Anything else (focus reports, cursor reports, window replies) is not input.
}

void VtDecoder::dispatch_ss3(std::uint8_t final_byte, std::vector<InputEvent>& out) {
    // Some terminals put the modifier in SS3 too: "SS3 5 P" or "SS3 1;5P".
    const Params p = parse_params(seq_, 0);
    Mods m;
    const long mods_value = param(p, p.size() - 1, 0, 1);
    if (mods_value > 1) {
        const long bits = mods_value - 1;
        m.shift = bits & 1, m.alt = bits & 2, m.ctrl = bits & 4;
    }
    Fn fn;
    if (letter_key(final_byte, fn) && final_byte != 'G') {
        function_key(fn, m, 1, out);
        return;
    }
    if (final_byte >= 'a' && final_byte <= 'd') {  // rxvt Ctrl+arrows
        constexpr Fn RXVT[] = {Fn::Up, Fn::Down, Fn::Right, Fn::Left};
        m.ctrl = true;
        function_key(RXVT[final_byte - 'a'], m, 1, out);
        return;
    }
    // The keypad in application mode.
    switch (final_byte) {
    case 'M': function_key(Fn::KpEnter, m, 1, out); return;
    case 'j': emit_key(bios(KP_MULTIPLY.plain), m, out); return;
    case 'k': emit_key(bios(KP_ADD.plain), m, out); return;
    case 'l': char_key(',', m, out); return;
    case 'm': emit_key(bios(KP_SUBTRACT.plain), m, out); return;
    case 'n': emit_key(bios(KP_DECIMAL.plain), m, out); return;
    case 'o': emit_key(bios(KP_DIVIDE.plain), m, out); return;
    case 'X': char_key('=', m, out); return;
    default: break;
    }
    if (final_byte >= 'p' && final_byte <= 'y') {
        const int d = final_byte - 'p';
        emit_key(KeyEvent{KEYPAD_DIGIT_SCAN[d], std::uint8_t('0' + d)}, m, out);
    }
}

void VtDecoder::dispatch_string(std::vector<InputEvent>&) {
    if (string_kind_ == 'P' && seq_.size() >= 2 && seq_[0] == '>' && seq_[1] == '|') {
        replies_.version = seq_.substr(2);  // XTVERSION
    } else if (string_kind_ == '_' && !seq_.empty() && seq_[0] == 'G' && seq_.find(";OK") != std::string::npos) {
        replies_.kitty_graphics = true;
    }
    // Other strings (OSC colour replies, DA3, ...) are not input.
}

// ---- keys by code point (kitty and modifyOtherKeys) ---------------------------

void VtDecoder::unicode_key(long code, long shifted, long base, Mods mods, int event,
                            const std::vector<long>& text, std::vector<InputEvent>& out) {
    if (code >= KITTY_FIRST_MODIFIER && code <= KITTY_LAST_MODIFIER) {
        modifier_key(code, mods, event, out);
        return;
    }
    if (code == KITTY_CAPS_LOCK || code == KITTY_NUM_LOCK || code == KITTY_SCROLL_LOCK) {
        if (config_.kitty_keyboard && event == 1) {
            bool& lock = code == KITTY_CAPS_LOCK ? caps_lock_ : code == KITTY_NUM_LOCK ? num_lock_ : scroll_lock_;
            lock = !lock;
            report_flags(out);
        }
        return;
    }
    if (event == 3) {  // a key's release: only the modifiers matter
        if (config_.kitty_keyboard) reconcile(mods, true, out);
        return;
    }
    switch (code) {
    case 13: function_key(Fn::Enter, mods, event, out); return;
    case 9: function_key(Fn::Tab, mods, event, out); return;
    case 8:
    case 127: function_key(Fn::Backspace, mods, event, out); return;
    case 27: function_key(Fn::Esc, mods, event, out); return;
    case KITTY_KP_ENTER: function_key(Fn::KpEnter, mods, event, out); return;
    default: break;
    }
    if (code >= KITTY_KP_0 && code <= KITTY_KP_9) {
        const int d = int(code - KITTY_KP_0);
        if (mods.ctrl || mods.alt) {
            if (!mods.alt) function_key(KEYPAD_DIGIT_FN[d], mods, event, out);
            return;  // Alt with keypad digits composes characters on a PC: not here
        }
        emit_key(KeyEvent{KEYPAD_DIGIT_SCAN[d], std::uint8_t('0' + d)}, mods, out);
        return;
    }
    if (code >= KITTY_KP_DECIMAL && code <= KITTY_KP_ADD) {
        const KeypadOp& op = *KITTY_KEYPAD_OPS[code - KITTY_KP_DECIMAL];
        const std::uint16_t c = mods.alt ? op.alt : mods.ctrl ? op.ctrl : op.plain;
        if (c) emit_key(bios(c), mods, out);
        return;
    }
    if (code == KITTY_KP_EQUAL || code == KITTY_KP_SEPARATOR) {
        char_key(code == KITTY_KP_EQUAL ? '=' : ',', mods, out);
        return;
    }
    if (code >= KITTY_KP_LEFT && code <= KITTY_KP_BEGIN) {
        function_key(KITTY_KEYPAD_FN[code - KITTY_KP_LEFT], mods, event, out);
        return;
    }
    if (code >= PRIVATE_USE_FIRST && code <= PRIVATE_USE_LAST) return;  // F13.., media keys
    if (code <= 0 && text.empty()) return;

    if (mods.ctrl || mods.alt) {
        // The key itself names the combination; on a non-Latin layout the
        // base-layout key does (so Alt+F works with a Cyrillic layout too).
        UsKey k;
        char32_t key = char32_t(code);
        if (!us_key(key, k) && base > 0 && us_key(char32_t(base), k)) key = char32_t(base);
        if (us_key(key, k)) {
            char_key(key, mods, out);
        } else if (mods.alt && !mods.ctrl) {
            // A character with no Latin key under it: that character, with Alt.
            char_key(text.empty() ? char32_t(code) : char32_t(text[0]), mods, out);
        } else if (config_.kitty_keyboard) {
            reconcile(mods, true, out);  // Ctrl with it is nothing on a PC
        }
        return;
    }
    if (!text.empty()) {
        for (long cp : text) char_key(char32_t(cp), mods, out);
        return;
    }
    char32_t cp = char32_t(code);
    UsKey k;
    if (mods.shift && shifted > 0) {
        cp = char32_t(shifted);
    } else if (mods.shift && us_key(cp, k) && !k.shifted) {
        cp = char32_t(k.upper);  // no shifted key reported: the US layout's
    } else if (mods.caps && cp >= 'a' && cp <= 'z') {
        cp = cp - 'a' + 'A';
    }
    char_key(cp, mods, out);
}

void VtDecoder::modifier_key(long code, Mods mods, int event, std::vector<InputEvent>& out) {
    if (!config_.kitty_keyboard) return;
    const bool down = event != 3;
    switch (code) {
    case KITTY_LEFT_SHIFT: left_shift_ = down; break;
    case KITTY_RIGHT_SHIFT: right_shift_ = down; break;
    case KITTY_LEFT_CONTROL: left_ctrl_ = down; break;
    case KITTY_RIGHT_CONTROL: right_ctrl_ = down; break;
    case KITTY_LEFT_ALT: left_alt_ = down; break;
    case KITTY_RIGHT_ALT: right_alt_ = down; break;
    default: break;  // Super, Hyper, Meta, AltGr levels: not BIOS modifiers
    }
    // The modifier bits of a modifier key's own event differ between kitty
    // versions (the state before or after it), so only the locks are taken.
    reconcile(mods, false, out);
}

void VtDecoder::function_key(Fn fn, Mods mods, int event, std::vector<InputEvent>& out) {
    if (event == 3) {
        if (config_.kitty_keyboard && mods.reported) reconcile(mods, true, out);
        return;
    }
    if (config_.external_modifiers && !mods.field) {
        mods.shift = mods.shift || (external_flags_ & (shift::LEFT_SHIFT | shift::RIGHT_SHIFT));
        mods.ctrl = mods.ctrl || (external_flags_ & shift::CTRL);
        mods.alt = mods.alt || (external_flags_ & shift::ALT);
        if (mods.shift && (fn == Fn::F11 || fn == Fn::F12)) fn = fn == Fn::F11 ? Fn::F1 : Fn::F2;
    }
    // F10 has no meaning of its own: it is pressing and releasing Alt alone, in
    // every terminal (where a bare Alt can be seen as well as where it cannot).
    if (fn == Fn::F10 && !mods.shift && !mods.ctrl && !mods.alt) {
        emit_alt_tap(out);
        return;
    }
    const std::uint16_t code = fn_code(fn, mods.shift, mods.ctrl, mods.alt);
    if (code) emit_key(bios(code), mods, out);
}

// ---- mouse --------------------------------------------------------------------

void VtDecoder::sgr_mouse(const Params& p, bool release, std::vector<InputEvent>& out) {
    const long button = param(p, 0, 0, 0) & ~(4 | 8 | 16);  // without Shift, Alt, Ctrl
    if ((button & (64 | 128 | 32 | 3)) == 64 || (button & (64 | 128 | 32 | 3)) == 65) {
        // The wheel: a notch up or down on its press (it has no release).
        if (!release) out.push_back(InputEvent::make_wheel(button & 1 ? +1 : -1));
        return;
    }
    if (button & (64 | 128)) return;                         // sideways wheel and extra buttons
    if ((button & 3) != 0) return;                           // only the left button
    const bool motion = button & 32;
    if (motion && !mouse_left_down_) return;
    long x = param(p, 1, 0, 1), y = param(p, 2, 0, 1);
    MouseState m;
    if (config_.cell_pixel_width > 0 && config_.cell_pixel_height > 0) {
        // Pixels: eight virtual pixels to a cell.
        x = x < 0 ? 0 : x * 8 / config_.cell_pixel_width;
        y = y < 0 ? 0 : y * 8 / config_.cell_pixel_height;
        m.x = int(x > GRAPHICS_WIDTH - 1 ? GRAPHICS_WIDTH - 1 : x);
        m.y = int(y > MAX_SCREEN_ROWS * 8 - 1 ? MAX_SCREEN_ROWS * 8 - 1 : y);
    } else {
        const long col = x < 1 ? 0 : x > SCREEN_COLS ? SCREEN_COLS - 1 : x - 1;
        const long row = y < 1 ? 0 : y > MAX_SCREEN_ROWS ? MAX_SCREEN_ROWS - 1 : y - 1;
        m.x = int(col * 8 + 4);
        m.y = int(row * 8 + 4);
    }
    m.left_down = !release;
    mouse_left_down_ = !release;
    if (m == last_mouse_) return;
    last_mouse_ = m;
    out.push_back(InputEvent::make_mouse(m));
}

void VtDecoder::x10_mouse(std::vector<InputEvent>& out) {
    const int button = x10_[0] - 32;
    if (button < 0) return;
    if (button & (64 | 128)) {
        if ((button & (128 | 32 | 3)) <= 1) sgr_mouse(Params{{long(button)}, {0}, {0}}, false, out);  // the wheel
        return;
    }
    const bool release = (button & 3) == 3;
    if (!release && (button & 3) != 0) return;
    if (release && !mouse_left_down_) return;
    const Params p{{long(button & 32)}, {long(x10_[1]) - 32}, {long(x10_[2]) - 32}};
    sgr_mouse(p, release, out);
}

// ---- paste ----------------------------------------------------------------------

void VtDecoder::finish_paste(std::vector<InputEvent>& out) {
    std::string text;
    std::string utf8;  // the same text with every character, for a UTF-8 document
    text.reserve(paste_.size());
    bool rejected = false;
    const std::size_t n = paste_.size();
    for (std::size_t i = 0; i < n;) {
        const auto b = static_cast<std::uint8_t>(paste_[i]);
        if (b < 0x80) {
            ++i;
            if (b == '\r' || b == '\n') {
                // CR LF, LF and CR are each one line break: the editor's CR LF.
                if (b == '\r' && i < n && paste_[i] == '\n') ++i;
                text += "\r\n";
                utf8 += "\r\n";
            } else if (b == '\t' || b == 0x0C || (b >= 0x20 && b < 0x7F)) {
                text.push_back(char(b));  // text, tabs and page breaks
                utf8.push_back(char(b));
            }
            // Other control bytes would act as commands if typed: dropped.
            continue;
        }
        if (!config_.charset.utf8) {  // one byte a character
            ++i;
            const char32_t narrow = config_.charset.high[b - 0x80];
            const int byte = narrow ? unicode_to_code_page(narrow, config_.code_page) : -1;
            if (narrow >= 0xA0) append_utf8(utf8, narrow);
            if (byte >= 0x20)
                text.push_back(char(byte));
            else
                rejected = true;
            continue;
        }
        int need = 0;
        char32_t cp = 0, min = 0;
        if (b >= 0xC2 && b <= 0xDF) need = 1, cp = b & 0x1F, min = 0x80;
        else if (b >= 0xE0 && b <= 0xEF) need = 2, cp = b & 0x0F, min = 0x800;
        else if (b >= 0xF0 && b <= 0xF4) need = 3, cp = b & 0x07, min = 0x10000;
        std::size_t j = i + 1;
        for (int k = 0; k < need; ++k, ++j) {
            if (j >= n || (static_cast<std::uint8_t>(paste_[j]) & 0xC0) != 0x80) {
                need = -1;
                break;
            }
            cp = (cp << 6) | (static_cast<std::uint8_t>(paste_[j]) & 0x3F);
        }
        if (need <= 0 || cp < min || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
            i = need < 0 ? j : i + 1;  // a broken character: dropped
            continue;
        }
        if (cp >= 0xA0) utf8.append(paste_, i, j - i);
        i = j;
        const int byte = unicode_to_code_page(cp, config_.code_page);
        if (byte >= 0x20)
            text.push_back(char(byte));
        else
            rejected = true;
    }
    paste_.clear();
    paste_.shrink_to_fit();
    if (rejected) ++rejected_chars_;  // one beep for the whole paste
    if (config_.kitty_keyboard && (left_alt_ || right_alt_)) {
        // A paste carries no modifiers; an Alt still held is a release lost to
        // a focus change (Alt+Tab). The platform lets Alt go when it sees the
        // paste (no shift change is sent: it would read as an Alt tap before
        // the paste); here the next Alt press is then seen as one.
        left_alt_ = right_alt_ = false;
        reported_flags_ = tracked_flags();
    }
    if (!text.empty() || !utf8.empty()) out.push_back(InputEvent::make_paste(std::move(text), std::move(utf8)));
}

// ---- shift flags --------------------------------------------------------------

std::uint8_t VtDecoder::tracked_flags() const {
    std::uint8_t f = 0;
    if (right_shift_) f |= shift::RIGHT_SHIFT;
    if (left_shift_) f |= shift::LEFT_SHIFT;
    if (left_ctrl_ || right_ctrl_) f |= shift::CTRL;
    if (left_alt_ || right_alt_) f |= shift::ALT;
    if (scroll_lock_) f |= shift::SCROLL_LOCK;
    if (num_lock_) f |= shift::NUM_LOCK;
    if (caps_lock_) f |= shift::CAPS_LOCK;
    return f;
}

std::uint8_t VtDecoder::modifier_flags(Mods mods) const {
    std::uint8_t f = 0;
    if (mods.shift) f |= shift::LEFT_SHIFT;  // one Shift bit: it counts as the left one
    if (mods.ctrl) f |= shift::CTRL;
    if (mods.alt) f |= shift::ALT;
    return f;
}

void VtDecoder::report_flags(std::vector<InputEvent>& out) {
    const std::uint8_t f = tracked_flags();
    if (f == reported_flags_) return;
    reported_flags_ = f;
    out.push_back(InputEvent::make_shift(f));
}

void VtDecoder::reconcile(Mods mods, bool modifier_bits, std::vector<InputEvent>& out) {
    if (modifier_bits) {
        // A key's own report is the truth about Shift, Ctrl and Alt (a release
        // may have been lost while another window had the focus).
        if (!mods.shift) left_shift_ = right_shift_ = false;
        else if (!left_shift_ && !right_shift_) left_shift_ = true;
        if (!mods.ctrl) left_ctrl_ = right_ctrl_ = false;
        else if (!left_ctrl_ && !right_ctrl_) left_ctrl_ = true;
        if (!mods.alt) left_alt_ = right_alt_ = false;
        else if (!left_alt_ && !right_alt_) left_alt_ = true;
    }
    if (mods.reported) {
        caps_lock_ = mods.caps;
        num_lock_ = mods.num;
    }
    report_flags(out);
}

void VtDecoder::emit_key(KeyEvent key, Mods mods, std::vector<InputEvent>& out) {
    if (config_.kitty_keyboard) {
        if (mods.reported) reconcile(mods, true, out);
        const std::uint8_t f = tracked_flags();
        if (mods.alt && !(f & shift::ALT)) {
            // Alt arrived in an old form (ESC x) although modifiers are tracked.
            out.push_back(InputEvent::make_shift(std::uint8_t(f | shift::ALT)));
            out.push_back(InputEvent::make_key(key, std::uint8_t((f & shift::MODIFIERS) | shift::ALT)));
            out.push_back(InputEvent::make_shift(f));
            return;
        }
        out.push_back(InputEvent::make_key(key, f & shift::MODIFIERS));
        return;
    }
    const std::uint8_t f = modifier_flags(mods);
    if (mods.alt) {
        // Alt goes down, the key comes, Alt goes up: the menu bar sees Alt as
        // it would on a PC keyboard.
        out.push_back(InputEvent::make_shift(std::uint8_t(external_flags_ | f)));
        out.push_back(InputEvent::make_key(key, f));
        out.push_back(InputEvent::make_shift(external_flags_));
        return;
    }
    out.push_back(InputEvent::make_key(key, f));
}

void VtDecoder::emit_alt_tap(std::vector<InputEvent>& out) {
    const std::uint8_t base = flags();
    out.push_back(InputEvent::make_shift(std::uint8_t(base | shift::ALT)));
    out.push_back(InputEvent::make_shift(base));
}

}  // namespace tdx
