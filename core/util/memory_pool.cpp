/*
 * Keeps one list of heap blocks under one mutex and lends them out as work buffers. Allocate looks
 * for a free block of the exact byte size before it takes new memory, and Release only clears the
 * block's mark. The list therefore does not shrink while the pool lives, and an index from Release
 * stays valid.
 */
#include "core/util/memory_pool.h"

#include "core/util/string_printf.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Takes no lock, so no other thread may still be using the pool. Buffers not yet released become
// invalid here.
CMemoryPool::~CMemoryPool()
{
    for (auto& block : m_blocks) std::free(block->data);
    m_blocks.clear();
}

std::vector<std::string> CMemoryPool::GetLeakQuestions() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> questions;
    for (const auto& block : m_blocks)
        if (block->inUse)
            questions.push_back(StringPrintf(
                "Memory pool memory leak, block size = %ld bytes.\n\nDescribe other memory leaks, if any?",
                static_cast<long>(block->size)));
    return questions;
}

float* CMemoryPool::Allocate(uint32_t count, uint32_t elementSize, bool zero)
{
    // The product is formed in 64 bits: 65536 x 65536 is 4294967296 and is refused, where a 32-bit
    // product would wrap to 0.
    uint64_t wide = uint64_t{count} * elementSize;
    if (wide > UINT32_MAX) return nullptr;
    const auto bytes = static_cast<uint32_t>(wide);
    std::lock_guard lock(m_mutex);
    for (auto& block : m_blocks) {
        if (block->inUse || block->size != bytes) continue;
        block->inUse = true;
        if (zero) {
            auto* p = static_cast<char*>(block->data);
            // Cleared in steps of at most 32768 bytes: 100000 bytes take three full steps and one
            // of 1696. Without zero, a reused block keeps its old contents.
            for (uint32_t done = 0; done < bytes;) {
                uint32_t step = std::min<uint32_t>(32768, bytes - done);
                std::memset(p + done, 0, step);
                done += step;
            }
        }
        return static_cast<float*>(block->data);
    }
    // A request for 0 bytes still takes one, so that null means failure only; the size is recorded
    // as 0.
    void* data = std::calloc(bytes ? bytes : 1, 1);
    if (!data) return nullptr;
    // Until the descriptor is in the list nothing else holds data, so a failure to store it must
    // free the memory here.
    try {
        auto block = std::make_unique<CMemoryBlockDescriptor>();
        block->inUse = true;
        block->size = bytes;
        block->data = data;
        m_blocks.push_back(std::move(block));
    } catch (const std::bad_alloc&) {
        std::free(data);
        return nullptr;
    }
    return static_cast<float*>(data);
}

uint32_t CMemoryPool::Release(const void* data)
{
    std::lock_guard lock(m_mutex);
    for (size_t i = 0; i < m_blocks.size(); ++i) {
        if (m_blocks[i]->data == data) {
            m_blocks[i]->inUse = false;
            return static_cast<uint32_t>(i);
        }
    }
    return static_cast<uint32_t>(m_blocks.size());
}

void CMemoryPool::GetStatistics(CMemoryPoolStatistics& s) const
{
    std::lock_guard lock(m_mutex);
    s = CMemoryPoolStatistics{};
    for (const auto& block : m_blocks) {
        if (block->inUse) {
            ++s.inUseBlocks;
            s.inUseTotal += block->size;
        } else {
            ++s.freeBlocks;
            s.freeTotal += block->size;
        }
        s.largestBlock = std::max(s.largestBlock, block->size);
        s.smallestBlock = std::min(s.smallestBlock, block->size);
    }
}

uint32_t CMemoryPool::GetBlockCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<uint32_t>(m_blocks.size());
}

std::vector<std::string> FormatMemoryPoolStatistics(const CMemoryPoolStatistics& s)
{
    return {StringPrintf("%ld free blocks", static_cast<long>(s.freeBlocks)),
            StringPrintf("%ld in use blocks", static_cast<long>(s.inUseBlocks)),
            StringPrintf("Largest block is %ld bytes", static_cast<long>(s.largestBlock)),
            // An empty pool has no smallest block: its record's start value is no size.
            StringPrintf("Smallest block is %ld bytes",
                         static_cast<long>(s.freeBlocks + s.inUseBlocks == 0 ? 0 : s.smallestBlock)),
            StringPrintf("Total size of free blocks is %ld bytes", static_cast<long>(s.freeTotal)),
            StringPrintf("Total size of in use blocks is %ld bytes", static_cast<long>(s.inUseTotal))};
}
