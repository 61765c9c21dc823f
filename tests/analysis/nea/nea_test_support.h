#pragma once
// Spectra for the NEA noise tests: single beams and absorbances on an even axis, filled from a
// function of the wavenumber.

#include "core/interferogram/single_beam.h"
#include "core/spectra/absorbance.h"
#include "core/util/double_vector.h"

#include <functional>

template <typename T>
T SpectrumOn(int kind, double first, double resolution, int n, const std::function<double(double)>& value)
{
    T s;
    s.GetSourceParameters().Axis().SetFrequencyAxis(resolution, n, first, kind);
    s.GetSourceParameters().Acquisition().SetDataKind(kind);
    s.AllocateData(n);
    for (int i = 0; i < n; ++i)
        (*s.GetData())[static_cast<uint32_t>(i)] = value(s.GetSourceParameters().Axis().IndexToFrequency(static_cast<unsigned>(i)));
    s.SetComputed(1);
    return s;
}

// 500 .. 5000 cm-1, 0.5 cm-1 apart.
inline CSingleBeam SingleBeam(const std::function<double(double)>& value, int scans = 32)
{
    CSingleBeam s = SpectrumOn<CSingleBeam>(2, 500.0, 1.0, 9001, value);
    s.GetScanHeader().SetScansCoAdded(static_cast<uint16_t>(scans));
    return s;
}

inline CAbsorbance Absorbance(const std::function<double(double)>& value, double first = 500.0, int n = 9001)
{
    return SpectrumOn<CAbsorbance>(3, first, 1.0, n, value);
}
