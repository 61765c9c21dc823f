/*
 * Owns a fixed-size heap array and passes its bytes to the shared array file functions after
 * checking the count.
 */
#include "core/util/double_vector.h"

#include "core/util/array_file_io.h"

#include "core/util/file.h"

#include <new>

CDoubleVector::CDoubleVector(uint32_t n)
{
    // 536870912 doubles of 8 bytes are exactly 4 GiB, so accepted arrays stay below 2^32 bytes.
    if (n >= 536870912u) {
        m_allocationFailed = true;
        return;
    }
    m_values = new (std::nothrow) double[n];
    if (!m_values) {
        m_allocationFailed = true;
        return;
    }
    m_count = n;
}

CDoubleVector::~CDoubleVector() { delete[] m_values; }

bool CDoubleVector::Read(CFile& file, CUserReport& report, uint32_t n)
{
    if (!file.IsOpen()) return false;
    if (n == 0) n = m_count;
    // After a failed allocation the count is 0, so any nonzero request stops here before the null
    // pointer is used.
    if (!CheckArrayCount(n, m_count, true, report)) return false;
    return ReadArrayBytes(file, m_values, uint64_t{n} * sizeof(double), report);
}

bool CDoubleVector::Write(CFile& file, CUserReport& report, uint32_t n) const
{
    if (!file.IsOpen()) return false;
    if (n == 0) n = m_count;
    if (!CheckArrayCount(n, m_count, false, report)) return false;
    return WriteArrayBytes(file, m_values, uint64_t{n} * sizeof(double), report);
}
