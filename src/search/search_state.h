// Find and Change strings and counters, kept for the whole run.
#pragma once

#include <cstdint>
#include <string>

namespace tdx {

enum class SearchMode : std::uint8_t { Find = 0, Change = 1 };

struct SearchState {
    // The strings as typed (escapes not decoded), at most 50 characters each.
    // While a command runs they hold the decoded strings and the typed forms
    // wait in typed_find / typed_change (decode_search_strings).
    std::string find_string;
    std::string change_string;
    std::string typed_find;
    std::string typed_change;
    bool decoded = false;            // the buffers hold the decoded forms
    // The strings were typed for a UTF-8 document (their letters are UTF-8),
    // else in the code page. A search converts them to the document's own.
    bool strings_utf8 = false;
    SearchMode search_mode = SearchMode::Find;
    // The next search tests the cursor position itself first (else it starts
    // one byte after the cursor); every search clears it.
    bool search_from_cursor = false;
    // Replacements made by the current Change; counted in 32 bits so that a
    // long Change All reports its true total.
    std::uint32_t change_count = 0;
    std::string adapted_change;      // the change string in the case of one match
};

}  // namespace tdx
