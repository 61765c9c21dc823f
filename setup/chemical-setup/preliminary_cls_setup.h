#pragma once
// The CLS setup while the chemical setup dialogs run: one CPreliminaryClsSetup per chemical
// (with its region entries, each tied to a region of the dialog's region list by index and
// marked "C" or "I") and the list of distinct regions sorted by start. An entry that a dialog
// replaces or deletes stays in the list marked superseded until the dialog ends: OK drops the
// marked entries, Cancel drops the entries appended since it opened and revives the marked
// ones. No widgets here: the list operations the dialogs share.

#include "core/util/spectral_region.h"
#include "processing/cls_setup/mol_setup.h"

#include <string>
#include <vector>

class CPreliminaryClsSetup : public CMolSetup {
public:
    CPreliminaryClsSetup() = default;
    // An entry from form values: each region entry is copied with index -1 and its role; the
    // analyte flag is set when one of them is "C".
    CPreliminaryClsSetup(const std::string& name, const std::string& casNumber, float molecularMass,
                         const std::string& referencePath, float triggerLevel, float warningLevel,
                         const std::vector<CRegionInfo>& regions, float referenceCpl, float standardDeviations,
                         int mValue, int nValue, float to16DetectionLimit, int databaseState);

    bool IsSuperseded() const { return m_superseded; }
    void SetSuperseded(bool superseded) { m_superseded = superseded; }
    // The analyte flag from the region entries: set when one of them has the role "C".
    void UpdateAnalyteFlag();

private:
    bool m_superseded = false;
};

using CPreliminaryClsSetupList = std::vector<CPreliminaryClsSetup>;
using CSpectralRegionList = std::vector<CSpectralRegion>;

inline constexpr char kRoleLetterAnalyte[] = "C";
inline constexpr char kRoleLetterInterferent[] = "I";

// The first entry of that name that is not superseded (names compared exactly, or without
// regard to case); -1 when none.
int FindActiveChemical(const CPreliminaryClsSetupList& chemicals, const std::string& name, bool ignoreCase = false);
// Drops the superseded entries.
void RemoveSupersededChemicals(CPreliminaryClsSetupList& chemicals);
// What Cancel of a dialog leaves: the entries appended since it opened (those from position
// countBefore on) dropped, every superseded mark cleared.
void DiscardChangesSince(CPreliminaryClsSetupList& chemicals, std::size_t countBefore);

// Rebuilds the region list from the chemicals' region entries: with deleteUnprocessed, an
// entry whose range no chemical uses with role "C" is dropped first. Regions are inserted
// before the first region whose start is not below theirs, so the list is sorted by start and
// of equal starts the later one comes first; each entry then takes the index of its region.
void RebuildRegionList(CPreliminaryClsSetupList& chemicals, CSpectralRegionList& regions, bool deleteUnprocessed);

// The region entries of one row of a role grid: each region column whose cell holds exactly
// "C" or "I" gives an entry with that region's range, the column as index and that role.
std::vector<CRegionInfo> RegionEntriesFromRoles(const CSpectralRegionList& regions,
                                                const std::vector<std::string>& roles);

// The role grid confirmed: every entry's region entries rebuilt from the first row of its
// name (rowNames[i] names the roles of row i); then the regions that no row uses are removed
// from the last to the first, the higher indices of the entries lowered.
void ApplyRoleGrid(CPreliminaryClsSetupList& chemicals, CSpectralRegionList& regions,
                   const std::vector<std::string>& rowNames, const std::vector<std::vector<std::string>>& roles);

// Region texts of the chemical form's region list: as added with "Add Region", and as shown
// when a chemical is loaded (both "%6.2f", the blanks between depend on the sizes).
std::string FormatAddedRegionText(float start, float end);
std::string FormatRegionText(float start, float end);
