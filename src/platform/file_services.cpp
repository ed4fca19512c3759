// The real file system behind FileServices, with the fault injection tests use.
#include "platform/file_services.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <random>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace tdx {

namespace {

// Builds a FileInfo from a stat result already in hand; the path serves only for the hidden flag
// and the write check. The is_symlink flag stays false here, so callers that need it set it
// themselves.
FileInfo info_from_stat(const struct stat& st, const std::string& path) {
    FileInfo info;
    if (S_ISREG(st.st_mode))
        info.type = FileType::Regular;
    else if (S_ISDIR(st.st_mode))
        info.type = FileType::Directory;
    else
        info.type = FileType::Device;
    // Sockets, pipes and character or block devices all end up as Device above, so st_size need
    // not mean a readable length for that type.
    info.size = static_cast<std::uint64_t>(st.st_size);
    info.mode = st.st_mode & 07777;
    info.uid = st.st_uid;
    info.links = static_cast<std::uint64_t>(st.st_nlink);
    info.device = static_cast<std::uint64_t>(st.st_dev);
    info.inode = static_cast<std::uint64_t>(st.st_ino);
    // Seconds and nanoseconds join into one signed count: 2 s and 500 ns give 2000000500. Two
    // saves within the same second can thus still be told apart where the file system keeps finer
    // times.
    info.mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    info.gid = st.st_gid;
    const auto slash = path.find_last_of('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // The name is what follows the last slash: "/home/u/.rc" gives ".rc", which is hidden. A path
    // ending in a slash gives an empty name and is not hidden, nor are "." and "..".
    info.hidden = !base.empty() && base[0] == '.' && base != "." && base != "..";
    // The kernel is asked rather than the mode bits, so ownership, groups and a read-only mount
    // count as well. A relative path is looked up from the current directory, which matters to
    // stat_at.
    info.read_only = info.type == FileType::Regular && ::access(path.c_str(), W_OK) != 0;
    return info;
}

}  // namespace

// Methods with an injectable operation call this before their system call. It counts the call,
// then lets the pending faults that match count down in the order they were added.
int FileServices::fault(FileOp op) {
    ++call_counts_[static_cast<int>(op)];
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (it->op != op && it->op != FileOp::Any) continue;
        // A fault injected with nth 3 goes 2, 1, 0 over three matching calls and fires on the
        // third.
        if (--it->countdown > 0) continue;
        const int err = it->err;
        // A fault fires once and is then removed. The return right after the erase matters, since
        // the iterator is no longer valid; faults later in the list do not count this call.
        faults_.erase(it);
        return err;
    }
    return 0;
}

void FileServices::inject_fault(FileOp op, int err, int nth) {
    // An nth of zero or less is taken as 1, the very next call.
    faults_.push_back(Fault{op, err, nth < 1 ? 1 : nth});
}

int FileServices::stat(const std::string& path, FileInfo& out) {
    if (int e = fault(FileOp::Stat)) return e;
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return errno;
    // Type, size and times describe the target of a link, because ::stat follows it, while the
    // hidden flag comes from the name given. A second call, lstat, is needed to learn whether that
    // name is itself a link.
    out = info_from_stat(st, path);
    struct stat lst{};
    out.is_symlink = ::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode);
    return 0;
}

int FileServices::open_read(const std::string& path, FileHandle& out, bool follow) {
    if (int e = fault(FileOp::OpenRead)) return e;
    // O_NONBLOCK keeps a FIFO from hanging the open; regular files ignore it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0) return errno;
    struct stat st{};
    // The type is checked on the open descriptor, not on the path, so the answer holds for the
    // very file that will be read even if the name is changed meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // The errno is settled here, before close can alter it: a directory gives EISDIR, and a
        // device, pipe or socket ENXIO.
        const int err = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
        ::close(fd);
        return err;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    out = fd;
    return 0;
}

