// The file dialog's list store: reading a directory into sorted file and
// directory entries, the memory and count limits, how an item is shown, and
// the type-ahead search. The pieces that need no editor are pure functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_io.h"
#include "files/file_state.h"
#include "platform/file_services.h"

namespace tdx {

struct Editor;

// At most this many entries are listed.
constexpr std::size_t MAX_LIST_ENTRIES = 500;
// Each entry counts as one 16-byte record of the free arena, plus one end record.
constexpr std::uint64_t LIST_ENTRY_BYTES = 16;

// The collation of the lists: files, then directories, then drives; inside a
// kind, names compare byte by byte with ASCII letters folded to one case, "["
// as 0xFF and "\" as 0xFE, a name that ends before the other first, then a "."
// before any other byte (so "a" < "a.txt" < "ab"). Exactly equal folds fall
// back to the raw bytes, so the order is total.
bool collates_before(const FileListEntry& a, const FileListEntry& b);

struct ListBuild {
    std::vector<FileListEntry> entries;  // files (sorted), then directories (sorted)
    std::size_t file_count = 0;
    FileError error;                     // none, 0x10B (500 kept), 0x106 (no lists), or the search's failure
};
// Reads `dir` into the store: a directory pass ("." never listed, ".." except
// in the root), then a file pass with `pattern` (everything that is not a
// directory). `room` is the free arena bytes the store may use.
ListBuild read_list_store(FileServices& fs, const std::string& dir, std::string_view pattern,
                          std::uint64_t room);

// The text of a list row `width` cells wide: a file's name and its size with
// the last digit in the last column; a directory's name. A name too long for
// its room is cut after a whole character and ends with CUT_MARK so that names
// stay distinguishable. The row is in the name's form (see put_name_text).
constexpr char CUT_MARK = '~';
std::string list_row_text(const FileListEntry& entry, int width);

// The first character of an entry's name as the list shows it (a UTF-8
// name's first letter, else the code page glyph of its first byte).
char32_t entry_initial(const FileListEntry& entry, int code_page);
// Type-ahead: the index (within the list) of the next item after `current` in
// the list [first, first + count) whose name begins with the character `ch`,
// ASCII case folded (names keep their case here), wrapping round and stopping
// before `current` again (which is not tested); -1 when there is none.
int find_by_initial(const std::vector<FileListEntry>& entries, std::size_t first, std::size_t count,
                    int current, char32_t ch, int code_page);

}  // namespace tdx
