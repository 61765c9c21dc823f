/*
 * Keeps running statistics per chemical and wind sector, built up frame by frame without storing
 * the frames. A direction is turned into a sector number, the chemical's entry and its sector slot
 * are created on first use, and counts, averages and the chemical's maximum are updated in place.
 * Entries are held through unique_ptr, so the lookups return pointers that the summary still owns;
 * these stay usable while other entries are added, and end when their entry is removed or, for
 * sectors, when the whole chemical is assigned anew.
 */
#include "reports/summaries/concentration_results_summary.h"

#include "core/results/results.h"
#include "core/time/time_stamp.h"
#include "reports/lookups/results_lookups.h"

#include <cmath>

CChemicalConcentrationResultsSummary::CChemicalConcentrationResultsSummary(
    const CChemicalConcentrationResultsSummary& other)
{
    *this = other;
}

CChemicalConcentrationResultsSummary& CChemicalConcentrationResultsSummary::operator=(
    const CChemicalConcentrationResultsSummary& other)
{
    // Without this test the clear below would destroy the very sectors that are to be copied.
    if (this == &other) return *this;
    maximumConcentration = other.maximumConcentration;
    maximumSector = other.maximumSector;
    maximumTime = other.maximumTime;
    m_sectors.clear();
    m_sectors.resize(other.m_sectors.size());
    for (size_t i = 0; i < other.m_sectors.size(); ++i)
        if (other.m_sectors[i]) m_sectors[i] = std::make_unique<CWindSectorConcentrationResultsSummary>(*other.m_sectors[i]);
    return *this;
}

CWindSectorConcentrationResultsSummary* CChemicalConcentrationResultsSummary::GetSector(int sector) const
{
    if (sector < 0 || sector >= static_cast<int>(m_sectors.size())) return nullptr;
    return m_sectors[static_cast<size_t>(sector)].get();
}

void CChemicalConcentrationResultsSummary::SetSector(int sector, const CWindSectorConcentrationResultsSummary& entry)
{
    if (sector < 0) return;
    if (CWindSectorConcentrationResultsSummary* present = GetSector(sector)) {
        *present = entry;
        return;
    }
    // Growing leaves null slots in between: sector 5 in an empty list makes six slots, of which
    // only the last is filled.
    if (sector >= static_cast<int>(m_sectors.size())) m_sectors.resize(static_cast<size_t>(sector) + 1);
    m_sectors[static_cast<size_t>(sector)] = std::make_unique<CWindSectorConcentrationResultsSummary>(entry);
}

CConcentrationResultsSummary::CConcentrationResultsSummary()
{
    firstTime = lastTime = CTimeStamp::GetCurrentUniversalTime().ToTimeT();
}

CChemicalConcentrationResultsSummary* CConcentrationResultsSummary::LookupChemical(const std::string& name) const
{
    const auto found = m_chemicals.find(name);
    return found == m_chemicals.end() ? nullptr : found->second.get();
}

void CConcentrationResultsSummary::SetChemical(const std::string& name, const CChemicalConcentrationResultsSummary& entry)
{
    auto& slot = m_chemicals[name];
    if (slot)
        *slot = entry;
    else
        slot = std::make_unique<CChemicalConcentrationResultsSummary>(entry);
}

int CConcentrationResultsSummary::GetSectorOf(float windDirection) const
{
    if (!std::isfinite(windDirection) || sectorCount <= 0) return -1;
    const double width = 360.0 / (2.0 * sectorCount);
    // With 16 sectors the width is 11.25 degrees, half a sector. Adding 1 centres sector 0 on
    // north: 350 degrees gives about 32.1, wrapped to 0.1 and sector 0; 11.25 gives 2 and sector
    // 1; 90 gives 9 and sector 4.
    const double k = std::fmod(windDirection / width + 1.0, 2.0 * sectorCount);
    if (k < 0) {
        // Directions just below north truncate to sector 0; further below there is no sector.
        return k > -2.0 ? 0 : -1;
    }
    return static_cast<int>(k) / 2;
}

bool CConcentrationResultsSummary::AddResults(const CResults* results, float windDirection, int frameNumber,
                                              bool includeLowConfidence)
{
    if (!results || results->GetValid() == 0 || results->GetArbitratedResults().empty()) return false;
    const int sector = GetSectorOf(windDirection);
    if (sector < 0) return false;

    const int64_t frameTime = results->GetFrameTime();
    // Has to be tested before the loop, which adds chemicals and so makes HasResults true.
    if (!HasResults()) {
        firstFrame = frameNumber;
        firstTime = frameTime;
    }
    lastFrame = frameNumber;
    lastTime = frameTime;

    const bool counts = includeLowConfidence || !IsLowConfidenceFrame(*results);
    for (const CArbitratedResult& result : results->GetArbitratedResults()) {
        CChemicalConcentrationResultsSummary* chemical = LookupChemical(result.GetName());
        if (!chemical) {
            // SetChemical stores a copy, so the pointer to the stored entry must be looked up
            // afterwards.
            SetChemical(result.GetName(), CChemicalConcentrationResultsSummary());
            chemical = LookupChemical(result.GetName());
        }
        CWindSectorConcentrationResultsSummary* entry = chemical->GetSector(sector);
        if (!entry) {
            chemical->SetSector(sector, CWindSectorConcentrationResultsSummary());
            entry = chemical->GetSector(sector);
        }
        if (counts && result.invalid == 0) {
            // A NaN concentration compares false: never a detection.
            if (result.concentration > result.detectionLimitTerm) {
                const double d = entry->detections;
                // Running mean: two detections averaging 10 and a new one of 16 give (10 * 2 + 16)
                // / 3 = 12. The count may go up only after this.
                entry->averageConcentration = (entry->averageConcentration * d + result.concentration) / (d + 1);
                ++entry->detections;
                // Strictly greater, so of equal maxima the one added first keeps its sector and
                // time.
                if (result.concentration > chemical->maximumConcentration) {
                    chemical->maximumConcentration = result.concentration;
                    chemical->maximumSector = sector;
                    chemical->maximumTime = frameTime;
                }
            }
            const double f = entry->frames;
            entry->averageDetectionLimit = (entry->averageDetectionLimit * f + result.detectionLimitTerm) / (f + 1);
        }
        ++entry->frames;
    }
    return true;
}
