// Recovery files: when the terminal hangs up or the process is told to end,
// each modified, non-empty document is written beside its file under a new
// name, never over the original. No box is shown: the terminal is gone.
#include <cerrno>
#include <string>

#include "files/document_io.h"
#include "files/file_commands.h"
#include "files/file_paths.h"
#include "editor/editor.h"

namespace tdx {

namespace {

// The user's own text, so only the user may read it.
constexpr std::uint32_t RECOVERY_FILE_MODE = 0600;
// Enough numbered names for any sane number of earlier recoveries.
constexpr int MAX_RECOVERY_SUFFIX = 1000;

bool write_all(FileServices& fs, FileHandle h, const ByteRanges& data) {
    for (auto range : data) {
        std::size_t written = 0;
        if (fs.write(h, range.data(), range.size(), written) != 0 || written != range.size()) return false;
    }
    return fs.sync(h) == 0;
}

// `<file_name>.save`, else `.save.1`, `.save.2`, ...: the first name that is
// free, created exclusively so that nothing existing is ever replaced.
bool write_recovery_file(FileServices& fs, const std::string& base_path, const ByteRanges& data) {
    for (int i = 0; i <= MAX_RECOVERY_SUFFIX; ++i) {
        const std::string path = i == 0 ? base_path : base_path + "." + std::to_string(i);
        FileHandle h = -1;
        const int err = fs.create_new(path, RECOVERY_FILE_MODE, h);
        if (err == EEXIST) continue;
        if (err != 0) return false;
        const bool ok = write_all(fs, h, data);
        const bool closed = fs.close(h) == 0;
        if (!ok || !closed) fs.unlink(path);  // a partial copy would mislead
        return ok && closed;
    }
    return false;
}

}  // namespace

void write_recovery_files(Editor& ed) {
    FileServices& fs = ed.platform.files();
    // Both records up to date (file 2's positions lag while file 1 is edited).
    ed.text.sync_documents();
    for (const Document& doc : ed.text.docs) {
        if (!doc.modified || doc.text_end == doc.text_start) continue;
        const std::string name = (doc.untitled ? std::string("Untitled") : doc.file_name) + ".save";
        write_recovery_file(fs, join_path(doc.dir_path, name), document_bytes(ed.text, doc));
    }
}

}  // namespace tdx
