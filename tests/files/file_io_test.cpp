// Path text, probing, reading and the safe save over the real file system.
#include "files/file_io.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "files/file_paths.h"
#include "support/temp_dir.h"

namespace tdx {
namespace {

namespace fsys = std::filesystem;
using test::read_bytes;
using test::TempDir;
using test::write_bytes;

std::span<const std::uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

ByteRanges ranges_of(const std::string& s) {
    return {bytes_of(s)};
}

std::uint32_t mode_of(const std::string& path) {
    struct stat st{};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Names in a directory that a save left behind besides the ones expected.
std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fsys::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(FilePaths, NormalizeJoinSplit) {
    struct Case { const char* cwd; const char* path; const char* want; };
    const Case cases[] = {
        {"/home/ann", "notes.txt", "/home/ann/notes.txt"},
        {"/home/ann", "../bob/./x", "/home/bob/x"},
        {"/home/ann", "/etc//passwd/", "/etc/passwd"},
        {"/", "..", "/"},
        {"/a/b", "../../..", "/"},
        {"/a", "b\\c", "/a/b\\c"},  // a backslash is an ordinary byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(normalize_path(c.cwd, c.path), c.want);
    }
    EXPECT_EQ(dir_part("/x"), "/");
    EXPECT_EQ(dir_part("x"), "");
    EXPECT_EQ(dir_part("a/b/c"), "a/b");
    EXPECT_EQ(base_name("a/b/c"), "c");
    EXPECT_EQ(join_path("/", "x"), "/x");
    EXPECT_EQ(join_path("/d", "/abs"), "/abs");
}

// `n` components of 250 bytes each.
std::string long_path(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? "/" : "") + std::string(250, 'a');
    return out;
}

TEST(FilePaths, NameForm) {
    struct Case { std::string name; std::uint16_t want; };
    const Case cases[] = {
        {"notes.txt", 0},
        {"a very long name with blanks + signs = fine.text", 0},
        {"verylongname.extension", 0},  // no 8.3 limit
        {std::string(255, 'a'), 0},
        {"dir/" + std::string(255, 'a'), 0},
        {"", 0x105},
        {"bad\x01name", 0x105},
        {"tab\tname", 0x105},
        {std::string(256, 'a'), 0x105},
        {"d/" + std::string(256, 'b') + "/x", 0x105},
        {long_path(20), 0x105},  // too long a path, every component short
        {"B:", 15},
        {"c:notes.txt", 15},
        {"1:x", 0},
        {"ab:c", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 40));
        EXPECT_EQ(check_name_form(c.name), c.want);
    }
}

TEST(FilePaths, Patterns) {
    struct Case { const char* pattern; const char* name; bool want; };
    const Case cases[] = {
        {"*.*", "README", true},
        {"*.*", ".hidden", true},
        {"*.TXT", "notes.txt", true},
        {"*.txt", "NOTES.TXT", true},
        {"*.txt", "notes.txt.bak", false},
        {"*.txt", "a.b.txt", true},
        {"r?port.*", "Report.doc", true},
        {"r?port.*", "rport.doc", false},
        {"*", "anything", true},
        {"a*b*c", "axxbyyc", true},
        {"a*b*c", "axxbyy", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + c.name);
        EXPECT_EQ(matches_pattern(c.pattern, c.name), c.want);
    }
    EXPECT_TRUE(is_pattern("*.c"));
    EXPECT_TRUE(is_pattern("a?"));
    EXPECT_FALSE(is_pattern("plain.c"));
}

class FileIoTest : public ::testing::Test {
protected:
    TempDir dir;
    FileServices fs;
    std::string path(const std::string& name) const { return dir.file(name); }
};

TEST_F(FileIoTest, ProbeTellsFilesFromEverythingElse) {
    write_bytes(path("a.txt"), "hello");
    fsys::create_directory(path("sub"));
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);

    ProbeResult r = probe_file(fs, path("a.txt"));
    EXPECT_TRUE(r.found());
    EXPECT_EQ(r.info.size, 5u);

