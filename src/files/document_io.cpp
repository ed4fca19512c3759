// Documents to and from files: the fit check, the gap procedure around a read,
// and the write with its Retry/Cancel question.
#include "files/document_io.h"

#include <algorithm>

#include "files/dos_errors.h"
#include "files/file_identity.h"
#include "files/file_paths.h"
#include "screen/status_line.h"
#include "screen/window_render.h"
#include "editor/editor.h"
#include "ui/message_box.h"

namespace tdx {

namespace {

// The end byte that follows a saved text lives here, outside the arena, so that
// the bytes of a save can be gathered without touching the arena.
constexpr std::uint8_t END_BYTE[1] = {END_MARKER};

void append_text_spans(const TextStore& text, TextPos first, TextPos end, ByteRanges& out) {
    if (end <= first) return;
    text.arena.for_each_span(first, end, [&out](const std::uint8_t* p, std::size_t n) {
        if (n) out.emplace_back(p, n);
    });
}

}  // namespace

std::string document_path(const Document& doc) {
    return join_path(doc.dir_path, doc.file_name);
}

void follow_document_dir(Editor& ed) {
    const std::string& dir = ed.doc().dir_path;
    if (!dir.empty()) ed.platform.files().change_dir(dir);
}

MessageValue message_for(Editor& ed, const FileError& error) {
    if (error.own) return error.own;
    return message_for_errno(ed, error.err, error.writing ? IoDirection::Write : IoDirection::Read,
                             error.missing_dir ? MissingIs::Directory : MissingIs::File);
}

ProbeResult probe_name(Editor& ed, const std::string& path) {
    return probe_file(ed.platform.files(), path);
}

bool fits_in_arena(Editor& ed, std::uint64_t size, DialogMode mode) {
    switch (mode) {
    case DialogMode::Open: return ed.text.load_fits(size, LoadMode::Open);
    case DialogMode::Merge: return ed.text.load_fits(size, LoadMode::Merge);
    case DialogMode::SaveAs: return true;
    }
    return true;
}

MessageValue read_into_document(Editor& ed, const std::string& path, LoadMode mode, std::uint64_t size) {
    TextStore& text = ed.text;
    // Open reuses the emptied document's end marker, so a file as large as the
    // free space fits; Merge keeps one byte back for an end marker of its own.
    const std::uint64_t free_bytes = text.free_bytes();
    const std::uint64_t room = mode == LoadMode::Open ? free_bytes : (free_bytes ? free_bytes - 1 : 0);
    // A file whose size is known goes to the top of the free space, so that the
    // first edit at the cursor moves none of it. A file that changed its size
    // since it was measured is read again the plain way below.
    if (size > 0 && size <= room) {
        const std::span<std::uint8_t> top = text.begin_load_at_top(mode, size);
        const ReadResult r = read_file_into(ed.platform.files(), path, top);
        if (!r.error.failed() && !r.overflow && r.got == top.size()) {
            text.finish_load_at_top(mode, r.got);
            return 0;
        }
        text.cancel_load(mode);
        if (r.error.failed()) return message_for(ed, r.error);
    }
    std::span<std::uint8_t> span = text.begin_load(mode);
    std::span<std::uint8_t> dest = span.first(static_cast<std::size_t>(std::min<std::uint64_t>(room, span.size())));
    const ReadResult r = read_file_into(ed.platform.files(), path, dest);
    if (r.error.failed() || r.overflow) {
        text.cancel_load(mode);
        return r.error.failed() ? message_for(ed, r.error) : MSG_NOT_ENOUGH_MEMORY_FOR_FILE;
    }
    text.finish_load(mode, r.got);
    return 0;
}

ByteRanges document_bytes(const TextStore& text, const Document& doc) {
    ByteRanges out;
    append_text_spans(text, doc.text_start, doc.text_end, out);
    if (saves_end_marker(doc)) out.emplace_back(END_BYTE, 1);
    return out;
}

bool write_file_with_retry(Editor& ed, const std::string& path, const std::function<ByteRanges()>& data,
                           const SaveOptions& options) {
    FileServices& fs = ed.platform.files();
    for (;;) {
        const SaveResult r = save_file(fs, path, data(), options);
        ed.files.existing_size = r.existing_size;
        if (!r.error.failed()) return true;
        error_box(ed, error_message_text(ed, message_for(ed, r.error)));
        if (retry_cancel_box(ed) != 2) return false;
        // Retry: the box goes and the whole write starts again, probe included.
        redraw_windows(ed);
        const ProbeResult p = probe_file(fs, path);
        ed.files.existing_size = p.found() ? p.info.size : 0;
    }
}

// Asks before a save replaces a file that another program changed, deleted
// or put a link in place of since it was loaded or last saved. False: No.
bool confirm_disk_change(Editor& ed, const std::string& path, SaveOptions& options) {
    const FileIdentity& then = remembered_file(ed);
    const DiskChange change = compare_identity(then, observe_file(ed.platform.files(), path));
    const char* question = nullptr;
    switch (change) {
    case DiskChange::None: return true;
    case DiskChange::Changed: question = "File has changed on disk.  Overwrite it?"; break;
    case DiskChange::Deleted: question = "File was deleted on disk.  Save it again?"; break;
    case DiskChange::BecameLink: question = "File is now a link elsewhere.  Replace it?"; break;
    }
    dos_error_box_text(ed, question);
    const bool yes = yes_no_box(ed) == FOCUS_FIRST;
    redraw_windows(ed);
    if (!yes) return false;
    // A link put in place of the file is replaced by the file, never followed;
    // a deleted file comes back with the mode it had.
    if (change == DiskChange::BecameLink) options.follow_links = false;
    if (change == DiskChange::Deleted && then.mode) options.new_file_mode = then.mode;
    return true;
}

bool write_document_file(Editor& ed, const std::string& path) {
    ed.text.sync_documents();
    SaveOptions options;
    options.backup_dir = ed.startup.support_dir;
    if (!confirm_disk_change(ed, path, options)) return false;
    const bool ok = write_file_with_retry(ed, path, [&ed] { return document_bytes(ed.text, ed.doc()); }, options);
    if (ok) {
        remember_file(ed, path);
        ed.doc().modified = false;
        ed.doc().untitled = false;
        request_status_refresh(ed);
    }
    return ok;
}

bool write_block_file(Editor& ed, const std::string& path, TextPos start) {
    return write_file_with_retry(ed, path, [&ed, start] {
        const TextStore& text = ed.text;
        TextPos end = start;
        while (end < text.arena_end && text.byte_at(end) != END_MARKER) ++end;
        ByteRanges out;
        append_text_spans(text, start, end, out);
        if (saves_end_marker(ed.doc())) out.emplace_back(END_BYTE, 1);
        return out;
    });
}

bool write_support_file(Editor& ed, const std::string& dir, const std::string& name,
                        std::span<const std::uint8_t> bytes) {
    if (make_support_dir(ed.platform.files(), dir) != 0) return false;
    // The shared writer: a new file beside the old one, flushed, then renamed
    // over it (a linked file stays a link, its mode is kept), with the
    // Retry/Cancel box on failure.
    const std::string path = dir.back() == '/' ? dir + name : dir + "/" + name;
    return write_file_with_retry(ed, path, [bytes] { return ByteRanges{bytes}; });
}

}  // namespace tdx