int FileServices::read(FileHandle h, void* buffer, std::size_t size, std::size_t& got) {
    got = 0;
    if (int e = fault(FileOp::Read)) return e;
    auto* p = static_cast<char*>(buffer);
    // One ::read may deliver less than asked, so the loop goes on until the buffer is full or the
    // file ends. After an error, `got` still holds the count of bytes read before it.
    while (got < size) {
        const ssize_t n = ::read(h, p + got, size - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return 0;
}

int FileServices::read_at(FileHandle h, std::uint64_t offset, void* buffer, std::size_t size, std::size_t& got) {
    got = 0;
    if (int e = fault(FileOp::Read)) return e;
    auto* p = static_cast<char*>(buffer);
    while (got < size) {
        // The offset moves along with `got`: from offset 100, a first piece of 40 bytes makes the
        // next call start at 140.
        const ssize_t n = ::pread(h, p + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return 0;
}

int FileServices::close(FileHandle h) {
    // The handle is closed even when a fault is injected, so tests leak no descriptors. The
    // injected errno then takes precedence over a real one.
    const int injected = fault(FileOp::Close);
    if (::close(h) != 0 && !injected) return errno;
    return injected;
}

int FileServices::create_temp(const std::string& dir, FileHandle& out, std::string& path_out) {
    if (int e = fault(FileOp::Create)) return e;
    std::string templ = (dir.empty() ? std::string(".") : dir);
    if (templ.back() != '/') templ += '/';
    templ += ".tandrix-save-XXXXXX";
    // mkostemp replaces the six X in place, so it needs a writable, NUL-terminated copy; the
    // finished name is read back from the same buffer.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    const int fd = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    out = fd;
    path_out = buf.data();
    return 0;
}

int FileServices::truncate(FileHandle h, std::uint64_t size) {
    // Shares the Write operation, so a truncate also counts down faults injected for writes and
    // raises calls(FileOp::Write).
    if (int e = fault(FileOp::Write)) return e;
    return ::ftruncate(h, static_cast<off_t>(size)) == 0 ? 0 : errno;
}

int FileServices::rewind(FileHandle h) {
    return ::lseek(h, 0, SEEK_SET) == 0 ? 0 : errno;
}

int FileServices::open_write_create(const std::string& path, std::uint32_t mode, FileHandle& out) {
    if (int e = fault(FileOp::OpenWrite)) return e;
    // The mode applies only when the file is created, less the umask; an existing file keeps its
    // permissions and loses its contents at once.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return errno;
    out = fd;
    return 0;
}

int FileServices::create_new(const std::string& path, std::uint32_t mode, FileHandle& out) {
    if (int e = fault(FileOp::Create)) return e;
    // O_EXCL makes the existence test and the creation one step, so no other process can slip a
    // file in between.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) return errno;
    out = fd;
    return 0;
}

int FileServices::write(FileHandle h, const void* data, std::size_t size, std::size_t& written) {
    written = 0;
    if (int e = fault(FileOp::Write)) return e;
    const auto* p = static_cast<const char*>(data);
    // Linux writes at most about 2 GiB in one call; a piece of 1 GiB keeps
    // each call well inside that, and a partial write goes on from where it
    // stopped.
    constexpr std::size_t MOST_PER_CALL = std::size_t{1} << 30;
    while (written < size) {
        // A write of 2.5 GiB takes at least three calls: 1, 1 and 0.5 GiB.
        const ssize_t n = ::write(h, p + written, std::min(size - written, MOST_PER_CALL));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // No progress without an errno would repeat forever, so it is reported as a full disk. A
        // size of 0 does not enter the loop and succeeds.
        if (n == 0) return ENOSPC;
        written += static_cast<std::size_t>(n);
    }
    return 0;
}

int FileServices::sync(FileHandle h) {
    if (int e = fault(FileOp::Sync)) return e;
    // EINVAL and EROFS mean that the file, such as a device or a pipe, does not support syncing,
    // so they do not fail the call.
    if (::fsync(h) != 0 && errno != EINVAL && errno != EROFS) return errno;
    return 0;
}

int FileServices::sync_dir(const std::string& path) {
    const int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int err = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    // A file system that cannot sync a directory answers EINVAL, which counts as success; other
    // errors are passed on.
    return err == EINVAL ? 0 : err;
}

int FileServices::fchmod(FileHandle h, std::uint32_t mode) {
    if (int e = fault(FileOp::Chmod)) return e;
    return ::fchmod(h, mode) == 0 ? 0 : errno;
}

int FileServices::fchown(FileHandle h, std::uint32_t uid, std::uint32_t gid) {
    return ::fchown(h, uid, gid) == 0 ? 0 : errno;
}

int FileServices::rename(const std::string& from, const std::string& to) {
    if (int e = fault(FileOp::Rename)) return e;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int FileServices::unlink(const std::string& path) {
    if (int e = fault(FileOp::Unlink)) return e;
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

int FileServices::make_dir(const std::string& path, std::uint32_t mode) {
    if (int e = fault(FileOp::MakeDir)) return e;
    return ::mkdir(path.c_str(), mode) == 0 ? 0 : errno;
}

int FileServices::list_dir(const std::string& path, std::vector<DirEntry>& out) {
    out.clear();
    if (int e = fault(FileOp::ListDir)) return e;
    DIR* d = ::opendir(path.c_str());
    if (!d) return errno;
    std::string base = path.empty() ? std::string(".") : path;
    if (base.back() != '/') base += '/';
    // Only the directory itself can fail the listing: an entry that cannot be
    // examined (a dangling link, a name the user may not look into) is listed
    // by its name as a file of size 0.
    for (;;) {
        // readdir returns null both at the end and on failure, and only errno tells them apart. It
        // is cleared on every pass because the calls in the loop body may leave a value in it.
        errno = 0;
        struct dirent* ent = ::readdir(d);
        if (!ent) break;
        DirEntry entry;
        entry.name = ent->d_name;
        struct stat st{};
        const std::string full = base + entry.name;
        // The Stat fault is asked once per entry, so a test can make a single entry unreadable.
        // Links are followed here, and is_symlink is left false in a listing.
        if (fault(FileOp::Stat) == 0 && ::stat(full.c_str(), &st) == 0) {
            entry.info = info_from_stat(st, full);
        } else {
            entry.info.type = FileType::Regular;
            entry.info.hidden = entry.name[0] == '.' && entry.name != "." && entry.name != "..";
            entry.info.read_only = ::access(full.c_str(), W_OK) != 0;
        }
        out.push_back(std::move(entry));
    }
    // Saved before closedir, which may change errno.
    const int err = errno;
    ::closedir(d);
    // If reading breaks off midway, the partial list is dropped, so the caller gets either the
    // whole directory or none of it.
    if (err) out.clear();
    return err;
}

int FileServices::change_dir(const std::string& path) {
    if (int e = fault(FileOp::ChangeDir)) return e;
    return ::chdir(path.c_str()) == 0 ? 0 : errno;
}

int FileServices::current_dir(std::string& out) {
    if (int e = fault(FileOp::GetCwd)) return e;
    std::vector<char> buf(PATH_MAX + 1);
    if (!::getcwd(buf.data(), buf.size())) return errno;
    out = buf.data();
    return 0;
}

int FileServices::free_space(const std::string& path, std::uint64_t& free_bytes, std::uint64_t& cluster) {
    if (int e = fault(FileOp::FreeSpace)) return e;
    struct statvfs vfs{};
    if (::statvfs(path.empty() ? "." : path.c_str(), &vfs) != 0) return errno;
    // f_bavail counts blocks of f_frsize bytes, not of f_bsize: 1000 blocks of 4096 give 4096000
    // bytes. The limit set by limit_free_space can only lower this figure.
    free_bytes = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    if (free_bytes > free_limit_) free_bytes = free_limit_;
    cluster = vfs.f_bsize ? vfs.f_bsize : 512;
    return 0;
}

bool FileServices::may_write(const std::string& path) {
    return ::access(path.c_str(), W_OK) == 0;
}

int FileServices::check_write_access(const std::string& path) {
    if (int e = fault(FileOp::Access)) return e;
    return ::access(path.c_str(), W_OK) == 0 ? 0 : errno;
}

std::string FileServices::resolve_links(const std::string& path) {
    std::string current = path;
    // An empty or relative path is put behind the current directory. If getcwd fails, it stays
    // relative and the links are followed from there.
    if (current.empty() || current[0] != '/') {
        std::vector<char> buf(PATH_MAX + 1);
        if (::getcwd(buf.data(), buf.size())) {
            std::string cwd = buf.data();
            if (cwd.back() != '/') cwd += '/';
            current = cwd + current;
        }
    }
    // Follow the chain by hand rather than with realpath, so that a link whose
    // target does not exist yet still names that target (saving creates it).
    // 40 hops is the kernel's own limit for a chain.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st{};
        // The walk ends at the first name that is not a link or does not exist, and that name is
        // the result.
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size() - 1);
        if (n <= 0) break;
        std::string next(target.data(), static_cast<std::size_t>(n));
        if (next[0] != '/') {
            const auto slash = current.find_last_of('/');
            // A relative target counts from the directory holding the link: "/a/b/link" pointing
            // to "c" becomes "/a/b/c". Parts such as ".." are kept as they are, not folded.
            next = current.substr(0, slash + 1) + next;
        }
        current = next;
    }
    return current;
}

int FileServices::open_dir(const std::string& path, FileHandle& out) {
    const int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    out = fd;
    return 0;
}

int FileServices::stat_at(FileHandle dir, const std::string& name, FileInfo& out) {
    if (int e = fault(FileOp::Stat)) return e;
    struct stat st{};
    // AT_SYMLINK_NOFOLLOW makes this describe the entry itself, unlike stat above.
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (S_ISLNK(st.st_mode)) {
        // Starting from a fresh FileInfo clears whatever the caller's object held before.
        out = FileInfo{};
        out.is_symlink = true;
        return 0;
    }
    out = info_from_stat(st, name);
    // Replaces the value from info_from_stat, which looked the bare name up in the current
    // directory; faccessat looks it up in `dir`.
    out.read_only = S_ISREG(st.st_mode) && ::faccessat(dir, name.c_str(), W_OK, 0) != 0;
    return 0;
}

int FileServices::check_write_access_at(FileHandle dir, const std::string& name) {
    if (int e = fault(FileOp::Access)) return e;
    return ::faccessat(dir, name.c_str(), W_OK, 0) == 0 ? 0 : errno;
}

int FileServices::create_temp_at(FileHandle dir, FileHandle& out, std::string& name_out) {
    if (int e = fault(FileOp::Create)) return e;
    static const char LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    // Only a name already taken leads to another try, at most 100 in all; other errors end the
    // search at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = ".tandrix-save-";
        // The size less 1 leaves out the terminating NUL, so the index runs from 0 to 61.
        for (int i = 0; i < 8; ++i) name += LETTERS[random() % (sizeof LETTERS - 1)];
        const int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            out = fd;
            name_out = name;
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

int FileServices::open_read_write_at(FileHandle dir, const std::string& name, FileHandle& out) {
    if (int e = fault(FileOp::OpenWrite)) return e;
    // Without O_TRUNC the old contents stay until the caller overwrites them. O_NONBLOCK keeps the
    // open from waiting on a special file, and is taken off again once the file proves regular.
    const int fd = ::openat(dir, name.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return errno;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return EISDIR;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    out = fd;
    return 0;
}

int FileServices::rename_at(FileHandle dir, const std::string& from, const std::string& to) {
    if (int e = fault(FileOp::Rename)) return e;
    // Both names are looked up in the same directory, and an existing `to` is replaced in one
    // step.
    return ::renameat(dir, from.c_str(), dir, to.c_str()) == 0 ? 0 : errno;
}

int FileServices::unlink_at(FileHandle dir, const std::string& name) {
    if (int e = fault(FileOp::Unlink)) return e;
    // With flags 0 this removes files and links but not directories.
    return ::unlinkat(dir, name.c_str(), 0) == 0 ? 0 : errno;
}

void FileServices::sync_dir_handle(FileHandle dir) { ::fsync(dir); }

std::uint32_t FileServices::new_file_mode() {
    // The umask is read from /proc so that it is never changed, even briefly.
    std::uint32_t mask = 022;
    if (std::FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            if (std::strncmp(line, "Umask:", 6) == 0) {
                // The value is octal text, hence base 8. Without /proc or the line, the mask stays
                // 022.
                mask = static_cast<std::uint32_t>(std::strtoul(line + 6, nullptr, 8));
                break;
            }
        }
        std::fclose(f);
    }
    // A mask of 022 gives 0644, and 077 gives 0600.
    return 0666 & ~mask;
}

}  // namespace tdx
