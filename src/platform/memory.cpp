// Reserved memory over an anonymous private mapping (MAP_NORESERVE): pages the
// text never reaches are never backed.
#include "platform/memory.h"

#include <sys/mman.h>
#include <unistd.h>

namespace tdx {

std::uint8_t* reserve_memory(std::uint64_t size) {
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
    // Large pages where the system offers them: a large text is read, moved and
    // given back with far fewer page faults. Advice only; refusal changes nothing.
    ::madvise(p, size, MADV_HUGEPAGE);
#endif
    return static_cast<std::uint8_t*>(p);
}

void free_memory(std::uint8_t* base, std::uint64_t size) {
    if (base) ::munmap(base, size);
}

void release_pages(std::uint8_t* first, std::uint64_t size) {
    if (first && size) ::madvise(first, size, MADV_DONTNEED);
}

bool move_pages(std::uint8_t* from, std::uint64_t size, std::uint8_t* to) {
#ifdef MREMAP_DONTUNMAP
    void* p = ::mremap(from, size, size, MREMAP_MAYMOVE | MREMAP_FIXED | MREMAP_DONTUNMAP, to);
    return p != MAP_FAILED;
#else
    (void)from, (void)size, (void)to;
    return false;
#endif
}

std::uint64_t memory_page_size() {
    const long page = ::sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<std::uint64_t>(page) : 4096;
}

}  // namespace tdx
