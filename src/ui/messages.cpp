// The message tables (system errors and device failures, and the editor's own
// conditions) and the lookup from a message value to its text.
#include "editor/editor.h"
#include "ui/message_box.h"

namespace tdx {

// Entries 1 to 18 are the system's error numbers; 19 to 31 the device failures
// 0 to 12 (19 + failure code).
const std::array<std::string_view, 32> DOS_ERROR_MESSAGES = {
    "Unknown DOS error.",
    "Invalid DOS function.",
    "File not found.",
    "Path not found.",
    "Too many files open.",
    "Access denied. File may be Read Only.",
    "Invalid handle.",
    "Memory control blocks destroyed.",
    "Out of memory.",
    "Invalid memory block.",
    "Invalid environment.",
    "Invalid format.",
    "Invalid access code.",
    "Invalid data.",
    "Undefined error code.",
    "Invalid disk drive.",
    "Cannot remove current directory.",
    "Device not the same.",
    "No more files.",
    "Disk is write protected.",
    "Unknown disk error.",
    "Drive is not ready.",
    "Unknown DOS command.",
    "CRC data error.",
    "Bad request-structure length.",
    "Seek error.",
    "Unknown media type.",
    "Sector not found.",
    "Printer out of paper.",
    "Disk write error.",
    "Disk read error.",
    "Possible bad or unformatted disk.",
};

const std::array<std::string_view, 12> INTERNAL_MESSAGES = {
    "Unknown internal error.",
    "Not enough memory for this file.",
    "File exists.  Overwrite? ",
    "CFG file not present at startup.",
    "Not enough room on the disk.",
    "Illegal file name.",
    "Not enough memory to create file list.",
    "Can't merge a non-existant file.",
    "Out of memory. Can't load Help file.",
    "File does not exist.  Create it?",
    "Illegal margin settings.",
    "500 file/dir limit exceeded.",
};

MessageValue resolve_message(const Editor& ed, MessageValue value) {
    if ((value & 0xFF) != 0) return value;
    // The failed call's own high byte means nothing: the recorded failure names
    // the message. A failure that concerns no disk shows entry 19.
    const MessageValue critical = ed.files.critical_record & 0xFF;
    return critical != 0 ? critical : MessageValue{19};
}

std::string error_message_text(const Editor& ed, MessageValue value) {
    value = resolve_message(ed, value);
    const unsigned code = value & 0xFF;
    if ((value >> 8) != 0)
        return std::string(INTERNAL_MESSAGES[code < INTERNAL_MESSAGES.size() ? code : 0]);
    return std::string(DOS_ERROR_MESSAGES[code < DOS_ERROR_MESSAGES.size() ? code : 0]);
}

}  // namespace tdx
