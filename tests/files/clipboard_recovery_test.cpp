// The clipboard file kept between runs, and the recovery files written when
// the terminal goes away.
#include <gtest/gtest.h>

#include <filesystem>

#include "files_fixture.h"

namespace tdx::test {
namespace {

namespace fsys = std::filesystem;

// The fixture's editor saves the clipboard, and a second editor stands for the next run. Tests
// save through ed or plant the file by hand, then compare the bytes on disk with the text
// next_run_clipboard returns.
class ClipboardFileTest : public FilesTest {
protected:
    ClipboardFileTest() {
        ed.settings.save_clipboard = 'Y';
        ed.startup.support_dir = path("support");
    }
    std::string clp() const { return path("support/TANDRIX.CLP"); }
    void put_in_clipboard(const std::string& bytes) {
        ed.doc().cursor = ed.doc().text_end;
        // The start is noted before the insertion. The copied range includes its last position,
        // hence the minus one: three bytes put in at position n are copied as n to n + 2. An empty
        // string would end before it starts, so bytes must hold something.
        const TextPos first = ed.doc().cursor;
        ASSERT_TRUE(ed.text.insert_block({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}));
        ASSERT_TRUE(ed.text.copy_to_clipboard(first, first + bytes.size() - 1));
    }
    // The clipboard a new run starts with (start-up reads the file before the documents).
    std::string next_run_clipboard(std::uint64_t arena = 1 << 20) {
        HeadlessPlatform p2;
        Editor next(p2);
        next.text.init(arena);
        next.settings.save_clipboard = 'Y';
        next.startup.support_dir = ed.startup.support_dir;
        load_clipboard_file(next);
        next.text.set_up_documents(dir.path(), 3);
        EXPECT_EQ(p2.beeps(), 0);  // silent whatever happens
        EXPECT_EQ(next.text.check_invariants(), "");
        return next.text.clipboard_text();
    }
};

TEST_F(ClipboardFileTest, RoundTripThroughAPrivateFile) {
    put_in_clipboard("abc");
    save_clipboard_file(ed);
    EXPECT_EQ(read_bytes(clp()), "abc\x1A");
    // The support directory and the file are the user's alone.
    EXPECT_EQ(mode("support/TANDRIX.CLP"), 0600u);
    EXPECT_EQ(mode("support"), 0700u);
    EXPECT_EQ(next_run_clipboard(), "abc");
}

TEST_F(ClipboardFileTest, ClipboardHoldingEndBytesComesBackWhole) {
    // The literal is split because a hex escape takes in every hex digit that follows, and b is
    // one.
    put_in_clipboard("a\x1A" "b\x1A");
    save_clipboard_file(ed);
    // The save adds one end byte whatever the text ends with, and the load takes off just one.
    // Four bytes become five on disk and four again, so the user's own final 0x1A survives.
    EXPECT_EQ(read_bytes(clp()), "a\x1A" "b\x1A\x1A");
    EXPECT_EQ(next_run_clipboard(), "a\x1A" "b\x1A");
}

TEST_F(ClipboardFileTest, FileWithoutEndByteIsReadWhole) {
    fsys::create_directory(path("support"));
    write_bytes(clp(), "no end byte");
    EXPECT_EQ(next_run_clipboard(), "no end byte");
    write_bytes(clp(), "\x1A");
    EXPECT_EQ(next_run_clipboard(), "");
}

TEST_F(ClipboardFileTest, EmptyClipboardLeavesTheOldFile) {
    fsys::create_directory(path("support"));
    write_bytes(clp(), "kept\x1A");
    put_in_clipboard("x");
    // Filling and then clearing gives a clipboard emptied in use. The save writes nothing for it,
    // not even a lone end byte, so the next run gets the older text back.
    ed.text.clear_clipboard();
    save_clipboard_file(ed);
    EXPECT_EQ(read_bytes(clp()), "kept\x1A");
    EXPECT_EQ(next_run_clipboard(), "kept");
}

TEST_F(ClipboardFileTest, ProblemsAtStartUpAreSilent) {
    fsys::create_directory(path("support"));
    write_bytes(clp(), std::string(100000, 'c'));
    // A file that does not fit is dropped whole: the clipboard stays empty instead of holding the
    // first part.
    EXPECT_EQ(next_run_clipboard(MIN_ARENA_SIZE), "");  // too large for this memory
    fsys::remove(clp());
    fsys::create_directory(clp());  // not a file at all
    EXPECT_EQ(next_run_clipboard(), "");
}

TEST_F(ClipboardFileTest, SettingOffWritesNothing) {
    put_in_clipboard("abc");
    ed.settings.save_clipboard = 'N';
    save_clipboard_file(ed);
    EXPECT_FALSE(exists("support"));
}

TEST_F(ClipboardFileTest, FailedWriteOffersRetry) {
    put_in_clipboard("abc");
    // The fault strikes one write. The queued r answers the box, the save starts over, and the
    // second attempt leaves the complete file.
    p.files().inject_fault(FileOp::Write, ENOSPC);
    std::string screen;
    capture_screen(screen);
    answer("r");
    save_clipboard_file(ed);
    EXPECT_NE(screen.find("Not enough room on the disk."), std::string::npos);
    EXPECT_EQ(read_bytes(clp()), "abc\x1A");
}

// TANDRIX.CLP is never read or written through a symbolic link, and whatever
// stood there before, the file written is the user's alone.
TEST_F(ClipboardFileTest, NeverThroughALinkAndAlwaysPrivate) {
    fsys::create_directory(path("support"));
    write("elsewhere.txt", "someone else's");
    ::chmod(path("elsewhere.txt").c_str(), 0644);
    // The target holds text, so a load that followed the link would return it. The save must
    // replace the link itself and leave the target's bytes and mode alone.
    fsys::create_symlink(path("elsewhere.txt"), clp());
    EXPECT_EQ(next_run_clipboard(), "");  // not read through the link
    put_in_clipboard("abc");
    save_clipboard_file(ed);
    EXPECT_EQ(read("elsewhere.txt"), "someone else's");
    EXPECT_EQ(mode("elsewhere.txt"), 0644u);
    EXPECT_FALSE(fsys::is_symlink(clp()));
    EXPECT_EQ(read_bytes(clp()), "abc\x1A");
    EXPECT_EQ(mode("support/TANDRIX.CLP"), 0600u);
    // An older file of a wider mode becomes private.
    ::chmod(clp().c_str(), 0644);
    save_clipboard_file(ed);
    EXPECT_EQ(mode("support/TANDRIX.CLP"), 0600u);
}

using RecoveryFilesTest = FilesTest;

TEST_F(RecoveryFilesTest, ChangedDocumentsGoBesideTheirFilesUnderNewNames) {
    fsys::create_directory(path("sub"));
    write("sub/notes.txt", "original");
    // This file takes the first name a recovery would use, which forces a number: .save is tried
    // first, then .save.1.
    write("sub/notes.txt.save", "an older recovery");
    write("two.txt", "second");
    load_command_line_files(ed, {"sub/notes.txt", "two.txt"});
    // Changes to both; file 2's record lags while file 1 is current.
    ed.text.current_doc = 2;
    ed.doc().cursor = ed.doc().text_end;
    ASSERT_TRUE(ed.text.insert_byte('!'));
    ed.text.current_doc = 1;
    ed.text.share_used_top();
    ed.doc().cursor = ed.doc().text_start;
    ASSERT_TRUE(ed.text.insert_byte('>'));

    write_recovery_files(ed);
    EXPECT_EQ(read("sub/notes.txt"), "original");
    EXPECT_EQ(read("sub/notes.txt.save"), "an older recovery");
    EXPECT_EQ(read("sub/notes.txt.save.1"), ">original\x1A");
    EXPECT_EQ(mode("sub/notes.txt.save.1"), 0600u);
    EXPECT_EQ(read("two.txt"), "second");
    EXPECT_EQ(read("two.txt.save"), "second!\x1A");
    EXPECT_EQ(p.beeps(), 0);
}

TEST_F(RecoveryFilesTest, UntitledAndUnchangedDocuments) {
    write("same.txt", "unchanged");
    load("same.txt");
    ed.text.current_doc = 2;
    ed.doc().cursor = ed.doc().text_start;
    ASSERT_TRUE(ed.text.insert_byte('u'));
    ed.text.current_doc = 1;
    ed.text.share_used_top();
    write_recovery_files(ed);
    EXPECT_FALSE(exists("same.txt.save"));
    EXPECT_EQ(read("Untitled.save"), "u\x1A");
    // Writing does not mark the document as saved, so a second call writes the same text again.
    // Untitled.save is taken by now, and the next free name is Untitled.save.1.
    write_recovery_files(ed);
    EXPECT_EQ(read("Untitled.save.1"), "u\x1A");

    // A changed document that is empty again leaves nothing to recover.
    ed.text.current_doc = 2;
    ed.doc().cursor = ed.doc().text_end;
    ed.text.delete_byte_before_cursor();
    write_recovery_files(ed);
    EXPECT_FALSE(exists("Untitled.save.2"));
}


// Where the document's directory cannot take the file (gone, or the name is
// too long for it), the support directory takes it under a name that says
// where the text came from; the crash path (async-signal-safe) does the same.
TEST_F(RecoveryFilesTest, FilesThatCannotGoBesideTheirFilesGoToTheSupportDirectory) {
    using Writer = void (*)(Editor&);
    // Lambdas without captures convert to plain function pointers. That gives both writers one
    // type, although the crash writer takes a pointer, and lets the loop compare writer with the
    // first entry.
    const Writer writers[] = {
        [](Editor& e) { write_recovery_files(e); },
        [](Editor& e) { write_recovery_files_after_crash(&e); },
    };
    // The name is 248 + 4 = 252 bytes, within the 255 a Linux file name may have, so the document
    // can be created. With .save it would be 257, so no recovery file can stand beside it.
    const std::string long_name = std::string(248, 'L') + ".txt";
    for (const Writer writer : writers) {
        fsys::remove_all(path("support"));
        fsys::create_directory(path("support"));
        ed.startup.support_dir = path("support");
        fsys::create_directory(path("gone"));
        write("gone/notes.txt", "original");
        write(long_name, "long");
        load_command_line_files(ed, {"gone/notes.txt", path(long_name)});
        ed.text.current_doc = 2;
        ed.doc().cursor = ed.doc().text_end;
        ASSERT_TRUE(ed.text.insert_byte('!'));
        ed.text.current_doc = 1;
        ed.text.share_used_top();
        ed.doc().cursor = ed.doc().text_start;
        ASSERT_TRUE(ed.text.insert_byte('>'));
        fsys::remove_all(path("gone"));
        ed.platform.exit_report.clear();

        writer(ed);
        std::string from_gone, from_long;
        for (const std::string& n : dir_names(path("support"))) {
            EXPECT_EQ(n.rfind("recovered-", 0), 0u) << n;
            // The 252-byte name cannot go in whole behind the prefix, so it is shortened; the
            // search for LLLL.txt.save below shows that its end is kept.
            EXPECT_LE(n.size(), 255u);
            EXPECT_EQ(mode("support/" + n), 0600u);
            // The directory is part of the name, with the slash turned into an underscore:
            // gone/notes.txt gives gone_notes.txt.save.
            if (n.find("gone_notes.txt.save") != std::string::npos) from_gone = read("support/" + n);
            if (n.find("LLLL.txt.save") != std::string::npos) from_long = read("support/" + n);
        }
        EXPECT_EQ(from_gone, ">original\x1A");
        EXPECT_EQ(from_long, "long!\x1A");
        if (writer == writers[0]) {
            const std::string& report = ed.platform.exit_report;
            EXPECT_NE(report.find("gone/notes.txt was written to " + path("support/recovered-")), std::string::npos)
                << report;
            EXPECT_NE(report.find(".txt was written to " + path("support/recovered-")), std::string::npos) << report;
        }
        fsys::remove(path(long_name));
        // reset_document works on the current document, so each is made current in turn. The pass
        // ends on file 1 with both empty, ready for the next writer to load the same names.
        ed.text.reset_document();
        ed.text.current_doc = 2;
        ed.text.reset_document();
        ed.text.current_doc = 1;
    }
}


// Every numbered name beside the file taken, and no support directory to be
// had: the home directory takes it.
TEST_F(RecoveryFilesTest, EveryNameTakenAndNoSupportDirectoryGoesHome) {
    write("Untitled.save", "old");
    // With Untitled.save this takes 1001 names. The search ends at .save.1000, which is why
    // Untitled.save.1001 must not appear.
    for (int i = 1; i <= 1000; ++i) write("Untitled.save." + std::to_string(i), "old");
    fsys::create_directory(path("home"));
    // A plain file stands where a parent directory is needed, so the support directory can neither
    // exist nor be created, even by root.
    write("not-a-dir", "");
    ed.startup.support_dir = path("not-a-dir/support");
    p.set_environment({"HOME=" + path("home")});
    ed.doc().cursor = ed.doc().text_start;
    ASSERT_TRUE(ed.text.insert_byte('u'));
    write_recovery_files(ed);
    const std::vector<std::string> home = dir_names(path("home"));
    ASSERT_EQ(home.size(), 1u);
    EXPECT_EQ(home[0].rfind("recovered-", 0), 0u) << home[0];
    EXPECT_EQ(read("home/" + home[0]), "u\x1A");
    EXPECT_NE(ed.platform.exit_report.find("was written to " + path("home/recovered-")), std::string::npos)
        << ed.platform.exit_report;
    EXPECT_FALSE(exists("Untitled.save.1001"));
}

}  // namespace
}  // namespace tdx::test
