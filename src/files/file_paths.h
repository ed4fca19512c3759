// Path text: joining, splitting and normalising POSIX paths, the form check of
// a typed file name, and the "*" / "?" patterns of the file lists. Pure
// functions over strings; nothing here touches the file system.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tdx {

// The longest name a component may have, and the longest path the system takes
// (its buffer holds one byte more, for the terminating NUL).
constexpr std::size_t MAX_NAME_COMPONENT = 255;
constexpr std::size_t MAX_PATH_LENGTH = 4095;

// `dir` + "/" + `name`; `name` alone when it is absolute or `dir` is empty.
std::string join_path(std::string_view dir, std::string_view name);
// The directory part of a path: "" when it has none, "/" for a name in the root.
std::string dir_part(std::string_view path);
// The last component of a path.
std::string base_name(std::string_view path);
// `path` made absolute against `cwd` and cleaned lexically: no "." components,
// ".." takes away the component before it (never above the root), no doubled
// or trailing "/".
std::string normalize_path(std::string_view cwd, std::string_view path);

// The form of a typed file name: 0 when it may name a file; 0x105 for an empty
// name, a byte below 0x20, a component longer than 255 bytes or a path longer
// than the system allows; 15 ("Invalid disk drive.") for a drive letter and
// colon at the start, since this host has no drives.
std::uint16_t check_name_form(std::string_view name);
// A drive letter and colon at the start of a name.
bool has_drive_prefix(std::string_view name);

// Whether a name holds a "*" or "?".
bool is_pattern(std::string_view name);
// DOS-style match: "*" any run, "?" any one byte, letters compared without
// regard to ASCII case; "*.*" matches every name, with or without a dot.
bool matches_pattern(std::string_view pattern, std::string_view name);

}  // namespace tdx
