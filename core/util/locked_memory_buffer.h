#pragma once
// A zeroed temporary buffer that lives as long as the object. Small buffers (below 4096 bytes)
// are told apart from large ones, as callers of the original memory calls expect.

#include <cstddef>

class CLockedMemoryBuffer {
public:
    explicit CLockedMemoryBuffer(size_t bytes);
    ~CLockedMemoryBuffer();
    CLockedMemoryBuffer(const CLockedMemoryBuffer&) = delete;
    CLockedMemoryBuffer& operator=(const CLockedMemoryBuffer&) = delete;

    // Null when nothing could be allocated.
    void* GetData() const { return m_data; }
    size_t GetSize() const { return m_data ? m_size : 0; }
    bool IsFromLocalMemory() const { return m_fromLocalMemory; }

private:
    void* m_data = nullptr;
    size_t m_size = 0;
    bool m_fromLocalMemory = false;
};
