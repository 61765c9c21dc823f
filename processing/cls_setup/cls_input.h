#pragma once
// CClsInput: the CLS setup that is run or edited: the chemicals (row index everywhere), the
// regions (column index everywhere), and two role matrices of chemical count rows by region
// count characters: analyte ('1' when the chemical is determined in the region) and
// interferent ('1' when it is only fitted there). Stored as the body of the
// "[CLS_SETUP_PARAMETERS]" section of setup files.
//
// Invariants kept by every operation: no chemical is both analyte and interferent in one
// region; each chemical's region list agrees with its two matrix rows (region indices
// included); chemical names are unique (compared without regard to case), since results are
// matched to chemicals by name.

#include "core/util/spectral_region.h"
#include "processing/cls_setup/mol_setup.h"

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class CProcessingSourceParameters;
class CUserReport;
class IChemicalRecordSet;
class IClsSetupEditor;
class IUserQuestions;
class CSpiDataSourceDescription;

class CClsInput {
public:
    // The two values a setup made through the dialog stores.
    static constexpr int kDialogStoredValue1 = 296;
    static constexpr int kDialogStoredValue2 = 760;

    CClsInput() = default;
    CClsInput(const CClsInput& other);
    CClsInput& operator=(const CClsInput& other);
    ~CClsInput() = default;

    // --- file section -------------------------------------------------------------------------
    // The section body from the chemical count on, always in the 2.1 layout. False (nothing
    // written) when the stream is not usable or a chemical cannot be written (its box in the
    // report).
    bool Write(std::ostream& out, CUserReport& report) const;
    // Reads the section body for the file's version. False when the body is damaged: a value
    // that is not a number, a count below zero, a line too long, a matrix row shorter than the
    // region count or with a chemical both analyte and interferent in one region, a body that
    // ends before its last value, or two chemicals of the same name. The setup is then left
    // as it was before the read. Why, when it can be said, goes to the report as a logged
    // status line. A setup read whole is compared with the chemical database given
    // (CompareChemicalsWithDatabase); none: no comparison.
    bool Read(std::istream& in, const CSpiDataSourceDescription& description, IChemicalRecordSet* chemicalDatabase,
              CUserReport& report);
    // A reference library that travels with its setup file: a reference under the configured
    // library root that is not there is taken from the same place under the setup file's own
    // folder, when it is there.
    void FindMissingReferencesBeside(const std::string& setupFolder);

    // --- restriction ------------------------------------------------------------------------
    // Removes the listed regions and chemicals (indices; duplicates and indices out of range
    // are ignored) and keeps the matrices, counts and every region list consistent.
    void RestrictToFrequencyRange(const std::vector<int>& regionIndices, const std::vector<int>& chemicalIndices,
                                  CUserReport& report);
    // Removes the regions that lie outside first..last (bounds included) and the chemicals
    // that are analytes in one of them, with a logged status line for each in the report; with
    // boxes, a box when nothing (or nothing quantified) is left.
    void CheckFrequencyRange(double first, double last, bool boxes, CUserReport& report);
    // Opens every chemical's reference file. One that cannot be opened is, with questions,
    // offered for removal (OK) or abort (Cancel: false, setup unchanged) in a question that
    // waits for the answer; without questions it is removed.
    bool LoadReferenceFiles(IUserQuestions* questions, CUserReport& report);

    // --- editing and the database ---------------------------------------------------------
    // Runs the chemical setup dialog (the editor given) on copies of this setup and, on
    // confirmation, rebuilds the setup from it. False when there is no editor, the user
    // cancelled, or the edited setup names a chemical twice (its box in the report, nothing
    // changed).
    bool EditSetup(IClsSetupEditor* editor, const CProcessingSourceParameters* sourceParameters,
                   CUserReport& report);
    // Fills each chemical's region list from the matrices ("C" entries, then "I").
    bool BuildChemicalRegionLists();
    // Compares each chemical with the chemical database given (none: nothing is compared);
    // stops at the first chemical for which the database cannot be opened or queried.
    void CompareChemicalsWithDatabase(IChemicalRecordSet* chemicalDatabase, CUserReport& report);

    // --- queries ----------------------------------------------------------------------------
    // The first chemical whose region list holds exactly this range; null when none.
    const CMolSetup* FindChemicalWithRegion(const CSpectralRegion& region) const;
    int GetChemicalCount() const { return static_cast<int>(m_chemicals.size()); }
    int GetRegionCount() const { return static_cast<int>(m_regions.size()); }
    int GetQuantifiedCount() const { return m_quantifiedCount; }
    bool HasMatrices() const { return m_hasMatrices; }
    CMolSetup* GetChemical(int index);
    const CMolSetup* GetChemical(int index) const;
    const CSpectralRegion* GetRegion(int index) const;
    const std::vector<CSpectralRegion>& GetRegions() const { return m_regions; }
    // The cells, '1' or '0'; '0' outside the matrices.
    char GetAnalyteCell(int chemical, int region) const;
    char GetInterferentCell(int chemical, int region) const;
    bool IsAnalyteIn(int chemical, int region) const { return GetAnalyteCell(chemical, region) == '1'; }
    bool IsInterferentIn(int chemical, int region) const { return GetInterferentCell(chemical, region) == '1'; }
    const std::string& GetAnalyteRow(int chemical) const;
    const std::string& GetInterferentRow(int chemical) const;
    int GetStoredValue1() const { return m_storedValue1; }
    int GetStoredValue2() const { return m_storedValue2; }
    bool GetTo16() const { return m_to16; }
    void SetTo16(bool to16) { m_to16 = to16; }

    // Builds a setup directly (used by tools and tests): chemicals with their identities, the
    // regions, and the rows of the two matrices, one string of region count characters per
    // chemical. Region lists, analyte flags and the quantified count follow from the rows.
    // False (nothing changed) when the shapes disagree, a cell is both '1', or a name repeats.
    bool SetSetup(std::vector<CMolSetup> chemicals, std::vector<CSpectralRegion> regions,
                  std::vector<std::string> analyteRows, std::vector<std::string> interferentRows,
                  int storedValue1 = -1, int storedValue2 = -1);

private:
    // Analyte flags and the quantified count from the analyte matrix.
    void UpdateAnalyteFlagsAndCount();
    int CountQuantified() const;

    std::vector<std::unique_ptr<CMolSetup>> m_chemicals;
    std::vector<CSpectralRegion> m_regions;
    std::vector<std::string> m_analyte;
    std::vector<std::string> m_interferent;
    bool m_hasMatrices = false;
    int m_quantifiedCount = 0;
    int m_storedValue1 = -1;
    int m_storedValue2 = -1;
    bool m_to16 = false;
};

// The name that two chemicals of the list share (compared without regard to case), or empty.
std::string FindDuplicateChemicalName(const std::vector<std::string>& names);
