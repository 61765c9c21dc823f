#pragma once
// The baseline distortion block of every frame's results: the settings of the test (four
// spectral regions and five frequency widths), the per-frame result entries and the verdict
// whether the distortion stays within its limits. The block lives in memory only; results files do not carry it. Nothing in the
// station computes the test yet, so the entry list stays empty unless a caller adds entries.

#include "core/util/spectral_region.h"

#include <memory>
#include <vector>

class CBaselineDistortionRegion : public CSpectralRegion {
public:
    using CSpectralRegion::CSpectralRegion;
};

struct CBaselineDistortionFrequencyWidth {
    int points = 0;
    float width = 0.0f;
};

class CBaselineDistortionAlgorithmParameters {
public:
    // 700-900, 900-1200, 2400-2800 and 2800-3200 cm-1; widths (20, 200), (40, 400), (100, 600),
    // (200, 1000) and (600, 2000).
    CBaselineDistortionAlgorithmParameters();

    const std::vector<CBaselineDistortionRegion>& GetRegions() const { return m_regions; }
    const std::vector<CBaselineDistortionFrequencyWidth>& GetFrequencyWidths() const { return m_widths; }

private:
    std::vector<CBaselineDistortionRegion> m_regions;
    std::vector<CBaselineDistortionFrequencyWidth> m_widths;
};

// One frame's result of the test; what it measures is the test's to define.
struct CBaselineDistortionResultEntry {
    int frame = 0;
};

class CBaselineDistortionResults {
public:
    CBaselineDistortionResults() = default;
    CBaselineDistortionResults(const CBaselineDistortionResults&) = delete;
    CBaselineDistortionResults& operator=(const CBaselineDistortionResults&) = delete;

    const CBaselineDistortionAlgorithmParameters& GetParameters() const { return m_parameters; }
    const std::vector<std::unique_ptr<CBaselineDistortionResultEntry>>& GetEntries() const { return m_entries; }
    void AddEntry(const CBaselineDistortionResultEntry& entry)
    {
        m_entries.push_back(std::make_unique<CBaselineDistortionResultEntry>(entry));
    }
    void RemoveAllEntries() { m_entries.clear(); }
    bool IsWithinLimits() const { return m_withinLimits; }
    void SetWithinLimits(bool withinLimits) { m_withinLimits = withinLimits; }

private:
    CBaselineDistortionAlgorithmParameters m_parameters;
    std::vector<std::unique_ptr<CBaselineDistortionResultEntry>> m_entries;
    bool m_withinLimits = true;
};
