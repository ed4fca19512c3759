// The one-line text-entry field of the dialogs: the first-key rules, the
// editing keys, refused characters, sideways scrolling (two cells for each
// control character) and the hardware cursor inside the field.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "screen/screen_output.h"
#include "ui/keyboard.h"

namespace tdx {

struct Editor;

// Which field: file names end on any control character as their first key
// (the dialog takes it as a hot key); text fields pass it to the editor.
enum class FieldKind : std::uint8_t { FileName, Text };

// How a field's editing ended. The text is left in the caller's buffer.
struct FieldEnd {
    Key key;         // the key that ended it: Enter, Tab, Esc, Shift+Tab (0x0F,
                     // extended), F1, an Alt hot key, a button event, or (file
                     // name field, first key) another control character
    int action = 0;  // for an Alt hot key: its action code in hotkey_string
};

// Characters that a DOS file name cannot hold (not used on this host, where a
// file name may hold any byte from 0x20 up).
inline constexpr std::string_view DOS_FILE_NAME_REFUSED = " |,<>/;\"[]+=";
// Longest text a file-name field takes: a whole path on this host.
constexpr std::size_t FILE_NAME_FIELD_MAX = 4095;
constexpr std::size_t TEXT_FIELD_MAX = 50;
constexpr int TEXT_FIELD_COLUMN = 19;

// What a field holds: text in the code page (Find, Change), or a file name,
// shown as put_name_text shows names and typed as UTF-8 while it is valid
// UTF-8 (a name of other bytes is edited a byte a character, in the code page).
enum class FieldText : std::uint8_t { CodePage, Name };

// Edits `text` in a field that starts at `pos` and ends at content_right.
FieldEnd edit_field(Editor& ed, std::string& text, ScreenPos pos, std::size_t max_len,
                    std::string_view refused, FieldKind kind, FieldText holds = FieldText::CodePage);
// A file name field. `after_error`: an error about the name was just shown, so
// Esc as the first key empties the field.
FieldEnd edit_file_name_field(Editor& ed, std::string& text, ScreenPos pos, bool after_error = false);
// A Find or Change field on `row`, from column 19, at most 50 characters.
// `holds` Name: typed and shown as UTF-8 while the text is valid UTF-8 (the
// strings of a search in a UTF-8 document).
FieldEnd edit_text_field(Editor& ed, std::string& text, int row, FieldText holds = FieldText::CodePage);
// Draws the field from field_scroll in role 5 and places the hardware cursor.
void draw_field(Editor& ed, std::string_view text);
// Screen cells of text[from, to) in the field's form: two for each control
// character, two for a wide letter of a UTF-8 name.
int field_cells(std::string_view text, std::size_t from, std::size_t to, NameForm form = NameForm::CodePage);

}  // namespace tdx
