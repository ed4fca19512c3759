// Message and query boxes and the message tables. Every message the editor
// shows goes through these.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "editor/message_values.h"
#include "screen/screen_output.h"

namespace tdx {

struct Editor;
struct BoxSpec;

// The message tables, entry i is code i.
extern const std::array<std::string_view, 32> DOS_ERROR_MESSAGES;
extern const std::array<std::string_view, 12> INTERNAL_MESSAGES;

// A value with low byte 0 becomes the low byte of critical_record (system kind),
// and 19 when that is 0 too; any other value is returned as it is.
MessageValue resolve_message(const Editor& ed, MessageValue value);
// The text of a message value; codes past a table's end give its entry 0.
std::string error_message_text(const Editor& ed, MessageValue value);

// Answers of the three-button boxes. all_selected_box answers Yes for All and
// No for Selected Text. Esc and Cancel give the same answer.
enum class Answer : std::uint8_t { Yes, No, Cancel };
constexpr Answer ALL = Answer::Yes;
constexpr Answer SELECTED_TEXT = Answer::No;

// Focus codes of the two-button boxes.
constexpr std::uint8_t FOCUS_FIRST = 2;   // Yes, Retry
constexpr std::uint8_t FOCUS_SECOND = 3;  // No, Cancel

// The DOS error box (columns 16-62, rows 7-13, never shifted): title "Error",
// the message centred on row 9, a beep. No buttons; it stays on the screen.
void dos_error_box(Editor& ed, MessageValue value);
// The same box with a text of its own (a question for yes_no_box).
void dos_error_box_text(Editor& ed, std::string_view text);
// Whether dos_error_notice also waits for the mouse button to come up.
enum class ReleaseWait : std::uint8_t { No, Yes };
// dos_error_box, the OK line on row 12, a wait for a key or a mouse-button change.
void dos_error_notice(Editor& ed, MessageValue value, ReleaseWait release = ReleaseWait::No);
// A beep and the "Error" box (rows 2-8, shifted below the divider when window 2
// of a split screen is current) with the text; no buttons.
void error_box(Editor& ed, std::string_view text);
// error_box, the OK line, a wait for a key or a mouse button. The caller ends
// its operation as failed.
void message_box(Editor& ed, std::string_view text);
// The message box every refusal for lack of room in the arena shows.
void out_of_memory_box(Editor& ed);
// Yes / No / Cancel under the question box the caller drew.
Answer query_box(Editor& ed);
// All / Selected Text / Cancel.
Answer all_selected_box(Editor& ed);
// Yes / No under a DOS error box: returns (and leaves in focus) 2 for Yes, 3 for No.
std::uint8_t yes_no_box(Editor& ed);
// Retry / Cancel under an error box: 2 for Retry, 3 for Cancel.
std::uint8_t retry_cancel_box(Editor& ed);
// Redraws the windows unless keep_screen is set (and clears it), then a double
// box from the BoxSpec at top row 2 (plus the window offset), the title in its top
// edge, and the default button row and content columns.
void open_titled_box(Editor& ed, std::string_view title, const BoxSpec& box_spec, ColorRole role);
// Draws a small titled box (columns 28-48, rows 2-9) with its OK line and
// returns; the caller writes its text into it and waits for a key.
void info_box(Editor& ed, std::string_view title);
// A double box for a one-line entry: left column `pos.col`, right = left + 1 +
// width, top = pos.row - 1, bottom = top + height (rows shifted by the window
// offset); the text centred on the bottom row - 1. The current window is
// repainted first.
void prompt_box(Editor& ed, std::string_view text, ScreenPos pos, int width, int height);

}  // namespace tdx
