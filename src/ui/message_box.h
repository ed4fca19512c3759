// Message and query boxes and the message tables. Every message the editor
// shows goes through these.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tdx {

struct Editor;

// A message value: low byte the code; high byte 0 for a system error, non-zero
// for the editor's own messages (0x0109 is internal message 9).
using MessageValue = std::uint16_t;

constexpr MessageValue MSG_NOT_ENOUGH_MEMORY_FOR_FILE = 0x101;
constexpr MessageValue MSG_FILE_EXISTS_OVERWRITE = 0x102;
constexpr MessageValue MSG_CFG_NOT_PRESENT = 0x103;
constexpr MessageValue MSG_NO_ROOM_ON_DISK = 0x104;
constexpr MessageValue MSG_ILLEGAL_FILE_NAME = 0x105;
constexpr MessageValue MSG_NO_MEMORY_FOR_FILE_LIST = 0x106;
constexpr MessageValue MSG_CANT_MERGE_MISSING = 0x107;
constexpr MessageValue MSG_NO_MEMORY_FOR_HELP = 0x108;
constexpr MessageValue MSG_FILE_DOES_NOT_EXIST_CREATE = 0x109;
constexpr MessageValue MSG_ILLEGAL_MARGINS = 0x10A;
constexpr MessageValue MSG_FILE_LIMIT = 0x10B;

enum class Answer : std::uint8_t { Yes, No, Cancel };

std::string error_message_text(const Editor& ed, MessageValue value);
void dos_error_box(Editor& ed, MessageValue value);
void dos_error_notice(Editor& ed, MessageValue value);
void error_box(Editor& ed, std::string_view text);
// error_box, the OK line, a wait for a key or a mouse button.
void message_box(Editor& ed, std::string_view text);
Answer query_box(Editor& ed);
Answer all_selected_box(Editor& ed);
// Focus 2 (Yes) or 3 (No).
std::uint8_t yes_no_box(Editor& ed);
// Focus 2 (Retry) or 3 (Cancel).
std::uint8_t retry_cancel_box(Editor& ed);
void info_box(Editor& ed, std::string_view title);

}  // namespace tdx
