// File and directory services of the host, at the level of the system calls the
// editor makes. Every call answers 0 or the Linux errno; the files subsystem turns
// errno into the editor's message values. Tests can make a chosen call fail with
// a chosen errno (fault injection), on the real file system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tdx {

enum class FileType : std::uint8_t { Missing, Regular, Directory, Device };

struct FileInfo {
    FileType type = FileType::Missing;
    std::uint64_t size = 0;
    std::uint32_t mode = 0;     // permission bits (st_mode & 07777)
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
    bool hidden = false;        // the name begins with "."
    bool read_only = false;     // the user may not write it
    bool is_symlink = false;    // the name itself is a symbolic link (stat follows it)
    std::uint64_t links = 1;    // hard links to the file
    std::uint64_t device = 0;   // the file's identity: device, inode and modification time
    std::uint64_t inode = 0;
    std::int64_t mtime_ns = 0;
};

struct DirEntry {
    std::string name;
    FileInfo info;
};

// The calls that can be made to fail in tests.
enum class FileOp : std::uint8_t {
    Stat, OpenRead, Read, Close, Create, Write, Sync, Rename, Unlink, Chmod,
    ListDir, ChangeDir, GetCwd, FreeSpace, MakeDir, OpenWrite, Access, Any
};

using FileHandle = int;

class FileServices {
public:
    virtual ~FileServices() = default;

    // Information on a path, following symbolic links. ENOENT when missing.
    int stat(const std::string& path, FileInfo& out);
    // `follow` false: a symbolic link as the last part of the path is refused (ELOOP).
    int open_read(const std::string& path, FileHandle& out, bool follow = true);
    // Reads up to `size` bytes; `got` is what was read (0 at the end).
    int read(FileHandle h, void* buffer, std::size_t size, std::size_t& got);
    // Reads up to `size` bytes from `offset` without moving the file position.
    int read_at(FileHandle h, std::uint64_t offset, void* buffer, std::size_t size, std::size_t& got);
    int close(FileHandle h);
    // Creates a new, unique file in `dir` (mode 0600 until chmod); its path in `path_out`.
    int create_temp(const std::string& dir, FileHandle& out, std::string& path_out);
    // Sets a file's length (after an in-place write, or to undo one).
    int truncate(FileHandle h, std::uint64_t size);
    // Moves the file position back to the start.
    int rewind(FileHandle h);
    // Creates or truncates a file with the given mode (for devices and new files).
    int open_write_create(const std::string& path, std::uint32_t mode, FileHandle& out);
    // Creates a file that must not exist yet (EEXIST otherwise), with the given mode.
    int create_new(const std::string& path, std::uint32_t mode, FileHandle& out);
    // Writes all bytes or fails; `written` tells how many reached the file.
    int write(FileHandle h, const void* data, std::size_t size, std::size_t& written);
    int sync(FileHandle h);
    // Flushes a directory's entries (after a rename into it); best effort.
    int sync_dir(const std::string& path);
    int fchmod(FileHandle h, std::uint32_t mode);
    // Best effort: owner and group (fails quietly where the process may not).
    int fchown(FileHandle h, std::uint32_t uid, std::uint32_t gid);
    int rename(const std::string& from, const std::string& to);
    int unlink(const std::string& path);
    int make_dir(const std::string& path, std::uint32_t mode);
    // The entries of a directory ("." and ".." included as the system gives them).
    int list_dir(const std::string& path, std::vector<DirEntry>& out);
    int change_dir(const std::string& path);
    int current_dir(std::string& out);
    // Free bytes for an unprivileged user and the block (cluster) size.
    int free_space(const std::string& path, std::uint64_t& free_bytes, std::uint64_t& cluster);
    // Whether the process may write into a directory / a file.
    bool may_write(const std::string& path);
    // 0 when the process may write the existing file, else the errno (EACCES,
    // EROFS, ...). Unlike may_write it can be made to fail in tests.
    int check_write_access(const std::string& path);
    // The file a chain of symbolic links ends at (the target need not exist),
    // as an absolute path; the path itself, made absolute, when it is no link.
    std::string resolve_links(const std::string& path);
    // Permission bits a newly created file gets (0666 less the umask).
    std::uint32_t new_file_mode();

    // ---- a directory opened once ---------------------------------------------
    // Saves work through a directory handle, so that every later call names
    // an entry of that very directory and a path a stranger changes meanwhile
    // is never walked again; the last part is never followed as a link.
    int open_dir(const std::string& path, FileHandle& out);
    // The entry itself: a symbolic link is reported as one (is_symlink, type
    // Missing), never followed.
    int stat_at(FileHandle dir, const std::string& name, FileInfo& out);
    int check_write_access_at(FileHandle dir, const std::string& name);
    // A new, unique file in the directory (mode 0600 until fchmod); its name in `name_out`.
    int create_temp_at(FileHandle dir, FileHandle& out, std::string& name_out);
    // An existing regular file for reading and writing in place, not truncated.
    int open_read_write_at(FileHandle dir, const std::string& name, FileHandle& out);
    int rename_at(FileHandle dir, const std::string& from, const std::string& to);
    int unlink_at(FileHandle dir, const std::string& name);
    // Flushes the directory's entries; best effort.
    void sync_dir_handle(FileHandle dir);

    // ---- fault injection (tests) -------------------------------------------
    // The `nth` next call (1 = the very next) of `op` fails with `err`.
    void inject_fault(FileOp op, int err, int nth = 1);
    void clear_faults() { faults_.clear(); }
    // free_space reports at most `bytes` from now on (a disk that is nearly full).
    void limit_free_space(std::uint64_t bytes) { free_limit_ = bytes; }
    // Counts calls made of an op since the start (for tests that check nothing ran).
    int calls(FileOp op) const { return call_counts_[static_cast<int>(op)]; }

private:
    struct Fault { FileOp op; int err; int countdown; };
    // Returns an injected errno for this call, or 0.
    int fault(FileOp op);
    std::vector<Fault> faults_;
    std::uint64_t free_limit_ = ~std::uint64_t{0};
    int call_counts_[static_cast<int>(FileOp::Any) + 1] = {};
};

}  // namespace tdx
