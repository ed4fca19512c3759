// Probing, reading and the safe save, over the platform's file services.
#include "files/file_io.h"

#include <algorithm>
#include <cerrno>

#include "files/file_paths.h"

namespace tdx {

namespace {

// Files move in pieces of 1 MiB: few enough calls for a large file to go fast,
// small enough that a failure is noticed early.
constexpr std::size_t PIECE = std::size_t{1} << 20;

std::uint64_t round_up(std::uint64_t n, std::uint64_t unit) {
    if (unit == 0) return n;
    return (n + unit - 1) / unit * unit;
}

// Removes a half-written new file; its own failure changes nothing for the caller.
void discard_temp(FileServices& fs, FileHandle h, const std::string& temp) {
    if (h >= 0) fs.close(h);
    fs.unlink(temp);
}

FileError write_ranges(FileServices& fs, FileHandle h, const ByteRanges& data) {
    for (std::span<const std::uint8_t> range : data) {
        while (!range.empty()) {
            const std::size_t n = std::min(range.size(), PIECE);
            std::size_t written = 0;
            if (int err = fs.write(h, range.data(), n, written)) return FileError::of_errno(err, true);
            if (written != n) return FileError::of_value(MSG_DISK_WRITE_ERROR);
            range = range.subspan(n);
        }
    }
    return {};
}

FileError write_failure(int err) {
    return FileError::of_errno(err, true);
}

SaveResult write_in_place(FileServices& fs, const std::string& target, const ByteRanges& data,
                          const FileInfo& old) {
    SaveResult r;
    r.method = SaveMethod::InPlace;
    r.existing_size = old.size;
    r.error = check_disk_space(fs, dir_part(target), total_size(data), old.size);
    if (r.error.failed()) return r;
    FileHandle h = -1;
    if (int err = fs.open_write_truncate(target, h)) {
        r.error = write_failure(err);
        return r;
    }
    r.error = write_ranges(fs, h, data);
    if (!r.error.failed()) {
        if (int err = fs.sync(h)) r.error = write_failure(err);
    }
    const int close_err = fs.close(h);
    if (!r.error.failed() && close_err) r.error = write_failure(close_err);
    return r;
}

}  // namespace

ProbeResult probe_file(FileServices& fs, const std::string& path) {
    ProbeResult r;
    const int err = fs.stat(path, r.info);
    if (err == 0) {
        if (r.info.type != FileType::Regular) r.error = FileError::of_value(MSG_ILLEGAL_FILE_NAME);
        return r;
    }
    r.info = FileInfo{};
    r.error = FileError::of_errno(err, false);
    if (err == ENOENT) {
        // Missing: the file itself, or a directory on the way to it?
        const std::string dir = dir_part(path);
        FileInfo d;
        r.error.missing_dir = !dir.empty() && (fs.stat(dir, d) != 0 || d.type != FileType::Directory);
    }
    return r;
}

ProbeResult validate_file_name(FileServices& fs, const std::string& path) {
    if (MessageValue v = check_name_form(path)) {
        ProbeResult r;
        r.error = FileError::of_value(v);
        return r;
    }
    return probe_file(fs, path);
}

ReadResult read_file_into(FileServices& fs, const std::string& path, std::span<std::uint8_t> dest) {
    ReadResult r;
    FileHandle h = -1;
    if (int err = fs.open_read(path, h)) {
        r.error = FileError::of_errno(err, false);
        return r;
    }
    while (r.got < dest.size()) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(dest.size() - r.got, PIECE));
        std::size_t got = 0;
        if (int err = fs.read(h, dest.data() + r.got, want, got)) {
            fs.close(h);
            r.error = FileError::of_errno(err, false);
            return r;
        }
        r.got += got;
        if (got < want) break;  // the end of the file
    }
    if (r.got == dest.size()) {
        // Full: a file that grew since it was measured must not be cut short silently.
        std::uint8_t extra = 0;
        std::size_t got = 0;
        if (int err = fs.read(h, &extra, 1, got)) {
            fs.close(h);
            r.error = FileError::of_errno(err, false);
            return r;
        }
        r.overflow = got > 0;
    }
    if (int err = fs.close(h)) r.error = FileError::of_errno(err, false);
    return r;
}

