// The parts of the platform that both implementations share: the video memory
// services and the ordered input queue.
#include "platform/platform.h"

#include <algorithm>

#include "platform/code_page.h"

namespace tdx {

// Keeps the shared screen memory and turns one ordered queue of input events into the answers of
// the keyboard, paste and mouse calls. Each such call first runs pump_input, then works from the
// head of the queue, so an event further back waits until those before it are taken. Shift flags
// and mouse state are shared by these calls: taking an event updates them, and a key or paste
// reaching the head can clear the left button. Taken events add to inputs_taken_, in pop_head or,
// for a flush, by hand.
void Platform::set_video_mode(std::uint8_t mode) {
    video_mode_ = mode;
    text_rows_ = 25;
    for (Cell& c : text.cells) c = Cell{' ', 0x07};
    text.clear_glyphs();
    text.stamp_all();
    graphics.bytes.fill(0);
    // The grid is back to 25 rows, so a pointer left at y 399 by 50 rows comes up to 199.
    clamp_mouse();
}

void Platform::set_text_rows(int rows) {
    text_rows_ = rows;
    clamp_mouse();
}

void Platform::scroll_rect(int top, int left, int bottom, int right, int lines, std::uint8_t fill_attr) {
    if (top < 0) top = 0;
    if (left < 0) left = 0;
    // Clipped to the memory's 50 rows, not to text_rows_.
    if (bottom >= MAX_SCREEN_ROWS) bottom = MAX_SCREEN_ROWS - 1;
    if (right >= SCREEN_COLS) right = SCREEN_COLS - 1;
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    const int width = right - left + 1;
    const Cell blank{' ', fill_attr};
    // The Unicode glyphs of the cells move with them; a row's part at a time
    // (rows that hold none have none to move or clear).
    auto copy_row = [&](int to, int from) {
        std::copy_n(&text.at(from, left), width, &text.at(to, left));
        // Tested before glyph() is called, since that call marks the row. A target marked earlier
        // must be cleared, or its old glyphs would stay over the moved cells.
        if (text.may_hold_glyphs(from))
            std::copy_n(&text.glyph(from, left), width, &text.glyph(to, left));
        else if (text.may_hold_glyphs(to))
            std::fill_n(&text.glyph(to, left), width, CellGlyph{});
    };
    auto blank_row = [&](int r) {
        std::fill_n(&text.at(r, left), width, blank);
        if (text.may_hold_glyphs(r)) std::fill_n(&text.glyph(r, left), width, CellGlyph{});
    };
    // With height 6, a shift of 6 or -6 leaves no row to keep.
    if (lines == 0 || lines >= height || -lines >= height) {
        for (int r = top; r <= bottom; ++r) blank_row(r);
        return;
    }
    if (lines > 0) {
        for (int r = top; r <= bottom; ++r) {
            if (r + lines <= bottom) copy_row(r, r + lines);
            else blank_row(r);
        }
    } else {
        const int down = -lines;
        // Bottom up for the same reason, as the sources now lie above their targets.
        for (int r = bottom; r >= top; --r) {
            if (r - down >= top) copy_row(r, r - down);
            else blank_row(r);
        }
    }
}

void Platform::pop_head() {
    queue_.pop_front();
    ++inputs_taken_;
}

void Platform::clamp_mouse() {
    // A terminal's report can lie outside the screen (after a resize, or bytes
    // from a confused terminal): the pointer stays on the grid in use.
    const int max_y = (text_rows_ > 0 ? text_rows_ : 25) * 8 - 1;
    if (mouse_.x < 0) mouse_.x = 0;
    if (mouse_.x > GRAPHICS_WIDTH - 1) mouse_.x = GRAPHICS_WIDTH - 1;
    if (mouse_.y < 0) mouse_.y = 0;
    if (mouse_.y > max_y) mouse_.y = max_y;
}

// The queue must not be empty. A kind other than ShiftChange or Mouse is dropped without effect.
void Platform::apply_head_non_key() {
    InputEvent& e = queue_.front();
    if (e.kind == InputEvent::Kind::ShiftChange) {
        flags_ = e.flags;
    } else if (e.kind == InputEvent::Kind::Mouse) {
        mouse_ = e.mouse;
        clamp_mouse();
    }
    pop_head();
}

// Changes only the button state; the key or paste stays queued for its reader.
void Platform::key_ends_press() {
    if (!mouse_.left_down || queue_.empty()) return;
    const InputEvent::Kind k = queue_.front().kind;
    if (k == InputEvent::Kind::Key || k == InputEvent::Kind::Paste) mouse_.left_down = false;
}

std::uint8_t Platform::shift_flags() {
    pump_input();
    if (!queue_.empty() && queue_.front().kind == InputEvent::Kind::ShiftChange) apply_head_non_key();
    return flags_;
}

// Takes nothing from the queue: a shift, mouse or wheel event at the head gives false even with a
// key behind it.
bool Platform::key_waiting() {
    pump_input();
    key_ends_press();
    return !queue_.empty() && (queue_.front().kind == InputEvent::Kind::Key ||
                               queue_.front().kind == InputEvent::Kind::Paste);
}

bool Platform::event_waiting() {
    pump_input();
    return !queue_.empty();
}

// Merely asking has effects: a paste at the head clears Alt and the left button though it stays
// queued.
bool Platform::paste_waiting() {
    pump_input();
    key_ends_press();
    if (queue_.empty() || queue_.front().kind != InputEvent::Kind::Paste) return false;
    flags_ = std::uint8_t(flags_ & ~shift::ALT);
    return true;
}

std::string Platform::take_paste(bool utf8) {
    if (!paste_waiting()) return {};
    InputEvent& e = queue_.front();
    std::string text;
    if (!utf8) {
        // Moved out before pop_head, which resets the slot.
        text = std::move(e.text);
    } else if (!e.utf8_text.empty()) {
        text = std::move(e.utf8_text);
    } else {
        // Only the code page form came: its characters in UTF-8.
        const int cp = code_page();
        // Bytes below 0x80 are the same in UTF-8; in code page 437, 0x82 (é) becomes the two bytes
        // C3 A9.
        for (char c : e.text) {
            const auto b = static_cast<std::uint8_t>(c);
            if (b < 0x80) text.push_back(c);
            else append_utf8(text, code_page_to_unicode(b, cp));
        }
    }
    pop_head();
    return text;
}

KeyEvent Platform::read_key() {
    for (;;) {
        pump_input();
        key_ends_press();
        while (!queue_.empty() && queue_.front().kind != InputEvent::Kind::Key) {
            if (queue_.front().kind == InputEvent::Kind::Paste) {
                // A reader of keys takes no text: the paste is dropped, never
                // typed (its line breaks would answer boxes as Enter).
                flags_ = std::uint8_t(flags_ & ~shift::ALT);
                pop_head();
            } else {
                apply_head_non_key();
            }
            // Each removal brings up a new head, which may be the key that ends the press.
            key_ends_press();
        }
        if (!queue_.empty()) break;
        // Shows pending screen changes before blocking, so the user doesn't wait before an old
        // picture.
        present();
        wait_for_input();
    }
    InputEvent e = queue_.front();
    pop_head();
    // Shift and Ctrl come from the key itself; Alt and the lock bits stay. Flags 0x22 with a key
    // carrying 0x04 give 0x24.
    if (!keyboard_abilities().bare_alt)
        flags_ = std::uint8_t((flags_ & ~(shift::RIGHT_SHIFT | shift::LEFT_SHIFT | shift::CTRL)) |
                              (e.flags & (shift::RIGHT_SHIFT | shift::LEFT_SHIFT | shift::CTRL)));
    return e.key;
}

// Shift, mouse and wheel events survive in their order, so the flags and pointer still follow
// them.
void Platform::flush_type_ahead() {
    pump_input();
    key_ends_press();
    InputQueue kept;
    for (InputEvent& e : queue_) {
        if (e.kind == InputEvent::Kind::Key || e.kind == InputEvent::Kind::Paste) {
            ++inputs_taken_;
            continue;
        }
        kept.push_back(std::move(e));
    }
    queue_.swap(kept);
}

MouseState Platform::mouse() {
    pump_input();
    while (!queue_.empty() && queue_.front().kind == InputEvent::Kind::Wheel) pop_head();
    // A key right behind this mouse event ends the press only at a later call, so the press is
    // returned once as down.
    if (!queue_.empty() && queue_.front().kind == InputEvent::Kind::Mouse) apply_head_non_key();
    else key_ends_press();
    return mouse_;
}

// A notch behind another event waits its turn and gives 0 for now.
int Platform::take_wheel() {
    pump_input();
    if (queue_.empty() || queue_.front().kind != InputEvent::Kind::Wheel) return 0;
    const int notch = queue_.front().wheel;
    pop_head();
    return notch;
}

}  // namespace tdx
