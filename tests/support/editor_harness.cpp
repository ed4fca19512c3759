// The scenario-test harness: the real start-up and main loop over the headless
// platform, in a temporary directory of its own.
#include "support/editor_harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "support/png_writer.h"
#include "startup/main_loop.h"
#include "startup/startup.h"

namespace tdx::test {

EditorHarness::EditorHarness() {
    std::error_code ec;
    old_cwd_ = std::filesystem::current_path(ec).string();
    std::filesystem::create_directories(support_dir());
    std::filesystem::current_path(dir_.path());
    // The program "lives" in the source tree's data folder, so TANDRIX.FON is
    // found there as beside an installed program.
    platform_.set_program_path(std::string(TANDRIX_SOURCE_DIR) + "/data/tandrix");
    platform_.set_environment({"HOME=" + dir_.path()});
    editor_ = std::make_unique<Editor>(platform_);
}

EditorHarness::~EditorHarness() {
    // A check queued after the key that ends the editor (or after the script
    // ran out) would pass without looking at anything: it fails the test.
    EXPECT_EQ(platform_.checks_left(), 0u) << "a scripted check never ran";
    editor_.reset();
    std::error_code ec;
    if (!old_cwd_.empty()) std::filesystem::current_path(old_cwd_, ec);
}

void EditorHarness::write_file(const std::string& name, const std::string& bytes) {
    write_bytes(name.starts_with("/") ? name : dir_.file(name), bytes);
}

std::string EditorHarness::read_file(const std::string& name) const {
    return read_bytes(name.starts_with("/") ? name : dir_.file(name));
}

bool EditorHarness::file_exists(const std::string& name) const {
    return std::filesystem::exists(name.starts_with("/") ? name : dir_.file(name));
}

bool EditorHarness::start(std::vector<std::string> args, bool plain) {
    if (!plain) {
        args.insert(args.begin(), {"-n", "-p", support_dir()});
    }
    return start_up(*editor_, args);
}

bool EditorHarness::run() {
    try {
        run_main_loop(*editor_, Next::RefreshAndLoop);
    } catch (const ScriptEnded&) {
        return false;
    }
    shut_down(*editor_);
    return true;
}

bool EditorHarness::start_and_run(std::vector<std::string> args) {
    try {
        if (!start(std::move(args))) return false;
    } catch (const ScriptEnded&) {
        return false;
    }
    return run();
}

std::string EditorHarness::row_text(int r, int first_col, int last_col) const {
    std::string out;
    const std::string row = platform_.screen_row(r);
    // Rows are UTF-8; walk code points.
    int col = 0;
    for (std::size_t i = 0; i < row.size();) {
        std::size_t len = 1;
        const auto b = static_cast<unsigned char>(row[i]);
        if (b >= 0xF0) len = 4;
        else if (b >= 0xE0) len = 3;
        else if (b >= 0xC0) len = 2;
        if (col >= first_col && col <= last_col) out += row.substr(i, len);
        i += len;
        ++col;
    }
    return out;
}

std::string EditorHarness::screen() const {
    std::string out;
    for (int r = 0; r < platform_.text_rows(); ++r) out += platform_.screen_row(r) + "\n";
    return out;
}

void EditorHarness::save_png(const std::string& path) const {
    write_screen_png(platform_, editor_->screen, path);
}

std::string EditorHarness::text() {
    return editor_->text.text_of(editor_->text.current_doc);
}

}  // namespace tdx::test
