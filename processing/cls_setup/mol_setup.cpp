/*
 * Moves one chemical between its seven lines in a setup file and memory, and checks it against its
 * database record. Write turns the library root in the reference path into a token, and Read turns
 * it back with the root configured at that moment, so both depend on the same path functions. Read
 * changes no member until every line has been accepted. Read leaves the role, region list and
 * database status alone; CompareWithDatabase uses the first two to set the third.
 */
#include "processing/cls_setup/mol_setup.h"

#include "platform/user_interaction.h"
#include "platform/user_report.h"
#include "processing/cls_setup/chemical_record_set.h"
#include "processing/cls_setup/reference_library_path.h"
#include "processing/framework/spi_data_source_description.h"
#include "processing/framework/spi_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iomanip>

namespace {
// Names and CAS numbers are read as lines of at most 31 characters, paths of at most 259.
constexpr std::size_t kNameLineLimit = 31;
// The path limit applies to the stored form, with the token in place of the root, so a longer full
// path can still be written when the token shortens it.
constexpr std::size_t kPathLineLimit = 259;

// Compares byte by byte with tolower, after the sizes; equal length must be tested first because
// std::equal runs over the second string without knowing its end.
bool EqualNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
} // namespace

// All lengths are checked before the first line goes out, so a refused chemical leaves no partial
// record in the stream. Values keep two decimals: a mass of 44.0095 is stored as 44.01.
bool CMolSetup::Write(std::ostream& out, CUserReport& report) const
{
    if (!out) return false;
    // What the reader could not take back is not written at all.
    const std::string stored = ReplaceReferenceLibraryRoot(m_referenceFile, GetReferenceLibraryRoot());
    if (m_name.size() > kNameLineLimit || m_casNumber.size() > kNameLineLimit || stored.size() > kPathLineLimit) {
        report.Box("The CLS setup cannot be written: the name, CAS number or reference file of chemical " + m_name +
                    " is too long.");
        return false;
    }
    out << std::fixed << std::setprecision(2);
    out << m_name << '\n';
    out << m_casNumber << '\n';
    out << m_molecularMass << ' ' << m_to16DetectionLimit << '\n';
    out << stored << '\n';
    out << m_referenceCpl << ' ' << m_detectionLimitFactor << '\n';
    out << m_warningLevel << ' ' << m_triggerLevel << ' ' << m_mValue << ' ' << m_nValue << '\n';
    out << '\n';
    return static_cast<bool>(out);
}

// Everything is read into locals first, so a failure at any line leaves the chemical as it was.
bool CMolSetup::Read(std::istream& in, const CSpiDataSourceDescription& description)
{
    std::string name, cas, path;
    if (!ReadSpiTextLine(in, name, kNameLineLimit) || !ReadSpiTextLine(in, cas, kNameLineLimit)) return false;
    float mass = 0.0f, to16 = 0.0f;
    in >> mass;
    // Older files have no second number on this line, and reading one would take a value from the
    // next line. The limit is then 0.
    if (description.IsAtLeastVersion21()) in >> to16;
    if (in.fail() || !SkipSpiLine(in)) return false;
    if (!ReadSpiTextLine(in, path, kPathLineLimit)) return false;
    float cpl = 0.0f, factor = 0.0f;
    in >> cpl >> factor;
    if (in.fail() || !SkipSpiLine(in)) return false;
    float warning = 0.0f, trigger = 0.0f;
    int m = 0, n = 0;
    in >> warning >> trigger >> m >> n;
    // The first skip finishes the line of levels, the second passes the blank line that ends the
    // record; without it the next chemical's name would be read as empty.
    if (in.fail() || !SkipSpiLine(in) || !SkipSpiLine(in)) return false;

    // A token path outside the library's reference folder is stored expanded when written, so
    // one the library root lengthens beyond a path line could not be written back.
    const std::string root = GetReferenceLibraryRoot();
    const std::string referenceFile = ExpandReferenceLibraryRoot(path, root);
    // With a root of 40 characters, a 250-character path such as
    // "<ReferenceLibraryRoot>/Other/..." loses the token (22) and one separator and gains the
    // root, giving 267, which is over 259.
    if (ReplaceReferenceLibraryRoot(referenceFile, root).size() > kPathLineLimit) return false;

    m_name = name;
    m_casNumber = cas;
    m_molecularMass = mass;
    m_to16DetectionLimit = to16;
    m_referenceFile = referenceFile;
    m_referenceCpl = cpl;
    m_detectionLimitFactor = factor;
    m_warningLevel = warning;
    m_triggerLevel = trigger;
    m_mValue = m;
    m_nValue = n;
    return true;
}

