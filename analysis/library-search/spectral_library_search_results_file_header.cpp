/*
 * Turns the library search sub-header of a results file into bytes and back: the version, the
 * chemical groups and, per chemical set, its chemicals, their roles by region and the regions. The
 * field tables at the top fix the byte offsets and serve both directions. Encode sizes its buffer
 * with GetSize and fills it front to back for Write to put out in one call. Read gathers the bytes
 * part by part as the counts ask for them, then hands them to DecodeFrom, which Decode shares and
 * which replaces the parameters after everything has been accepted.
 */
#include "analysis/library-search/spectral_library_search_results_file_header.h"

#include "analysis/library-search/spectral_library_search_results.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/util/kav_file.h"
#include "core/util/record_layout.h"
#include "core/util/registration_at_start.h"
#include "platform/status_reporting.h"
#include "platform/user_report.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {
using record_layout::Member;
using record_layout::Number;
using record_layout::Text;
using Header = CSpectralLibrarySearchResultsFileHeader;

// The head: the set count and the version; from version 1 on, the chemical groups follow.
struct CHead {
    int sets = 0;
    int version = 0;
};

constexpr auto kHeadFields = record_layout::Fields<Header::kHeadSize>(
    Member(Number<uint16_t>{0}, &CHead::sets), Member(Number<uint16_t>{2}, &CHead::version));
static_assert(kHeadFields.FitAndDoNotOverlap());

constexpr Number<uint16_t> kGroupCount{0};

// A group: its name and whether it is included. Texts keep room for a NUL.
struct CGroupEntry {
    std::string name;
    int included = 0;
};

constexpr auto kGroupEntryFields = record_layout::Fields<Header::kGroupEntrySize>(
    Member(Text{0, 32, 31}, &CGroupEntry::name), Member(Number<uint16_t>{32}, &CGroupEntry::included));
static_assert(kGroupEntryFields.FitAndDoNotOverlap());

// A set's head: its chemical and region counts.
struct CHeaderSetHead {
    int chemicals = 0;
    int regions = 0;
};

constexpr auto kHeaderSetHeadFields = record_layout::Fields<Header::kSetHeadSize>(
    Member(Number<uint16_t>{0}, &CHeaderSetHead::chemicals), Member(Number<uint16_t>{2}, &CHeaderSetHead::regions));
static_assert(kHeaderSetHeadFields.FitAndDoNotOverlap());

// A chemical: its name (the key it is kept under) and its parameters; its roles follow it.
constexpr Text kChemicalName{0, 32, 31};
constexpr auto kChemicalFields = record_layout::Fields<Header::kChemicalRecordSize>(
    Member(Text{32, 260, 259}, &CClsChemicalAlgorithmParameters::referenceFile),
    Member(Number<float>{292}, &CClsChemicalAlgorithmParameters::referenceCpl),
    Member(Number<float>{296}, &CClsChemicalAlgorithmParameters::detectionLimitFactor),
    Member(Number<float>{300}, &CClsChemicalAlgorithmParameters::to16DetectionLimit));
// The name has its own field because it is the summary's key and not a member of the parameters,
// so this check takes both together: the name fills bytes 0 to 31, the path 32 to 291 and the
// three floats 292 to 303 of 320.
static_assert(record_layout::FitAndDoNotOverlap(Header::kChemicalRecordSize,
                                                record_layout::Fields<Header::kChemicalRecordSize>(kChemicalName),
                                                kChemicalFields));

// One role per region, each in a field of kRoleEntrySize bytes.
constexpr Number<uint16_t> kRole{0};

constexpr auto kRegionFields = record_layout::Fields<Header::kRegionRecordSize>(
    Member(Number<float>{0}, &CClsRegionAlgorithmParameters::start),
    Member(Number<float>{4}, &CClsRegionAlgorithmParameters::end));
static_assert(kRegionFields.FitAndDoNotOverlap());

// Bytes of one set, head included: 64 + n x (320 + 8r) + 16r, with 8 factored out. Two chemicals
// and three regions give 8 x (43 x 2 + 6 + 8) = 800. The arithmetic is 64-bit because two counts
// of 65535 come to more than 34 billion. The record sizes of the class are written in here as
// numbers, so both must change together.
int64_t SetSize(int64_t n, int64_t r)
{
    return 8 * ((r + 40) * n + 2 * r + 8);
}
} // namespace

