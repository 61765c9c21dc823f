#pragma once
// A known open-path scene and what the FTIR makes of it: a smooth source curve over the
// instrument's range, water lines and gas bands (Beer-Lambert), the double-sided
// interferogram with its centre burst, and integer raw scans with noise, DC offset, burst
// position and sign, clipping and beam block.
//
// Axis: one interferogram sample per laser fringe, so a P-point transform has bins of
// laser / P cm-1 up to laser / 2; with P = 2M for the M single-beam points this is the
// station's own axis (M = 16384 at class 1: 0.482 cm-1 per point, resolution 0.964 cm-1).

#include "core/util/memory_pool.h"
#include "simulators/scene/band_model.h"

#include <cstdint>
#include <vector>

struct CSceneGas {
    CRigidRotorBand band;
    double amount = 0;  // concentration x path in the band strength's units
};

struct CSceneSettings {
    double laserWaveNumber = 15798.0;
    int pointCount = 16384;           // N, points of a frame's interferogram
    double sourceTemperature = 1200;  // K, of the blackbody-like source
    double rangeLow = 600;            // cm-1, where the detector's response rolls off
    double rangeHigh = 4400;
    double edgeWidth = 150;           // cm-1, width of the roll-off
    double waterAmount = 0;           // scales the water lines (0: none)
    double waterLineStrength = 0.05;  // cm-1 per unit water amount, each line
    double waterHalfWidth = 0.12;     // cm-1
    std::vector<CSceneGas> gases;
    double zpdShift = 0;              // fraction of a sample by which the true ZPD misses the grid
    double chirp = 0;                 // radians of quadratic phase at the range's ends
};

struct CRawScanOptions {
    int length = 0;           // samples (R); 0: N + 4096
    int burstIndex = 2048;    // index of the centre burst
    int sign = 1;             // +1 burst is a maximum, -1 a minimum
    double peakCounts = 20000;
    int dcOffset = 0;
    double noiseCounts = 0;   // standard deviation of white noise
    unsigned seed = 1;
    int clipAt = 0;           // when not 0, samples are limited to -clipAt .. clipAt
    double beamBlock = 1.0;   // factor on the signal (small: a blocked beam)
};

class CSceneSynthesiser {
public:
    // The transforms' buffers come from pool (none: a pool of its own, which copies share).
    explicit CSceneSynthesiser(const CSceneSettings& settings, CMemoryPool* pool = nullptr);

    const CSceneSettings& Settings() const { return m_settings; }
    // Single-beam points M (a power of two, at least 512 and at least N) and their spacing.
    int BinCount() const { return m_bins; }
    double BinWidth() const { return m_settings.laserWaveNumber / (2.0 * m_bins); }

    // On the grid laser x k / P for k = 0 .. P/2 - 1.
    std::vector<double> SourceSpectrum(int transformLength) const;
    std::vector<double> Transmission(int transformLength) const;
    std::vector<double> Spectrum(int transformLength) const;
    // The M-point spectrum on the single beam's axis.
    std::vector<double> Spectrum() const { return Spectrum(2 * m_bins); }

    // The N-point interferogram with its centre burst at zpdIndex, largest magnitude scaled to
    // peak.
    std::vector<float> Interferogram(int zpdIndex, double peak = 1.0) const;
    // A raw scan as the FTIR sends it.
    std::vector<int32_t> RawScan(const CRawScanOptions& options) const;
    // The positions water lines are placed at (cm-1): the station's default alignment lines.
    static const std::vector<double>& WaterLinePositions();

private:
    // length samples of the interferogram of a P-point transform, burst at index zpd,
    // largest magnitude 1.
    std::vector<double> Samples(int transformLength, int length, int zpd) const;

    CSceneSettings m_settings;
    int m_bins = 512;
    CWorkPool m_pool;
};
