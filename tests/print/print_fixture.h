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
#include "files/files_fixture.h"

namespace tdx::test {

// The files fixture (its temporary directory, the editor over the headless
// platform, the check that every scripted check ran) with the directory as the
// support directory too, and a document put in directly.
class PrintTest : public FilesTest {
protected:
    explicit PrintTest(std::uint64_t arena = 1 << 20) : FilesTest(arena) { ed.startup.support_dir = dir.path(); }

    void set_text(const std::string& text) {
        Document& d = ed.doc();
        d.cursor = d.text_start;
        ASSERT_TRUE(ed.text.insert_block({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
        d.cursor = d.text_start;
        d.modified = false;
    }
    std::string row(int r) const { return p.screen_row(r); }
    CapturePrinterPort& printer() { return p.capture_printer(); }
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
