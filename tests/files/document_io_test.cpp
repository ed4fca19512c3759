// Loading files into documents and saving them back: the bytes on disk, the
// end-of-file byte rules, the failures with their boxes, and the names given on
// the command line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <memory>

#include <cerrno>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "files/document_io.h"
#include "files_fixture.h"
#include "ui/message_box.h"

namespace tdx::test {
namespace {

namespace fsys = std::filesystem;

// Types one byte and deletes it again: the text is as before, but it counts as changed.
void touch(Editor& ed) {
    ed.doc().cursor = ed.doc().text_start;
    ASSERT_TRUE(ed.text.insert_byte('x'));
    ed.text.delete_byte_before_cursor();
}

std::string random_bytes(std::size_t n) {
    std::mt19937 gen(7);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen() & 0xFF);
    if (!s.empty() && s.back() == '\x1A') s.back() = 'z';
    return s;
}

using DocumentFilesTest = FilesTest;

TEST_F(DocumentFilesTest, RoundTripsKeepEveryByte) {
    struct Case {
        const char* what;
        std::string file;
        bool edit;
        std::string text;   // the document after loading
        std::string saved;  // the file after saving
    };
    const std::string big = random_bytes(200000);
    const Case cases[] = {
        {"no final 0x1A, unchanged", "abc\r\ndef", false, "abc\r\ndef", "abc\r\ndef"},
        {"no final 0x1A, edited", "abc\r\ndef", true, "abc\r\ndef", "abc\r\ndef\x1A"},
        {"final 0x1A", "abc\x1A", false, "abc", "abc\x1A"},
        {"empty file", "", false, "", "\x1A"},
        {"only 0x1A", "\x1A", false, "", "\x1A"},
        {"0x1A 0x1A keeps its first", "ab\x1A\x1A", false, "ab\x1A", "ab\x1A\x1A"},
        {"0x1A inside", "a\x1A" "b", false, "a\x1A" "b", "a\x1A" "b"},
        {"LF only", "one\ntwo\n", false, "one\ntwo\n", "one\ntwo\n"},
        {"LF only, edited: no end byte added", "one\ntwo\n", true, "one\ntwo\n", "one\ntwo\n"},
        {"LF only with a final 0x1A, edited: kept", "one\ntwo\n\x1A", true, "one\ntwo\n", "one\ntwo\n\x1A"},
        {"mixed CR LF and LF, edited: a CR LF document", "one\r\ntwo\n", true, "one\r\ntwo\n", "one\r\ntwo\n\x1A"},
        {"lone CR and LF CR", "one\rtwo\n\rthree", true, "one\rtwo\n\rthree", "one\rtwo\n\rthree\x1A"},
        {"over 64 KB", big, false, big, big},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("f.txt", c.file);
        load("f.txt");
        EXPECT_EQ(text(), c.text);
        EXPECT_FALSE(ed.doc().modified);
        EXPECT_FALSE(ed.doc().untitled);
        if (c.edit) touch(ed);
        EXPECT_TRUE(save());
        EXPECT_EQ(read("f.txt"), c.saved);
        EXPECT_FALSE(ed.doc().modified);
        EXPECT_EQ(ed.text.check_invariants(), "");
        ed.text.reset_document();
    }
}

TEST_F(DocumentFilesTest, SavingKeepsModeBitsAndLinks) {
    fsys::create_directory(path("real"));
    write("real/notes.txt", "text");
    ::chmod(path("real/notes.txt").c_str(), 0640);
    fsys::create_symlink("real/notes.txt", path("link.txt"));
    load("link.txt");
    touch(ed);
    ASSERT_TRUE(save());
    EXPECT_TRUE(fsys::is_symlink(path("link.txt")));
    EXPECT_EQ(read("real/notes.txt"), "text\x1A");
    EXPECT_EQ(mode("real/notes.txt"), 0640u);
    EXPECT_EQ(dir_names(path("real")), std::vector<std::string>{"notes.txt"});
}

// A file that another program rewrote or deleted since it was loaded (or last
// saved) is not overwritten or re-created without a question; No leaves
// everything as it is. A deleted file comes back with the mode it had.
TEST_F(DocumentFilesTest, FileChangedOrDeletedOnDiskIsNotOverwrittenUnasked) {
    write("doc.txt", "mine");
    load("doc.txt");
    touch(ed);
    write("doc.txt", "the other program's edit");
    std::string screen;
    capture_screen(screen);
    answer("n");
    EXPECT_FALSE(save());
    EXPECT_NE(screen.find("File has changed on disk.  Overwrite it?"), std::string::npos) << screen;
    EXPECT_EQ(read("doc.txt"), "the other program's edit");
    EXPECT_TRUE(ed.doc().modified);
    answer("y");
    EXPECT_TRUE(save());
    EXPECT_EQ(read("doc.txt"), "mine\x1A");
    EXPECT_TRUE(save()) << "after its own save the file is known again: no question";
    EXPECT_TRUE(p.script_done());

    ::chmod(path("doc.txt").c_str(), 0600);
    ed.text.reset_document();
    load("doc.txt");
    touch(ed);
    fsys::remove(path("doc.txt"));
    screen.clear();
    capture_screen(screen);
    answer("y");
    EXPECT_TRUE(save());
    EXPECT_NE(screen.find("File was deleted on disk.  Save it again?"), std::string::npos) << screen;
    EXPECT_EQ(read("doc.txt"), "mine\x1A");
    EXPECT_EQ(mode("doc.txt"), 0600u);
}

// A name that has become a symbolic link since the load (someone replaced the
// file in a shared directory) is never followed: after Yes the link itself is
// replaced by the file, and what it pointed at is untouched.
TEST_F(DocumentFilesTest, ALinkPutInPlaceOfTheFileIsNeverFollowed) {
    write("victim.txt", "text");
    write("secret.txt", "secret");
    load("victim.txt");
    touch(ed);
    fsys::remove(path("victim.txt"));
    fsys::create_symlink(path("secret.txt"), path("victim.txt"));
    std::string screen;
    capture_screen(screen);
    answer("n");
    EXPECT_FALSE(save());
    EXPECT_NE(screen.find("File is now a link elsewhere.  Replace it?"), std::string::npos) << screen;
    EXPECT_TRUE(fsys::is_symlink(path("victim.txt")));
    answer("y");
    EXPECT_TRUE(save());
    EXPECT_EQ(read("secret.txt"), "secret");
    EXPECT_FALSE(fsys::is_symlink(path("victim.txt")));
    EXPECT_EQ(read("victim.txt"), "text\x1A");
}

// A failed save shows the message in the Retry/Cancel box; Cancel leaves the
// document modified, the old file as it was and nothing else in the directory.
TEST_F(DocumentFilesTest, FailedSaveOffersRetryAndCancel) {
    struct Case {
        FileOp op;
        int err;
        const char* message;
    };
    const Case cases[] = {
        {FileOp::Access, EACCES, "Access denied. File may be Read Only."},
        {FileOp::Write, ENOSPC, "Not enough room on the disk."},
        {FileOp::Write, EIO, "Disk write error."},
        {FileOp::Rename, EROFS, "Disk is write protected."},
        {FileOp::Sync, ENXIO, "Drive is not ready."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        write("doc.txt", "old");
        load("doc.txt");
        touch(ed);
        p.files().inject_fault(c.op, c.err);
        std::string screen;
        capture_screen(screen);
        answer("c");
        EXPECT_FALSE(save());
        EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
        EXPECT_NE(screen.find("Retry"), std::string::npos);
        EXPECT_TRUE(ed.doc().modified);
        EXPECT_EQ(read("doc.txt"), "old");
        EXPECT_EQ(dir_names(dir.path()), std::vector<std::string>{"doc.txt"});
        ed.text.reset_document();
    }
}

TEST_F(DocumentFilesTest, RetryStartsTheWriteAgain) {
    write("doc.txt", "old");
    load("doc.txt");
    touch(ed);
    p.files().inject_fault(FileOp::Write, ENOSPC);
    answer("r");
    EXPECT_TRUE(save());
    EXPECT_EQ(read("doc.txt"), "old\x1A");
    EXPECT_FALSE(ed.doc().modified);
}

// Makes a file unwritable even for root (the immutable attribute) for as long
// as it lives; false where the file system or the process cannot.
struct ImmutableFile {
    std::string path;
    bool on = false;
    explicit ImmutableFile(std::string p) : path(std::move(p)) { on = set(true); }
    ~ImmutableFile() {
        if (on) set(false);
    }
    bool set(bool immutable) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return ok;
    }
};

TEST_F(DocumentFilesTest, ReadOnlyFileOnTheRealFileSystem) {
    write("ro.txt", "fixed");
    ::chmod(path("ro.txt").c_str(), 0444);
    // Root may write a mode 0444 file; an immutable one it may not.
    std::unique_ptr<ImmutableFile> lock;
    if (::geteuid() == 0) {
        lock = std::make_unique<ImmutableFile>(path("ro.txt"));
        if (!lock->on) GTEST_SKIP() << "running as root on a file system without the immutable attribute";
    }
    load("ro.txt");  // opens normally
    EXPECT_EQ(text(), "fixed");
    touch(ed);
    std::string screen;
    capture_screen(screen);
    answer("c");
    EXPECT_FALSE(save());
    EXPECT_NE(screen.find("Access denied. File may be Read Only."), std::string::npos);
    EXPECT_TRUE(ed.doc().modified);
    EXPECT_EQ(read("ro.txt"), "fixed");
}

TEST_F(DocumentFilesTest, SaveIntoAMissingDirectory) {
    write("doc.txt", "old");
    load("doc.txt");
    ed.doc().dir_path = path("gone");
    std::string screen;
    capture_screen(screen);
    answer("c");
    EXPECT_FALSE(save());
    EXPECT_NE(screen.find("Path not found."), std::string::npos) << screen;
}

// Open fits when the file is exactly as large as the free space with the
// current text given up; one byte more does not.
TEST_F(DocumentFilesTest, OpenFitsExactlyTheFreeSpace) {
    ed.doc().cursor = ed.doc().text_start;
    for (char c : std::string("some text to give up")) ASSERT_TRUE(ed.text.insert_byte(static_cast<std::uint8_t>(c)));
    const std::uint64_t room = ed.text.free_bytes() + (ed.doc().text_end - ed.doc().text_start);
    const std::string exact(room, 'e');
    write("exact.txt", exact);
    write("over.txt", exact + "o");
    EXPECT_TRUE(fits_in_arena(ed, room, DialogMode::Open));
    EXPECT_FALSE(fits_in_arena(ed, room + 1, DialogMode::Open));
    EXPECT_FALSE(fits_in_arena(ed, ed.text.free_bytes(), DialogMode::Merge));
    EXPECT_TRUE(fits_in_arena(ed, ed.text.free_bytes() - 1, DialogMode::Merge));

    ed.text.reset_document();
    EXPECT_EQ(read_into(path("over.txt"), LoadMode::Open), MSG_NOT_ENOUGH_MEMORY_FOR_FILE);
    EXPECT_EQ(text(), "");
    EXPECT_EQ(read_into(path("exact.txt"), LoadMode::Open), 0);
    EXPECT_EQ(text(), exact);
    EXPECT_EQ(ed.text.free_bytes(), 0u);
    EXPECT_EQ(ed.text.check_invariants(), "");
}

TEST_F(DocumentFilesTest, FailedReadLeavesTheTextAsItWas) {
    write("f.txt", "merged");
    load("f.txt");
    ed.doc().cursor = ed.doc().text_start + 2;
    p.files().inject_fault(FileOp::Read, EIO);
    EXPECT_EQ(read_into(path("f.txt"), LoadMode::Merge), MSG_CRITICAL);
    EXPECT_EQ(error_message_text(ed, MSG_CRITICAL), "Disk read error.");
    EXPECT_EQ(text(), "merged");
    EXPECT_EQ(read_into(path("f.txt"), LoadMode::Merge), 0);
    EXPECT_EQ(text(), "memergedrged");
    EXPECT_TRUE(ed.doc().modified);
}

// ---- the command line's names ----------------------------------------------

TEST_F(DocumentFilesTest, CommandLineNamesThatAreNoFiles) {
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    fsys::create_directory(path("sub"));
    struct Case { std::string name; const char* message; };
    const Case cases[] = {
        {"/dev/null", "Illegal file name."},
        {"fifo", "Illegal file name."},
        {"sub", "Illegal file name."},
        {"sub/", "Illegal file name."},
        {"bad\x01name", "Illegal file name."},
        {"A:notes.txt", "Invalid disk drive."},
        {"nodir/x.txt", "Path not found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string screen;
        capture_screen(screen);
        answer("\r");
        load_command_line_files(ed, {c.name, "second.txt"});
        EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
        EXPECT_TRUE(ed.text.file1().untitled);
        EXPECT_EQ(ed.text.file1().file_name, "Untitled");
        EXPECT_TRUE(ed.text.file2().untitled);  // the first failed: the second is not tried
        EXPECT_TRUE(p.script_done());
    }
    EXPECT_EQ(p.files().calls(FileOp::OpenRead), 0);  // nothing was ever opened
}

TEST_F(DocumentFilesTest, CommandLineMissingFileMayBeCreated) {
    std::string screen;
    capture_screen(screen);
    answer("y");
    load("new.txt");
    EXPECT_NE(screen.find("File does not exist.  Create it?"), std::string::npos);
    EXPECT_FALSE(ed.doc().untitled);
    EXPECT_FALSE(ed.doc().modified);
    EXPECT_EQ(ed.doc().file_name, "new.txt");
    EXPECT_EQ(ed.doc().dir_path, dir.path());
    EXPECT_FALSE(exists("new.txt"));  // nothing is written until saved

    ed.text.reset_document();
    answer("n");
    load("other.txt");
    EXPECT_TRUE(ed.doc().untitled);
}

TEST_F(DocumentFilesTest, CommandLineLoadsBothFilesFromTheStartDirectory) {
    fsys::create_directory(path("sub"));
    write("sub/one.txt", "first\x1A");
    write("two.txt", "second");
    load_command_line_files(ed, {"sub/one.txt", "two.txt"});
    EXPECT_EQ(ed.text.current_doc, 1);
    EXPECT_EQ(ed.text.file1().dir_path, path("sub"));
    EXPECT_EQ(ed.text.file1().file_name, "one.txt");
    EXPECT_EQ(ed.text.text_of(1), "first");
    // The second name is taken from the start directory, not from the first's.
    EXPECT_EQ(ed.text.file2().dir_path, dir.path());
    EXPECT_EQ(ed.text.text_of(2), "second");
    EXPECT_TRUE(ed.text.file2().omit_eof_marker);
    EXPECT_EQ(ed.text.check_invariants(), "");
    // The current directory follows the current document.
    EXPECT_EQ(fsys::current_path().string(), path("sub"));

    // Loading into file 1 again moves file 2 along, end marker and all.
    write("longer.txt", std::string(5000, 'L'));
    ed.text.reset_document();
    ASSERT_EQ(read_into(path("longer.txt"), LoadMode::Open), 0);
    EXPECT_EQ(ed.text.text_of(1), std::string(5000, 'L'));
    EXPECT_EQ(ed.text.text_of(2), "second");
    EXPECT_EQ(ed.text.check_invariants(), "");
}

TEST_F(DocumentFilesTest, CommandLineFileTooLarge) {
    write("huge.txt", std::string(ed.text.free_bytes() + 1, 'h'));
    write("two.txt", "second");
    std::string screen;
    capture_screen(screen);
    answer("\r");
    load_command_line_files(ed, {"huge.txt", "two.txt"});
    EXPECT_NE(screen.find("Not enough memory for this file."), std::string::npos);
    EXPECT_TRUE(ed.text.file1().untitled);
    EXPECT_EQ(ed.text.text_of(1), "");
    EXPECT_TRUE(ed.text.file2().untitled);
}

}  // namespace
}  // namespace tdx::test
