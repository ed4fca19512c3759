// Reading and writing whole files over the platform's file services, with no
// user interface: probing a name, reading a file into a span of memory, and the
// save that never loses data (a new file beside the old one, flushed, then
// renamed over it). Every routine answers a message value (0 = success) that the
// boxes can show as it is.
#pragma once

#include <cerrno>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "editor/message_values.h"
#include "platform/file_services.h"

namespace tdx {

// A failed step: the errno of a system call, or one of the editor's own
// conditions as its message value. The editor turns it into the value it
// shows (files/dos_errors.h maps errno, device failures included).
struct FileError {
    int err = 0;               // errno of the failed call; 0 when `own` tells
    MessageValue own = 0;      // 0x101, 0x104, 0x105, 29 short write, 30 short read
    bool writing = false;      // the call wrote (an I/O error of a write reads differently)
    bool missing_dir = false;  // ENOENT for a directory on the way, not the file itself
    bool failed() const { return err != 0 || own != 0; }
    static FileError of_errno(int e, bool writing) { return FileError{e, 0, writing, false}; }
    static FileError of_value(MessageValue v) { return FileError{0, v, false, false}; }
};

// What a probe found.
struct ProbeResult {
    FileError error;  // none: found; ENOENT: not found; 0x105: not a file; other failures
    FileInfo info;    // when found
    bool found() const { return !error.failed(); }
    // The file itself is missing (its directory exists): it may be created.
    bool missing() const { return error.err == ENOENT && !error.missing_dir; }
};

// Looks a name up without opening it. A name that is not a regular file (a
// directory, a device, a FIFO, a socket, a dangling link) gives 0x105, so it
// is never opened for reading. A missing file whose directory exists gives 2,
// a missing directory on the way ENOENT with missing_dir.
ProbeResult probe_file(FileServices& fs, const std::string& path);
// The form check (file_paths.h), then the probe.
ProbeResult validate_file_name(FileServices& fs, const std::string& path);

struct ReadResult {
    FileError error;
    std::uint64_t got = 0;    // bytes actually read into the span
    bool overflow = false;    // the file holds more than the span (it grew)
};
// Reads the file from its start into `dest` until its end or until `dest` is
// full; only the bytes actually read count (a file that shrank since it was
// probed leaves the rest of `dest` untouched and unreported). The file is
// closed before a failure is reported.
ReadResult read_file_into(FileServices& fs, const std::string& path, std::span<std::uint8_t> dest);
// Reads exactly dest.size() bytes at `offset`; a short read is 30.
// `follow` false: a symbolic link at the name is refused (ELOOP).
FileError read_exact_at(FileServices& fs, const std::string& path, std::uint64_t offset,
                        std::span<std::uint8_t> dest, bool follow = true);

// The bytes of one save, in order.
using ByteRanges = std::vector<std::span<const std::uint8_t>>;
std::uint64_t total_size(const ByteRanges& ranges);

// The disk check: 0x104 when the free space of the file system holding `dir`
// is less than `size` rounded up to whole clusters, less `credit` (the space
// that the replaced file gives back, rounded up to whole clusters likewise).
// 64-bit throughout, with no cap.
FileError check_disk_space(FileServices& fs, const std::string& dir, std::uint64_t size,
                           std::uint64_t credit);

struct SaveOptions {
    // Mode bits of a file that does not exist yet; 0 = the usual (0666 less umask).
    std::uint32_t new_file_mode = 0;
    // A symbolic link at the name is followed to the file it ends at (true),
    // or replaced by the new file (false: the link's target is never touched).
    bool follow_links = true;
    // new_file_mode also for a file that exists (its old mode is not kept).
    bool force_mode = false;
    // Writing in place keeps the old contents aside until the new ones are
    // safe: in memory up to this size, beyond it in a file in backup_dir
    // (the support directory; memory when there is none).
    std::uint64_t memory_backup_limit = std::uint64_t{16} << 20;
    std::string backup_dir;
    // The largest piece of a run handed to the platform's write at once (at
    // least 1 byte). By default each run of the text goes whole, so a save
    // costs a few calls however large the text (the platform splits what one
    // system call cannot take); tests make it small to fail a save between pieces.
    std::size_t write_piece = SIZE_MAX;
};

// The support directory and any missing directory above it, each with mode
// 0700: the support files are the user's own (the clipboard holds whatever
// was copied). 0, or the errno; ENOTDIR when something else stands there.
int make_support_dir(FileServices& fs, const std::string& dir);

// How a save reached the disk.
enum class SaveMethod : std::uint8_t { None, Replaced, InPlace };

struct SaveResult {
    FileError error;
    SaveMethod method = SaveMethod::None;
    std::uint64_t existing_size = 0;  // size of the file that was there before (0 for none)
};

// Writes `data` as the file `path`. A symbolic link stays a link: the file at
// the end of its chain is what is written. The bytes go to a new file in the
// target's directory that is flushed to the disk and then renamed over the old
// name, so that a failure at any step leaves the old file exactly as it was and
// no new file behind. The replaced file's permission bits (and its owner and
// group, where the process may set them) are kept. When the directory does not
// let us create a file but the file itself is writable, the file is written in
// place after the disk check instead. A file the user may not write fails as
// the system refuses it (EACCES, EROFS); a name that is not a regular file
// with 0x105; a missing directory with ENOENT and missing_dir.
SaveResult save_file(FileServices& fs, const std::string& path, const ByteRanges& data,
                     const SaveOptions& options = {});

}  // namespace tdx
