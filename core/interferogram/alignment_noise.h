#pragma once
// CAlignmentNoise: the single-beam levels of three regions that the alignment aid shows while
// the instrument is aligned, with the peak of each since the object was made.

#include "core/util/spectral_region.h"

class CSpectrum;

class CAlignmentNoiseRegion : public CSpectralRegion {
public:
    CAlignmentNoiseRegion() = default;
    CAlignmentNoiseRegion(const CSpectralRegion& region, double threshold) : CSpectralRegion(region), m_threshold(threshold) {}
    double GetThreshold() const { return m_threshold; }

private:
    double m_threshold = 0.0;
};

struct CAlignmentNoiseRegionOutput {
    double current = 0.0;
    double peak = 0.0;
};

class CAlignmentNoise {
public:
    static constexpr int kRegionCount = 3;
    // 968-1008, 2480-2520 and 4380-4420 cm-1, each with threshold 0.001.
    CAlignmentNoise();

    // Current = the spectrum's average over each region; peak = the largest current so far.
    bool Update(const CSpectrum& singleBeam);

    const CAlignmentNoiseRegion& GetRegion(int i) const { return m_regions[i]; }
    const CAlignmentNoiseRegionOutput& GetOutput(int i) const { return m_outputs[i]; }

private:
    CAlignmentNoiseRegion m_regions[kRegionCount];
    CAlignmentNoiseRegionOutput m_outputs[kRegionCount];
};
