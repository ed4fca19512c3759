// Loading the files named on the command line into file 1 and file 2.
#include <cerrno>

#include "files/document_io.h"
#include "files/dos_errors.h"
#include "files/file_commands.h"
#include "files/file_identity.h"
#include "files/file_paths.h"
#include "editor/editor.h"
#include "ui/message_box.h"

namespace tdx {

namespace {

// One name into the current document, which is empty and untitled. True when
// the document was loaded or created under the name.
bool load_command_line_file(Editor& ed, const std::string& name) {
    FileServices& fs = ed.platform.files();
    if (MessageValue v = check_name_form(name)) {
        dos_error_notice(ed, v);
        return false;
    }
    // Each name is taken from the start directory, whatever an earlier name chose.
    const std::string full = join_path(ed.startup.start_dir, name);
    const std::string base = base_name(full);
    if (base.empty()) {  // "dir/": a directory, not a file
        dos_error_notice(ed, MSG_ILLEGAL_FILE_NAME);
        return false;
    }
    // The directory part becomes the current directory (and so the document's).
    const std::string dir = dir_part(full);
    if (int err = fs.change_dir(dir.empty() ? std::string(".") : dir)) {
        dos_error_notice(ed, message_for_errno(ed, err, IoDirection::Read, MissingIs::Directory));
        return false;
    }
    std::string cwd;
    if (int err = fs.current_dir(cwd)) {
        dos_error_notice(ed, message_for_errno(ed, err, IoDirection::Read));
        return false;
    }
    const std::string path = join_path(cwd, base);

    const ProbeResult probe = probe_name(ed, path);
    if (probe.missing()) {
        dos_error_box(ed, MSG_FILE_DOES_NOT_EXIST_CREATE);
        if (yes_no_box(ed) != 2) return false;
    } else if (!probe.found()) {
        dos_error_notice(ed, message_for(ed, probe.error));
        return false;
    } else {
        MessageValue v = fits_in_arena(ed, probe.info.size, DialogMode::Open) ? 0 : MSG_NOT_ENOUGH_MEMORY_FOR_FILE;
        if (v == 0) v = read_into_document(ed, path, LoadMode::Open, probe.info.size);
        if (v != 0) {
            dos_error_notice(ed, v);
            return false;
        }
    }
    Document& doc = ed.doc();
    doc.dir_path = cwd;
    doc.file_name = base;
    doc.untitled = false;
    doc.modified = false;
    remember_file(ed, path);
    return true;
}

void make_current(Editor& ed, int doc_number) {
    if (ed.text.current_doc == doc_number) return;
    ed.text.sync_documents();
    ed.text.current_doc = doc_number;
    ed.text.sync_documents();
}

}  // namespace

void load_command_line_files(Editor& ed, const std::vector<std::string>& names) {
    if (names.empty()) return;
    make_current(ed, 1);
    const bool first_ok = load_command_line_file(ed, names[0]);
    if (!first_ok) {
        ed.text.reset_document();
        forget_file(ed);
    }
    if (first_ok && names.size() >= 2) {
        make_current(ed, 2);
        if (!load_command_line_file(ed, names[1])) {
            ed.text.reset_document();
            forget_file(ed);
        }
        make_current(ed, 1);
    }
    follow_document_dir(ed);
}

}  // namespace tdx
