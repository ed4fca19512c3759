// The file dialog's list store.
#include "files/file_list.h"

#include <algorithm>
#include <cerrno>

#include "files/file_io.h"
#include "files/file_paths.h"

namespace tdx {

namespace {

constexpr std::uint16_t MSG_NO_MEMORY_FOR_LIST = 0x106;
constexpr std::uint16_t MSG_LIST_LIMIT = 0x10B;

unsigned char fold(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Rank of a name position: the end of the name first, then ".", then every
// other byte in its collation value.
int rank(std::string_view name, std::size_t i, bool folded) {
    if (i >= name.size()) return 0;
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == '.') return 1;
    if (folded) c = fold(c);
    if (c == '[') return 2 + 0xFF;
    if (c == '\\') return 2 + 0xFE;
    return 2 + c;
}

int compare_names(std::string_view a, std::string_view b, bool folded) {
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int ra = rank(a, i, folded), rb = rank(b, i, folded);
        if (ra != rb) return ra < rb ? -1 : 1;
    }
    return 0;
}

// Inserts keeping the order; equal entries keep their arrival order.
void insert_sorted(std::vector<FileListEntry>& v, FileListEntry e) {
    const auto at = std::upper_bound(v.begin(), v.end(), e, collates_before);
    v.insert(at, std::move(e));
}

char lower_ascii(char c) {
    return static_cast<char>(fold(static_cast<unsigned char>(c)));
}

}  // namespace

bool collates_before(const FileListEntry& a, const FileListEntry& b) {
    if (a.kind != b.kind) return a.kind < b.kind;
    if (int c = compare_names(a.name, b.name, true)) return c < 0;
    return compare_names(a.name, b.name, false) < 0;
}

ListBuild read_list_store(FileServices& fs, const std::string& dir, std::string_view pattern,
                          std::uint64_t room) {
    ListBuild out;
    std::vector<DirEntry> found;
    if (int err = fs.list_dir(dir, found)) {
        // A failed search is reported by the caller with the system's message.
        out.error = FileError::of_errno(err, false);
        out.error.missing_dir = err == ENOENT;
        return out;
    }
    std::vector<FileListEntry> files, dirs;
    std::size_t inserted = 0;
    bool full = false;
    const bool in_root = dir == "/";
    auto take = [&](FileListEntry e) {
        if (inserted == MAX_LIST_ENTRIES) {
            full = true;
            return false;
        }
        // One record per entry and one end record must fit below the clipboard.
        if ((inserted + 2) * LIST_ENTRY_BYTES > room) {
            out.error = FileError::of_value(MSG_NO_MEMORY_FOR_LIST);
            return false;
        }
        insert_sorted(e.kind == EntryKind::File ? files : dirs, std::move(e));
        ++inserted;
        return true;
    };
    // Directory pass: every directory, whatever else it is (a link to one too).
    for (const DirEntry& d : found) {
        if (d.info.type != FileType::Directory || d.name == "." || (d.name == ".." && in_root)) continue;
        if (!take(FileListEntry{EntryKind::Directory, d.name, 0})) break;
    }
    // File pass: everything else that matches the pattern.
    if (!full && !out.error.failed()) {
        for (const DirEntry& d : found) {
            if (d.info.type == FileType::Directory || !matches_pattern(pattern, d.name)) continue;
            const std::uint64_t size = d.info.type == FileType::Regular ? d.info.size : 0;
            if (!take(FileListEntry{EntryKind::File, d.name, size})) break;
        }
    }
    if (out.error.failed()) return out;  // no memory: no lists at all
    if (full) out.error = FileError::of_value(MSG_LIST_LIMIT);
    out.file_count = files.size();
    out.entries = std::move(files);
    out.entries.insert(out.entries.end(), std::make_move_iterator(dirs.begin()),
                       std::make_move_iterator(dirs.end()));
    return out;
}

std::string list_row_text(const FileListEntry& entry, int width) {
    if (width <= 0) return {};
    const std::size_t w = static_cast<std::size_t>(width);
    std::string size_text;
    if (entry.kind == EntryKind::File) size_text = std::to_string(entry.size);
    // A file's name leaves one blank before its size.
    const std::size_t room = size_text.empty() ? w : (w > size_text.size() + 1 ? w - size_text.size() - 1 : 0);
    std::string name = entry.name;
    if (name.size() > room) name = room ? name.substr(0, room - 1) + CUT_MARK : std::string();
    std::string row = name;
    const std::size_t used = name.size() + size_text.size();
    row.append(used < w ? w - used : 0, ' ');
    row += size_text;
    if (row.size() > w) row = row.substr(row.size() - w);  // a size wider than the list: its last digits
    return row;
}

char entry_initial(const FileListEntry& entry) {
    return entry.name.empty() ? '\0' : entry.name[0];
}

int find_by_initial(const std::vector<FileListEntry>& entries, std::size_t first, std::size_t count,
                    int current, char ch) {
    if (count == 0) return -1;
    const char want = lower_ascii(ch);
    const int n = static_cast<int>(count);
    for (int step = 1; step < n; ++step) {
        const int i = (current + step) % n;
        if (lower_ascii(entry_initial(entries[first + static_cast<std::size_t>(i)])) == want) return i;
    }
    return -1;
}

}  // namespace tdx
