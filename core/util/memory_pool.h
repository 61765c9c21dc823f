#pragma once
// The pool of large zeroed work buffers (FFT, phase correction, alignment) that are taken and
// given back for every frame. Blocks are matched by exact size and never returned to the
// system before the pool goes; a block released and asked for again at the same size is the
// same memory.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct CMemoryBlockDescriptor {
    bool inUse = false;
    uint32_t size = 0;  // bytes
    void* data = nullptr;
};

struct CMemoryPoolStatistics {
    uint32_t freeBlocks = 0;
    uint32_t inUseBlocks = 0;
    uint32_t largestBlock = 0;
    uint32_t smallestBlock = 4294967295u;  // stays so for an empty pool
    uint32_t freeTotal = 0;
    uint32_t inUseTotal = 0;
};

class CMemoryPool {
public:
    CMemoryPool() = default;
    // Frees every block, those still in use too.
    ~CMemoryPool();
    CMemoryPool(const CMemoryPool&) = delete;
    CMemoryPool& operator=(const CMemoryPool&) = delete;

    // A block of count x elementSize bytes, marked in use: the first free one of exactly that
    // size (zeroed only when zero is set), or a new zeroed one. Null when memory runs out or
    // the size does not fit in 32 bits.
    float* Allocate(uint32_t count, uint32_t elementSize, bool zero);
    // Marks the block free and returns its index; the number of blocks when none matches.
    uint32_t Release(const void* data);
    void GetStatistics(CMemoryPoolStatistics& statistics) const;
    uint32_t GetBlockCount() const;
    // One Yes/No question per block still in use, for its owner to ask before it destroys the
    // pool (AskUntilNo, platform/user_report.h).
    std::vector<std::string> GetLeakQuestions() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<CMemoryBlockDescriptor>> m_blocks;
};

// The six lines the main frame writes to the status log when it closes.
std::vector<std::string> FormatMemoryPoolStatistics(const CMemoryPoolStatistics& statistics);

// The pool a piece of work draws its buffers from: the one it was given (the program makes one
// in app/main and hands it down), else a plain pool of its own. Copies draw from the same one.
class CWorkPool {
public:
    // Tests, benchmarks, fuzz targets and tools make engines with no program to choose a pool:
    // given none, the work keeps its buffers in a pool of its own, shared with nothing else.
    explicit CWorkPool(CMemoryPool* given = nullptr)
        : m_own(given ? nullptr : std::make_shared<CMemoryPool>()), m_pool(given ? given : m_own.get()), m_given(given)
    {
    }

    CMemoryPool& operator*() const { return *m_pool; }
    CMemoryPool* operator->() const { return m_pool; }
    CMemoryPool* Get() const { return m_pool; }
    // The pool it was given; null when it uses its own.
    CMemoryPool* Given() const { return m_given; }

private:
    std::shared_ptr<CMemoryPool> m_own;
    CMemoryPool* m_pool;
    CMemoryPool* m_given;
};
