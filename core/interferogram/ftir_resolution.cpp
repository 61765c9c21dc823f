/*
 * Converts between a resolution class, its exact resolution and the laser wavenumber that ties the
 * two together.
 */
#include "core/interferogram/ftir_resolution.h"

#include "platform/user_report.h"

namespace {
// 2^t from the low five bits of t.
double PowerOfClass(int t) { return static_cast<double>(1u << (static_cast<unsigned>(t) & 31u)); }
}

void CFtirResolution::SetExactResolution(double x)
{
    m_exact = x;
    // Rounding up to a power of two absorbs a value just under nominal: 3.86 gives 7, then 8,
    // hence class 3.
    const long k = x > 0 ? static_cast<long>(2.0 * x) : 0;
    long p = 1;
    if (k == 1) p = 2;
    else if (k > 1)
        while (p < k) p *= 2;
    int t = 0;
    while ((1L << t) < p) ++t;
    m_class = t;
}

void CFtirResolution::SetFromLaserWaveNumber(int resolutionClass, double laserWaveNumber)
{
    m_class = resolutionClass;
    m_exact = laserWaveNumber / (32768.0 / PowerOfClass(resolutionClass));
}

bool CFtirResolution::SetRoundedResolution(int resolutionClass, CUserReport& report)
{
    if (m_exact == 0.0) {
        report.Box("Cannot set the resolution of a CFtirResolution object to a rounded resolution when the "
                    "exact resolution of the object is zero.");
        return false;
    }
    // The argument is worked out from the old class and resolution before the call overwrites
    // both.
    SetFromLaserWaveNumber(resolutionClass, GetLaserWaveNumber());
    return true;
}

double CFtirResolution::GetLaserWaveNumber() const { return 32768.0 / PowerOfClass(m_class) * m_exact; }
