#pragma once
// What the region solvers and the output read of a CLS setup: the chemicals with their
// reference files and detection terms, the regions, the two role matrices and the TO-16 flag.
// Built from the setup being run (MakeClsSetupTerms); tests build it directly.

#include "core/util/spectral_region.h"

#include <string>
#include <vector>

struct CClsChemicalTerms {
    std::string name;
    std::string referenceFile;
    float referenceCpl = 0.0f;           // ppm*m of the reference spectrum
    float detectionLimitFactor = 0.0f;   // times one standard deviation
    float to16DetectionLimit = 0.0f;     // 0 or less: none
};

class CClsSetupTerms {
public:
    std::vector<CClsChemicalTerms> chemicals;
    std::vector<CSpectralRegion> regions;
    // One row per chemical, one character per region: '1' analyte / interferent there.
    std::vector<std::string> analyte;
    std::vector<std::string> interferent;
    bool to16 = false;

    int GetChemicalCount() const { return static_cast<int>(chemicals.size()); }
    int GetRegionCount() const { return static_cast<int>(regions.size()); }
    bool IsAnalyte(int chemical, int region) const { return Cell(analyte, chemical, region); }
    bool IsInterferent(int chemical, int region) const { return Cell(interferent, chemical, region); }
    bool TakesPart(int chemical, int region) const
    {
        return IsAnalyte(chemical, region) || IsInterferent(chemical, region);
    }
    // Chemicals that are an analyte in at least one region.
    int GetQuantifiedCount() const;
    // The first chemical (setup order) that takes part in a region with exactly this start and
    // end; -1 when none.
    int FindChemicalWithRegion(const CSpectralRegion& region) const;

    // Adds a chemical with its role row: 'C' analyte, 'I' interferent, anything else not fitted.
    void AddChemical(const CClsChemicalTerms& chemical, const std::string& roles);

private:
    static bool Cell(const std::vector<std::string>& m, int row, int column)
    {
        return row >= 0 && column >= 0 && row < static_cast<int>(m.size()) &&
               column < static_cast<int>(m[row].size()) && m[row][column] == '1';
    }
};

class CClsInput;
// The terms of a setup as it stands.
CClsSetupTerms MakeClsSetupTerms(const CClsInput& input);
