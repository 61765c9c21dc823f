/*
 * Obtains zeroed memory and frees it with the object.
 */
#include "core/util/locked_memory_buffer.h"

#include <cstdlib>

CLockedMemoryBuffer::CLockedMemoryBuffer(size_t bytes) : m_size(bytes), m_fromLocalMemory(bytes < 4096)
{
    // Zero bytes still take one, so null means failure.
    m_data = std::calloc(bytes ? bytes : 1, 1);
}

CLockedMemoryBuffer::~CLockedMemoryBuffer() { std::free(m_data); }