    r = probe_file(fs, path("missing"));
    EXPECT_TRUE(r.missing());
    EXPECT_EQ(r.error.err, ENOENT);
    r = probe_file(fs, path("nodir/x"));
    EXPECT_FALSE(r.missing());
    EXPECT_TRUE(r.error.missing_dir);
    EXPECT_EQ(probe_file(fs, path("sub")).error.own, 0x105);
    EXPECT_EQ(probe_file(fs, "/dev/null").error.own, 0x105);
    EXPECT_EQ(probe_file(fs, path("fifo")).error.own, 0x105);
    // Probing never opens anything, so a FIFO cannot hang the editor.
    EXPECT_EQ(fs.calls(FileOp::OpenRead), 0);

    EXPECT_EQ(validate_file_name(fs, "").error.own, 0x105);
    EXPECT_EQ(validate_file_name(fs, "A:x").error.own, 15);
    EXPECT_TRUE(validate_file_name(fs, path("a.txt")).found());

    fs.inject_fault(FileOp::Stat, EACCES);
    EXPECT_EQ(probe_file(fs, path("a.txt")).error.err, EACCES);
}

TEST_F(FileIoTest, ReadCountsOnlyTheBytesRead) {
    write_bytes(path("f"), "abcdef");
    std::vector<std::uint8_t> buf(16, 0xEE);
    ReadResult r = read_file_into(fs, path("f"), buf);
    EXPECT_FALSE(r.error.failed());
    EXPECT_EQ(r.got, 6u);  // the file is shorter than the room: nothing else counts
    EXPECT_FALSE(r.overflow);
    EXPECT_EQ(std::string(buf.begin(), buf.begin() + 6), "abcdef");
    EXPECT_EQ(buf[6], 0xEE);

    std::vector<std::uint8_t> small(4);
    r = read_file_into(fs, path("f"), small);
    EXPECT_EQ(r.got, 4u);
    EXPECT_TRUE(r.overflow);  // a file that grew beyond its room is noticed

    std::vector<std::uint8_t> exact(6);
    EXPECT_FALSE(read_file_into(fs, path("f"), exact).overflow);

    fs.inject_fault(FileOp::Read, EIO);
    r = read_file_into(fs, path("f"), buf);
    EXPECT_EQ(r.error.err, EIO);
    EXPECT_FALSE(r.error.writing);
    EXPECT_EQ(fs.calls(FileOp::Close), 4);  // closed after the failure too

    std::vector<std::uint8_t> tail(2);
    EXPECT_FALSE(read_exact_at(fs, path("f"), 4, tail).failed());
    EXPECT_EQ(std::string(tail.begin(), tail.end()), "ef");
    EXPECT_EQ(read_exact_at(fs, path("f"), 5, tail).own, 30);  // short: the file shrank
}

TEST_F(FileIoTest, SaveReplacesAndKeepsModeBits) {
    write_bytes(path("doc.txt"), "old contents");
    ::chmod(path("doc.txt").c_str(), 0640);
    SaveResult r = save_file(fs, path("doc.txt"), ranges_of("new"));
    EXPECT_FALSE(r.error.failed());
    EXPECT_EQ(r.method, SaveMethod::Replaced);
    EXPECT_EQ(r.existing_size, 12u);
    EXPECT_EQ(read_bytes(path("doc.txt")), "new");
    EXPECT_EQ(mode_of(path("doc.txt")), 0640u);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"doc.txt"});
}

TEST_F(FileIoTest, SaveCreatesWithTheRequestedMode) {
    SaveOptions opt;
    opt.new_file_mode = 0600;
    ASSERT_FALSE(save_file(fs, path("private"), ranges_of("x"), opt).error.failed());
    EXPECT_EQ(mode_of(path("private")), 0600u);

    ASSERT_FALSE(save_file(fs, path("plain"), ranges_of("y")).error.failed());
    EXPECT_EQ(mode_of(path("plain")), fs.new_file_mode());
}