FileError read_exact_at(FileServices& fs, const std::string& path, std::uint64_t offset,
                        std::span<std::uint8_t> dest) {
    FileHandle h = -1;
    if (int err = fs.open_read(path, h)) return FileError::of_errno(err, false);
    std::uint64_t done = 0;
    while (done < dest.size()) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(dest.size() - done, PIECE));
        std::size_t got = 0;
        if (int err = fs.read_at(h, offset + done, dest.data() + done, want, got)) {
            fs.close(h);
            return FileError::of_errno(err, false);
        }
        done += got;
        if (got < want) break;
    }
    const int close_err = fs.close(h);
    if (done < dest.size()) return FileError::of_value(MSG_DISK_READ_ERROR);  // the file shrank under us
    return close_err ? FileError::of_errno(close_err, false) : FileError{};
}

std::uint64_t total_size(const ByteRanges& ranges) {
    std::uint64_t n = 0;
    for (const auto& r : ranges) n += r.size();
    return n;
}

FileError check_disk_space(FileServices& fs, const std::string& dir, std::uint64_t size,
                           std::uint64_t credit) {
    std::uint64_t free_bytes = 0, cluster = 0;
    if (int err = fs.free_space(dir.empty() ? std::string(".") : dir, free_bytes, cluster))
        return FileError::of_errno(err, true);
    const std::uint64_t needed = round_up(size, cluster);
    const std::uint64_t given_back = round_up(credit, cluster);
    const std::uint64_t net = needed > given_back ? needed - given_back : 0;
    return free_bytes < net ? FileError::of_value(MSG_NO_ROOM_ON_DISK) : FileError{};
}

SaveResult save_file(FileServices& fs, const std::string& path, const ByteRanges& data,
                     const SaveOptions& options) {
    SaveResult r;
    const std::string target = fs.resolve_links(path);
    const std::string dir = dir_part(target);

    FileInfo old;
    bool exists = false;
    if (int err = fs.stat(target, old)) {
        r.error = write_failure(err);
        if (err != ENOENT) return r;
        FileInfo d;
        if (fs.stat(dir, d) != 0 || d.type != FileType::Directory) {
            r.error.missing_dir = true;
            return r;
        }
        r.error = {};
    } else if (old.type != FileType::Regular) {
        r.error = FileError::of_value(MSG_ILLEGAL_FILE_NAME);  // a directory or a device is never written over
        return r;
    } else {
        exists = true;
        r.existing_size = old.size;
        // The rename below would replace a file the user may not write; refuse
        // it as the system refuses writing into it.
        if (int err = fs.check_write_access(target)) {
            r.error = write_failure(err);
            return r;
        }
    }

    FileHandle h = -1;
    std::string temp;
    if (int err = fs.create_temp(dir, h, temp)) {
        if (exists && (err == EACCES || err == EPERM)) {
            // The directory takes no new file but the file itself is writable.
            return write_in_place(fs, target, data, old);
        }
        r.error = write_failure(err);
        return r;
    }
    r.method = SaveMethod::Replaced;

    // Old and new file stand side by side until the rename: the new one needs
    // room of its own.
    r.error = check_disk_space(fs, dir, total_size(data), 0);
    if (!r.error.failed()) r.error = write_ranges(fs, h, data);
    if (r.error.failed()) {
        discard_temp(fs, h, temp);
        return r;
    }
    if (exists) fs.fchown(h, old.uid, old.gid);  // best effort: only root may give a file away
    const std::uint32_t mode = exists ? old.mode
                             : options.new_file_mode ? options.new_file_mode
                                                     : fs.new_file_mode();
    if (int err = fs.fchmod(h, mode)) {
        discard_temp(fs, h, temp);
        r.error = write_failure(err);
        return r;
    }
    if (int err = fs.sync(h)) {
        discard_temp(fs, h, temp);
        r.error = write_failure(err);
        return r;
    }
    const int close_err = fs.close(h);
    h = -1;
    if (close_err) {
        discard_temp(fs, h, temp);
        r.error = write_failure(close_err);
        return r;
    }
    if (int err = fs.rename(temp, target)) {
        discard_temp(fs, h, temp);
        r.error = write_failure(err);
        return r;
    }
    fs.sync_dir(dir.empty() ? std::string(".") : dir);
    return r;
}

int make_support_dir(FileServices& fs, const std::string& dir) {
    FileInfo info;
    if (dir.empty()) return 0;
    if (fs.stat(dir, info) == 0) return info.type == FileType::Directory ? 0 : ENOTDIR;
    const std::string parent = dir_part(dir);
    if (!parent.empty() && parent != dir)
        if (int err = make_support_dir(fs, parent)) return err;
    const int err = fs.make_dir(dir, 0700);
    // Another process may have made it meanwhile.
    if (err == EEXIST && fs.stat(dir, info) == 0 && info.type == FileType::Directory) return 0;
    return err;
}

}  // namespace tdx
