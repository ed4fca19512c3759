// Failures of file, directory and device calls: the device-failure record and
// the mapping of a host error number to the editor's message values.
//
// Every call that can reach a disk or a device goes through system_call: it
// clears critical_record, runs the call, and turns a failure into a message
// value. A device failure is recorded in critical_record and answered with
// MSG_CRITICAL (low byte 0); error_message_text, dos_error_box and
// resolve_message turn that into the recorded failure's text.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/file_services.h"
#include "ui/message_box.h"

namespace tdx {

struct Editor;

// Which way the failed call moved data; a failed read and a failed write of a
// device get different texts.
enum class IoDirection : std::uint8_t { Read, Write };

// Whether a missing name (ENOENT) is the file itself or a directory on its way.
enum class MissingIs : std::uint8_t { File, Directory };

// Device failure codes (the message index is 19 + code).
namespace device_failure {
constexpr int WRITE_PROTECTED = 0;   // 19 "Disk is write protected."
constexpr int NOT_READY = 2;         // 21 "Drive is not ready."
constexpr int UNKNOWN_MEDIA = 7;     // 26 "Unknown media type."
constexpr int WRITE_FAULT = 10;      // 29 "Disk write error."
constexpr int READ_FAULT = 11;       // 30 "Disk read error."
constexpr int GENERAL_FAILURE = 12;  // 31 "Possible bad or unformatted disk."
}  // namespace device_failure

// Records a disk failure: critical_record = 0xFF00 + 19 + (code & 0x0F).
void record_device_failure(Editor& ed, int code);
// Records a failure that concerns no disk: critical_record = 0xFF00 (shown as entry 19).
void record_non_disk_failure(Editor& ed);

// The message value of a failed call's errno. Device failures are recorded in
// critical_record and give MSG_CRITICAL; other errors give their own value
// (2 "File not found.", 0x105 "Illegal file name.", ...). 0 gives 0.
MessageValue message_for_errno(Editor& ed, int err, IoDirection direction,
                               MissingIs missing = MissingIs::File);

// A failed call's errno as a message value without touching the record: the
// device failure code it stands for, or -1 when it is an ordinary error.
int device_failure_of_errno(int err, IoDirection direction);

// Runs one file service call: critical_record is cleared, the call runs, and its
// errno becomes a message value (0 = success). `call` takes FileServices& and
// returns 0 or an errno.
template <typename Call>
[[nodiscard]] MessageValue system_call(Editor& ed, IoDirection direction, Call&& call,
                                       MissingIs missing = MissingIs::File);

}  // namespace tdx

#include "editor/editor.h"

namespace tdx {

template <typename Call>
MessageValue system_call(Editor& ed, IoDirection direction, Call&& call, MissingIs missing) {
    ed.files.critical_record = 0;
    const int err = std::forward<Call>(call)(ed.platform.files());
    return message_for_errno(ed, err, direction, missing);
}

}  // namespace tdx
