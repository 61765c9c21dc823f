/*
 * Averages a single-beam spectrum over three fixed wavenumber regions on each update and keeps the
 * latest level and the highest so far for each.
 */
#include "core/interferogram/alignment_noise.h"

#include "core/spectra/spectrum.h"

#include <algorithm>

CAlignmentNoise::CAlignmentNoise()
{
    m_regions[0] = CAlignmentNoiseRegion(CSpectralRegion(968.0f, 1008.0f), 0.001);
    m_regions[1] = CAlignmentNoiseRegion(CSpectralRegion(2480.0f, 2520.0f), 0.001);
    m_regions[2] = CAlignmentNoiseRegion(CSpectralRegion(4380.0f, 4420.0f), 0.001);
}

bool CAlignmentNoise::Update(const CSpectrum& singleBeam)
{
    for (int i = 0; i < kRegionCount; ++i) {
        m_outputs[i].current = singleBeam.GetAverage(m_regions[i].GetStart(), m_regions[i].GetEnd());
        // The peak starts at 0, so negative averages never appear in it.
        m_outputs[i].peak = std::max(m_outputs[i].peak, m_outputs[i].current);
    }
    return true;
}
