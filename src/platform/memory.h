// Reserved memory for the text arena: address space that costs nothing until
// it is touched, and pages that can be given back.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tdx {

// Reserves `size` bytes of zero-filled, untouched memory; nullptr on failure.
std::uint8_t* reserve_memory(std::uint64_t size);
void free_memory(std::uint8_t* base, std::uint64_t size);
// Gives the pages of [first, first + size) back to the system; they read as zero again.
void release_pages(std::uint8_t* first, std::uint64_t size);
std::uint64_t memory_page_size();
// Moves the pages of [from, from + size) to `to` (page-aligned, the two ranges
// apart) without copying them; the old range stays reserved and reads as zero.
// False where the system cannot (nothing has moved then).
bool move_pages(std::uint8_t* from, std::uint64_t size, std::uint8_t* to);

}  // namespace tdx
