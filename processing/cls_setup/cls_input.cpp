/*
 * Holds a CLS setup, reads and writes it as text, and lets an editor change it. Read and EditSetup
 * both collect their data in local variables and hand them to SetSetup, which checks everything
 * before it replaces a member, so a refused setup leaves the current one in place. The two role
 * matrices are the source from which SetSetup derives the analyte flags, the quantified count and
 * each chemical's region list. Lookups by region use those lists, so they depend on SetSetup
 * having rebuilt them.
 */
#include "processing/cls_setup/cls_input.h"

#include "platform/status_reporting.h"
#include "platform/user_interaction.h"
#include "platform/user_report.h"
#include "processing/cls_setup/chemical_record_set.h"
#include "processing/cls_setup/cls_setup_editor.h"
#include "processing/framework/spi_data_source_description.h"
#include "processing/framework/spi_text.h"
#include "processing/cls_setup/reference_library_path.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

namespace {
// Returned by reference for a bad chemical index, so it has to outlive the call.
const std::string kEmptyRow;

std::string UpperCase(std::string text)
{
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// One matrix row: exactly regionCount characters before the line end; anything but '1' counts
// as '0'.
bool ReadMatrixRow(std::istream& in, int regionCount, std::string& row)
{
    std::string line;
    if (!ReadSpiLine(in, line)) return false;
    // A short row fails the read, while characters beyond regionCount are ignored: with three
    // regions "1x01" gives "100".
    if (static_cast<int>(line.size()) < regionCount) return false;
    row.assign(static_cast<std::size_t>(regionCount), '0');
    for (int r = 0; r < regionCount; ++r)
        if (line[static_cast<std::size_t>(r)] == '1') row[static_cast<std::size_t>(r)] = '1';
    return true;
}

bool RowsOverlap(const std::string& analyte, const std::string& interferent)
{
    for (std::size_t r = 0; r < analyte.size() && r < interferent.size(); ++r)
        if (analyte[r] == '1' && interferent[r] == '1') return true;
    return false;
}
} // namespace

// Compares without regard to case and returns the later spelling: {"CO", "co"} gives "co". An
// empty result means no duplicate was found.
std::string FindDuplicateChemicalName(const std::vector<std::string>& names)
{
    std::set<std::string> seen;
    for (const std::string& name : names)
        if (!seen.insert(UpperCase(name)).second) return name;
    return {};
}

CClsInput::CClsInput(const CClsInput& other)
{
    *this = other;
}

CClsInput& CClsInput::operator=(const CClsInput& other)
{
    if (this == &other) return *this;
    // The chemicals are copied into a local list first, so an exception while copying them leaves
    // this object unchanged. Each needs a new object because the list owns its chemicals through
    // unique_ptr.
    std::vector<std::unique_ptr<CMolSetup>> chemicals;
    chemicals.reserve(other.m_chemicals.size());
    for (const auto& chemical : other.m_chemicals) {
        auto copy = std::make_unique<CMolSetup>();
        copy->Assign(*chemical);
        chemicals.push_back(std::move(copy));
    }
    m_chemicals = std::move(chemicals);
    m_regions = other.m_regions;
    m_analyte = other.m_analyte;
    m_interferent = other.m_interferent;
    m_hasMatrices = other.m_hasMatrices;
    m_quantifiedCount = other.m_quantifiedCount;
    m_storedValue1 = other.m_storedValue1;
    m_storedValue2 = other.m_storedValue2;
    m_to16 = other.m_to16;
    return *this;
}

bool CClsInput::Write(std::ostream& out, CUserReport& report) const
{
    if (!out) return false;
    // The layout must stay in step with Read, including the empty lines, which Read skips by
    // count. The TO-16 line is written unconditionally, whereas Read takes it only for a
    // description of at least version 21.
    out << m_chemicals.size() << '\n' << (m_to16 ? "1" : "0") << '\n' << '\n';
    for (const auto& chemical : m_chemicals)
        if (!chemical->Write(out, report)) return false;
    out << m_regions.size() << '\n' << '\n';
    for (const CSpectralRegion& region : m_regions)
        if (!region.WriteText(out)) return false;
    out << '\n';
    // Rows go out in chemical order without names; position alone ties a row to its chemical when
    // the file is read back.
    for (int c = 0; c < GetChemicalCount(); ++c) out << GetAnalyteRow(c) << '\n';
    out << '\n';
    for (int c = 0; c < GetChemicalCount(); ++c) out << GetInterferentRow(c) << '\n';
    out << '\n';
    out << m_storedValue1 << '\n' << m_storedValue2 << '\n';
    return static_cast<bool>(out);
}

void CClsInput::FindMissingReferencesBeside(const std::string& setupFolder)
{
    if (setupFolder.empty()) return;
    const std::string root = GetReferenceLibraryRoot();
    // Passing an error code makes the file checks return false instead of throwing on an
    // unreadable path.
    std::error_code error;
    for (auto& chemical : m_chemicals) {
        const std::string& path = chemical->GetReferenceFile();
        if (path.empty() || std::filesystem::exists(path, error)) continue;
        // The library root in the path is exchanged for a token, which is then expanded with the
        // setup's folder instead. A path that comes back unchanged has no root to exchange and is
        // left alone.
        const std::string token = ReplaceReferenceLibraryRoot(path, root);
        if (token == path) continue;
        const std::string beside = ExpandReferenceLibraryRoot(token, setupFolder);
        // The chemical's path changes only when the candidate is a regular file; otherwise the
        // missing path stays as it was.
        if (std::filesystem::is_regular_file(beside, error)) chemical->SetReferenceFile(beside);
    }
}

bool CClsInput::Read(std::istream& in, const CSpiDataSourceDescription& description,
                     IChemicalRecordSet* chemicalDatabase, CUserReport& report)
{
    int chemicalCount = -1;
    in >> chemicalCount;
    // Extraction stops right after the number, so the rest of its line must be skipped before the
    // next line-based read.
    if (in.fail() || chemicalCount < 0 || !SkipSpiLine(in)) return false;
    bool to16 = false;
    if (description.IsAtLeastVersion21()) {
        int flag = 0;
        in >> flag;
        if (in.fail() || !SkipSpiLine(in)) return false;
        to16 = flag != 0;
    }
    if (!SkipSpiLine(in)) return false;

    // Chemicals are read one by one, so a damaged count cannot make the reader reserve more
    // than the file holds.
    std::vector<CMolSetup> chemicals;
    for (int c = 0; c < chemicalCount; ++c) {
        CMolSetup chemical;
        if (!chemical.Read(in, description)) return false;
        chemicals.push_back(std::move(chemical));
    }

    int regionCount = -1;
    in >> regionCount;
    if (in.fail() || regionCount < 0 || !SkipSpiLine(in)) return false;
    std::vector<CSpectralRegion> regions;
    for (int r = 0; r < regionCount; ++r) {
        CSpectralRegion region;
        if (!region.ReadText(in)) return false;
        regions.push_back(region);
    }
    // The rest of the last region line (or, without regions, the empty line after the count)
    // and the empty line.
    if (!SkipSpiLine(in) || !SkipSpiLine(in)) return false;

    // By now this many chemicals have really been read, so the count is backed by data when it
    // sizes the rows.
    std::vector<std::string> analyte(static_cast<std::size_t>(chemicalCount));
    std::vector<std::string> interferent(static_cast<std::size_t>(chemicalCount));
    for (auto& row : analyte)
        if (!ReadMatrixRow(in, regionCount, row)) return false;
    // The empty line that separates the two matrices.
    if (!SkipSpiLine(in)) return false;
    for (auto& row : interferent)
        if (!ReadMatrixRow(in, regionCount, row)) return false;
    // Stream extraction skips white space, so the empty line after the second matrix needs no skip
    // of its own.
    int stored1 = 0, stored2 = 0;
    in >> stored1 >> stored2;
    if (in.fail()) return false;

    // SetSetup refuses duplicates and overlapping roles too, but only with false; testing here
    // first lets the report name the chemical.
    std::vector<std::string> names;
    for (const auto& chemical : chemicals) names.push_back(chemical.GetName());
    const std::string duplicate = FindDuplicateChemicalName(names);
    if (!duplicate.empty()) {
        report.StatusLine("Chemical " + duplicate + " is named more than once in the CLS setup.", true);
        return false;
    }
    for (int c = 0; c < chemicalCount; ++c)
        if (RowsOverlap(analyte[static_cast<std::size_t>(c)], interferent[static_cast<std::size_t>(c)])) {
            report.StatusLine("Chemical " + chemicals[static_cast<std::size_t>(c)].GetName() +
                                  " is both an analyte and an interferent in one region of the CLS setup.",
                              true);
            return false;
        }

    // The first change to this object; every failure above leaves the old setup intact. The TO-16
    // flag is not part of SetSetup and follows once it has succeeded.
    if (!SetSetup(std::move(chemicals), std::move(regions), std::move(analyte), std::move(interferent), stored1,
                  stored2))
        return false;
    m_to16 = to16;
    // Runs on the stored chemicals after the setup is accepted, and its outcome does not affect
    // the result of the read.
    CompareChemicalsWithDatabase(chemicalDatabase, report);
    return true;
}

// Needs one analyte and one interferent row per chemical and one character per region in each row.
// With two chemicals and three regions that is two rows of three characters in each matrix. All
// checks precede the first assignment.
bool CClsInput::SetSetup(std::vector<CMolSetup> chemicals, std::vector<CSpectralRegion> regions,
                         std::vector<std::string> analyteRows, std::vector<std::string> interferentRows,
                         int storedValue1, int storedValue2)
{
    if (analyteRows.size() != chemicals.size() || interferentRows.size() != chemicals.size()) return false;
    std::vector<std::string> names;
    for (std::size_t c = 0; c < chemicals.size(); ++c) {
        if (analyteRows[c].size() != regions.size() || interferentRows[c].size() != regions.size()) return false;
        if (RowsOverlap(analyteRows[c], interferentRows[c])) return false;
        names.push_back(chemicals[c].GetName());
    }
    if (!FindDuplicateChemicalName(names).empty()) return false;

    m_chemicals.clear();
    for (CMolSetup& chemical : chemicals) m_chemicals.push_back(std::make_unique<CMolSetup>(std::move(chemical)));
    m_regions = std::move(regions);
    m_analyte = std::move(analyteRows);
    m_interferent = std::move(interferentRows);
    // Any other character becomes '0'. This cannot create an overlap after the check above, which
    // looks only at '1'.
    for (auto* matrix : {&m_analyte, &m_interferent})
        for (std::string& row : *matrix)
            for (char& cell : row)
                if (cell != '1') cell = '0';
    m_hasMatrices = true;
    m_storedValue1 = storedValue1;
    m_storedValue2 = storedValue2;
    // Derived data comes last because it reads the matrices and regions just stored.
    UpdateAnalyteFlagsAndCount();
    return BuildChemicalRegionLists();
}

void CClsInput::UpdateAnalyteFlagsAndCount()
{
    for (int c = 0; c < GetChemicalCount(); ++c)
        m_chemicals[static_cast<std::size_t>(c)]->SetAnalyte(GetAnalyteRow(c).find('1') != std::string::npos);
    m_quantifiedCount = CountQuantified();
}

// Counts chemicals, not cells: the rows "110", "000" and "001" give 2.
int CClsInput::CountQuantified() const
{
    int count = 0;
    for (int c = 0; c < GetChemicalCount(); ++c)
        if (GetAnalyteRow(c).find('1') != std::string::npos) ++count;
    return count;
}

bool CClsInput::BuildChemicalRegionLists()
{
    for (int c = 0; c < GetChemicalCount(); ++c) {
        CMolSetup& chemical = *m_chemicals[static_cast<std::size_t>(c)];
        std::vector<CRegionInfo>& list = chemical.GetRegions();
        // Cleared first so that a rebuild does not append to old entries. Regions without a role
        // get no entry, so a list position is not a region index: analyte row "001" gives one
        // entry, which carries index 2.
        list.clear();
        for (int r = 0; r < GetRegionCount(); ++r) {
            const CSpectralRegion& region = m_regions[static_cast<std::size_t>(r)];
            if (IsAnalyteIn(c, r)) list.emplace_back(region.GetStart(), region.GetEnd(), r, "C");
            if (IsInterferentIn(c, r)) list.emplace_back(region.GetStart(), region.GetEnd(), r, "I");
        }
    }
    return true;
}

void CClsInput::CompareChemicalsWithDatabase(IChemicalRecordSet* chemicalDatabase, CUserReport& report)
{
    if (chemicalDatabase == nullptr) return;
    for (auto& chemical : m_chemicals)
        if (!chemical->CompareWithDatabase(*chemicalDatabase, report)) break;
}

// Searches the region lists, so only regions in which a chemical has a role can match. Start and
// end must be exactly equal, without tolerance, and the first chemical in setup order wins.
const CMolSetup* CClsInput::FindChemicalWithRegion(const CSpectralRegion& region) const
{
    for (const auto& chemical : m_chemicals)
        for (const CRegionInfo& entry : chemical->GetRegions())
            if (entry.GetStart() == region.GetStart() && entry.GetEnd() == region.GetEnd()) return chemical.get();
    return nullptr;
}

// The setup keeps ownership. The pointer is valid until the chemicals are replaced, as SetSetup
// and assignment do.
CMolSetup* CClsInput::GetChemical(int index)
{
    if (index < 0 || index >= GetChemicalCount()) return nullptr;
    return m_chemicals[static_cast<std::size_t>(index)].get();
}

const CMolSetup* CClsInput::GetChemical(int index) const
{
    if (index < 0 || index >= GetChemicalCount()) return nullptr;
    return m_chemicals[static_cast<std::size_t>(index)].get();
}

const CSpectralRegion* CClsInput::GetRegion(int index) const
{
    if (index < 0 || index >= GetRegionCount()) return nullptr;
    return &m_regions[static_cast<std::size_t>(index)];
}

const std::string& CClsInput::GetAnalyteRow(int chemical) const
{
    if (chemical < 0 || chemical >= static_cast<int>(m_analyte.size())) return kEmptyRow;
    return m_analyte[static_cast<std::size_t>(chemical)];
}

const std::string& CClsInput::GetInterferentRow(int chemical) const
{
    if (chemical < 0 || chemical >= static_cast<int>(m_interferent.size())) return kEmptyRow;
    return m_interferent[static_cast<std::size_t>(chemical)];
}

// A cell outside the matrix reads as '0', meaning no role, so a missing row needs no separate
// test.
char CClsInput::GetAnalyteCell(int chemical, int region) const
{
    const std::string& row = GetAnalyteRow(chemical);
    if (region < 0 || region >= static_cast<int>(row.size())) return '0';
    return row[static_cast<std::size_t>(region)];
}

char CClsInput::GetInterferentCell(int chemical, int region) const
{
    const std::string& row = GetInterferentRow(chemical);
    if (region < 0 || region >= static_cast<int>(row.size())) return '0';
    return row[static_cast<std::size_t>(region)];
}

bool CClsInput::EditSetup(IClsSetupEditor* editor, const CProcessingSourceParameters* sourceParameters,
                          CUserReport& report)
{
    if (editor == nullptr) return false;
    // The editor works on copies, so nothing here changes when Edit returns false or a later check
    // fails.
    CClsSetupDialogData data;
    for (const auto& chemical : m_chemicals) {
        CMolSetup copy;
        copy.Assign(*chemical);
        data.chemicals.push_back(std::move(copy));
    }
    data.regions = m_regions;
    data.to16 = m_to16;
    if (!editor->Edit(data, sourceParameters)) return false;

    std::vector<std::string> names;
    for (const CMolSetup& chemical : data.chemicals) names.push_back(chemical.GetName());
    const std::string duplicate = FindDuplicateChemicalName(names);
    if (!duplicate.empty()) {
        report.Box("The chemical " + duplicate +
                    " is named more than once in the CLS setup. The setup has not been changed.");
        return false;
    }

    std::vector<CMolSetup> chemicals;
    std::vector<std::string> analyte, interferent;
    for (const CMolSetup& edited : data.chemicals) {
        CMolSetup chemical;
        chemical.Assign(edited);
        std::string analyteRow(data.regions.size(), '0'), interferentRow(data.regions.size(), '0');
        for (std::size_t r = 0; r < data.regions.size(); ++r) {
            for (const CRegionInfo& entry : edited.GetRegions()) {
                // Entries are matched by their region index, not by their place in the list. The
                // first entry with a role decides and ends the search, so a region listed as "C"
                // and then "I" becomes analyte only, and the rows cannot overlap. Entries whose
                // index has no region are dropped.
                if (entry.GetRegionIndex() != static_cast<int>(r)) continue;
                if (entry.IsAnalyte()) {
                    analyteRow[r] = '1';
                    break;
                }
                if (entry.IsInterferent()) {
                    interferentRow[r] = '1';
                    break;
                }
            }
        }
        chemicals.push_back(std::move(chemical));
        analyte.push_back(std::move(analyteRow));
        interferent.push_back(std::move(interferentRow));
    }
    // Regions are rebuilt from start and end alone; anything else the edited ones hold is not
    // carried over.
    std::vector<CSpectralRegion> regions;
    for (const CSpectralRegion& edited : data.regions) {
        CSpectralRegion region;
        region.SetStart(edited.GetStart());
        region.SetEnd(edited.GetEnd());
        regions.push_back(region);
    }
    // The region lists are built anew from the rows, and the two stored values are replaced by the
    // dialog constants instead of being kept.
    if (!SetSetup(std::move(chemicals), std::move(regions), std::move(analyte), std::move(interferent),
                  kDialogStoredValue1, kDialogStoredValue2))
        return false;
    m_to16 = data.to16;
    return true;
}