TEST_F(FileIoTest, SaveThroughASymlinkWritesItsTarget) {
    fsys::create_directory(path("real"));
    write_bytes(path("real/target.txt"), "before");
    ::chmod(path("real/target.txt").c_str(), 0604);
    fsys::create_symlink("real/target.txt", path("link.txt"));

    ASSERT_FALSE(save_file(fs, path("link.txt"), ranges_of("after")).error.failed());
    EXPECT_TRUE(fsys::is_symlink(path("link.txt")));
    EXPECT_EQ(read_bytes(path("real/target.txt")), "after");
    EXPECT_EQ(mode_of(path("real/target.txt")), 0604u);
    EXPECT_EQ(names_in(path("real")), std::vector<std::string>{"target.txt"});

    // A link whose target does not exist yet: the target is created, the link stays.
    fsys::create_symlink("real/new.txt", path("dangling"));
    ASSERT_FALSE(save_file(fs, path("dangling"), ranges_of("n")).error.failed());
    EXPECT_TRUE(fsys::is_symlink(path("dangling")));
    EXPECT_EQ(read_bytes(path("real/new.txt")), "n");
}

// A failure at any step of the save leaves the old file as it was and no new file.
TEST_F(FileIoTest, EveryFailingStepLeavesTheOldFile) {
    struct Case { FileOp op; int err; };
    const Case cases[] = {
        {FileOp::Create, EMFILE}, {FileOp::Write, ENOSPC}, {FileOp::Write, EIO},
        {FileOp::Chmod, EPERM},   {FileOp::Sync, EIO},     {FileOp::Close, EIO},
        {FileOp::Rename, EROFS},  {FileOp::FreeSpace, ENODEV}, {FileOp::Access, EACCES},
        {FileOp::Stat, ENOTDIR},
    };
    const std::string big(3 << 20, 'z');
    SaveOptions pieces;
    pieces.write_piece = 1 << 20;  // three writes: the second fails, after one piece is in
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.op));
        write_bytes(path("keep.txt"), "precious");
        fs.clear_faults();
        fs.inject_fault(c.op, c.err, c.op == FileOp::Write ? 2 : 1);
        const SaveResult r = save_file(fs, path("keep.txt"), ranges_of(big), pieces);
        EXPECT_EQ(r.error.err, c.err);
        EXPECT_TRUE(r.error.writing);
        EXPECT_EQ(read_bytes(path("keep.txt")), "precious");
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"keep.txt"});
    }
}

// Each run of the text goes to the file in one write call, straight from
// where it lies, unless the caller asks for smaller pieces.
TEST_F(FileIoTest, EachRunIsOneWriteUnlessPiecesAreAskedFor) {
    const std::string first(3 << 20, 'a'), second = "tail";
    const ByteRanges runs = {bytes_of(first), bytes_of(second)};
    int before = fs.calls(FileOp::Write);
    ASSERT_FALSE(save_file(fs, path("f.txt"), runs).error.failed());
    EXPECT_EQ(fs.calls(FileOp::Write) - before, 2);
    EXPECT_TRUE(read_bytes(path("f.txt")) == first + second);

    SaveOptions pieces;
    pieces.write_piece = 1 << 20;
    before = fs.calls(FileOp::Write);
    ASSERT_FALSE(save_file(fs, path("f.txt"), runs, pieces).error.failed());
    EXPECT_EQ(fs.calls(FileOp::Write) - before, 4);
    EXPECT_TRUE(read_bytes(path("f.txt")) == first + second);
}

TEST_F(FileIoTest, DiskSpaceCountsWholeClustersIn64Bits) {
    std::uint64_t free_bytes = 0, cluster = 0;
    ASSERT_EQ(fs.free_space(dir.path(), free_bytes, cluster), 0);
    // Far more than 65,535 paragraphs: no cap refuses a large save.
    fs.limit_free_space(64ull << 30);
    EXPECT_FALSE(check_disk_space(fs, dir.path(), 8ull << 30, 0).failed());
    fs.limit_free_space(10 * cluster);
    EXPECT_FALSE(check_disk_space(fs, dir.path(), 10 * cluster, 0).failed());
    EXPECT_EQ(check_disk_space(fs, dir.path(), 10 * cluster + 1, 0).own, 0x104);
    // The old file gives a cluster back.
    EXPECT_FALSE(check_disk_space(fs, dir.path(), 10 * cluster + 1, 1).failed());

    write_bytes(path("keep.txt"), "precious");
    fs.limit_free_space(0);
    EXPECT_EQ(save_file(fs, path("keep.txt"), ranges_of("new text")).error.own, 0x104);
    EXPECT_EQ(read_bytes(path("keep.txt")), "precious");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"keep.txt"});
}

