#pragma once
// The summary of a CLS setup that results files keep and that views and reports read: per
// chemical its reference, factors and role in each region, per region its range. The order in
// which chemicals were first set is the chemical order of every file record.

#include "core/util/frequency_range.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CClsInput;

// Roles of a chemical in a region.
enum ClsRegionRole : unsigned { kRoleNotFitted = 0, kRoleAnalyte = 1, kRoleInterferent = 2 };

class CClsChemicalAlgorithmParameters {
public:
    std::string referenceFile;
    float referenceCpl = 0.0f;
    float detectionLimitFactor = 0.0f;
    std::vector<unsigned> roles;   // by region index
    bool anyAnalyte = false;
    float to16DetectionLimit = 0.0f;

    void RemoveAllRegionRoles() { roles.clear(); }
    // anyAnalyte := some role is analyte.
    void UpdateAnalyteFlag();
    unsigned GetRole(int region) const;
};

class CClsRegionAlgorithmParameters {
public:
    CClsRegionAlgorithmParameters() = default;
    CClsRegionAlgorithmParameters(float start, float end) : start(start), end(end) {}
    float start = 0.0f;
    float end = 0.0f;
};

class CClsAlgorithmParameters {
public:
    CClsAlgorithmParameters() = default;
    CClsAlgorithmParameters(const CClsAlgorithmParameters& other);
    CClsAlgorithmParameters& operator=(const CClsAlgorithmParameters& other);
    ~CClsAlgorithmParameters() = default;

    // Rebuilds from a setup; false (nothing changed) for a null input or one without matrices.
    bool SetFromClsInput(const CClsInput* input);
    // Replaces the stored copy for the name, or adds one and appends the name.
    void SetChemicalParameters(const std::string& name, const CClsChemicalAlgorithmParameters& parameters);
    // Copies into the region at the index, growing the list when needed.
    void SetRegionParameters(int index, const CClsRegionAlgorithmParameters& parameters);

    const CClsChemicalAlgorithmParameters* LookupChemical(const std::string& name) const;
    const CClsRegionAlgorithmParameters* GetRegionParameters(int index) const;
    // The regions' wavenumber ranges in their order.
    std::vector<CFrequencyRange> GetRegionRanges() const;
    // Index in the names, compared without regard to case; -1 when absent.
    int FindChemicalIndex(const std::string& name) const;
    // Position 1 when there are chemicals, 0 when none; GetNextChemical gives the name at
    // position - 1 and its parameters and moves on (0 after the last).
    int GetFirstChemicalPosition() const { return m_names.empty() ? 0 : 1; }
    void GetNextChemical(int& position, std::string& name, const CClsChemicalAlgorithmParameters*& parameters) const;

    // Number of (chemical, region) pairs whose role is analyte or interferent.
    int GetRegionRoleCount() const;
    int GetQuantifiedCount() const { return m_quantifiedCount; }
    int GetChemicalCount() const { return static_cast<int>(m_names.size()); }
    int GetRegionCount() const { return static_cast<int>(m_regions.size()); }
    const std::vector<std::string>& GetNames() const { return m_names; }
    bool GetTo16() const { return m_to16; }
    void SetTo16(bool to16) { m_to16 = to16; }
    void RemoveAll();

private:
    bool m_to16 = false;
    std::map<std::string, std::unique_ptr<CClsChemicalAlgorithmParameters>> m_chemicals;
    int m_quantifiedCount = 0;
    std::vector<CClsRegionAlgorithmParameters> m_regions;
    mutable int m_roleCount = 0;
    mutable bool m_roleCountValid = false;
    std::vector<std::string> m_names;
};
