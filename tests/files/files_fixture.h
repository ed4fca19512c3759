// An editor over the headless platform, working in a temporary directory that
// is also the process's current directory and the start directory, for the
// file routines' tests. Boxes read their keys from the platform's script.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>

#include "files/document_io.h"
#include "files/file_commands.h"
#include "platform/headless_platform.h"
#include "screen/screen_output.h"
#include "editor/editor.h"
#include "startup/commands.h"
#include "support/temp_dir.h"

namespace tdx::test {

class FilesTest : public ::testing::Test {
protected:
    explicit FilesTest(std::uint64_t arena = 1 << 20) : ed_(std::make_unique<Editor>(p)), ed(*ed_) {
        std::error_code ec;
        old_cwd_ = std::filesystem::current_path(ec);
        std::filesystem::current_path(dir.path());
        ed.text.init(arena);
        ed.text.set_up_documents(dir.path(), 3);
        ed.startup.start_dir = dir.path();
        init_display(ed);
        install_commands(ed);
    }
    ~FilesTest() override {
        EXPECT_EQ(p.checks_left(), 0u) << "a scripted check never ran";
        std::error_code ec;
        std::filesystem::current_path(old_cwd_, ec);
    }

    std::string path(const std::string& name) const { return dir.file(name); }
    void write(const std::string& name, const std::string& bytes) const { write_bytes(path(name), bytes); }
    std::string read(const std::string& name) const { return read_bytes(path(name)); }
    bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }
    std::uint32_t mode(const std::string& name) const {
        struct stat st{};
        ::stat(path(name).c_str(), &st);
        return st.st_mode & 07777;
    }

    // Loads a name into file 1 as the command line does.
    void load(const std::string& name) { load_command_line_files(ed, {name}); }
    // Reads a file into the current document, its size measured first as the callers do.
    MessageValue read_into(const std::string& file, LoadMode mode) {
        return read_into_document(ed, file, mode, std::filesystem::file_size(file));
    }
    std::string text() { return ed.text.text_of(ed.text.current_doc); }
    // Saves as a document saved before is saved (no dialog).
    bool save() {
        ed.doc().save_format = 1;
        return save_document(ed);
    }

    // The screen as text when the editor next waits for a key (a box is up),
    // appended to `out`.
    void capture_screen(std::string& out) {
        p.check([this, &out] {
            for (const std::string& row : p.screen_rows()) out += row + "\n";
        });
    }
    // Scripts the key that answers a box: a letter ("r", "c", "y", "n") or Enter.
    void answer(const std::string& keys) { p.type(keys); }

    TempDir dir;
    HeadlessPlatform p;

private:
    std::filesystem::path old_cwd_;
    std::unique_ptr<Editor> ed_;

protected:
    Editor& ed;
};

// Whether the directory holds anything besides `names`.
inline std::vector<std::string> dir_names(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace tdx::test
