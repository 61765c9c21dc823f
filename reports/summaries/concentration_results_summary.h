#pragma once
// How often and how strongly each chemical was found while the wind blew from each of 16
// compass sectors: the model behind the concentration rose. Concentrations and detection
// limits stay in ppm*m, as stored.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CResults;

class CWindSectorConcentrationResultsSummary {
public:
    int32_t detections = 0;
    // Frames that reported the chemical with the wind in this sector.
    int32_t frames = 0;
    double averageConcentration = 0.0;
    double averageDetectionLimit = 0.0;
};

class CChemicalConcentrationResultsSummary {
public:
    CChemicalConcentrationResultsSummary() = default;
    // Deep copies: every filled sector slot is copied to the same index.
    CChemicalConcentrationResultsSummary(const CChemicalConcentrationResultsSummary& other);
    CChemicalConcentrationResultsSummary& operator=(const CChemicalConcentrationResultsSummary& other);
    ~CChemicalConcentrationResultsSummary() = default;

    // Null past the end of the slots or for an empty slot.
    CWindSectorConcentrationResultsSummary* GetSector(int sector) const;
    // Copies into a filled slot, or stores a copy at the index (the slots grow as needed).
    void SetSector(int sector, const CWindSectorConcentrationResultsSummary& entry);
    void RemoveAllSectors() { m_sectors.clear(); }
    int GetSectorSlotCount() const { return static_cast<int>(m_sectors.size()); }

    double maximumConcentration = 0.0;
    int32_t maximumSector = 0;
    int64_t maximumTime = 0;

private:
    std::vector<std::unique_ptr<CWindSectorConcentrationResultsSummary>> m_sectors;
};

class CConcentrationResultsSummary {
public:
    // 16 sectors, no frame, first and last time now.
    CConcentrationResultsSummary();
    CConcentrationResultsSummary(const CConcentrationResultsSummary&) = delete;
    CConcentrationResultsSummary& operator=(const CConcentrationResultsSummary&) = delete;

    bool HasResults() const { return !m_chemicals.empty(); }
    CChemicalConcentrationResultsSummary* LookupChemical(const std::string& name) const;
    // Stores a copy under the name, or assigns it to the present entry.
    void SetChemical(const std::string& name, const CChemicalConcentrationResultsSummary& entry);
    void RemoveAllChemicals() { m_chemicals.clear(); }

    // One frame: each arbitrated result counts for its chemical in the wind's sector; it is a
    // detection when the frame counts (low-confidence frames only with includeLowConfidence),
    // the result is valid and its concentration exceeds its detection limit. False, nothing
    // changed, for a record without results or a direction no sector holds (not finite, or
    // -33.75 degrees and below).
    bool AddResults(const CResults* results, float windDirection, int frameNumber, bool includeLowConfidence);

    // The sector of a direction, or -1 for none.
    int GetSectorOf(float windDirection) const;

    int32_t sectorCount = 16;
    int32_t firstFrame = 0;
    int32_t lastFrame = 0;
    int64_t firstTime = 0;
    int64_t lastTime = 0;

private:
    std::map<std::string, std::unique_ptr<CChemicalConcentrationResultsSummary>> m_chemicals;
};
