#pragma once
// CSpectralLibrarySearchAlgorithmParameters: which chemical groups the library search screens
// against, the CLS setups (chemical sets) built from the included groups' built-in texts, and
// each set's summary (what results files keep). Stored in setup files as the group lines of the
// section "[SPECTRAL_LIBRARY_SEARCH_PARAMETERS]":
//   the group count, then one line "<group name>=<1 or 0>" per group.

#include "analysis/library-search/built_in_chemical_sets.h"
#include "processing/chemicals/chemical_definitions.h"
#include "processing/cls_setup/cls_algorithm_parameters.h"
#include "processing/cls_setup/cls_input.h"

#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

class CFrequencyRange;
class CSpectrum;
class IUserQuestions;

class CSpectralLibrarySearchAlgorithmParameters : public IClsChemicalSets {
public:
    // What edits the group inclusion (the group dialog): true on OK with the bits as checked.
    using GroupEditor = std::function<bool(std::vector<bool>&)>;

    // Version 1, every group included, no sets.
    CSpectralLibrarySearchAlgorithmParameters();
    CSpectralLibrarySearchAlgorithmParameters(const CSpectralLibrarySearchAlgorithmParameters& other) = default;
    CSpectralLibrarySearchAlgorithmParameters& operator=(const CSpectralLibrarySearchAlgorithmParameters& other) = default;
    ~CSpectralLibrarySearchAlgorithmParameters() override = default;

    // --- IClsChemicalSets ---------------------------------------------------------------------
    int GetChemicalSetCount() const override { return static_cast<int>(m_sets.size()); }
    const CClsInput* GetChemicalSet(int index) const override;

    CClsInput* GetChemicalSet(int index);
    const CClsAlgorithmParameters* GetClsParameters(int index) const;
    int GetClsParametersCount() const { return static_cast<int>(m_setParameters.size()); }
    // Copies into entry i; i = count appends; beyond, the list first grows to i entries.
    void SetClsParameters(int index, const CClsAlgorithmParameters& parameters);

    static std::string GetGroupName(int index);
    // Case-insensitive, indices 0 to 2.
    static bool FindGroup(const std::string& name, int& index);
    bool IsGroupIncluded(int index) const;
    void SetGroupIncluded(int index, bool included);
    int GetVersion() const { return m_version; }
    void SetVersion(int version) { m_version = version; }
    // Drops the sets and their summaries.
    void ClearSets();

    // The group count and lines; false when the stream is not usable.
    bool Write(std::ostream& out) const;
    // Reads the group lines and rebuilds the sets; the build's result. A malformed line or
    // count is reported and gives false with malformed set.
    bool Read(std::istream& in, IUserQuestions& questions, CUserReport& report, bool* malformed = nullptr);
    // Builds the sets of the included groups in group and table order, each restricted to the
    // range when one is given; false when no set was built or a text could not be read. Each
    // set's chemicals are compared with the chemical database that came with the questions. A
    // reference file that cannot be opened is asked about (LoadReferenceFiles); what the build
    // has to say goes to the report in order with the questions, so a caller that faces the
    // user passes one shown at once.
    bool BuildChemicalSets(const CFrequencyRange* range, IUserQuestions& questions, CUserReport& report);
    // The texts the sets are built from (tools and tests; kept by the caller), checked with
    // CheckChemicalSetGroups into the report; null: the built-in ones (the default).
    bool UseChemicalSetTexts(const CChemicalSetTexts* texts, CUserReport& report);
    // Runs the group editor that came with the questions (their Editors()); on OK (at least
    // one group) the sets are rebuilt and the build's result is returned. False on Cancel or
    // without an editor.
    bool EditGroups(IUserQuestions& questions, CUserReport& report);
    // Checks every set against the source (ValidateClsSetup) until one fails, with why in the
    // report.
    bool ValidateSets(CSpectrum* source, const CFrequencyRange* range, int solverDegree, CUserReport& report);
    // Total number of regions of all sets.
    int GetTotalRegionCount() const;

private:
    int m_version = 1;
    const CChemicalSetTexts* m_texts = &BuiltInChemicalSets();
    std::vector<bool> m_groups;
    std::vector<CClsInput> m_sets;
    std::vector<CClsAlgorithmParameters> m_setParameters;
};
