#pragma once
// The slot of an algorithm whose implementation this build does not hold: it keeps its place,
// name and section name in the set, never runs (every chain run reports "not run"), and cannot
// be selected. A setup file that holds its section is reported instead of being read as if the
// section were not there, since the setup it describes would otherwise be lost silently.

#include "processing/framework/algorithm.h"

#include <string>

class CUnavailableAlgorithm : public CAlgorithm {
public:
    CUnavailableAlgorithm(std::string name, std::string sectionName);

    std::string GetName() const override { return m_name; }
    const std::string& GetSectionName() const { return m_sectionName; }
    std::unique_ptr<CAlgorithm> Clone() const override;
    // Nothing to store: the algorithm never ran.
    bool StoreResults(CResults& record) override;
    // Stays unselected (a set that was told to select it writes nothing for it).
    void SetSelected(bool selected) override;
    // Writes nothing; false, since no section can be written for it.
    bool WriteParameters(const std::string& spiPath) override;
    // Reports that the algorithm is not available; false, nothing selected.
    bool Setup(CSpectrum* source, bool selecting) override;
    bool Validate(CSpectrum* source, const CFrequencyRange* range, CToolBarProgressMeterCallback& progress) override;
    // Missing section (or a slot without a section name): deselected, true. Section present: the box "File <path> contains
    // <name> algorithm parameters, but this algorithm is not available in this version of the
    // program." and false. An unreadable file: the open-error box and false.
    bool ReadParameters(const std::string& spiPath, const CSpiDataSourceDescription* description) override;

private:
    std::string m_name;
    std::string m_sectionName;
};
