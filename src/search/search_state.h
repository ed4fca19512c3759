// Find and Change strings and counters, kept for the whole run.
#pragma once

#include <cstdint>
#include <string>

namespace tdx {

struct SearchState {
    std::string find_string;    // as typed, escapes not decoded; at most 50 characters
    std::string change_string;
    bool search_from_cursor = false;
    std::uint32_t change_count = 0;
};

}  // namespace tdx
