// Path text and file-name patterns.
#include "files/file_paths.h"

#include <vector>

namespace tdx {

namespace {

char lower_ascii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string join_path(std::string_view dir, std::string_view name) {
    if (dir.empty() || (!name.empty() && name[0] == '/')) return std::string(name);
    std::string out(dir);
    // `dir` is not empty here, so back() has a byte to read; the test keeps "/" and "a" from
    // giving "//a".
    if (out.back() != '/') out += '/';
    out += name;
    return out;
}

std::string dir_part(std::string_view path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string_view::npos) return {};
    // Cutting at this slash would leave "", the answer for a path with no directory.
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

std::string base_name(std::string_view path) {
    const auto slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string normalize_path(std::string_view cwd, std::string_view path) {
    std::string full = (!path.empty() && path[0] == '/') ? std::string(path) : join_path(cwd, path);
    std::vector<std::string_view> parts;
    // The parts are views into `full`, which must stay unchanged until `out` is built. With cwd
    // "/a/b" and path "../c/", ".." drops b and c follows a: "/a/c".
    std::string_view rest = full;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string out;
    for (std::string_view part : parts) {
        out += '/';
        out += part;
    }
    return out.empty() ? std::string("/") : out;
}

bool has_drive_prefix(std::string_view name) {
    if (name.size() < 2 || name[1] != ':') return false;
    const char c = lower_ascii(name[0]);
    return c >= 'a' && c <= 'z';
}

std::uint16_t check_name_form(std::string_view name) {
    constexpr std::uint16_t ILLEGAL = 0x105;
    constexpr std::uint16_t INVALID_DRIVE = 15;
    if (name.empty()) return ILLEGAL;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20) return ILLEGAL;
    // Tested before the lengths, so an overlong name starting with "c:" gives 15; a control byte
    // anywhere has already given 0x105.
    if (has_drive_prefix(name)) return INVALID_DRIVE;
    if (name.size() > MAX_PATH_LENGTH) return ILLEGAL;
    std::size_t run = 0;
    for (char c : name) {
        // Bytes since the last "/": the 256th in a row fails.
        run = c == '/' ? 0 : run + 1;
        if (run > MAX_NAME_COMPONENT) return ILLEGAL;
    }
    return 0;
}

bool is_pattern(std::string_view name) {
    return name.find_first_of("*?") != std::string_view::npos;
}

bool matches_pattern(std::string_view pattern, std::string_view name) {
    // The loop below would insist on a dot, so "*.*" would miss "Makefile".
    if (pattern == "*.*") return true;
    // Iterative wildcard match with one backtrack point for the last "*".
    std::size_t p = 0, n = 0;
    std::size_t star = std::string_view::npos, star_n = 0;
    while (n < name.size()) {
        // Tested before the literal comparison, or a "*" in the name would use up the wildcard as
        // an ordinary byte.
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_n = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || lower_ascii(pattern[p]) == lower_ascii(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            // The last "*" takes one more byte and the rest is retried: "*ab" on "aab" fails at
            // the second a, restarts there and matches.
            p = star + 1;
            n = ++star_n;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The name is used up, so whatever pattern is left fails: "a?" does not match "a".
    return p == pattern.size();
}

}  // namespace tdx
