// Probing, reading and the safe save, over the platform's file services.
#include "files/file_io.h"

#include <algorithm>
#include <cerrno>
#include <new>

#include "files/file_paths.h"

namespace tdx {

namespace {

// Files are read, and copied through a buffer, in pieces of 1 MiB: few
// enough calls for a large file to go fast, a buffer small enough to have at
// once. Writes of the text go out from the text memory itself, in pieces of
// SaveOptions::write_piece.
constexpr std::size_t PIECE = std::size_t{1} << 20;

std::size_t write_piece_of(const SaveOptions& options) {
    return std::max<std::size_t>(options.write_piece, 1);
}

std::uint64_t round_up(std::uint64_t n, std::uint64_t unit) {
    if (unit == 0) return n;
    return (n + unit - 1) / unit * unit;
}

// Removes a half-written new file; its own failure changes nothing for the caller.
void discard_temp(FileServices& fs, FileHandle h, FileHandle dir, const std::string& temp) {
    if (h >= 0) fs.close(h);
    fs.unlink_at(dir, temp);
}

// Closes a directory handle when the save ends, however it ends.
struct DirHandle {
    FileServices& fs;
    FileHandle fd = -1;
    ~DirHandle() {
        if (fd >= 0) fs.close(fd);
    }
};

// Writes the ranges in order straight from where they lie, each in pieces of
// at most `piece` bytes; `done` counts the bytes that reached the file.
FileError write_ranges(FileServices& fs, FileHandle h, const ByteRanges& data, std::size_t piece,
                       std::uint64_t* done = nullptr) {
    for (std::span<const std::uint8_t> range : data) {
        while (!range.empty()) {
            const std::size_t n = std::min(range.size(), piece);
            std::size_t written = 0;
            const int err = fs.write(h, range.data(), n, written);
            if (done) *done += written;
            if (err) return FileError::of_errno(err, true);
            if (written != n) return FileError::of_value(MSG_DISK_WRITE_ERROR);
            range = range.subspan(n);
        }
    }
    return {};
}

FileError write_failure(int err) {
    return FileError::of_errno(err, true);
}

// Reads the whole file behind `h` (from its start) into `out`.
int read_whole(FileServices& fs, FileHandle h, std::uint64_t size, std::vector<std::uint8_t>& out) {
    try {
        out.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
    std::uint64_t done = 0;
    while (done < size) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, PIECE));
        std::size_t got = 0;
        if (int err = fs.read_at(h, done, out.data() + done, want, got)) return err;
        if (got == 0) break;
        done += got;
    }
    out.resize(static_cast<std::size_t>(done));
    return 0;
}

// Copies the first `size` bytes of `from` to `to`'s current position.
int copy_bytes(FileServices& fs, FileHandle from, FileHandle to, std::uint64_t size) {
    std::vector<std::uint8_t> buf;
    try {
        buf.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size, PIECE)));
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
    for (std::uint64_t done = 0; done < size;) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, buf.size()));
        std::size_t got = 0, written = 0;
        if (int err = fs.read_at(from, done, buf.data(), want, got)) return err;
        if (got == 0) return EIO;  // shorter than it was
        if (int err = fs.write(to, buf.data(), got, written)) return err;
        done += got;
    }
    return 0;
}

// The old contents of a file that is written in place, kept until the new
// ones are safe: in memory when small, else in a file of the backup directory
// (memory again when that cannot be had).
class Backup {
public:
    Backup(FileServices& fs, const SaveOptions& options) : fs_(fs), options_(options) {}
    ~Backup() {
        if (file_ >= 0) {
            fs_.close(file_);
            fs_.unlink(path_);
        }
    }
    Backup(const Backup&) = delete;
    Backup& operator=(const Backup&) = delete;

    int take(FileHandle source, std::uint64_t size) {
        size_ = size;
        if (size > options_.memory_backup_limit && !options_.backup_dir.empty() &&
            make_support_dir(fs_, options_.backup_dir) == 0 &&
            fs_.create_temp(options_.backup_dir, file_, path_) == 0) {
            if (copy_bytes(fs_, source, file_, size) == 0 && fs_.sync(file_) == 0) return 0;
            fs_.close(file_);
            fs_.unlink(path_);
            file_ = -1;
        }
        return read_whole(fs_, source, size, memory_);
    }
    std::uint64_t size() const { return size_; }
    // Writes the first `n` old bytes back over the start of `target`.
    void put_back(FileHandle target, std::uint64_t n) {
        n = std::min(n, size_);
        if (n == 0 || fs_.rewind(target) != 0) return;
        if (file_ >= 0) {
            copy_bytes(fs_, file_, target, n);
            return;
        }
        ByteRanges old_bytes;
        old_bytes.emplace_back(memory_.data(), static_cast<std::size_t>(n));
        write_ranges(fs_, target, old_bytes, write_piece_of(options_));
    }

private:
    FileServices& fs_;
    const SaveOptions& options_;
    std::uint64_t size_ = 0;
    std::vector<std::uint8_t> memory_;
    FileHandle file_ = -1;
    std::string path_;
};

