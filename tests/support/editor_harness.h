// The scenario-test harness: a fresh editor over the headless platform, started
// in its own temporary directory (also the support directory), driven by a
// script of keys, mouse events and clock ticks through the real main loop.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/headless_platform.h"
#include "editor/editor.h"
#include "support/temp_dir.h"

namespace tdx::test {

class EditorHarness {
public:
    // Creates the temporary directory and makes it the current directory; the
    // support directory is `dir()/support` (created, empty).
    EditorHarness();
    ~EditorHarness();

    HeadlessPlatform& platform() { return platform_; }
    Editor& editor() { return *editor_; }
    const std::string& dir() const { return dir_.path(); }
    std::string support_dir() const { return dir_.path() + "/support"; }
    // Writes a file (relative names are in dir()).
    void write_file(const std::string& name, const std::string& bytes);
    std::string read_file(const std::string& name) const;
    bool file_exists(const std::string& name) const;

    // Starts the editor with these command-line words; "-n" (no sign-on box) and
    // "-p <support_dir>" are added in front unless `plain` is set. False when the
    // start-up failed.
    bool start(std::vector<std::string> args = {}, bool plain = false);
    // Runs the main loop until the script is used up (returns false) or the
    // editor exits (returns true; shutdown has run).
    bool run();
    // start() then run(), for the common case.
    bool start_and_run(std::vector<std::string> args = {});

    // Screen helpers: a row's text (UTF-8 glyphs), its attributes, a cell.
    std::string row(int r) const { return platform_.screen_row(r); }
    std::string row_text(int r, int first_col, int last_col) const;
    std::uint8_t attr(int r, int c) const { return platform_.text.at(r, c).attr; }
    std::uint8_t ch(int r, int c) const { return platform_.text.at(r, c).ch; }
    // The whole screen as text rows joined with newlines (for failure messages).
    std::string screen() const;
    // Writes the screen as a PNG picture to `path` when the PNG writer exists.
    void save_png(const std::string& path) const;
    // The current document's text.
    std::string text();

private:
    TempDir dir_;
    std::string old_cwd_;
    HeadlessPlatform platform_;
    std::unique_ptr<Editor> editor_;
};

}  // namespace tdx::test
