// The parts of the platform that both implementations share: the video memory
// services and the ordered input queue.
#include "platform/platform.h"

namespace tdx {

void Platform::set_video_mode(std::uint8_t mode) {
    video_mode_ = mode;
    text_rows_ = 25;
    for (Cell& c : text.cells) c = Cell{' ', 0x07};
    graphics.bytes.fill(0);
}

void Platform::set_text_rows(int rows) {
    text_rows_ = rows;
}

void Platform::scroll_rect(int top, int left, int bottom, int right, int lines, std::uint8_t fill_attr) {
    if (top < 0) top = 0;
    if (left < 0) left = 0;
    if (bottom >= MAX_SCREEN_ROWS) bottom = MAX_SCREEN_ROWS - 1;
    if (right >= SCREEN_COLS) right = SCREEN_COLS - 1;
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    const Cell blank{' ', fill_attr};
    if (lines == 0 || lines >= height || -lines >= height) {
        for (int r = top; r <= bottom; ++r)
            for (int c = left; c <= right; ++c) text.at(r, c) = blank;
        return;
    }
    if (lines > 0) {
        for (int r = top; r <= bottom; ++r)
            for (int c = left; c <= right; ++c)
                text.at(r, c) = r + lines <= bottom ? text.at(r + lines, c) : blank;
    } else {
        const int down = -lines;
        for (int r = bottom; r >= top; --r)
            for (int c = left; c <= right; ++c)
                text.at(r, c) = r - down >= top ? text.at(r - down, c) : blank;
    }
}

void Platform::apply_head_non_key() {
    InputEvent& e = queue_.front();
    if (e.kind == InputEvent::Kind::ShiftChange) {
        flags_ = e.flags;
    } else if (e.kind == InputEvent::Kind::Mouse) {
        mouse_ = e.mouse;
    }
    queue_.pop_front();
}

std::uint8_t Platform::shift_flags() {
    pump_input();
    if (!queue_.empty() && queue_.front().kind == InputEvent::Kind::ShiftChange) apply_head_non_key();
    return flags_;
}

bool Platform::key_waiting() {
    pump_input();
    return !queue_.empty() && (queue_.front().kind == InputEvent::Kind::Key ||
                               queue_.front().kind == InputEvent::Kind::Paste);
}

bool Platform::event_waiting() {
    pump_input();
    return !queue_.empty();
}

bool Platform::paste_waiting() {
    pump_input();
    return !queue_.empty() && queue_.front().kind == InputEvent::Kind::Paste;
}

std::string Platform::take_paste() {
    if (!paste_waiting()) return {};
    std::string text = std::move(queue_.front().text);
    queue_.pop_front();
    return text;
}

KeyEvent Platform::read_key() {
    for (;;) {
        pump_input();
        while (!queue_.empty() && queue_.front().kind != InputEvent::Kind::Key) {
            if (queue_.front().kind == InputEvent::Kind::Paste) {
                // A paste read as keys: its first byte becomes a key, the rest stays.
                InputEvent& p = queue_.front();
                if (p.text.empty()) {
                    queue_.pop_front();
                    continue;
                }
                const std::uint8_t ch = static_cast<std::uint8_t>(p.text[0]);
                p.text.erase(0, 1);
                if (p.text.empty()) queue_.pop_front();
                if (ch == '\r' || ch == '\n') return KeyEvent{0x1C, 0x0D};
                if (ch == '\t') return KeyEvent{0x0F, 0x09};
                return KeyEvent{0, ch};
            }
            apply_head_non_key();
        }
        if (!queue_.empty()) break;
        present();
        wait_for_input();
    }
    InputEvent e = queue_.front();
    queue_.pop_front();
    if (!keyboard_abilities().bare_alt)
        flags_ = std::uint8_t((flags_ & ~(shift::RIGHT_SHIFT | shift::LEFT_SHIFT | shift::CTRL)) |
                              (e.flags & (shift::RIGHT_SHIFT | shift::LEFT_SHIFT | shift::CTRL)));
    return e.key;
}

void Platform::flush_type_ahead() {
    pump_input();
    std::deque<InputEvent> kept;
    for (InputEvent& e : queue_) {
        if (e.kind == InputEvent::Kind::Key || e.kind == InputEvent::Kind::Paste) continue;
        kept.push_back(std::move(e));
    }
    queue_.swap(kept);
}

MouseState Platform::mouse() {
    pump_input();
    if (!queue_.empty() && queue_.front().kind == InputEvent::Kind::Mouse) apply_head_non_key();
    return mouse_;
}

}  // namespace tdx
