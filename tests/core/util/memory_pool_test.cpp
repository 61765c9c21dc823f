/*
 * Checks a pool that hands out float blocks and keeps released ones for reuse. A request takes a
 * free block only when its size in bytes matches exactly; otherwise the pool grows by a block. The
 * tests tell reuse from growth by comparing pointers and block counts, then read the statistics
 * and leak questions built from the same blocks. Tests that leave blocks in use set up a sandbox
 * first, so that it outlives the pool and records what the pool reports.
 */
#include "core/util/memory_pool.h"
#include "platform/user_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(MemoryPool, ReleasedBlockOfSameSizeComesBackZeroedOnlyWhenAsked)
{
    CMemoryPool pool;
    float* a = pool.Allocate(1000, 4, true);
    ASSERT_NE(a, nullptr);
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(a[i], 0.0f);
    a[5] = 7.0f;
    EXPECT_EQ(pool.Release(a), 0u);
    // Without zeroing, the reused block still shows the 7.0 written by its previous user; this
    // proves that Release leaves the contents alone.
    float* b = pool.Allocate(1000, 4, false);
    EXPECT_EQ(b, a);
    EXPECT_EQ(b[5], 7.0f);
    pool.Release(b);
    float* c = pool.Allocate(1000, 4, true);
    EXPECT_EQ(c, a);
    EXPECT_EQ(c[5], 0.0f);
    pool.Release(c);
}

TEST(MemoryPool, OtherSizeOrBusyBlockMakesANewBlock)
{
    CMemoryPool pool;
    float* big = pool.Allocate(1024, 4, false);
    pool.Release(big);
    float* smaller = pool.Allocate(1000, 4, false);  // 4000 bytes while 4096 are free
    EXPECT_NE(smaller, big);
    float* again = pool.Allocate(1000, 4, false);  // same size, but the first is in use
    EXPECT_NE(again, smaller);
    EXPECT_EQ(pool.GetBlockCount(), 3u);
    // Release returns the block's index in order of creation: big is 0, smaller 1 and again 2. An
    // unknown pointer gives the block count, here 3.
    EXPECT_EQ(pool.Release(again), 2u);
    EXPECT_EQ(pool.Release(smaller), 1u);
    int notFromPool = 0;
    EXPECT_EQ(pool.Release(&notFromPool), 3u);
    EXPECT_EQ(pool.Allocate(0x10000, 0x10000, false), nullptr);  // 2^32 bytes do not fit
}

TEST(MemoryPool, StatisticsAndTheirLogLines)
{
    CTestSandbox box;  // the two blocks still in use are reported when the pool goes
    CMemoryPool pool;
    CMemoryPoolStatistics s;
    pool.GetStatistics(s);
    // An empty pool leaves the minimum at the largest 32-bit value, so the first real block is
    // bound to be smaller.
    EXPECT_EQ(s.smallestBlock, 4294967295u);
    EXPECT_EQ(s.largestBlock, 0u);
    // The lines of an empty pool name no size it does not have.
    EXPECT_EQ(FormatMemoryPoolStatistics(s)[3], "Smallest block is 0 bytes");

    pool.Allocate(8, 1, false);
    pool.Allocate(16, 1, false);
    pool.Release(pool.Allocate(32, 1, false));
    pool.GetStatistics(s);
    EXPECT_EQ(s.freeBlocks, 1u);
    EXPECT_EQ(s.inUseBlocks, 2u);
    EXPECT_EQ(s.largestBlock, 32u);
    EXPECT_EQ(s.smallestBlock, 8u);
    EXPECT_EQ(s.freeTotal, 32u);
    EXPECT_EQ(s.inUseTotal, 24u);
    EXPECT_EQ(FormatMemoryPoolStatistics(s),
              (std::vector<std::string>{"1 free blocks", "2 in use blocks", "Largest block is 32 bytes",
                                        "Smallest block is 8 bytes", "Total size of free blocks is 32 bytes",
                                        "Total size of in use blocks is 24 bytes"}));
}

TEST(MemoryPool, LeakBoxesStopWhenTheUserAnswersNo)
{
    CTestSandbox box;
    {
        CMemoryPool pool;
        pool.Allocate(8, 1, false);
        pool.Release(pool.Allocate(12, 1, false));
        pool.Allocate(16, 1, false);
        pool.Allocate(24, 1, false);
        // Blocks of 8, 16 and 24 bytes are still in use, and the released 12-byte block raises no
        // question. Yes to the first goes on to 16, and No there ends the asking before 24.
        box.recorder.QueueAnswer(MessageAnswer::Yes);
        box.recorder.QueueAnswer(MessageAnswer::No);
        AskUntilNo(pool.GetLeakQuestions());
    }
    EXPECT_EQ(box.recorder.BoxTexts(),
              (std::vector<std::string>{
                  "Memory pool memory leak, block size = 8 bytes.\n\nDescribe other memory leaks, if any?",
                  "Memory pool memory leak, block size = 16 bytes.\n\nDescribe other memory leaks, if any?"}));
}