TEST_F(FileIoTest, SaveRefusesWhatIsNoFile) {
    fsys::create_directory(path("sub"));
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    EXPECT_EQ(save_file(fs, path("sub"), ranges_of("x")).error.own, 0x105);
    EXPECT_EQ(save_file(fs, path("fifo"), ranges_of("x")).error.own, 0x105);
    EXPECT_EQ(save_file(fs, "/dev/null", ranges_of("x")).error.own, 0x105);
    EXPECT_TRUE(save_file(fs, path("nodir/x.txt"), ranges_of("x")).error.missing_dir);
    EXPECT_EQ(fs.calls(FileOp::OpenWrite) + fs.calls(FileOp::Create), 0);
}

TEST_F(FileIoTest, ReadOnlyFileIsRefused) {
    write_bytes(path("ro.txt"), "fixed");
    fs.inject_fault(FileOp::Access, EACCES);
    EXPECT_EQ(save_file(fs, path("ro.txt"), ranges_of("changed")).error.err, EACCES);
    EXPECT_EQ(read_bytes(path("ro.txt")), "fixed");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"ro.txt"});
}

TEST_F(FileIoTest, ReadOnlyFileOnTheRealFileSystem) {
    if (::geteuid() == 0) GTEST_SKIP() << "running as root, which may write a mode 0444 file anyway";
    write_bytes(path("ro.txt"), "fixed");
    ::chmod(path("ro.txt").c_str(), 0444);
    EXPECT_EQ(save_file(fs, path("ro.txt"), ranges_of("changed")).error.err, EACCES);
    EXPECT_EQ(read_bytes(path("ro.txt")), "fixed");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"ro.txt"});
}

TEST_F(FileIoTest, LockedDirectoryFallsBackToWritingInPlace) {
    write_bytes(path("f.txt"), "0123456789");
    ::chmod(path("f.txt").c_str(), 0660);
    fs.inject_fault(FileOp::Create, EACCES);
    SaveResult r = save_file(fs, path("f.txt"), ranges_of("abc"));
    EXPECT_FALSE(r.error.failed());
    EXPECT_EQ(r.method, SaveMethod::InPlace);
    EXPECT_EQ(read_bytes(path("f.txt")), "abc");
    EXPECT_EQ(mode_of(path("f.txt")), 0660u);

    // In place, the disk check counts the old file's room as given back.
    fs.limit_free_space(0);
    fs.inject_fault(FileOp::Create, EACCES);
    EXPECT_FALSE(save_file(fs, path("f.txt"), ranges_of("xyz")).error.failed());
    fs.inject_fault(FileOp::Create, EACCES);
    EXPECT_EQ(save_file(fs, path("f.txt"), ranges_of(std::string(1 << 20, 'b'))).error.own, 0x104);
    EXPECT_EQ(read_bytes(path("f.txt")), "xyz");
    fs.limit_free_space(~std::uint64_t{0});

    // A new file cannot be made in such a directory at all.
    fs.inject_fault(FileOp::Create, EACCES);
    EXPECT_EQ(save_file(fs, path("new.txt"), ranges_of("abc")).error.err, EACCES);
}

TEST_F(FileIoTest, LockedDirectoryOnTheRealFileSystem) {
    if (::geteuid() == 0) GTEST_SKIP() << "running as root: directory permissions do not hold";
    write_bytes(path("f.txt"), "0123456789");
    ::chmod(dir.path().c_str(), 0555);
    const SaveResult r = save_file(fs, path("f.txt"), ranges_of("real"));
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_FALSE(r.error.failed());
    EXPECT_EQ(r.method, SaveMethod::InPlace);
    EXPECT_EQ(read_bytes(path("f.txt")), "real");
}


