// TANDRIX.CLP: the clipboard kept between runs, read at start-up and written
// at exit when the setting asks for it.
#include <cerrno>

#include "files/document_io.h"
#include "files/file_commands.h"
#include "files/file_paths.h"
#include "editor/editor.h"

namespace tdx {

namespace {

constexpr const char* CLIPBOARD_FILE = "TANDRIX.CLP";
// What the user copied is nobody else's business.
constexpr std::uint32_t CLIPBOARD_FILE_MODE = 0600;
constexpr std::uint8_t END_BYTE[1] = {END_MARKER};

std::string clipboard_path(const Editor& ed) {
    return join_path(ed.startup.support_dir, CLIPBOARD_FILE);
}

}  // namespace

void load_clipboard_file(Editor& ed) {
    // Every problem here is silent: the clipboard just starts empty.
    if (ed.settings.save_clipboard != 'Y' || ed.startup.support_dir.empty()) return;
    FileServices& fs = ed.platform.files();
    const std::string path = clipboard_path(ed);
    const ProbeResult probe = probe_file(fs, path);
    // Never through a symbolic link: the clipboard file is the user's own.
    if (!probe.found() || probe.info.is_symlink || probe.info.size == 0) return;

    std::uint8_t last = 0;
    if (read_exact_at(fs, path, probe.info.size - 1, std::span<std::uint8_t>(&last, 1), false).failed()) return;
    const std::uint64_t n = probe.info.size - (last == END_MARKER ? 1 : 0);
    if (n == 0) return;
    // The arena places it below the guard, or refuses a file too large for the memory.
    std::span<std::uint8_t> dest = ed.text.begin_clipboard_load(n);
    if (dest.empty()) return;
    if (read_exact_at(fs, path, 0, dest, false).failed()) {
        ed.text.clear_clipboard();
        return;
    }
    // Text with UTF-8 letters (saved from a UTF-8 document) stays UTF-8.
    bool multibyte = false;
    ed.text.clipboard_utf8 = is_valid_utf8(dest, &multibyte) && multibyte;
}

void save_clipboard_file(Editor& ed) {
    if (ed.settings.save_clipboard != 'Y' || ed.startup.support_dir.empty()) return;
    // An empty clipboard leaves the file of an earlier run as it is.
    if (ed.text.clipboard_size() == 0) return;
    make_support_dir(ed.platform.files(), ed.startup.support_dir);
    SaveOptions options;
    options.new_file_mode = CLIPBOARD_FILE_MODE;
    options.force_mode = true;     // an older file of a wider mode becomes private too
    options.follow_links = false;  // a link at the name is replaced, its target untouched
    // The whole clipboard, then one 0x1A: the reader takes everything but a
    // final 0x1A, so a clipboard that holds 0x1A bytes (even as its last byte)
    // comes back whole.
    write_file_with_retry(ed, clipboard_path(ed), [&ed] {
        ByteRanges out;
        const TextStore& text = ed.text;
        text.arena.for_each_span(text.clip_start, text.arena_end, [&out](const std::uint8_t* p, std::size_t n) {
            if (n) out.emplace_back(p, n);
        });
        out.emplace_back(END_BYTE, 1);
        return out;
    }, options);
}

}  // namespace tdx
