/*
 * Holds two sets addressed by region index: the ranges to measure with their noise limits, and one
 * frame's fitted values. Both grow when written beyond their end, but a gap left in the first is a
 * default region, while a gap in the second stays absent and reads as null. RestrictToRange
 * renumbers the regions, so outputs stored under earlier positions no longer match.
 */
#include "analysis/nea/nea_noise_parameters.h"

#include "platform/status_reporting.h"
#include "platform/user_report.h"

#include <cstdio>

CNeaNoiseAlgorithmParameters::CNeaNoiseAlgorithmParameters()
    : m_regions{{968.0f, 1008.0f, 1000.0f, 32}, {2480.0f, 2520.0f, 1000.0f, 32}, {4380.0f, 4420.0f, 2000.0f, 32}}
{
}

const CNeaNoiseRegion* CNeaNoiseAlgorithmParameters::GetRegion(int i) const
{
    if (i < 0 || i >= GetRegionCount()) return nullptr;
    // Points into the vector, so the pointer lasts only until the set is grown, cleared or
    // restricted.
    return &m_regions[static_cast<size_t>(i)];
}

void CNeaNoiseAlgorithmParameters::SetRegion(int i, const CNeaNoiseRegion& region)
{
    if (i < 0) return;
    if (i >= GetRegionCount()) m_regions.resize(static_cast<size_t>(i) + 1);
    m_regions[static_cast<size_t>(i)] = region;
}

void CNeaNoiseAlgorithmParameters::RestrictToRange(double start, double end, CUserReport& report)
{
    std::vector<CNeaNoiseRegion> kept;
    for (const CNeaNoiseRegion& region : m_regions) {
        // A region must lie wholly inside; touching an edge still counts, so 968 - 1008 survives a
        // source starting at 968.
        if (region.GetStart() < start || region.GetEnd() > end) {
            char text[200];
            std::snprintf(text, sizeof text,
                          "Cannot process NEA noise region (%.2f - %.2f) due to the frequency range of the processing "
                          "source (%.2f - %.2f).",
                          region.GetStart(), region.GetEnd(), start, end);
            report.StatusLine(text, true);
        } else {
            kept.push_back(region);
        }
    }
    m_regions = std::move(kept);
}

const CNeaNoiseRegionOutput* CNeaNoiseOutput::GetRegionOutput(int i) const
{
    if (i < 0 || i >= GetRegionOutputCount() || !m_regions[static_cast<size_t>(i)]) return nullptr;
    return &*m_regions[static_cast<size_t>(i)];
}

void CNeaNoiseOutput::SetRegionOutput(int i, const CNeaNoiseRegionOutput& output)
{
    if (i < 0) return;
    if (i >= GetRegionOutputCount()) m_regions.resize(static_cast<size_t>(i) + 1);
    m_regions[static_cast<size_t>(i)] = output;
}

bool CNeaNoiseOutput::IsValid() const
{
    for (const auto& region : m_regions)
        if (region && !region->IsValid()) return false;
    return true;
}
