#pragma once

#include <cstddef>

/**
 * Lets the next `bytes` of heap growth be backed by huge pages where the kernel offers them on request. A
 * large table of small texts otherwise pays one page fault per 4 KB the first time it is filled, which on
 * some machines costs more than reading and parsing the file. Does nothing where it cannot be done; once per
 * process is enough.
 */
void adviseHugePagesForHeap(std::size_t bytes);

/**
 * Asks that the pages of a block of memory of its own (aligned to 2 MB, a multiple of 2 MB long) be huge pages
 * where the kernel offers them on request, so that filling it costs a fault per 2 MB rather than per 4 KB. A hint
 * only; does nothing where it cannot be done.
 */
void adviseHugePages(void* block, std::size_t bytes);

/**
 * Has the kernel give the pages of [block, block + bytes) their memory in a thread of its own while the caller goes
 * on to fill them, so that a large first fill finds them mostly there instead of waiting at each page for it to be
 * zeroed. Contents are never touched; pages already there stay as they are. A hint only; does nothing where it
 * cannot be done.
 */
void populatePagesInBackground(const void* block, std::size_t bytes);

/** Where the heap's next blocks come from when it has no freed memory to give: its top, or nothing where unknown. */
struct HeapTop {
    void* start = nullptr;
    std::size_t bytes = 0;
};
HeapTop heapTop();
