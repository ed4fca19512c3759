// The dialogs' text-entry field.
#include "ui/text_field.h"

#include "editor/editor.h"
#include "ui/dialog.h"

namespace tdx {

namespace {

constexpr std::uint8_t BACKSPACE = 0x08;
constexpr std::uint8_t CTRL_BACKSPACE = 0x7F;
constexpr std::uint8_t TAB = 0x09;
constexpr std::uint8_t ENTER = 0x0D;
constexpr std::uint8_t ESC = 0x1B;
constexpr std::uint8_t SHIFT_TAB = 0x0F;

// A key, a paste or a button press; a release only ends a press handled before.
Key read_field_key(Editor& ed) {
    for (;;) {
        const Key k = read_key_mouse_or_paste(ed);
        if (!k.mouse || ed.platform.mouse_state().left_down) return k;
    }
}

// Keys that end the field at once whatever the phase, with the text kept:
// Shift+Tab, F1, an Alt hot key of the dialog and a button event.
bool ends_field(Editor& ed, const Key& k, int& action) {
    if (k.mouse) return true;
    if (!k.extended) return false;
    if (k.code == SHIFT_TAB || k.code == scan::F1) return true;
    action = alt_hotkey(ed, k.code);
    return action != 0;
}

// Moves field_scroll just enough to keep the cursor's cell in the field.
void adjust_scroll(TextFieldState& f, std::string_view text) {
    if (field_cells(text, 0, text.size()) <= f.field_width) {
        f.field_scroll = 0;
        return;
    }
    if (f.cursor < f.field_scroll) f.field_scroll = f.cursor;
    while (f.field_scroll < f.cursor && field_cells(text, f.field_scroll, f.cursor) > f.field_width - 1)
        ++f.field_scroll;
}

// One key of the editing phase that does not end the field.
void edit_key(Editor& ed, std::string& text, const Key& k) {
    TextFieldState& f = ed.dialog.field;
    if (k.extended) {
        switch (k.code) {
        case scan::LEFT:
            if (f.cursor > 0) --f.cursor;
            break;
        case scan::RIGHT:
            if (f.cursor < text.size()) ++f.cursor;
            break;
        case scan::HOME:
            f.cursor = 0;
            break;
        case scan::END:
            f.cursor = text.size();
            break;
        case scan::DEL:
            if (f.cursor < text.size()) text.erase(f.cursor, 1);
            break;
        case scan::INS:
            // One insert/overtype mode for the fields and the text window.
            ed.edit.overtype = !ed.edit.overtype;
            ed.status.last_kbd_flags = 0xFF;
            break;
        default:
            return;  // Up, Down, PgUp, function keys: nothing
        }
    } else if (k.code == BACKSPACE) {
        if (f.cursor == 0) return;
        text.erase(--f.cursor, 1);
        // Stepping back past the first shown character shows two more of them.
        if (f.field_scroll > 0 && f.cursor + 1 == f.field_scroll)
            f.field_scroll -= f.field_scroll == 1 ? 1 : 2;
    } else if (k.code == CTRL_BACKSPACE) {
        text.clear();
        f.cursor = 0;
    } else if (k.code >= 0x20) {
        const char c = static_cast<char>(k.code);
        if (f.field_refused.find(c) != std::string::npos) return;
        const bool replace = ed.edit.overtype && f.cursor < text.size();
        if (!replace && text.size() >= f.field_max_len) return;
        if (replace)
            text[f.cursor] = c;
        else
            text.insert(f.cursor, 1, c);
        ++f.cursor;
    } else {
        return;  // other control characters: nothing
    }
    adjust_scroll(f, text);
    draw_field(ed, text);
}

// A paste: its text up to the first line break goes in as typed characters
// (a line break would end the field as Enter and answer what follows); the
// rest is dropped with one beep. Control characters other than tabs are
// dropped as well: they would act as keys.
void paste_into_field(Editor& ed, std::string& text, FieldKind kind) {
    std::string block = ed.platform.take_paste();
    const std::size_t brk = block.find_first_of("\r\n");
    if (brk != std::string::npos) {
        block.resize(brk);
        beep(ed);
    }
    for (char c : block) {
        const auto ch = static_cast<std::uint8_t>(c);
        if (ch < 0x20 && !(ch == TAB && kind == FieldKind::Text)) continue;
        if (ch == TAB) {
            // A tab pasted into a text field is text, not the key that leaves it.
            TextFieldState& f = ed.dialog.field;
            const bool replace = ed.edit.overtype && f.cursor < text.size();
            if (!replace && text.size() >= f.field_max_len) continue;
            if (replace)
                text[f.cursor] = c;
            else
                text.insert(f.cursor, 1, c);
            ++f.cursor;
            continue;
        }
        edit_key(ed, text, Key{ch, false, 0, false});
    }
    adjust_scroll(ed.dialog.field, text);
    draw_field(ed, text);
}

FieldEnd finish(Editor& ed, const Key& k, int action = 0) {
    hide_hw_cursor(ed);
    return FieldEnd{k, action};
}

}  // namespace

int field_cells(std::string_view text, std::size_t from, std::size_t to) {
    int n = 0;
    for (std::size_t i = from; i < to && i < text.size(); ++i)
        n += static_cast<std::uint8_t>(text[i]) < 0x20 ? 2 : 1;
    return n;
}

void draw_field(Editor& ed, std::string_view text) {
    const TextFieldState& f = ed.dialog.field;
    const int right = ed.dialog.content_right;
    const std::uint8_t row = f.pos.row;
    int col = f.pos.col;
    ed.platform.hide_pointer();
    auto put = [&](std::uint8_t ch) {
        if (col <= right) put_cell(ed, ScreenPos{row, static_cast<std::uint8_t>(col)}, ch, ColorRole::Selected);
        ++col;
    };
    for (std::size_t i = f.field_scroll; i < text.size() && col <= right; ++i) {
        const auto ch = static_cast<std::uint8_t>(text[i]);
        if (ch < 0x20) {
            put('^');
            put(static_cast<std::uint8_t>(ch + 0x40));
        } else {
            put(ch);
        }
    }
    while (col <= right) put(' ');
    ed.platform.show_pointer();
    int cursor_col = f.pos.col + field_cells(text, f.field_scroll, f.cursor);
    if (cursor_col > right) cursor_col = right;
    ed.platform.set_hw_cursor(row, cursor_col);
}

namespace {

FieldEnd run_field(Editor& ed, std::string& text, ScreenPos pos, std::size_t max_len, std::string_view refused,
                   FieldKind kind, bool after_error) {
    TextFieldState& f = ed.dialog.field;
    f.pos = pos;
    f.field_max_len = max_len;
    f.field_refused = std::string(refused);
    f.field_width = ed.dialog.content_right - pos.col + 1;
    if (text.size() > max_len) text.resize(max_len);
    f.cursor = text.size();
    f.field_scroll = 0;
    adjust_scroll(f, text);
    draw_field(ed, text);

    // The first key: typing replaces the old text, the editing keys work on it.
    Key k = read_field_key(ed);
    int action = 0;
    if (k.paste) {
        // Pasted text replaces the old as typed text would; editing goes on after it.
        text.clear();
        f.cursor = f.field_scroll = 0;
    } else if (ends_field(ed, k, action)) {
        return finish(ed, k, action);
    } else if (!k.extended) {
        const std::uint8_t c = k.code;
        if (c == ENTER || c == TAB) return finish(ed, k);
        if (c == ESC) {
            if (kind == FieldKind::FileName && after_error) {
                text.clear();
                f.cursor = f.field_scroll = 0;
                draw_field(ed, text);
            }
            return finish(ed, k);
        }
        if (c >= 0x20) {
            text.clear();
            f.cursor = f.field_scroll = 0;
            draw_field(ed, text);
        } else if (c != BACKSPACE && kind == FieldKind::FileName) {
            return finish(ed, k);  // the dialog looks it up as a hot key
        }
    }
    for (;;) {
        if (k.paste)
            paste_into_field(ed, text, kind);
        else
            edit_key(ed, text, k);
        k = read_field_key(ed);
        if (ends_field(ed, k, action)) return finish(ed, k, action);
        if (!k.extended && (k.code == ENTER || k.code == TAB)) return finish(ed, k);
        if (!k.extended && k.code == ESC) {
            text.clear();
            f.cursor = f.field_scroll = 0;
            draw_field(ed, text);
            return finish(ed, k);
        }
    }
}

}  // namespace

FieldEnd edit_field(Editor& ed, std::string& text, ScreenPos pos, std::size_t max_len,
                    std::string_view refused, FieldKind kind) {
    return run_field(ed, text, pos, max_len, refused, kind, false);
}

FieldEnd edit_file_name_field(Editor& ed, std::string& text, ScreenPos pos, bool after_error) {
    // A name on this host may hold any byte from 0x20 up; control characters
    // never reach the text (they end the field or are ignored).
    return run_field(ed, text, pos, FILE_NAME_FIELD_MAX, "", FieldKind::FileName, after_error);
}

FieldEnd edit_text_field(Editor& ed, std::string& text, int row) {
    return run_field(ed, text, ScreenPos{static_cast<std::uint8_t>(row), TEXT_FIELD_COLUMN}, TEXT_FIELD_MAX, "",
                     FieldKind::Text, false);
}

}  // namespace tdx
