// An editor over the headless platform in a temporary directory (also the
// support directory), for the printing commands' scenario tests: a document
// is put in, a command runs against the script, and the bytes each printer
// destination received or each file holds are compared.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/headless_platform.h"
#include "print/print.h"
#include "screen/screen_output.h"
#include "editor/editor.h"
#include "startup/main_loop.h"
#include "support/keys.h"
#include "startup/commands.h"
#include "support/temp_dir.h"

namespace tdx::test {

class PrintTest : public ::testing::Test {
protected:
    explicit PrintTest(std::uint64_t arena = 1 << 20) : ed_(std::make_unique<Editor>(p)), ed(*ed_) {
        std::error_code ec;
        old_cwd_ = std::filesystem::current_path(ec);
        std::filesystem::current_path(dir.path());
        EXPECT_TRUE(ed.text.init(arena));
        ed.text.set_up_documents(dir.path(), 3);
        ed.startup.start_dir = dir.path();
        ed.startup.support_dir = dir.path();
        init_display(ed);
        install_commands(ed);
    }
    ~PrintTest() override {
        std::error_code ec;
        std::filesystem::current_path(old_cwd_, ec);
    }

    void set_text(const std::string& text) {
        Document& d = ed.doc();
        d.cursor = d.text_start;
        ASSERT_TRUE(ed.text.insert_block({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
        d.cursor = d.text_start;
        d.modified = false;
    }
    std::string text() { return ed.text.text_of(ed.text.current_doc); }
    std::string path(const std::string& name) const { return dir.file(name); }
    void write(const std::string& name, const std::string& bytes) const { write_bytes(path(name), bytes); }
    std::string read(const std::string& name) const { return read_bytes(path(name)); }
    bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }
    std::string row(int r) const { return p.screen_row(r); }
    // The screen when the editor next waits, appended to `out`.
    void capture_screen(std::string& out) {
        p.check([this, &out] {
            for (const std::string& r : p.screen_rows()) out += r + "\n";
        });
    }
    CapturePrinterPort& printer() { return p.capture_printer(); }

    TempDir dir;
    HeadlessPlatform p;

private:
    std::filesystem::path old_cwd_;
    std::unique_ptr<Editor> ed_;

protected:
    Editor& ed;
};

// `n` lines "line 1" .. "line n", each ended by CR LF.
inline std::string numbered_lines(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += "line " + std::to_string(i) + "\r\n";
    return s;
}

// What a printer receives for one page of the default layout: six blank lines
// with their margin, then the lines from..to with a ten-blank margin, then a form feed.
inline std::string printed_page(int from, int to) {
    std::string s;
    for (int i = 0; i < 6; ++i) s += std::string(10, ' ') + "\r\n";
    for (int i = from; i <= to; ++i) s += std::string(10, ' ') + "line " + std::to_string(i) + "\r\n";
    return s + "\f";
}

}  // namespace tdx::test
