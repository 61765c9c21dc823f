/*
 * Computes the end points of an evenly spaced axis and converts between wavenumbers and grid
 * indices. Both setters fill the same fields, and the conversions and the range read them, so an
 * axis has to be set before it is used. The end of the axis can lie beyond the stored point count,
 * because it may follow a power-of-two size instead.
 */
#include "core/spectra/wavenumber_axis.h"

#include "core/spectra/data_kind.h"
#include "core/util/frequency_range.h"

#include <cmath>
#include <cstdint>

namespace {
// Gives 1 for 0 and 1, and 8 for 5.
uint64_t AxisPowerOfTwoAtLeast(uint64_t n)
{
    uint64_t p = 1;
    while (p < n) p <<= 1;
    return p;
}
} // namespace

void CWavenumberAxis::SetFrequencyAxis(double resolution, int n, double first, int kind)
{
    m_resolution = resolution;
    m_pointCount = n;
    m_first = first;
    uint64_t m = n < 1 ? 1 : static_cast<uint64_t>(n);
    // With resolution 4, first 0 and n 6, an interferogram has M = 8 and ends at 14; other kinds
    // end at 10.
    if (kind == kKindInterferogram) m = n <= 1 ? 2 : AxisPowerOfTwoAtLeast(m);
    m_last = first + resolution / 2.0 * static_cast<double>(m - 1);
    m_maximumWavenumber = m_last;
}

void CWavenumberAxis::SetResolution(double resolution)
{
    m_resolution = resolution;
    if (!(resolution > 0.0)) return;
    m_first = 0.0;
    m_pointCount = PointsFromResolution(resolution);
    // The point count may be the cap 28671, which is no power of two: resolution 0.5 then gives M
    // = 32768 and a last wavenumber of 8191.75.
    const uint64_t m = AxisPowerOfTwoAtLeast(static_cast<uint64_t>(m_pointCount));
    m_last = resolution / 2.0 * static_cast<double>(m - 1);
    m_maximumWavenumber = m_last;
}

unsigned CWavenumberAxis::FrequencyToIndex(double x) const
{
    const double spacing = m_resolution / 2.0;
    if (!(spacing > 0.0) || !std::isfinite(spacing) || !std::isfinite(x)) return static_cast<unsigned>(-1);
    if (x < m_first || x > m_last) return static_cast<unsigned>(-1);
    const double index = (x - m_first) / spacing + 0.5;
    // Converting a larger double to unsigned would be undefined.
    if (!(index < 4294967295.0)) return static_cast<unsigned>(-1);
    return static_cast<unsigned>(index);
}

double CWavenumberAxis::IndexToFrequency(unsigned i) const
{
    return m_first + static_cast<double>(i) * m_resolution / 2.0;
}

int CWavenumberAxis::PointsFromResolution(double resolution)
{
    if (!(resolution > 0.0)) return 28671;
    const double q = 16384.0 / resolution;
    if (q > 28671.0) return 28671;
    const double whole = std::floor(q);
    if (whole <= 1.0) return 1;
    // Rounds down to a power of two: resolution 3 gives 5461, then 4096.
    int p = 1;
    while (static_cast<double>(p) * 2.0 <= whole) p *= 2;
    return p;
}

int CWavenumberAxis::FftSizeFromResolution(double resolution)
{
    return static_cast<int>(AxisPowerOfTwoAtLeast(static_cast<uint64_t>(PointsFromResolution(resolution))));
}

CFrequencyRange CWavenumberAxis::GetFrequencyRange() const
{
    return CFrequencyRange(m_first, m_last);
}
