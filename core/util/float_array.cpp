#include "core/util/float_array.h"

#include "core/util/array_file_io.h"
#include "core/util/file.h"

#include <cmath>
#include <cstdlib>
#include <new>

CFloatArray::CFloatArray(uint32_t n, bool useGlobalMemory) : m_count(n), m_globalMemory(useGlobalMemory)
{
    m_data = useGlobalMemory ? static_cast<float*>(std::calloc(n ? n : 1, sizeof(float)))
                             : static_cast<float*>(std::malloc(n ? size_t{n} * sizeof(float) : 1));
    m_valid = m_data != nullptr;
    if (!m_valid) m_count = 0;
}

CFloatArray::~CFloatArray() { std::free(m_data); }

template <class Better>
uint32_t CFloatArray::Search(uint32_t start, uint32_t end, Better better) const
{
    if (m_count == 0) return start;
    if (end == 0 || end >= m_count) end = m_count - 1;
    if (end < start) return start;
    uint32_t best = start;
    for (uint32_t i = start + 1; i <= end; ++i)
        if (better(m_data[i], m_data[best])) best = i;
    return best;
}

uint32_t CFloatArray::IndexOfMax(uint32_t start, uint32_t end) const
{
    return Search(start, end, [](float a, float b) { return a > b; });
}

uint32_t CFloatArray::IndexOfMin(uint32_t start, uint32_t end) const
{
    return Search(start, end, [](float a, float b) { return a < b; });
}

uint32_t CFloatArray::IndexOfMaxAbs(uint32_t start, uint32_t end) const
{
    // Every frame read looks for its peak: the largest magnitude in one sweep the compiler can
    // vectorise, then its first place, which is what a search keeping the first strictly larger
    // value finds. A value that is not a number never wins, and at the start it is never beaten.
    if (m_count == 0) return start;
    if (end == 0 || end >= m_count) end = m_count - 1;
    if (end < start) return start;
    float peak = std::fabs(m_data[start]);
    if (std::isnan(peak)) return start;
    for (uint32_t i = start + 1; i <= end; ++i) {
        const float a = std::fabs(m_data[i]);
        peak = a > peak ? a : peak;
    }
    for (uint32_t i = start; i <= end; ++i)
        if (std::fabs(m_data[i]) == peak) return i;
    return start;
}

bool CFloatArray::Read(CFile& file, CUserReport& report, uint32_t n)
{
    if (!file.IsOpen()) return false;
    if (n == 0) n = m_count;
    if (!CheckArrayCount(n, m_count, true, report)) return false;
    return ReadArrayBytes(file, m_data, uint64_t{n} * sizeof(float), report);
}

bool CFloatArray::Write(CFile& file, CUserReport& report, uint32_t n) const
{
    if (!file.IsOpen()) return false;
    if (n == 0) n = m_count;
    if (!CheckArrayCount(n, m_count, false, report)) return false;
    return WriteArrayBytes(file, m_data, uint64_t{n} * sizeof(float), report);
}
