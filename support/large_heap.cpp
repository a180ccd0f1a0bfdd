#include "large_heap.h"

#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace tq5 {

void prepare_large_heap()
{
    constexpr std::size_t stretch = std::size_t{64} << 20;
    constexpr std::uintptr_t huge_page = std::uintptr_t{2} << 20;
    // Tables of several megabytes, left to mmap, would each be handed back
    // at their free and faulted in anew; the heap's top goes back to the
    // system only when a whole stretch lies unused there.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(stretch));
    // Volatile, so that the compiler keeps the allocations that grow the heap.
    void* volatile const low = std::malloc(1);
    mallopt(M_TOP_PAD, static_cast<int>(stretch));
    void* volatile const grown = std::malloc(stretch / 4);
    std::free(grown);
    mallopt(M_TOP_PAD, 128 << 10);
    // Only when the heap is the one contiguous break above `low`.
    const auto from = (reinterpret_cast<std::uintptr_t>(low) + huge_page - 1) & ~(huge_page - 1);
    const auto to = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(huge_page - 1);
    if (low != nullptr && to > from && to - from <= 2 * stretch)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    std::free(low);
}

}
