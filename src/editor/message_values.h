// The message values every subsystem reports and the boxes show: one name for
// each value the code refers to.
#pragma once

#include <cstdint>

namespace tdx {

// A message value: low byte the code; high byte 0 for a system error, non-zero
// for the editor's own messages (0x0109 is internal message 9). A value whose
// low byte is 0 stands for the device failure recorded in critical_record.
using MessageValue = std::uint16_t;

// System errors the editor raises itself.
constexpr MessageValue MSG_OUT_OF_MEMORY = 8;        // "Out of memory."
constexpr MessageValue MSG_INVALID_DRIVE = 15;
constexpr MessageValue MSG_DISK_WRITE_ERROR = 29;    // a short write
constexpr MessageValue MSG_DISK_READ_ERROR = 30;     // a short read

// The editor's own messages.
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
// A failed call whose cause is the recorded device failure (low byte 0).
constexpr MessageValue MSG_CRITICAL = 0xFF00;

}  // namespace tdx