// Writing into the existing file (its directory takes no new file, or the
// file has more than one name): the old contents are kept aside first, the
// new bytes go in without truncating, and the file is cut to its new length
// only after every byte is written and flushed. On any failure the old
// contents are put back, so the file is as it was.
SaveResult write_in_place(FileServices& fs, FileHandle dir, const std::string& dir_path, const std::string& name,
                          const ByteRanges& data, const FileInfo& old, const SaveOptions& options) {
    SaveResult r;
    r.method = SaveMethod::InPlace;
    r.existing_size = old.size;
    const std::uint64_t size = total_size(data);
    r.error = check_disk_space(fs, dir_path, size, old.size);
    if (r.error.failed()) return r;
    FileHandle h = -1;
    if (int err = fs.open_read_write_at(dir, name, h)) {
        r.error = write_failure(err);
        return r;
    }
    Backup backup(fs, options);
    if (int err = backup.take(h, old.size)) {
        fs.close(h);
        r.error = FileError::of_errno(err, false);
        return r;
    }
    std::uint64_t written = 0;
    r.error = write_ranges(fs, h, data, write_piece_of(options), &written);
    if (!r.error.failed())
        if (int err = fs.sync(h)) r.error = write_failure(err);
    if (!r.error.failed() && size < backup.size())
        if (int err = fs.truncate(h, size)) r.error = write_failure(err);
    if (!r.error.failed())
        if (int err = fs.sync(h)) r.error = write_failure(err);
    if (r.error.failed()) {
        // Put back what was overwritten (the bytes past it were never
        // touched), then the old length.
        backup.put_back(h, written);
        fs.truncate(h, backup.size());
        fs.sync(h);
        fs.close(h);
        return r;
    }
    if (int err = fs.close(h)) r.error = write_failure(err);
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
                        std::span<std::uint8_t> dest, bool follow) {
    FileHandle h = -1;
    if (int err = fs.open_read(path, h, follow)) return FileError::of_errno(err, false);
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
    const std::string target = options.follow_links ? fs.resolve_links(path) : path;
    const std::string dir = dir_part(target);
    const std::string name = base_name(target);
    if (name.empty()) {
        r.error = FileError::of_value(MSG_ILLEGAL_FILE_NAME);
        return r;
    }
    // The directory is opened once; every step below names its entry.
    DirHandle d{fs};
    if (int err = fs.open_dir(dir, d.fd)) {
        r.error = write_failure(err);
        r.error.missing_dir = err == ENOENT || err == ENOTDIR;
        return r;
    }

    FileInfo old;
    bool exists = false;
    int stat_err = fs.stat_at(d.fd, name, old);
    if (stat_err == 0 && old.is_symlink) {
        if (options.follow_links) {
            // The end of the chain became a link after it was resolved: not followed.
            r.error = FileError::of_value(MSG_ILLEGAL_FILE_NAME);
            return r;
        }
        // The link itself is replaced; what it points at stays as it is.
        old = FileInfo{};
        stat_err = ENOENT;
    }
    if (int err = stat_err) {
        r.error = write_failure(err);
        if (err != ENOENT) return r;
        r.error = {};
    } else if (old.type != FileType::Regular) {
        r.error = FileError::of_value(MSG_ILLEGAL_FILE_NAME);  // a directory or a device is never written over
        return r;
    } else {
        exists = true;
        r.existing_size = old.size;
        // The rename below would replace a file the user may not write; refuse
        // it as the system refuses writing into it.
        if (int err = fs.check_write_access_at(d.fd, name)) {
            r.error = write_failure(err);
            return r;
        }
        // A file with more than one name is written in place, so that every
        // name sees the new text (a new file renamed over one name would
        // split them).
        if (old.links > 1) return write_in_place(fs, d.fd, dir, name, data, old, options);
    }

    FileHandle h = -1;
    std::string temp;
    if (int err = fs.create_temp_at(d.fd, h, temp)) {
        if (exists && (err == EACCES || err == EPERM)) {
            // The directory takes no new file but the file itself is writable.
            return write_in_place(fs, d.fd, dir, name, data, old, options);
        }
        r.error = write_failure(err);
        return r;
    }
    r.method = SaveMethod::Replaced;

    // Old and new file stand side by side until the rename: the new one needs
    // room of its own.
    r.error = check_disk_space(fs, dir, total_size(data), 0);
    if (!r.error.failed()) r.error = write_ranges(fs, h, data, write_piece_of(options));
    if (r.error.failed()) {
        discard_temp(fs, h, d.fd, temp);
        return r;
    }
    if (exists) fs.fchown(h, old.uid, old.gid);  // best effort: only root may give a file away
    const std::uint32_t mode = options.force_mode && options.new_file_mode ? options.new_file_mode
                             : exists ? old.mode
                             : options.new_file_mode ? options.new_file_mode
                                                     : fs.new_file_mode();
    if (int err = fs.fchmod(h, mode)) {
        discard_temp(fs, h, d.fd, temp);
        r.error = write_failure(err);
        return r;
    }
    if (int err = fs.sync(h)) {
        discard_temp(fs, h, d.fd, temp);
        r.error = write_failure(err);
        return r;
    }
    const int close_err = fs.close(h);
    h = -1;
    if (close_err) {
        discard_temp(fs, h, d.fd, temp);
        r.error = write_failure(close_err);
        return r;
    }
    if (int err = fs.rename_at(d.fd, temp, name)) {
        discard_temp(fs, h, d.fd, temp);
        r.error = write_failure(err);
        return r;
    }
    fs.sync_dir_handle(d.fd);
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
