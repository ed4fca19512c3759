// The file commands New, Open, Merge, Save and Save As, and the question that
// protects unsaved text.
#include "files/file_commands.h"

#include "files/document_io.h"
#include "files/file_dialog.h"
#include "files/file_identity.h"
#include "files/file_paths.h"
#include "screen/row_layout.h"
#include "screen/screen_output.h"
#include "screen/status_line.h"
#include "editor/editor.h"
#include "editor/loop.h"
#include "ui/dialog.h"
#include "ui/message_box.h"

namespace tdx {

namespace {

// Save With Line Breaks is printing's (the formatter writes the file); start-up
// installs it. Without it the document is not written.
bool write_with_line_breaks(Editor& ed, const std::string& path) {
    return ed.files.save_with_line_breaks && ed.files.save_with_line_breaks(ed, path);
}

constexpr std::uint16_t TOPIC_OPEN = help_topic_of('F', 'O');
constexpr std::uint16_t TOPIC_MERGE = help_topic_of('F', 'M');
constexpr std::uint16_t TOPIC_SAVE_AS = help_topic_of('F', 'A');
constexpr std::uint16_t TOPIC_SAVE = help_topic_of('F', 'S');

void clear_selection(Editor& ed) {
    ed.selection.sel_start = ed.selection.sel_end = ed.selection.sel_anchor = NULL_POS;
    ed.selection.selecting = false;
}

// The window shows the start of the text with the cursor there.
void show_text_start(Editor& ed) {
    reset_window_to_text_start(ed);
    ed.window.cursor_cell = ScreenPos{1, 0};
    ed.window.wanted_column = 0;
    request_status_refresh(ed);
}

void empty_document(Editor& ed) {
    clear_selection(ed);
    ed.text.reset_document();
    forget_file(ed);
}

// After the dialog in mode Open or Merge. False when nothing was loaded.
bool load_chosen_file(Editor& ed, DialogMode mode, DialogResult result) {
    if (result == DialogResult::Cancelled) {
        follow_document_dir(ed);
        return false;
    }
    const bool open = mode == DialogMode::Open;
    const LoadMode load_mode = open ? LoadMode::Open : LoadMode::Merge;
    if (open) {
        empty_document(ed);
        show_text_start(ed);
    }
    const DialogTarget target = ed.files.dialog_target;
    const std::string path = join_path(target.dir_path, target.file_name);

    MessageValue failure = 0;
    const ProbeResult probe = probe_name(ed, path);
    if (probe.found()) {
        if (!fits_in_arena(ed, probe.info.size, mode))
            failure = MSG_NOT_ENOUGH_MEMORY_FOR_FILE;
        else
            failure = read_into_document(ed, path, load_mode, probe.info.size);
    } else if (!probe.missing()) {
        failure = message_for(ed, probe.error);
    } else if (!open) {
        failure = MSG_CANT_MERGE_MISSING;
    }
    // else: Open of a file the user chose to create; nothing is read.

    if (failure != 0) {
        dos_error_notice(ed, failure);
        follow_document_dir(ed);
        return false;
    }
    Document& doc = ed.doc();
    if (open) {
        doc.modified = false;
        doc.untitled = false;
        doc.dir_path = target.dir_path;
        doc.file_name = target.file_name;
        remember_file(ed, path);
        follow_document_dir(ed);
        show_text_start(ed);
    } else {
        follow_document_dir(ed);
        relayout_window(ed);
        request_status_refresh(ed);
    }
    return true;
}

// After the dialog in mode Save As. True when the document was saved.
bool store_chosen_file(Editor& ed, FileDialogStart start, DialogResult result) {
    for (;;) {
        if (result == DialogResult::Cancelled) {
            follow_document_dir(ed);
            return false;
        }
        const DialogTarget target = ed.files.dialog_target;
        const std::string path = join_path(target.dir_path, target.file_name);
        const ProbeResult probe = probe_name(ed, path);
        ed.files.existing_size = probe.found() ? probe.info.size : 0;
        if (probe.found() && ed.files.overwrite_check) {
            dos_error_box(ed, MSG_FILE_EXISTS_OVERWRITE);
            ed.dialog.help_topic = 0;
            const Answer a = query_box(ed);
            if (a == Answer::No) {
                // Back into the dialog as it was left.
                start.resume = true;
                result = run_file_dialog(ed, start);
                continue;
            }
            if (a == Answer::Cancel) {
                follow_document_dir(ed);
                return false;
            }
        } else if (!probe.found() && !probe.missing()) {
            dos_error_notice(ed, message_for(ed, probe.error));
            follow_document_dir(ed);
            return false;
        }
        // The new file stands beside the old one until it replaces it.
        const std::uint64_t bytes = total_size(document_bytes(ed.text, ed.doc()));
        if (const FileError e = check_disk_space(ed.platform.files(), target.dir_path, bytes, 0); e.failed()) {
            dos_error_notice(ed, message_for(ed, e));
            follow_document_dir(ed);
            return false;
        }
        ed.screen.current_role = ColorRole::Box;
        put_string_at(ed, ScreenPos{20, 12}, "Saving.......");
        ed.screen.clear_limit_col = 65;
        clear_to_column(ed);
        ed.platform.present();  // shown while the file is written, not after

        Document& doc = ed.doc();
        doc.dir_path = target.dir_path;
        doc.file_name = target.file_name;
        // With Line Breaks: the print formatter writes the file and the
        // document is loaded again from it (save_format becomes 2 there).
        if (result == DialogResult::WithLineBreaks) return write_with_line_breaks(ed, path);
        if (!write_document_file(ed, path)) return false;
        ed.doc().save_format = 1;
        return true;
    }
}

bool run_save_dialog(Editor& ed, FileDialogStart start) {
    const DialogResult result = run_file_dialog(ed, start);
    return store_chosen_file(ed, start, result);
}

}  // namespace

// Save As: always through the dialog, asking before an existing file is replaced.
bool save_document_as(Editor& ed) {
    ed.files.overwrite_check = true;
    FileDialogStart start;
    start.mode = DialogMode::SaveAs;
    start.title = "Save As";
    start.help_topic = TOPIC_SAVE_AS;
    start.initial_focus = file_dialog::NAME_FIELD;
    return run_save_dialog(ed, start);
}

// Save: as the document was last saved; the first time through the dialog.
bool save_document(Editor& ed) {
    Document& doc = ed.doc();
    const std::string path = document_path(doc);
    switch (doc.save_format) {
    case 1: {
        const ProbeResult probe = probe_name(ed, path);
        ed.files.existing_size = probe.found() ? probe.info.size : 0;
        return write_document_file(ed, path);
    }
    case 2: {
        const ProbeResult probe = probe_name(ed, path);
        ed.files.existing_size = probe.found() ? probe.info.size : 0;
        return write_with_line_breaks(ed, path);
    }
    default: break;
    }
    FileDialogStart start;
    start.mode = DialogMode::SaveAs;
    start.title = "Save";
    start.help_topic = TOPIC_SAVE;
    if (doc.untitled) {
        start.initial_focus = file_dialog::NAME_FIELD;
    } else {
        // Saving under the unchanged name asks nothing; accepting a name sets it again.
        ed.files.overwrite_check = false;
        start.initial_focus = file_dialog::OK_BUTTON;
    }
    return run_save_dialog(ed, start);
}

bool confirm_discard(Editor& ed) {
    const Document& doc = ed.doc();
    if (!doc.modified || doc.text_end == doc.text_start) return true;
    error_box(ed, "This file is not saved.  Save it?");
    ed.dialog.help_topic = 0;
    switch (query_box(ed)) {
    case Answer::No: return true;
    case Answer::Cancel: return false;
    case Answer::Yes: break;
    }
    return ed.doc().untitled ? save_document_as(ed) : save_document(ed);
}

Next cmd_new(Editor& ed) {
    if (!confirm_discard(ed)) return Next::RefreshAndLoop;
    empty_document(ed);
    show_text_start(ed);
    return Next::RefreshAndLoop;
}

namespace {

// Open and Merge: the file dialog in that mode, then the load.
Next load_through_dialog(Editor& ed, DialogMode mode, const char* title, std::uint16_t help_topic) {
    FileDialogStart start;
    start.mode = mode;
    start.title = title;
    start.help_topic = help_topic;
    const DialogResult result = run_file_dialog(ed, start);
    load_chosen_file(ed, mode, result);
    return Next::RefreshAndLoop;
}

}  // namespace

Next cmd_open(Editor& ed) {
    if (!confirm_discard(ed)) return Next::RefreshAndLoop;
    return load_through_dialog(ed, DialogMode::Open, "Open", TOPIC_OPEN);
}

Next cmd_merge(Editor& ed) {
    return load_through_dialog(ed, DialogMode::Merge, "Merge", TOPIC_MERGE);
}

Next cmd_save(Editor& ed) {
    save_document(ed);
    return Next::RefreshAndLoop;
}

Next cmd_save_as(Editor& ed) {
    save_document_as(ed);
    return Next::RefreshAndLoop;
}

}  // namespace tdx
