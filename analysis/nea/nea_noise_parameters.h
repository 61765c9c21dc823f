#pragma once
// The NEA noise test's regions and what one frame's fit gives: the regions with their noise
// noise limit at a reference scan count, and per region the residual noise, the bias at the
// region's centre and the slope of the fitted line.

#include "core/util/spectral_region.h"

#include <optional>
#include <vector>

class CUserReport;
class CNeaNoiseRegion : public CSpectralRegion {
public:
    CNeaNoiseRegion() = default;
    CNeaNoiseRegion(float start, float end, float limit, int referenceScanCount)
        : CSpectralRegion(start, end), m_spec(limit), m_referenceScanCount(referenceScanCount)
    {
    }

    // µAU at the reference scan count.
    float GetSpec() const { return m_spec; }
    void SetSpec(float limit) { m_spec = limit; }
    int GetReferenceScanCount() const { return m_referenceScanCount; }
    void SetReferenceScanCount(int count) { m_referenceScanCount = count; }

private:
    float m_spec = 0.0f;
    int m_referenceScanCount = 0;
};

class CNeaNoiseAlgorithmParameters {
public:
    // 968-1008 (1000 µAU), 2480-2520 (1000 µAU) and 4380-4420 cm-1 (2000 µAU), all at 32 scans.
    CNeaNoiseAlgorithmParameters();

    int GetRegionCount() const { return static_cast<int>(m_regions.size()); }
    // Null outside 0 .. count - 1.
    const CNeaNoiseRegion* GetRegion(int i) const;
    // Copies into entry i, growing the set as needed (entries between take empty regions);
    // a negative index does nothing.
    void SetRegion(int i, const CNeaNoiseRegion& region);
    void RemoveAll() { m_regions.clear(); }
    // Removes every region that starts below start or ends above end, with the logged status
    // message "Cannot process NEA noise region ..." for each in the report; later regions move up.
    void RestrictToRange(double start, double end, CUserReport& report);

private:
    std::vector<CNeaNoiseRegion> m_regions;
};

// One region of one frame: noise (µAU), bias at the centre (mAU), slope (µAU per cm-1).
class CNeaNoiseRegionOutput {
public:
    CNeaNoiseRegionOutput() = default;
    CNeaNoiseRegionOutput(double noise, double bias, double slope) : noise(noise), bias(bias), slope(slope) {}
    // A fit that measured some noise (a frame equal to the one before gives none).
    bool IsValid() const { return noise > 0.01; }
    bool operator==(const CNeaNoiseRegionOutput& other) const = default;

    double noise = 0.0;
    double bias = 0.0;
    double slope = 0.0;
};

// One frame: its co-added scan count and an output per region position.
class CNeaNoiseOutput {
public:
    int GetScanCount() const { return m_scanCount; }
    void SetScanCount(int count) { m_scanCount = count; }
    int GetRegionOutputCount() const { return static_cast<int>(m_regions.size()); }
    // Null when entry i is missing.
    const CNeaNoiseRegionOutput* GetRegionOutput(int i) const;
    // Copies into entry i, creating it (a negative index does nothing).
    void SetRegionOutput(int i, const CNeaNoiseRegionOutput& output);
    // Every present region output is valid (also true without any).
    bool IsValid() const;
    void RemoveAll() { m_regions.clear(); }

private:
    int m_scanCount = 0;
    std::vector<std::optional<CNeaNoiseRegionOutput>> m_regions;
};
