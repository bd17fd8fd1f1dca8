#include "platform/HeapPages.h"

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#if defined(__GLIBC__) && defined(__linux__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

void adviseHugePagesForHeap(std::size_t bytes)
{
#if defined(__GLIBC__) && defined(__linux__) && defined(MADV_HUGEPAGE)
    static bool done = false;
    if (done || bytes == 0)
        return;
    done = true;
    const std::uintptr_t pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto breakNow = [] { return reinterpret_cast<std::uintptr_t>(sbrk(0)); };
    // The heap grows by the whole amount at once and keeps it when blocks are freed, so that one advice
    // covers everything the table will fill.
    if (mallopt(M_TOP_PAD, static_cast<int>(bytes)) != 1 || mallopt(M_TRIM_THRESHOLD, static_cast<int>(bytes)) != 1)
        return;
    const std::uintptr_t before = breakNow();
    std::vector<void*> blocks;
    for (int i = 0; i < 64 && breakNow() == before; ++i)
        if (void* block = malloc(32 * 1024))
            blocks.push_back(block);
    for (void* block : blocks)
        free(block);
    const std::uintptr_t after = breakNow();
    const std::uintptr_t start = (before + pageSize - 1) & ~(pageSize - 1);
    if (after > start)
        madvise(reinterpret_cast<void*>(start), after - start, MADV_HUGEPAGE);
#else
    (void)bytes;
#endif
}

void adviseHugePages(void* block, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (block && bytes > 0)
        madvise(block, bytes, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

void populatePagesInBackground(const void* block, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    const std::uintptr_t pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block) & ~(pageSize - 1);
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(block) + bytes;
    if (!block || bytes == 0 || end <= start)
        return;
    try {
        // In pieces, in the order the caller fills them, so that the first pieces are ready soonest.
        std::thread([start, end] {
            constexpr std::uintptr_t kPiece = std::uintptr_t(2) << 20;
            for (std::uintptr_t at = start; at < end; at += kPiece)
                if (madvise(reinterpret_cast<void*>(at), std::min(kPiece, end - at), MADV_POPULATE_WRITE) != 0)
                    return;
        }).detach();
    } catch (...) {
        // No thread to be had: the pages come as they are filled, as without the hint.
    }
#else
    (void)block;
    (void)bytes;
#endif
}

HeapTop heapTop()
{
#if defined(__GLIBC__) && defined(__linux__)
    const struct mallinfo2 info = mallinfo2();
    return {static_cast<char*>(sbrk(0)) - info.keepcost, info.keepcost};
#else
    return {};
#endif
}
