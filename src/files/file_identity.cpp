// The identity of a document's file: taken at load and after each save,
// compared before the next save.
#include "files/file_identity.h"

#include "editor/editor.h"

namespace tdx {

FileIdentity observe_file(FileServices& fs, const std::string& path) {
    FileIdentity id;
    id.path = path;
    FileInfo info;
    if (fs.stat(path, info) != 0 || info.type != FileType::Regular) {
        // Missing, or a dangling link: what matters is whether a link stands there.
        id.was_link = info.is_symlink;
        if (id.was_link) id.link_end = fs.resolve_links(path);
        return id;
    }
    id.existed = true;
    id.was_link = info.is_symlink;
    if (id.was_link) id.link_end = fs.resolve_links(path);
    id.device = info.device;
    id.inode = info.inode;
    id.size = info.size;
    id.mtime_ns = info.mtime_ns;
    id.mode = info.mode;
    return id;
}

DiskChange compare_identity(const FileIdentity& then, const FileIdentity& now) {
    if (then.path.empty() || then.path != now.path) return DiskChange::None;  // nothing known of this name
    if (now.was_link && (!then.was_link || then.link_end != now.link_end)) return DiskChange::BecameLink;
    if (!then.existed) return now.existed ? DiskChange::Changed : DiskChange::None;
    if (!now.existed) return DiskChange::Deleted;
    if (then.was_link != now.was_link || then.device != now.device || then.inode != now.inode ||
        then.size != now.size || then.mtime_ns != now.mtime_ns)
        return DiskChange::Changed;
    return DiskChange::None;
}

namespace {
std::size_t slot(const Editor& ed) { return ed.text.current_doc == 2 ? 1 : 0; }
}  // namespace

void remember_file(Editor& ed, const std::string& path) {
    ed.files.identity[slot(ed)] = observe_file(ed.platform.files(), path);
}

void forget_file(Editor& ed) { ed.files.identity[slot(ed)] = FileIdentity{}; }

const FileIdentity& remembered_file(const Editor& ed) { return ed.files.identity[slot(ed)]; }

}  // namespace tdx
