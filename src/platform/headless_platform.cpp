// Memory screen, scripted input and a virtual clock for the tests.
#include "platform/headless_platform.h"

#include <algorithm>
#include <cstdio>

#include "platform/code_page.h"

namespace tdx {

// Plays a scripted session against a screen kept in memory. Calls such as key, advance and check
// append steps to script_, and nothing in them happens until the program waits. Each take_step
// then plays one step: it runs a callback, moves clock_ on, or puts events in queue_. When the
// steps run out, ScriptEnded is thrown to end the run.
HeadlessPlatform::HeadlessPlatform() {
    set_video_mode(VIDEO_MODE_COLOR);
}

void HeadlessPlatform::key(KeyEvent k, std::uint8_t modifiers) {
    event(InputEvent::make_key(k, modifiers));
}

void HeadlessPlatform::keys_together(const std::vector<KeyEvent>& ks) {
    std::vector<InputEvent> es;
    for (KeyEvent k : ks) es.push_back(InputEvent::make_key(k));
    events_together(std::move(es));
}

void HeadlessPlatform::event(InputEvent e) {
    Step s;
    s.events.push_back(std::move(e));
    script_.push_back(std::move(s));
}

// All the events form one step, so they enter the queue in the same wait; separate calls to event
// spread them over several.
void HeadlessPlatform::events_together(std::vector<InputEvent> es) {
    Step s;
    s.events = std::move(es);
    script_.push_back(std::move(s));
}

void HeadlessPlatform::type(const std::string& text) {
    for (char c : text) {
        const auto ch = static_cast<std::uint8_t>(c);
        // Either character becomes Enter, so "\r\n" presses it twice. Other bytes are sent singly
        // with scan code 0.
        if (ch == '\r' || ch == '\n')
            key(KeyEvent{0x1C, 0x0D});
        else
            key(KeyEvent{0, ch});
    }
}

// Press and release are separate steps, unlike in alt_key, where they arrive together with the
// key.
void HeadlessPlatform::alt_tap() {
    event(InputEvent::make_shift(shift::ALT));
    event(InputEvent::make_shift(0));
}

void HeadlessPlatform::alt_key(KeyEvent k) {
    events_together({InputEvent::make_shift(shift::ALT), InputEvent::make_key(k, shift::ALT),
                     InputEvent::make_shift(0)});
}

void HeadlessPlatform::paste(std::string text) {
    event(InputEvent::make_paste(std::move(text)));
}

void HeadlessPlatform::mouse_at(int x, int y, bool left_down) {
    event(InputEvent::make_mouse(MouseState{x, y, left_down}));
}

void HeadlessPlatform::advance(int n) {
    Step s;
    s.ticks = n;
    script_.push_back(std::move(s));
}

// Counts from script_pos_ on, so checks already played drop out; steps added by act are not
// counted.
std::size_t HeadlessPlatform::checks_left() const {
    std::size_t n = 0;
    for (std::size_t i = script_pos_; i < script_.size(); ++i)
        if (script_[i].check && script_[i].counted) ++n;
    return n;
}

void HeadlessPlatform::check(std::function<void()> fn) {
    Step s;
    s.check = std::move(fn);
    script_.push_back(std::move(s));
}

void HeadlessPlatform::act(std::function<void()> fn) {
    Step s;
    s.check = std::move(fn);
    s.counted = false;
    script_.push_back(std::move(s));
}

// Counts looks in a row with no input taken and no step played. With a limit of 3, the fourth
// throws.
void HeadlessPlatform::pump_input() {
    if (inputs_taken_ != taken_at_last_look_) {
        taken_at_last_look_ = inputs_taken_;
        looks_ = 0;
    }
    if (++looks_ > stall_limit_) throw InputStalled();
}

void HeadlessPlatform::take_step(std::uint32_t max_ticks) {
    looks_ = 0;
    if (script_pos_ >= script_.size()) throw ScriptEnded();
    Step& s = script_[script_pos_];
    if (s.check) {
        // The position moves on and the callback is moved out before it runs: one that throws is
        // not played again, and s is not touched afterwards if it adds steps.
        ++script_pos_;
        auto fn = std::move(s.check);
        fn();
        return;
    }
    if (s.ticks > 0) {
        // A long advance is used up in parts: 10 ticks with max_ticks 4 pass as 4, 4 and 2. The
        // lower bound of 1 keeps the clock moving.
        const int n = int(std::clamp<std::uint32_t>(max_ticks, 1, std::uint32_t(s.ticks)));
        clock_ += std::uint32_t(n);
        s.ticks -= n;
        if (s.ticks == 0) ++script_pos_;
        return;
    }
    for (InputEvent& e : s.events) queue_.push_back(std::move(e));
    ++script_pos_;
}

void HeadlessPlatform::wait_event_or_tick() { wait_event_until_tick(clock_ + 1); }

// Plays at most one step, which may be a check, so it can return with neither an event nor the
// tick reached; callers must test again.
void HeadlessPlatform::wait_event_until_tick(std::uint32_t tick) {
    // Time passes while a caller waits with input already pending (a tick wait,
    // a beep), as it does on a real machine.
    if (!queue_.empty()) {
        ++clock_;
        return;
    }
    present();
    // (A tick already reached is a one-tick wait.)
    take_step(std::max<std::uint32_t>(1, ticks_until(tick, clock_)));
}

// Checks and ticks that come before the next event are played on the way.
void HeadlessPlatform::wait_for_input() {
    while (queue_.empty()) take_step();
}

// Wide glyphs and multi-byte characters mean that a position in the string is not a column.
std::string HeadlessPlatform::screen_row(int row) const {
    std::string out;
    for (int c = 0; c < SCREEN_COLS; ++c) {
        // A UTF-8 document's cell shows its Unicode glyph (a wide one fills
        // the cell after it too), every other cell its byte's code page glyph.
        const CellGlyph& g = text.glyph(row, c);
        if (g.cp == WIDE_TAIL) continue;
        if (g.cp == 0) {
            append_utf8(out, code_page_to_unicode(text.at(row, c).ch, code_page_));
            continue;
        }
        append_utf8(out, g.cp);
        for (char32_t m : g.marks)
            if (m) append_utf8(out, m);
    }
    return out;
}

std::vector<std::string> HeadlessPlatform::screen_rows() const {
    std::vector<std::string> rows;
    for (int r = 0; r < text_rows_; ++r) rows.push_back(screen_row(r));
    return rows;
}

// Two hex digits per cell, so column c starts at 2 * c.
std::string HeadlessPlatform::attr_row(int row) const {
    std::string out;
    char buf[3];
    for (int c = 0; c < SCREEN_COLS; ++c) {
        std::snprintf(buf, sizeof buf, "%02X", text.at(row, c).attr);
        out += buf;
    }
    return out;
}

}  // namespace tdx
