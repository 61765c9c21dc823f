/*
 * Compares wavenumber ranges by their bounds.
 */
#include "core/util/frequency_range.h"

#include <cmath>

bool CFrequencyRange::Overlaps(const CFrequencyRange& other, bool inclusive) const
{
    // 400-1000 and 1000-4000 share one point: they overlap only when inclusive.
    if (inclusive) return other.m_start <= m_end && other.m_end >= m_start;
    return other.m_start < m_end && other.m_end > m_start;
}

bool CFrequencyRange::DiffersFromFullRange(const CFrequencyRange& full) const
{
    // A shift of exactly 10.0 does not count.
    return std::fabs(m_start - full.m_start) > 10.0 || std::fabs(m_end - full.m_end) > 10.0;
}
