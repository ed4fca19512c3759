// State of the help viewer: where the help file lies in the arena and what the
// viewer shows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "editor/text_arena.h"
#include "ui/list_control.h"

namespace tdx {

struct HelpState {
    // The loaded TANDRIX.HLP in the support region of the arena; NULL_POS when
    // none was loaded.
    TextPos image_pos = NULL_POS;
    std::uint64_t image_size = 0;
    // The file was skipped for lack of room.
    bool memory_refused = false;

    // The topic shown: its text's bounds and the page (byte positions in the file).
    std::size_t topic_start = 0;
    std::size_t topic_end = 0;
    std::size_t page_top = 0;
    std::size_t page_end = 0;
    std::size_t first_page_end = 0;
    bool first_page_known = false;

    // The index list: 13 rows.
    ListScroller index;
};

}  // namespace tdx
