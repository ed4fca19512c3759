// The dialogs' text-entry field.
#include "ui/text_field.h"

#include <span>

#include "editor/editor.h"
#include "platform/code_page.h"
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
    if (!k.extended || k.cp != 0) return false;  // (a typed character never ends it)
    if (k.code == SHIFT_TAB || k.code == scan::F1) return true;
    action = alt_hotkey(ed, k.code);
    return action != 0;
}

// The form the field shows its text in.
NameForm form_of(const TextFieldState& f, std::string_view text) {
    return f.names ? name_form(text) : NameForm::CodePage;
}

// Whether typed characters go in as UTF-8: a name field whose text is valid
// UTF-8 (ASCII and empty included).
bool types_utf8(const TextFieldState& f, std::string_view text) {
    return f.names &&
           is_valid_utf8(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// The character boundary at or after byte i (an edit that changes the form,
// or a mark typed before a letter's end, can leave i inside a character).
std::size_t boundary_from(std::string_view text, std::size_t i, NameForm form) {
    if (i == 0 || i >= text.size()) return std::min(i, text.size());
    return name_char_end(text, name_char_start(text, i, form), form);
}

// Moves field_scroll just enough to keep the cursor's cell in the field.
void adjust_scroll(TextFieldState& f, std::string_view text) {
    const NameForm form = form_of(f, text);
    f.cursor = boundary_from(text, f.cursor, form);
    f.field_scroll = boundary_from(text, f.field_scroll, form);
    if (field_cells(text, 0, text.size(), form) <= f.field_width) {
        f.field_scroll = 0;
        return;
    }
    if (f.cursor < f.field_scroll) f.field_scroll = f.cursor;
    while (f.field_scroll < f.cursor && field_cells(text, f.field_scroll, f.cursor, form) > f.field_width - 1)
        f.field_scroll = name_char_end(text, f.field_scroll, form);
}

// The bytes a typed key puts in the text: a character as UTF-8 while the
// field types UTF-8, else its code page byte; empty for a key that types
// nothing here (a character the code page lacks, in a code page field).
std::string typed_bytes(Editor& ed, std::string_view text, const Key& k) {
    const TextFieldState& f = ed.dialog.field;
    std::string out;
    if (types_utf8(f, text)) {
        if (k.cp != 0)
            append_utf8(out, k.cp);
        else if (!k.extended && k.code >= 0x80)
            append_utf8(out, code_page_to_unicode(k.code, ed.platform.code_page()));
        else if (!k.extended && k.code >= 0x20)
            out.push_back(static_cast<char>(k.code));
    } else if (!k.extended && k.code >= 0x20) {
        out.push_back(static_cast<char>(k.code));
    }
    return out;
}

// Puts typed bytes at the cursor: inserted, or in overtype replacing the
// character there; nothing when the field is full.
void type_bytes(TextFieldState& f, std::string& text, std::string_view bytes, bool overtype) {
    const bool replace = overtype && f.cursor < text.size();
    const std::size_t old_end = replace ? name_char_end(text, f.cursor, form_of(f, text)) : f.cursor;
    if (text.size() - (old_end - f.cursor) + bytes.size() > f.field_max_len) return;
    text.replace(f.cursor, old_end - f.cursor, bytes);
    f.cursor += bytes.size();
}

// One key of the editing phase that does not end the field.
void edit_key(Editor& ed, std::string& text, const Key& k) {
    TextFieldState& f = ed.dialog.field;
    const NameForm form = form_of(f, text);
    if (k.cp != 0 || !k.extended) {
        if (k.code == BACKSPACE && !k.cp) {
            if (f.cursor == 0) return;
            const bool at_first_shown = f.field_scroll > 0 && f.cursor == f.field_scroll;
            const std::size_t start = name_char_start(text, f.cursor, form);
            text.erase(start, f.cursor - start);
            f.cursor = start;
            // Stepping back past the first shown character shows two more of them.
            if (at_first_shown) f.field_scroll = start > 0 ? name_char_start(text, start, form_of(f, text)) : 0;
        } else if (k.code == CTRL_BACKSPACE && !k.cp) {
            text.clear();
            f.cursor = 0;
        } else if (const std::string bytes = typed_bytes(ed, text, k); !bytes.empty()) {
            if (bytes.size() == 1 && f.field_refused.find(bytes[0]) != std::string::npos) return;
            type_bytes(f, text, bytes, ed.edit.overtype);
        } else {
            return;  // other control characters, and characters the field cannot take: nothing
        }
    } else {
        switch (k.code) {
        case scan::LEFT:
            f.cursor = name_char_start(text, f.cursor, form);
            break;
        case scan::RIGHT:
            f.cursor = name_char_end(text, f.cursor, form);
            break;
        case scan::HOME:
            f.cursor = 0;
            break;
        case scan::END:
            f.cursor = text.size();
            break;
        case scan::DEL:
            if (f.cursor < text.size()) text.erase(f.cursor, name_char_end(text, f.cursor, form) - f.cursor);
            break;
        case scan::INS:
            // One insert/overtype mode for the fields and the text window.
            ed.edit.overtype = !ed.edit.overtype;
            ed.status.last_kbd_flags = 0xFF;
            break;
        default:
            return;  // Up, Down, PgUp, function keys: nothing
        }
    }
    adjust_scroll(f, text);
    draw_field(ed, text);
}

// A paste: its text up to the first line break goes in as typed characters
// (a line break would end the field as Enter and answer what follows); the
// rest is dropped with one beep. Control characters other than tabs are
// dropped as well: they would act as keys.
void paste_into_field(Editor& ed, std::string& text, FieldKind kind) {
    TextFieldState& f = ed.dialog.field;
    const bool utf8 = types_utf8(f, text);
    std::string block = ed.platform.take_paste(utf8);
    const std::size_t brk = block.find_first_of("\r\n");
    if (brk != std::string::npos) {
        block.resize(brk);
        beep(ed);
    }
    const auto* b = reinterpret_cast<const std::uint8_t*>(block.data());
    for (std::size_t i = 0; i < block.size();) {
        const std::uint8_t ch = b[i];
        if (utf8 && ch >= 0x80) {
            // A pasted letter of a UTF-8 name goes in as its typed key would.
            const int n = utf8_sequence_length(b + i, block.size() - i);
            if (n == 0) {
                ++i;  // (no such bytes come from the terminal)
                continue;
            }
            edit_key(ed, text, Key{0, true, 0, false, false, utf8_decode(b + i, n)});
            i += std::size_t(n);
            continue;
        }
        ++i;
        if (ch < 0x20 && !(ch == TAB && kind == FieldKind::Text)) continue;
        if (ch == TAB) {
            // A tab pasted into a text field is text, not the key that leaves it.
            type_bytes(f, text, "\t", ed.edit.overtype);
            continue;
        }
        edit_key(ed, text, Key{ch, false, 0, false});
    }
    adjust_scroll(f, text);
    draw_field(ed, text);
}

FieldEnd finish(Editor& ed, const Key& k, int action = 0) {
    hide_hw_cursor(ed);
    return FieldEnd{k, action};
}

}  // namespace

int field_cells(std::string_view text, std::size_t from, std::size_t to, NameForm form) {
    return name_cells(text, from, to, form, ControlShow::Caret);
}

void draw_field(Editor& ed, std::string_view text) {
    const TextFieldState& f = ed.dialog.field;
    const NameForm form = form_of(f, text);
    const int right = ed.dialog.content_right;
    const std::uint8_t row = f.pos.row;
    const int width = right - f.pos.col + 1;
    ed.platform.hide_pointer();
    const std::size_t from = std::min(f.field_scroll, text.size());
    const int used = put_name_text(ed, f.pos, text.substr(from), form, width, ColorRole::Selected, ControlShow::Caret);
    put_cell_n(ed, ScreenPos{row, static_cast<std::uint8_t>(f.pos.col + used)}, ' ', width - used, ColorRole::Selected);
    ed.platform.show_pointer();
    int cursor_col = f.pos.col + field_cells(text, from, f.cursor, form);
    if (cursor_col > right) cursor_col = right;
    ed.platform.set_hw_cursor(row, cursor_col);
}

namespace {

FieldEnd run_field(Editor& ed, std::string& text, ScreenPos pos, std::size_t max_len, std::string_view refused,
                   FieldKind kind, FieldText holds, bool after_error) {
    TextFieldState& f = ed.dialog.field;
    f.pos = pos;
    f.names = holds == FieldText::Name;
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
    } else if (k.cp != 0 && f.names) {
        // A character the code page lacks, typed into a name: it replaces the old text too.
        text.clear();
        f.cursor = f.field_scroll = 0;
        draw_field(ed, text);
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
                    std::string_view refused, FieldKind kind, FieldText holds) {
    return run_field(ed, text, pos, max_len, refused, kind, holds, false);
}

FieldEnd edit_file_name_field(Editor& ed, std::string& text, ScreenPos pos, bool after_error) {
    // A name on this host may hold any byte from 0x20 up; control characters
    // never reach the text (they end the field or are ignored).
    return run_field(ed, text, pos, FILE_NAME_FIELD_MAX, "", FieldKind::FileName, FieldText::Name, after_error);
}

FieldEnd edit_text_field(Editor& ed, std::string& text, int row, FieldText holds) {
    return run_field(ed, text, ScreenPos{static_cast<std::uint8_t>(row), TEXT_FIELD_COLUMN}, TEXT_FIELD_MAX, "",
                     FieldKind::Text, holds, false);
}

}  // namespace tdx
