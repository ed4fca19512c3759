// What the file behind a document was when it was loaded or last saved, so
// that a save can tell when another program changed, deleted or replaced it
// meanwhile (a symbolic link put in its place is never followed blindly).
#pragma once

#include <cstdint>
#include <string>

#include "platform/file_services.h"

namespace tdx {

struct Editor;

struct FileIdentity {
    std::string path;            // the name it was seen under; empty: nothing known
    bool existed = false;        // a regular file stood there
    bool was_link = false;       // the name was a symbolic link ...
    std::string link_end;        // ... ending at this file
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t mtime_ns = 0;
    std::uint32_t mode = 0;      // permission bits
};

// How the file at a document's name differs from what was remembered.
enum class DiskChange : std::uint8_t { None, Changed, Deleted, BecameLink };

// The file at `path` as it is now.
FileIdentity observe_file(FileServices& fs, const std::string& path);
DiskChange compare_identity(const FileIdentity& then, const FileIdentity& now);

// The current document's record: taken after a load or a save, dropped by New.
void remember_file(Editor& ed, const std::string& path);
void forget_file(Editor& ed);
const FileIdentity& remembered_file(const Editor& ed);

}  // namespace tdx
