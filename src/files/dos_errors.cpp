// Host error numbers to message values: ordinary errors keep the system's
// error numbers and the editor's own messages; device failures go through
// critical_record as the device failure codes.
#include "files/dos_errors.h"

#include <cerrno>

#include "editor/editor.h"

namespace tdx {

void record_device_failure(Editor& ed, int code) {
    // The mask keeps the index within 19 to 34, so the sum never carries into the high byte 0xFF:
    // WRITE_FAULT, 10, gives 0xFF1D, whose low byte is 29.
    ed.files.critical_record = static_cast<std::uint16_t>(0xFF00 + 19 + (code & 0x0F));
}

void record_non_disk_failure(Editor& ed) {
    ed.files.critical_record = 0xFF00;
}

int device_failure_of_errno(int err, IoDirection direction) {
    switch (err) {
    case ENOENT: case ENOTDIR: case EMFILE: case ENFILE: case EACCES: case EPERM: case ETXTBSY:
    case EBADF: case ENOMEM: case EINVAL: case EISDIR: case ENAMETOOLONG: case ELOOP:
    case ENOSPC: case EDQUOT: case EFBIG:
        // These errors must be the ones message_for_errno answers by itself. One listed only here
        // would reach its default branch, where -1 is masked to 15 and recorded as index 34, which
        // has no device failure code.
        return -1;
    case EROFS:
        return device_failure::WRITE_PROTECTED;
    case ENXIO: case ENODEV: case ENOMEDIUM: case EBUSY: case ETIMEDOUT: case ENOTCONN: case ESTALE:
        return device_failure::NOT_READY;
    case EIO:
        return direction == IoDirection::Write ? device_failure::WRITE_FAULT : device_failure::READ_FAULT;
    case EMEDIUMTYPE:
        return device_failure::UNKNOWN_MEDIA;
    default:
        // Zero lands here too, so success has to be sorted out before the call.
        return device_failure::GENERAL_FAILURE;
    }
}

MessageValue message_for_errno(Editor& ed, int err, IoDirection direction, MissingIs missing) {
    switch (err) {
    case 0:
        // Success leaves critical_record as it was; system_call clears it beforehand.
        return 0;
    case ENOENT:
        return missing == MissingIs::Directory ? 3 : 2;
    case ENOTDIR:
        return 3;
    case EMFILE: case ENFILE:
        return 4;
    case EACCES: case EPERM: case ETXTBSY:
        return 5;
    case EBADF:
        return 6;
    case ENOMEM:
        return 8;
    case EINVAL:
        return 1;
    case EISDIR: case ENAMETOOLONG: case ELOOP:
        return MSG_ILLEGAL_FILE_NAME;
    case ENOSPC: case EDQUOT: case EFBIG:
        return MSG_NO_ROOM_ON_DISK;
    default:
        // The direction matters only for EIO, which is recorded as 29 after a write and 30 after a
        // read.
        record_device_failure(ed, device_failure_of_errno(err, direction));
        return MSG_CRITICAL;
    }
}

}  // namespace tdx
