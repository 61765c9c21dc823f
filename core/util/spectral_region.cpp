/*
 * Checks, compares and streams a region's two bounds; each setter tests its own bound without
 * comparing it to the other.
 */
#include "core/util/spectral_region.h"

#include "core/util/string_printf.h"

bool CSpectralRegion::SetStart(float x)
{
    // The negated test also rejects NaN, for which both comparisons are false.
    if (!(x >= 0.0f && x <= 9998.99f)) return false;
    m_start = x;
    return true;
}

bool CSpectralRegion::SetEnd(float x)
{
    if (!(x >= 0.0f && x <= 9999.0f)) return false;
    m_end = x;
    return true;
}

bool CSpectralRegion::Overlaps(const CSpectralRegion& other, bool inclusive) const
{
    // 10-20 and 20-30 overlap only when inclusive.
    if (inclusive) return other.m_start <= m_end && other.m_end >= m_start;
    return other.m_start < m_end && other.m_end > m_start;
}

bool CSpectralRegion::WriteText(std::ostream& out) const
{
    if (!out) return false;
    out << StringPrintf("%5.2f %5.2f\n", m_start, m_end);
    return static_cast<bool>(out);
}

bool CSpectralRegion::ReadText(std::istream& in)
{
    try {
        float start = 0.0f, end = 0.0f;
        in >> start >> end;
        // At the end of the stream good() is false, so a character must follow the second number;
        // on failure the old bounds stay.
        if (!in.good()) return false;
        m_start = start;
        m_end = end;
        return true;
    } catch (...) {
        return false;
    }
}