// Must count exactly what Encode writes, so both take the same branch on the version: at 0 or
// below the groups are left out.
int CSpectralLibrarySearchResultsFileHeader::GetSize() const
{
    int64_t size = parameters.GetVersion() <= 0 ? kHeadSize : kHeadSize + kGroupHeadSize + kGroupEntrySize * kChemicalGroupCount;
    for (int s = 0; s < parameters.GetClsParametersCount(); ++s) {
        const CClsAlgorithmParameters& summary = *parameters.GetClsParameters(s);
        size += SetSize(summary.GetChemicalCount(), summary.GetRegionCount());
    }
    return static_cast<int>(size);
}

std::vector<uint8_t> CSpectralLibrarySearchResultsFileHeader::Encode() const
{
    // Starts as zeros, so padding and the fields of a chemical or region whose lookup gives null
    // need no writing.
    std::vector<uint8_t> bytes(static_cast<std::size_t>(GetSize()), 0);
    uint8_t* p = bytes.data();
    // A negative version is stored as 0, which DecodeFrom also takes as having no groups.
    kHeadFields.Write(CHead{parameters.GetClsParametersCount(), std::max(parameters.GetVersion(), 0)}, p);
    p += kHeadSize;
    if (parameters.GetVersion() >= 1) {
        kGroupCount.Write(p, kChemicalGroupCount);
        p += kGroupHeadSize;
        for (int g = 0; g < kChemicalGroupCount; ++g) {
            const CGroupEntry group{CSpectralLibrarySearchAlgorithmParameters::GetGroupName(g),
                                    parameters.IsGroupIncluded(g) ? 1 : 0};
            kGroupEntryFields.Write(group, p);
            p += kGroupEntrySize;
        }
    }
    for (int s = 0; s < parameters.GetClsParametersCount(); ++s) {
        const CClsAlgorithmParameters& summary = *parameters.GetClsParameters(s);
        const int n = summary.GetChemicalCount();
        const int r = summary.GetRegionCount();
        kHeaderSetHeadFields.Write(CHeaderSetHead{n, r}, p);
        p += kSetHeadSize;
        // The number of names must equal GetChemicalCount, which sized the buffer and went into
        // the head; otherwise p would drift away from the layout.
        for (const std::string& name : summary.GetNames()) {
            const CClsChemicalAlgorithmParameters* chemical = summary.LookupChemical(name);
            kChemicalName.Put(p, name);
            // A name without parameters still takes its full record and r roles of 0, which keeps
            // the records after it at their offsets.
            if (chemical) kChemicalFields.Write(*chemical, p);
            p += kChemicalRecordSize;
            for (int k = 0; k < r; ++k) {
                kRole.Write(p, chemical ? chemical->GetRole(k) : 0);
                p += kRoleEntrySize;
            }
        }
        for (int k = 0; k < r; ++k) {
            const CClsRegionAlgorithmParameters* region = summary.GetRegionParameters(k);
            if (region) kRegionFields.Write(*region, p);
            p += kRegionRecordSize;
        }
    }
    return bytes;
}

bool CSpectralLibrarySearchResultsFileHeader::Write(CKavFile& file, CUserReport& report) const
{
    const std::vector<uint8_t> bytes = Encode();
    try {
        file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    } catch (const CFileException& error) {
        report.StatusLine("Error writing the spectral library search results file header, " +
                              GetFileExceptionText(error.m_cause),
                          true);
        return false;
    }
    return true;
}

