/*
 * Keeps a list of chemicals and a list of spectral regions in step while a setup is edited. Each
 * chemical carries its own region entries with a role and an index into the region list; the code
 * either derives the region list from those entries (RebuildRegionList) or the entries from a grid
 * of roles (ApplyRoleGrid). Replaced or deleted chemicals are only marked superseded at first, so
 * an edit can be completed or rolled back. The remaining functions look up chemicals by name and
 * lay out a region as text.
 */
#include "setup/chemical-setup/preliminary_cls_setup.h"

#include "core/util/string_printf.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

CPreliminaryClsSetup::CPreliminaryClsSetup(const std::string& name, const std::string& casNumber, float molecularMass,
                                           const std::string& referencePath, float triggerLevel, float warningLevel,
                                           const std::vector<CRegionInfo>& regions, float referenceCpl,
                                           float standardDeviations, int mValue, int nValue, float to16DetectionLimit,
                                           int databaseState)
{
    SetName(name);
    SetCasNumber(casNumber);
    SetMolecularMass(molecularMass);
    SetReferenceFile(referencePath);
    SetTriggerLevel(triggerLevel);
    SetWarningLevel(warningLevel);
    // Entries start with index -1, meaning no place in a region list yet; RebuildRegionList
    // assigns the real one.
    for (const CRegionInfo& region : regions)
        GetRegions().emplace_back(region.GetStart(), region.GetEnd(), -1, region.GetRole());
    SetReferenceCpl(referenceCpl);
    SetDetectionLimitFactor(standardDeviations);
    SetMValue(mValue);
    SetNValue(nValue);
    SetTo16DetectionLimit(to16DetectionLimit);
    SetDatabaseStatus(databaseState);
    // Must follow the region loop, since the flag is computed from the entries.
    UpdateAnalyteFlag();
}

// The flag is not updated by itself, so call this after changing the entries or their roles.
void CPreliminaryClsSetup::UpdateAnalyteFlag()
{
    const auto& regions = GetRegions();
    SetAnalyte(std::any_of(regions.begin(), regions.end(), [](const CRegionInfo& r) { return r.IsAnalyte(); }));
}

// Returns the index of the first match that is not superseded, or -1. Skipping superseded entries
// lets a replacement be found although the old entry of the same name is still in the list.
int FindActiveChemical(const CPreliminaryClsSetupList& chemicals, const std::string& name, bool ignoreCase)
{
    const auto same = [&](const std::string& other) {
        // The length test comes first because std::equal reads as many characters of name as other
        // has. The casts keep negative char values away from tolower, where they are undefined.
        return other.size() == name.size() &&
               std::equal(other.begin(), other.end(), name.begin(), [&](char a, char b) {
                   return ignoreCase ? std::tolower(static_cast<unsigned char>(a)) ==
                                           std::tolower(static_cast<unsigned char>(b))
                                     : a == b;
               });
    };
    for (std::size_t i = 0; i < chemicals.size(); ++i)
        if (!chemicals[i].IsSuperseded() && same(chemicals[i].GetName())) return static_cast<int>(i);
    return -1;
}

// Erasing shifts the later chemicals down, so indices found earlier no longer hold afterwards.
void RemoveSupersededChemicals(CPreliminaryClsSetupList& chemicals)
{
    std::erase_if(chemicals, [](const CPreliminaryClsSetup& c) { return c.IsSuperseded(); });
}

// Relies on edits having only appended and marked, never erased. With 3 chemicals before and one
// replaced, the list has 4 with one marked; cutting it to 3 and clearing the marks restores the
// original entries.
void DiscardChangesSince(CPreliminaryClsSetupList& chemicals, std::size_t countBefore)
{
    if (chemicals.size() > countBefore) chemicals.resize(countBefore);
    for (CPreliminaryClsSetup& chemical : chemicals) chemical.SetSuperseded(false);
}

namespace {
// Exact float comparison works here because the limits are copied between entries and regions, not
// recalculated.
bool SameRange(const CSpectralRegion& a, const CSpectralRegion& b)
{
    return a.GetStart() == b.GetStart() && a.GetEnd() == b.GetEnd();
}
} // namespace

// Superseded chemicals are not skipped, so remove them first or their regions enter the list.
void RebuildRegionList(CPreliminaryClsSetupList& chemicals, CSpectralRegionList& regions, bool deleteUnprocessed)
{
    regions.clear();
    if (deleteUnprocessed) {
        // An entry stays if some chemical has the analyte role in the same range. Analyte entries
        // therefore keep themselves, only others can go, and the chemicals' analyte flags remain
        // valid.
        const auto quantified = [&](const CRegionInfo& entry) {
            return std::any_of(chemicals.begin(), chemicals.end(), [&](const CPreliminaryClsSetup& c) {
                return std::any_of(c.GetRegions().begin(), c.GetRegions().end(), [&](const CRegionInfo& other) {
                    return other.IsAnalyte() && SameRange(other, entry);
                });
            });
        };
        // Decided on the entries as they were, then removed.
        std::vector<std::vector<bool>> keep;
        for (const CPreliminaryClsSetup& chemical : chemicals) {
            keep.emplace_back();
            for (const CRegionInfo& entry : chemical.GetRegions()) keep.back().push_back(quantified(entry));
        }
        for (std::size_t c = 0; c < chemicals.size(); ++c) {
            std::vector<CRegionInfo>& entries = chemicals[c].GetRegions();
            std::vector<CRegionInfo> kept;
            for (std::size_t e = 0; e < entries.size(); ++e)
                if (keep[c][e]) kept.push_back(entries[e]);
            entries = std::move(kept);
        }
    }
    for (const CPreliminaryClsSetup& chemical : chemicals)
        for (const CRegionInfo& entry : chemical.GetRegions()) {
            if (std::any_of(regions.begin(), regions.end(), [&](const CSpectralRegion& r) { return SameRange(r, entry); }))
                continue;
            // Inserting before the first region with an equal or higher start keeps the list
            // ascending by start. Entries 900-950, 800-850 and 900-1000, in that order, give
            // 800-850, 900-1000, 900-950: on equal starts the later one goes in front.
            const auto at = std::find_if(regions.begin(), regions.end(),
                                         [&](const CSpectralRegion& r) { return r.GetStart() >= entry.GetStart(); });
            regions.insert(at, CSpectralRegion(entry.GetStart(), entry.GetEnd()));
        }
    // Indices are set in a separate pass because each insertion above can move regions already
    // placed. The search succeeds as every entry's range was put in the list.
    for (CPreliminaryClsSetup& chemical : chemicals)
        for (CRegionInfo& entry : chemical.GetRegions()) {
            const auto at = std::find_if(regions.begin(), regions.end(),
                                         [&](const CSpectralRegion& r) { return SameRange(r, entry); });
            entry.SetRegionIndex(static_cast<int>(at - regions.begin()));
        }
}