// The length limits hold only here; the defaulted copy constructor and assignment copy every
// member whatever its length.
void CMolSetup::Assign(const CMolSetup& other)
{
    if (this == &other) return;
    if (other.m_name.size() <= kMaxNameLength) m_name = other.m_name;
    if (other.m_casNumber.size() <= kMaxNameLength) m_casNumber = other.m_casNumber;
    if (other.m_referenceFile.size() <= kMaxReferenceFileLength) m_referenceFile = other.m_referenceFile;
    m_molecularMass = other.m_molecularMass;
    m_referenceCpl = other.m_referenceCpl;
    m_detectionLimitFactor = other.m_detectionLimitFactor;
    m_warningLevel = other.m_warningLevel;
    m_triggerLevel = other.m_triggerLevel;
    m_mValue = other.m_mValue;
    m_nValue = other.m_nValue;
    m_analyte = other.m_analyte;
    m_databaseStatus = other.m_databaseStatus;
    m_to16DetectionLimit = other.m_to16DetectionLimit;
    m_regions = other.m_regions;
}

// The index is a position in this chemical's list, not a region index of the setup. Later entries
// move down one place but keep their own region indices.
void CMolSetup::RemoveRegion(int index)
{
    if (index < 0 || index >= static_cast<int>(m_regions.size())) return;
    m_regions.erase(m_regions.begin() + index);
}

// Checks run from identity to regions, and the first difference settles the status. True means the
// comparison was made, not that the chemical agrees.
bool CMolSetup::CompareWithDatabase(IChemicalRecordSet& recordSet, CUserReport& report)
{
    if (!recordSet.IsOpen() && !recordSet.Open()) {
        if (recordSet.MessagesAllowed())
            report.Box("Unable to open the Molvex database file.\nMake sure no other application has the file open "
                        "and the proper drivers are installed.\n");
        return false;
    }
    CChemicalRecord record;
    if (!recordSet.Requery(m_name, record)) return false;

    // The match is exact, case included, so a record for another spelling of the name counts as
    // not in the database.
    if (record.molecule != m_name) {
        m_databaseStatus = kNotInDatabase;
        return true;
    }
    const std::string databasePath = GetDatabaseReferencePath(GetReferenceLibraryRoot(), record.referenceFile);
    // Paths are compared without regard to case and numbers within 0.001: a value of 100.0 agrees
    // with 100.0005 but not with 100.002.
    if (!EqualNoCase(databasePath, m_referenceFile) || std::fabs(m_referenceCpl - record.cplProduct) > 0.001 ||
        std::fabs(m_molecularMass - record.molecularMass) > 0.001 || m_casNumber != record.casNumber) {
        m_databaseStatus = kChangedFromDatabase;
        return true;
    }
    // The database regions are compared with analyte entries only, so a chemical that is no
    // analyte is done here.
    if (!m_analyte) {
        m_databaseStatus = kSameAsDatabase;
        return true;
    }
    std::vector<std::pair<double, double>> databaseRegions;
    // A slot with a zero at either end counts as unused.
    for (int k = 0; k < CChemicalRecord::kRegionCount; ++k)
        if (record.regionStart[k] != 0.0 && record.regionEnd[k] != 0.0)
            databaseRegions.emplace_back(record.regionStart[k], record.regionEnd[k]);
    const auto analyteEntries =
        std::count_if(m_regions.begin(), m_regions.end(), [](const CRegionInfo& r) { return r.IsAnalyte(); });
    // The counts are compared first, because the loop below looks only from the setup's side and
    // would not notice an extra region in the database.
    if (static_cast<std::size_t>(analyteEntries) != databaseRegions.size()) {
        m_databaseStatus = kChangedFromDatabase;
        return true;
    }
    for (const CRegionInfo& region : m_regions) {
        if (!region.IsAnalyte()) continue;
        const bool matched = std::any_of(databaseRegions.begin(), databaseRegions.end(), [&](const auto& d) {
            return std::fabs(region.GetStart() - d.first) <= 0.001 && std::fabs(region.GetEnd() - d.second) <= 0.001;
        });
        if (!matched) {
            m_databaseStatus = kChangedFromDatabase;
            return true;
        }
    }
    m_databaseStatus = kSameAsDatabase;
    return true;
}
