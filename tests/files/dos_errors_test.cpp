/*
 * Follows a failed system call from its errno to the words the user reads. message_for_errno,
 * which needs the direction and what was missing, gives a message value, and error_message_text
 * turns that value into text. An ordinary error is told by the value alone; a device failure gives
 * a value with a zero low byte and keeps its detail in ed.files.critical_record. system_call
 * clears that record at its start, so the text of a device failure has to be fetched before the
 * next call.
 */
#include "files/dos_errors.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/headless_platform.h"
#include "editor/editor.h"
#include "support/temp_dir.h"

namespace tdx::test {
namespace {

class DosErrorsTest : public ::testing::Test {
protected:
    // The platform must stay declared before the editor: members are built in order, and ed is
    // initialised with p.
    HeadlessPlatform p;
    Editor ed{p};
};

TEST_F(DosErrorsTest, EachErrnoShowsItsMessage) {
    struct Case {
        int err;
        IoDirection direction;
        MissingIs missing;
        const char* text;
        bool critical;
    };
    constexpr auto R = IoDirection::Read;
    constexpr auto W = IoDirection::Write;
    constexpr auto F = MissingIs::File;
    // Two errno values appear with different texts: ENOENT depends on what was missing, EIO on the
    // direction.
    const Case cases[] = {
        {ENOENT, R, F, "File not found.", false},
        {ENOENT, R, MissingIs::Directory, "Path not found.", false},
        {ENOTDIR, R, F, "Path not found.", false},
        {EMFILE, R, F, "Too many files open.", false},
        {ENFILE, R, F, "Too many files open.", false},
        {EACCES, W, F, "Access denied. File may be Read Only.", false},
        {EPERM, W, F, "Access denied. File may be Read Only.", false},
        {ETXTBSY, W, F, "Access denied. File may be Read Only.", false},
        {EBADF, R, F, "Invalid handle.", false},
        {ENOMEM, R, F, "Out of memory.", false},
        {EINVAL, R, F, "Invalid DOS function.", false},
        {EISDIR, R, F, "Illegal file name.", false},
        {ENAMETOOLONG, R, F, "Illegal file name.", false},
        {ELOOP, R, F, "Illegal file name.", false},
        {ENOSPC, W, F, "Not enough room on the disk.", false},
        {EDQUOT, W, F, "Not enough room on the disk.", false},
        {EFBIG, W, F, "Not enough room on the disk.", false},
        {EROFS, W, F, "Disk is write protected.", true},
        {ENXIO, R, F, "Drive is not ready.", true},
        {ENODEV, R, F, "Drive is not ready.", true},
        {ENOMEDIUM, R, F, "Drive is not ready.", true},
        {EBUSY, W, F, "Drive is not ready.", true},
        {ETIMEDOUT, R, F, "Drive is not ready.", true},
        {ENOTCONN, R, F, "Drive is not ready.", true},
        {ESTALE, R, F, "Drive is not ready.", true},
        {EIO, W, F, "Disk write error.", true},
        {EIO, R, F, "Disk read error.", true},
        {EMEDIUMTYPE, R, F, "Unknown media type.", true},
        {EXDEV, W, F, "Possible bad or unformatted disk.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SCOPED_TRACE(c.err);
        // Zeroed for each case, so that a record left by an earlier device failure cannot pass for
        // this one's.
        ed.files.critical_record = 0;
        const MessageValue v = message_for_errno(ed, c.err, c.direction, c.missing);
        EXPECT_EQ(error_message_text(ed, v), c.text);
        EXPECT_EQ((v & 0xFF) == 0, c.critical);
        EXPECT_EQ(ed.files.critical_record != 0, c.critical);
    }
}

TEST_F(DosErrorsTest, SystemCallClearsTheRecordAndMapsTheFailure) {
    TempDir dir;
    FileInfo info;
    // Any nonzero value would do here; it makes the clearing visible even when the call succeeds.
    ed.files.critical_record = 0xFF00 + 19 + 2;  // left over from an earlier call
    EXPECT_EQ(system_call(ed, IoDirection::Read, [&](FileServices& fs) { return fs.stat(dir.path(), info); }), 0);
    EXPECT_EQ(ed.files.critical_record, 0);

    ed.files.critical_record = 0xFF00 + 19 + 2;
    const MessageValue missing = system_call(
        ed, IoDirection::Read, [&](FileServices& fs) { return fs.stat(dir.file("none"), info); });
    EXPECT_EQ(missing, 2);
    EXPECT_EQ(ed.files.critical_record, 0);  // an ordinary error is no device failure

    // The directory exists, so the failure comes from the injected EROFS alone.
    p.files().inject_fault(FileOp::Stat, EROFS);
    const MessageValue failed =
        system_call(ed, IoDirection::Write, [&](FileServices& fs) { return fs.stat(dir.path(), info); });
    EXPECT_EQ(failed, MSG_CRITICAL);
    EXPECT_EQ(ed.files.critical_record, 0xFF00 + 19);
    EXPECT_EQ(error_message_text(ed, failed), "Disk is write protected.");
}

TEST_F(DosErrorsTest, DeviceFailureCodesKeepTheirLowFourBits) {
    // 13 fits in four bits but has no text of its own, so the general message appears.
    record_device_failure(ed, 13);
    EXPECT_EQ(error_message_text(ed, MSG_CRITICAL), "Unknown DOS error.");
    // 0x12 & 0x0F is 2, the code for a drive that is not ready; unmasked it would be 18.
    record_device_failure(ed, 0x12);  // only the low four bits count
    EXPECT_EQ(error_message_text(ed, MSG_CRITICAL), "Drive is not ready.");
    // This replaces the record set just before and reads the same as EROFS does.
    record_non_disk_failure(ed);
    EXPECT_EQ(error_message_text(ed, MSG_CRITICAL), "Disk is write protected.");
}

}  // namespace
}  // namespace tdx::test
