#include "platform/HeapPages.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <cstring>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// How many of the block's pages have memory of their own.
size_t pagesPresent(void* block, size_t bytes)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> present((bytes + page - 1) / page);
    if (mincore(block, bytes, present.data()) != 0)
        return 0;
    size_t count = 0;
    for (const unsigned char p : present)
        count += p & 1;
    return count;
}

} // namespace

TEST(HeapPages, BackgroundPopulationGivesEveryPageItsMemoryAndKeepsWhatTheBlockHolds)
{
    constexpr size_t kBytes = size_t(24) << 20;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* mapped = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* block = static_cast<unsigned char*>(mapped);
    // Written before and while the pages are populated: the writes stay.
    std::memset(block, 0x5a, page);
    ASSERT_LT(pagesPresent(block, kBytes), kBytes / page);
    // From the middle of a page, as a block that malloc gave would start.
    populatePagesInBackground(block + 100, kBytes - 100);
    std::memset(block + kBytes / 2, 0xa5, page);
    QElapsedTimer waited;
    waited.start();
    while (pagesPresent(block, kBytes) < kBytes / page && waited.elapsed() < 20000)
        QThread::msleep(5);
    EXPECT_EQ(pagesPresent(block, kBytes), kBytes / page);
    for (size_t i = 0; i < kBytes; ++i) {
        const unsigned char want = i < page ? 0x5a : (i >= kBytes / 2 && i < kBytes / 2 + page) ? 0xa5 : 0;
        if (block[i] != want) {
            ADD_FAILURE() << "byte " << i << " is " << int(block[i]) << ", not " << int(want);
            break;
        }
    }
    munmap(mapped, kBytes);
}