// Decodes into a local object and assigns it at the end, so a failure leaves the parameters as
// they were. at counts the bytes taken and keeps the point reached when decoding stops.
bool CSpectralLibrarySearchResultsFileHeader::DecodeFrom(const uint8_t* bytes, std::size_t size, std::size_t& at,
                                                         std::string& error)
{
    at = 0;
    // at moves only over bytes already checked here, so it stays within size and size - at cannot
    // wrap round.
    auto need = [&](int64_t n) { return n >= 0 && static_cast<uint64_t>(n) <= size - at; };
    if (!need(kHeadSize)) {
        error = "the sub-header is cut short.";
        return false;
    }
    CHead head;
    kHeadFields.Read(bytes, head);
    const int sets = head.sets;
    const int version = head.version;
    at += kHeadSize;
    CSpectralLibrarySearchAlgorithmParameters read;
    read.SetVersion(version);
    // Groups start as included, so a version 0 sub-header, or one that does not list a group,
    // leaves it included.
    for (int g = 0; g < kChemicalGroupCount; ++g) read.SetGroupIncluded(g, true);
    if (version >= 1) {
        if (!need(kGroupHeadSize)) {
            error = "the sub-header is cut short.";
            return false;
        }
        const int groups = static_cast<int>(kGroupCount.Get(bytes + at));
        at += kGroupHeadSize;
        if (!need(static_cast<int64_t>(groups) * kGroupEntrySize)) {
            error = "the sub-header is cut short.";
            return false;
        }
        for (int g = 0; g < groups; ++g) {
            int index = -1;
            CGroupEntry group;
            kGroupEntryFields.Read(bytes + at, group);
            // Groups are matched by name and not by position, so the file's count may differ from
            // kChemicalGroupCount; an entry that FindGroup does not find is passed over.
            if (CSpectralLibrarySearchAlgorithmParameters::FindGroup(group.name, index))
                read.SetGroupIncluded(index, group.included != 0);
            at += kGroupEntrySize;
        }
    }
    // A lower bound before the loop starts: 1000 sets need at least 64000 bytes, whatever they
    // hold.
    if (!need(static_cast<int64_t>(sets) * kSetHeadSize)) {
        error = "its chemical set count goes beyond the file.";
        return false;
    }
    for (int s = 0; s < sets; ++s) {
        if (!need(kSetHeadSize)) {
            error = "the sub-header is cut short.";
            return false;
        }
        CHeaderSetHead setHead;
        kHeaderSetHeadFields.Read(bytes + at, setHead);
        const int n = setHead.chemicals;
        const int r = setHead.regions;
        // Covers the head and all records of the set at once, so the loops below read without
        // further checks.
        if (!need(SetSize(n, r))) {
            error = "its chemical and region counts go beyond the file.";
            return false;
        }
        // As for the CLS results of a record: no set larger than the results container takes.
        if (static_cast<int64_t>(n) * r > CResults::kMaxClsRegionEntries) {
            error = "a chemical set holds more chemical and region pairs than a results file can.";
            return false;
        }
        at += kSetHeadSize;
        CClsAlgorithmParameters summary;
        std::set<std::string> names;
        for (int c = 0; c < n; ++c) {
            const std::string name = kChemicalName.Get(bytes + at);
            // Parameters are kept by name, so a repeated name could not stand for two chemicals.
            if (!names.insert(name).second) {
                error = "a chemical set names " + name + " twice.";
                return false;
            }
            CClsChemicalAlgorithmParameters chemical;
            kChemicalFields.Read(bytes + at, chemical);
            at += kChemicalRecordSize;
            for (int k = 0; k < r; ++k) {
                const unsigned role = kRole.Get(bytes + at);
                if (role > kRoleInterferent) {
                    error = "a chemical has an unknown role in a region.";
                    return false;
                }
                // Appended in region order, so roles[k] belongs to region k.
                chemical.roles.push_back(role);
                at += kRoleEntrySize;
            }
            chemical.UpdateAnalyteFlag();
            summary.SetChemicalParameters(name, chemical);
        }
        for (int k = 0; k < r; ++k) {
            CClsRegionAlgorithmParameters region;
            kRegionFields.Read(bytes + at, region);
            summary.SetRegionParameters(k, region);
            at += kRegionRecordSize;
        }
        read.SetClsParameters(s, summary);
    }
    parameters = read;
    return true;
}

// consumed is set on failure too, to the point where decoding stopped; it may be null. The error
// sentence is dropped.
bool CSpectralLibrarySearchResultsFileHeader::Decode(const uint8_t* bytes, std::size_t size, std::size_t* consumed)
{
    std::size_t used = 0;
    std::string error;
    const bool ok = DecodeFrom(bytes, size, used, error);
    if (consumed) *consumed = used;
    return ok;
}

