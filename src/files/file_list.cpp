// The file dialog's list store.
#include "files/file_list.h"

#include <algorithm>
#include <cerrno>

#include "files/file_io.h"
#include "files/file_paths.h"
#include "editor/text_arena.h"
#include "platform/code_page.h"
#include "screen/screen_output.h"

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

char32_t fold_ascii(char32_t c) {
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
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
    const std::string_view name = entry.name;
    const NameForm form = name_form(name);
    std::string size_text;
    if (entry.kind == EntryKind::File) size_text = std::to_string(entry.size);
    const int size_cells = static_cast<int>(size_text.size());
    // A file's name leaves one blank before its size.
    const int room = size_text.empty() ? width : (width > size_cells + 1 ? width - size_cells - 1 : 0);
    std::string row;
    int used = name_cells(name, 0, name.size(), form);
    if (used <= room) {
        row = entry.name;
    } else {
        // Whole characters in the room but one cell, then the mark.
        used = 0;
        std::size_t end = 0;
        while (room > 0 && end < name.size()) {
            const std::size_t next = name_char_end(name, end, form);
            const int cells = name_cells(name, end, next, form);
            if (used + cells > room - 1) break;
            used += cells;
            end = next;
        }
        if (room > 0) {
            row = std::string(name.substr(0, end)) + CUT_MARK;
            ++used;
        }
    }
    if (used + size_cells < width) row.append(static_cast<std::size_t>(width - used - size_cells), ' ');
    if (size_cells > width) size_text = size_text.substr(size_text.size() - static_cast<std::size_t>(width));
    row += size_text;  // (a size wider than the list: its last digits)
    return row;
}

char32_t entry_initial(const FileListEntry& entry, int code_page) {
    const std::string_view name = entry.name;
    if (name.empty()) return 0;
    const auto* b = reinterpret_cast<const std::uint8_t*>(name.data());
    if (b[0] < 0x80) return b[0];
    if (name_form(name) == NameForm::Utf8) return utf8_decode(b, utf8_sequence_length(b, name.size()));
    return code_page_to_unicode(b[0], code_page);
}

int find_by_initial(const std::vector<FileListEntry>& entries, std::size_t first, std::size_t count,
                    int current, char32_t ch, int code_page) {
    if (count == 0) return -1;
    const char32_t want = fold_ascii(ch);
    const int n = static_cast<int>(count);
    for (int step = 1; step < n; ++step) {
        const int i = (current + step) % n;
        if (fold_ascii(entry_initial(entries[first + static_cast<std::size_t>(i)], code_page)) == want) return i;
    }
    return -1;
}

}  // namespace tdx
