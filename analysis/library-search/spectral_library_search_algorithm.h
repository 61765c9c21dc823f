#pragma once
// CSpectralLibrarySearchAlgorithm: "Spectral Library Search", algorithm 3 of every set.
// Screens each frame's absorbance against the chemical sets of the included groups, running
// the CLS quantification once per set with region solvers cached per set.

#include "analysis/library-search/spectral_library_search_output.h"
#include "analysis/library-search/spectral_library_search_parameters.h"
#include "processing/cls/cls_region_solver.h"
#include "processing/framework/algorithm.h"

#include <memory>
#include <string>
#include <vector>

class CSpectralLibrarySearchAlgorithm : public CAlgorithm {
public:
    static constexpr char kSectionName[] = "[SPECTRAL_LIBRARY_SEARCH_PARAMETERS]";

    CSpectralLibrarySearchAlgorithm();
    // Flags, parameters, output and solver option; the copy builds its own solvers.
    CSpectralLibrarySearchAlgorithm(const CSpectralLibrarySearchAlgorithm& other);
    ~CSpectralLibrarySearchAlgorithm() override = default;

    std::string GetName() const override { return "Spectral Library Search"; }
    std::unique_ptr<CAlgorithm> Clone() const override;
    // Fills the record's library search block from the output and flags it; a record of a file
    // whose header carries no library search parameters is left without the block (logged).
    bool StoreResults(CResults& record) override;
    // Refused with a message, nothing appended, when no chemical group is included.
    bool WriteParameters(const std::string& spiPath) override;
    // Runs every set; the result is the worst set's (2, then 1, then 0).
    int RunConcentrationDetermination(CSpectrum* source, CFloatArray* interferogramWork, CSpectrum* signalSingleBeam,
                                      CSpectrum* backgroundSingleBeam, CSpectrum* absorbance,
                                      CSpectrum* transmittance, CCallback* callback) override;
    bool Setup(CSpectrum* source, bool selecting) override;
    bool Validate(CSpectrum* source, const CFrequencyRange* range, CToolBarProgressMeterCallback& progress) override;
    // 4 x the regions of all sets; 2560 without sets.
    float GetConcentrationDeterminationWeight() const override;
    bool ReadParameters(const std::string& spiPath, const CSpiDataSourceDescription* description) override;

    const std::string& GetSectionName() const { return m_sectionName; }
    CSpectralLibrarySearchAlgorithmParameters& GetParameters() { return m_parameters; }
    const CSpectralLibrarySearchAlgorithmParameters& GetParameters() const { return m_parameters; }
    const CSpectralLibrarySearchOutput& GetOutput() const { return m_output; }
    int GetSolverDegree() const { return m_solverOption ? 1 : 0; }
    int GetRegionCollectionCount() const { return static_cast<int>(m_regionCollections.size()); }

private:
    // After the sets were rebuilt: no solver or output of the old sets is kept.
    void DropSetState();

    std::string m_sectionName = kSectionName;
    CSpectralLibrarySearchAlgorithmParameters m_parameters;
    CSpectralLibrarySearchOutput m_output;
    std::vector<std::unique_ptr<CClsRegionCollection>> m_regionCollections;
    bool m_solverOption = true;
};