// Columns beyond the shorter of the two lists are ignored, and a cell with neither role letter
// gives no entry. Analyte in column 0, nothing in 1 and interferent in 2 yields two entries with
// indices 0 and 2.
std::vector<CRegionInfo> RegionEntriesFromRoles(const CSpectralRegionList& regions,
                                                const std::vector<std::string>& roles)
{
    std::vector<CRegionInfo> entries;
    for (std::size_t column = 0; column < regions.size() && column < roles.size(); ++column)
        if (roles[column] == kRoleLetterAnalyte || roles[column] == kRoleLetterInterferent)
            entries.emplace_back(regions[column].GetStart(), regions[column].GetEnd(), static_cast<int>(column),
                                 roles[column]);
    return entries;
}

void ApplyRoleGrid(CPreliminaryClsSetupList& chemicals, CSpectralRegionList& regions,
                   const std::vector<std::string>& rowNames, const std::vector<std::vector<std::string>>& roles)
{
    for (CPreliminaryClsSetup& chemical : chemicals) {
        // Rows are matched by exact name, not by position. A chemical without a row, or whose row
        // has no roles, loses all its entries.
        const auto row = std::find(rowNames.begin(), rowNames.end(), chemical.GetName());
        chemical.GetRegions() = row == rowNames.end() || static_cast<std::size_t>(row - rowNames.begin()) >= roles.size()
                                    ? std::vector<CRegionInfo>()
                                    : RegionEntriesFromRoles(regions, roles[row - rowNames.begin()]);
        chemical.UpdateAnalyteFlag();
    }
    // Going from the last column down keeps the remaining column numbers valid for both the
    // regions and the unchanged role rows while regions are erased.
    for (int column = static_cast<int>(regions.size()) - 1; column >= 0; --column) {
        const bool used = std::any_of(roles.begin(), roles.end(), [&](const std::vector<std::string>& row) {
            return static_cast<std::size_t>(column) < row.size() &&
                   (row[column] == kRoleLetterAnalyte || row[column] == kRoleLetterInterferent);
        });
        if (used) continue;
        const CSpectralRegion removed = regions[column];
        for (CPreliminaryClsSetup& chemical : chemicals) {
            std::vector<CRegionInfo>& entries = chemical.GetRegions();
            const auto first = std::find_if(entries.begin(), entries.end(),
                                            [&](const CRegionInfo& e) { return SameRange(e, removed); });
            if (first != entries.end()) entries.erase(first);
            std::erase_if(entries, [&](const CRegionInfo& e) { return e.GetRegionIndex() == column; });
            // Closes the gap left by the erased region: if column 1 of three goes, an entry with
            // index 2 now points to 1.
            for (CRegionInfo& entry : entries)
                if (entry.GetRegionIndex() > column) entry.SetRegionIndex(entry.GetRegionIndex() - 1);
        }
        regions.erase(regions.begin() + column);
    }
}


// The padding makes up for the width of the numbers: %6.2f gives at least 6 characters, but 1050
// prints as 1050.00 with 7. So for a start of 950, the ends 980 and 1050 get 7 and 6 spaces before
// them and both texts are 23 characters long.
std::string FormatAddedRegionText(float start, float end)
{
    const char* format;
    if (start < 10.0f)
        format = end < 1000.0f ? "     %6.2f        %6.2f" : "     %6.2f       %6.2f";
    else if (start < 100.0f)
        format = end < 100.0f    ? "     %6.2f        %6.2f"
                 : end < 1000.0f ? "    %6.2f        %6.2f"
                                 : "     %6.2f     %6.2f";
    else if (start < 1000.0f)
        format = end < 1000.0f ? "    %6.2f       %6.2f" : "    %6.2f      %6.2f";
    else
        format = "  %6.2f     %6.2f";
    return StringPrintf(format, start, end);
}

// The spacing differs from FormatAddedRegionText for low starts: 50 to 80 has four leading spaces
// here and five there, so the two texts of one region need not be equal.
std::string FormatRegionText(float start, float end)
{
    const char* format;
    if (start < 1000.0f)
        format = end < 1000.0f ? "    %6.2f       %6.2f" : "    %6.2f      %6.2f";
    else
        format = end < 1000.0f ? "   %6.2f       %6.2f" : "  %6.2f     %6.2f";
    return StringPrintf(format, start, end);
}