// A file with more than one name is written in place: every name sees the new text.
TEST_F(FileIoTest, HardLinkedFileStaysOneFile) {
    write_bytes(path("hl1.txt"), "old text");
    std::filesystem::create_hard_link(path("hl1.txt"), path("hl2.txt"));
    const SaveResult r = save_file(fs, path("hl1.txt"), ranges_of("new"));
    EXPECT_FALSE(r.error.failed());
    EXPECT_EQ(r.method, SaveMethod::InPlace);
    EXPECT_EQ(read_bytes(path("hl2.txt")), "new");
    EXPECT_EQ(std::filesystem::hard_link_count(path("hl1.txt")), 2u);
}

// An in-place write that fails part way (a write error, a full disk the free
// space did not show, a file-size limit) leaves the old contents, whole.
TEST_F(FileIoTest, FailedInPlaceWritePutsTheOldContentsBack) {
    const std::string old(210000, 'o');
    write_bytes(path("f.txt"), old);
    std::filesystem::create_hard_link(path("f.txt"), path("g.txt"));
    SaveOptions pieces;
    pieces.write_piece = 1 << 20;  // a long text fails after its first piece is in
    for (const std::string& next : {std::string(3 << 20, 'n'), std::string(10, 'n')}) {
        for (FileOp op : {FileOp::Write, FileOp::Sync}) {
            fs.inject_fault(op, op == FileOp::Write ? EDQUOT : EIO, op == FileOp::Write && next.size() > (1u << 20) ? 2 : 1);
            fs.inject_fault(FileOp::Create, EACCES);  // nor could a new file be made beside it
            const SaveResult r = save_file(fs, path("f.txt"), ranges_of(next), pieces);
            EXPECT_TRUE(r.error.failed());
            EXPECT_TRUE(read_bytes(path("f.txt")) == old) << "the old contents are back";
            fs.clear_faults();
        }
    }
    // A real file-size limit, in a child process (SIGXFSZ ignored, as the editor does).
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim{100 * 1024, 100 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        FileServices child_fs;
        child_fs.inject_fault(FileOp::Create, EACCES);
        const SaveResult r = save_file(child_fs, path("f.txt"), ranges_of(std::string(220000, 'n')));
        ::_exit(r.error.err == EFBIG ? 0 : 100 + r.error.err % 100 + (r.error.own ? 50 : 0));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write failed with EFBIG: " << status;
    EXPECT_TRUE(read_bytes(path("f.txt")) == old) << "the old contents are back";
}


// Old contents too large to keep in memory go to a file in the backup
// directory while the in-place write runs; it is gone afterwards either way.
TEST_F(FileIoTest, LargeInPlaceBackupGoesToTheBackupDirectory) {
    const std::string old(5000, 'o');
    write_bytes(path("f.txt"), old);
    std::filesystem::create_hard_link(path("f.txt"), path("g.txt"));
    SaveOptions options;
    options.memory_backup_limit = 1000;
    options.backup_dir = path("support");
    options.write_piece = 1 << 20;
    const int creates = fs.calls(FileOp::Create);
    // The backup's copy is the first write, the new text's pieces follow.
    fs.inject_fault(FileOp::Write, EIO, 3);
    const SaveResult r = save_file(fs, path("f.txt"), ranges_of(std::string(3 << 20, 'n')), options);
    EXPECT_TRUE(r.error.failed());
    EXPECT_EQ(fs.calls(FileOp::Create), creates + 1) << "a backup file was made";
    EXPECT_TRUE(read_bytes(path("f.txt")) == old) << "the old contents are back";
    EXPECT_TRUE(std::filesystem::is_empty(path("support")));
    fs.clear_faults();
    EXPECT_FALSE(save_file(fs, path("f.txt"), ranges_of("new"), options).error.failed());
    EXPECT_EQ(read_bytes(path("g.txt")), "new");
    EXPECT_TRUE(std::filesystem::is_empty(path("support")));
}

}  // namespace
}  // namespace tdx