bool CSpectralLibrarySearchResultsFileHeader::Read(CKavFile& file, CUserReport& report)
{
    try {
        const uint64_t position = file.GetPosition();
        const uint64_t length = file.GetLength();
        // Stays 0 at or beyond the end of the file, where the unsigned difference could wrap to a
        // huge number.
        uint64_t left = length > position ? length - position : 0;
        // The parts are fetched one by one, each only when the file still holds it, so that a
        // damaged count never makes the reader take more than the file has.
        std::vector<uint8_t> bytes;
        // Appends the next n bytes, at most 256 MiB in one step, which also keeps n within the
        // unsigned length Read takes. A part larger than what is left adds nothing; n = 0, as for
        // a set without chemicals and regions, succeeds without a file call.
        auto fetch = [&](uint64_t n) {
            if (n > left || n > (uint64_t{1} << 28)) return false;
            const std::size_t at = bytes.size();
            bytes.resize(at + static_cast<std::size_t>(n));
            if (n && file.Read(bytes.data() + at, static_cast<unsigned>(n)) != n) return false;
            left -= n;
            return true;
        };
        bool whole = fetch(kHeadSize);
        CHead head;
        if (whole) kHeadFields.Read(bytes.data(), head);
        if (whole && head.version >= 1) {
            whole = fetch(kGroupHeadSize);
            if (whole) whole = fetch(uint64_t{kGroupCount.Get(bytes.data() + kHeadSize)} * kGroupEntrySize);
        }
        // After a refused part no set is fetched, and DecodeFrom below meets the same shortage and
        // words the message.
        const int sets = whole ? head.sets : 0;
        for (int s = 0; whole && s < sets; ++s) {
            const std::size_t at = bytes.size();
            whole = fetch(kSetHeadSize);
            if (whole) {
                CHeaderSetHead setHead;
                kHeaderSetHeadFields.Read(bytes.data() + at, setHead);
                // SetSize includes the head that has just been fetched, so it comes off: 2
                // chemicals and 3 regions ask for 800 - 64 = 736 more bytes.
                whole = fetch(static_cast<uint64_t>(SetSize(setHead.chemicals, setHead.regions)) - kSetHeadSize);
            }
        }
        std::size_t used = 0;
        std::string error;
        if (!DecodeFrom(bytes.data(), bytes.size(), used, error)) {
            report.StatusLine("Error reading the spectral library search results file header, " + error, true);
            return false;
        }
        // Leaves the file right behind the sub-header, counted from where it began.
        file.Seek(static_cast<int64_t>(position + used), CFile::begin);
    } catch (const CFileException& error) {
        report.StatusLine("Error reading the spectral library search results file header, " +
                              GetFileExceptionText(error.m_cause),
                          true);
        return false;
    }
    return true;
}

std::unique_ptr<CResultsFileSubHeader> CSpectralLibrarySearchResultsFileHeader::Clone() const
{
    return std::make_unique<CSpectralLibrarySearchResultsFileHeader>(*this);
}

void SetSpectralLibrarySearchParameters(CResultHdr& header, const CSpectralLibrarySearchAlgorithmParameters& parameters)
{
    auto sub = std::make_unique<CSpectralLibrarySearchResultsFileHeader>();
    sub->parameters = parameters;
    header.SetSubHeader(EResultsSubHeader::SpectralLibrarySearch, std::move(sub), 1);
}

void RegisterSpectralLibrarySearchResultsParts()
{
    // What is registered are functions that make the parts. The record block is handed the results
    // header because its results are named through the summaries in the sub-header there.
    RegisterResultsSubHeader(EResultsSubHeader::SpectralLibrarySearch,
                             [] { return std::make_unique<CSpectralLibrarySearchResultsFileHeader>(); });
    RegisterResultsRecordBlock(EResultsRecordBlock::SpectralLibrarySearch, [](const CResultHdr* header) {
        return std::make_unique<CSpectralLibrarySearchResults>(header);
    });
}

// Every program that links this library reads and writes these parts without a set-up call.
SORVANE_REGISTER_AT_START(sorvane_registers_analysis_library_search, RegisterSpectralLibrarySearchResultsParts);
