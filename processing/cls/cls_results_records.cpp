/*
 * Lays out the CLS parts of a results file as bytes and reads them back: the sub-header with the
 * chemicals, roles and regions of the setup, and the region block of each frame. The block depends
 * on the sub-header, whose role count gives its size from version 1.10 on, so a header needs its
 * flagged CLS sub-header before a block can be sized, written or read. Each writer fills one
 * zeroed buffer and hands it to the file in a single call. Field tables shared by reader and
 * writer keep the two directions in step.
 */
#include "processing/cls/cls_results_records.h"

#include "core/results/result_hdr.h"
#include "core/util/kav_file.h"
#include "core/util/record_layout.h"
#include "core/util/registration_at_start.h"
#include "platform/status_reporting.h"
#include "platform/user_report.h"
#include "processing/cls_setup/cls_input.h"

#include <cstring>
#include <limits>
#include <vector>

namespace {
constexpr int kHeadSize = 64;
constexpr int kChemicalSize = 320;
constexpr int kRoleSize = 8;
constexpr int kRegionSize = 16;
constexpr int kNameSize = 32;
constexpr int kPathSize = 260;
constexpr int kBlockHeadSize = 8;
constexpr int kEntrySize = 40;

using record_layout::Member;
using record_layout::Number;
using record_layout::Text;

// The sub-header's head; the chemicals, each with its roles, and the regions follow it.
struct CSubHeaderHead {
    // Held as int in memory but stored in 16 bits, which is why Write checks the counts before it
    // fills this head.
    int chemicals = 0;
    int regions = 0;
    int to16 = 0;
};

constexpr auto kSubHeaderHeadFields = record_layout::Fields<kHeadSize>(
    Member(Number<int16_t>{0}, &CSubHeaderHead::chemicals), Member(Number<int16_t>{2}, &CSubHeaderHead::regions),
    Member(Number<int16_t>{4}, &CSubHeaderHead::to16));
static_assert(kSubHeaderHeadFields.FitAndDoNotOverlap());

// A chemical: its name (the key it is kept under) and its parameters; texts fill their fields
// with no room kept for a NUL.
constexpr Text kChemicalName{0, kNameSize, kNameSize};
constexpr auto kChemicalFields = record_layout::Fields<kChemicalSize>(
    Member(Text{32, kPathSize, kPathSize}, &CClsChemicalAlgorithmParameters::referenceFile),
    Member(Number<float>{292}, &CClsChemicalAlgorithmParameters::referenceCpl),
    Member(Number<float>{296}, &CClsChemicalAlgorithmParameters::detectionLimitFactor),
    Member(Number<float>{300}, &CClsChemicalAlgorithmParameters::to16DetectionLimit));
// The name is not a member of the parameters, so it has no place in kChemicalFields and is added
// here to be checked against the other fields.
static_assert(record_layout::FitAndDoNotOverlap(kChemicalSize, record_layout::Fields<kChemicalSize>(kChemicalName),
                                                kChemicalFields));

// Each of the chemical's roles, one per region, in a field of kRoleSize bytes.
constexpr Number<int16_t> kRole{0};

constexpr auto kRegionFields = record_layout::Fields<kRegionSize>(
    Member(Number<float>{0}, &CClsRegionAlgorithmParameters::start),
    Member(Number<float>{4}, &CClsRegionAlgorithmParameters::end));
static_assert(kRegionFields.FitAndDoNotOverlap());

// The region block: its entry count, then one entry per chemical and region with a role.
constexpr Number<int16_t> kEntryCount{0};

struct CEntryPlace {
    // Both are positions, not names: the chemical's place in the sub-header's name list and the
    // region's index.
    int chemical = 0;
    int region = 0;
};

constexpr auto kEntryPlaceFields = record_layout::Fields<kEntrySize>(
    Member(Number<int16_t>{0}, &CEntryPlace::chemical), Member(Number<int16_t>{2}, &CEntryPlace::region));
// The result starts right behind the two int16 indexes. Its 32 bytes of fields end at 36, so the
// 40-byte entry leaves out the unused tail of the 48-byte record.
constexpr auto kEntryResultFields = ClsResultFields<kEntrySize>(4);
static_assert(record_layout::FitAndDoNotOverlap(kEntrySize, kEntryPlaceFields, kEntryResultFields));

// Reads exactly n bytes; a short read is reported like a file error.
void ReadExactly(CKavFile& file, uint8_t* buffer, size_t n)
{
    // Turning a short count into an exception lets the callers handle an early end and a device
    // error in one catch.
    if (file.Read(buffer, static_cast<unsigned>(n)) != n)
        throw CFileException(kFileEndOfFile, 0, file.GetFilePath());
}

const CClsResultsFileHeader* HeaderOf(const CResultHdr& header)
{
    // The flag decides before the sub-header is fetched: one that SetClsParameters stored with
    // flag 0 is treated as absent.
    if (!header.IsSubHeaderFlagged(EResultsSubHeader::Cls)) return nullptr;
    return header.GetSubHeaderAs<CClsResultsFileHeader>(EResultsSubHeader::Cls);
}

bool HasRegionRole(const CClsChemicalAlgorithmParameters* p, int region)
{
    // Write sizes its block with GetRegionRoleCount but picks the entries with this test, so both
    // must select the same (chemical, region) pairs.
    if (!p) return false;
    const unsigned role = p->GetRole(region);
    return role == kRoleAnalyte || role == kRoleInterferent;
}
} // namespace

CClsResultRecord ToResultRecord(const CClsResult& result)
{
    // The record keeps the result in its 48-byte file form, so old-layout blocks can copy it
    // unchanged.
    CClsResultRecord record;
    result.ToBytes(record.Bytes());
    return record;
}

CClsResult FromResultRecord(const CClsResultRecord& record)
{
    CClsResult result;
    result.FromBytes(record.Bytes());
    return result;
}

// --- sub-header --------------------------------------------------------------------------------

int CClsResultsFileHeader::GetSize() const
{
    const int c = m_parameters.GetChemicalCount();
    const int r = m_parameters.GetRegionCount();
    // Nothing is written without chemicals, so nothing is counted either.
    if (c == 0) return 0;
    // The sum of the parts in units of 8 bytes: 320 is 40 units, a role 1, a region 2, the head 8.
    // With 2 chemicals and 3 regions, (43 x 2 + 6 + 8) x 8 = 800, the same as 64 + 2 x 344 + 3 x
    // 16. A change to one of the size constants must be made here too, because Write allocates its
    // buffer from this value.
    return ((r + 40) * c + 2 * r + 8) * 8;
}

bool CClsResultsFileHeader::Write(CKavFile& file, CUserReport& report) const
{
    const int c = m_parameters.GetChemicalCount();
    const int r = m_parameters.GetRegionCount();
    // Succeeds without writing a byte, in step with the size 0 that GetSize reports.
    if (c == 0) return true;
    if (c > std::numeric_limits<int16_t>::max() || r > std::numeric_limits<int16_t>::max()) {
        report.StatusLine("Error writing CLS results file header, too many chemicals or regions.", true);
        return false;
    }
    // Zeroed, so that reserved bytes and parts skipped below for lack of parameters are written as
    // zeros.
    std::vector<uint8_t> bytes(static_cast<size_t>(GetSize()), 0);
    uint8_t* p = bytes.data();
    kSubHeaderHeadFields.Write(CSubHeaderHead{c, r, m_parameters.GetTo16() ? 1 : 0}, p);
    p += kHeadSize;
    for (const std::string& name : m_parameters.GetNames()) {
        // Without parameters the chemical still takes its full space, with its name and zero
        // roles, so that the chemicals and regions after it keep their offsets.
        const CClsChemicalAlgorithmParameters* chemical = m_parameters.LookupChemical(name);
        kChemicalName.Put(p, name);
        if (chemical) kChemicalFields.Write(*chemical, p);
        p += kChemicalSize;
        // The loop also moves p past the roles, so each chemical advances it by 320 + 8 x r bytes,
        // 344 for 3 regions.
        for (int j = 0; j < r; ++j, p += kRoleSize) kRole.Write(p, chemical ? chemical->GetRole(j) : 0);
    }
    for (int j = 0; j < r; ++j, p += kRegionSize) {
        const CClsRegionAlgorithmParameters* region = m_parameters.GetRegionParameters(j);
        if (region) kRegionFields.Write(*region, p);
    }
    try {
        file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    } catch (const CFileException& e) {
        report.StatusLine("Error writing CLS results file header, " + e.GetErrorText(), true);
        return false;
    }
    return true;
}

bool CClsResultsFileHeader::Read(CKavFile& file, CUserReport& report)
{
    // Everything is gathered in a local object and assigned at the end, so a failure halfway does
    // not leave a mix of old and new parameters.
    CClsAlgorithmParameters read;
    try {
        uint8_t head[kHeadSize];
        ReadExactly(file, head, kHeadSize);
        CSubHeaderHead stored;
        kSubHeaderHeadFields.Read(head, stored);
        const int c = stored.chemicals;
        const int r = stored.regions;
        // Checked before the region count sizes a buffer: a negative one would become a huge
        // size_t.
        if (c < 0 || r < 0) {
            report.StatusLine("Error reading the CLS results file header, its chemical or region count is negative.",
                              true);
            return false;
        }
        read.SetTo16(stored.to16 != 0);
        // One chemical with its roles, reused for each since all have the same length. At the
        // largest count, 32767 regions, it is 320 + 262136 = 262456 bytes.
        std::vector<uint8_t> chemical(static_cast<size_t>(kChemicalSize + kRoleSize * r));
        for (int i = 0; i < c; ++i) {
            ReadExactly(file, chemical.data(), chemical.size());
            const uint8_t* p = chemical.data();
            CClsChemicalAlgorithmParameters parameters;
            kChemicalFields.Read(p, parameters);
            for (int j = 0; j < r; ++j)
                parameters.roles.push_back(static_cast<unsigned>(kRole.Get(p + kChemicalSize + kRoleSize * j)));
            // The record holds the roles but no analyte flag, so the flag is brought up to date
            // once all roles are in; IsAnalyteInAnyRegion reads it.
            parameters.UpdateAnalyteFlag();
            const std::string name = kChemicalName.Get(p);
            if (read.LookupChemical(name)) {
                // Records are matched to chemicals by their order: a name given twice would
                // shift every chemical after it.
                report.StatusLine("Error reading the CLS results file header, the chemical " + name +
                                      " is listed twice.",
                                  true);
                return false;
            }
            read.SetChemicalParameters(name, parameters);
        }
        uint8_t bytes[kRegionSize];
        for (int j = 0; j < r; ++j) {
            ReadExactly(file, bytes, kRegionSize);
            CClsRegionAlgorithmParameters region;
            kRegionFields.Read(bytes, region);
            read.SetRegionParameters(j, region);
        }
    } catch (const CFileException& e) {
        report.StatusLine("Error reading the CLS results file header, " + e.GetErrorText(), true);
        return false;
    }
    m_parameters = read;
    return true;
}

std::unique_ptr<CResultsFileSubHeader> CClsResultsFileHeader::Clone() const
{
    return std::make_unique<CClsResultsFileHeader>(*this);
}

std::string CClsResultsFileHeader::GetChemicalName(int index) const
{
    const auto& names = m_parameters.GetNames();
    // The index follows the order of the name list, the same order in which Write puts out the
    // chemicals. An index outside the list gives an empty name.
    return index >= 0 && index < static_cast<int>(names.size()) ? names[index] : std::string();
}

bool CClsResultsFileHeader::IsAnalyteInAnyRegion(int index) const
{
    const CClsChemicalAlgorithmParameters* p = m_parameters.LookupChemical(GetChemicalName(index));
    return p && p->anyAnalyte;
}

// --- region block --------------------------------------------------------------------------------

int CClsRegionResults::GetSize(const CResultHdr& header, int chemicals, int regions) const
{
    const CClsResultsFileHeader* cls = HeaderOf(header);
    if (!cls) return 0;
    // From 1.10 on the two count arguments play no part: 3 roles give 8 + 40 x 3 = 128 bytes,
    // however large the table is.
    if (header.IsVersionAtLeast(1, 10)) return kBlockHeadSize + kEntrySize * cls->GetParameters().GetRegionRoleCount();
    // Counts come from the record: a size beyond what a record can hold is refused (-1).
    if (chemicals < 0 || regions < 0) return -1;
    // Multiplied in 64 bits so that a product too large for int shows: 10000 chemicals x 48 x
    // 10000 regions is 4800000000, beyond 2147483647, and gives -1. An ordinary 2 x 3 table takes
    // 288.
    const int64_t size = static_cast<int64_t>(chemicals) * CClsResult::kRecordSize * regions;
    return size > std::numeric_limits<int>::max() ? -1 : static_cast<int>(size);
}

bool CClsRegionResults::Write(CKavFile& file, const CResultHdr& header, const CClsRegionTable& table, int chemicals,
                              int regions, CUserReport& report) const
{
    const CClsResultsFileHeader* cls = HeaderOf(header);
    if (!cls) return false;
    const CClsAlgorithmParameters& parameters = cls->GetParameters();
    // The table may be smaller than the counts of the header; a missing cell is written as a
    // default record instead of being read past the table's end.
    auto cell = [&](int i, int j) {
        if (i < static_cast<int>(table.size()) && j < static_cast<int>(table[i].size())) return table[i][j];
        return CClsResultRecord();
    };
    const int size = GetSize(header, chemicals, regions);
    if (size < 0) return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(size), 0);
    if (header.IsVersionAtLeast(1, 10)) {
        const int count = parameters.GetRegionRoleCount();
        // The entry count goes into an int16 field, so more than 32767 entries cannot be recorded.
        if (count > std::numeric_limits<int16_t>::max()) return false;
        kEntryCount.Write(bytes.data(), count);
        uint8_t* p = bytes.data() + kBlockHeadSize;
        const auto& names = parameters.GetNames();
        int written = 0;
        for (int i = 0; i < static_cast<int>(names.size()); ++i) {
            const CClsChemicalAlgorithmParameters* chemical = parameters.LookupChemical(names[i]);
            // The bound on written keeps the entries inside the buffer, which has room for exactly
            // count of them.
            for (int j = 0; j < parameters.GetRegionCount() && written < count; ++j) {
                if (!HasRegionRole(chemical, j)) continue;
                kEntryPlaceFields.Write(CEntryPlace{i, j}, p);
                // Goes through CClsResult because an entry places the fields at other offsets than
                // the 48-byte record; a plain copy of the record would not fit the 40 bytes.
                kEntryResultFields.Write(FromResultRecord(cell(i, j)), p);
                p += kEntrySize;
                ++written;
            }
        }
    } else {
        // Files of the old layout get the old layout, so that their records keep one size.
        for (int i = 0; i < chemicals; ++i)
            for (int j = 0; j < regions; ++j)
                std::memcpy(bytes.data() + (static_cast<size_t>(i) * regions + j) * CClsResult::kRecordSize,
                            cell(i, j).Bytes(), CClsResult::kRecordSize);
    }
    try {
        file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    } catch (const CFileException& e) {
        report.StatusLine("Error writing the CLS region results, " + e.GetErrorText(), true);
        return false;
    }
    return true;
}

bool CClsRegionResults::Read(CKavFile& file, const CResultHdr& header, CClsRegionTable& table, int chemicals,
                             int regions, CUserReport& report) const
{
    const CClsResultsFileHeader* cls = HeaderOf(header);
    // The counts size the table and bound the entry indexes below, so negative ones are refused
    // here; from 1.10 on GetSize does not look at them.
    if (!cls || chemicals < 0 || regions < 0) return false;
    const int size = GetSize(header, chemicals, regions);
    if (size < 0) return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    try {
        // Reads the length that follows from the header, not from the entry count inside the
        // block, so the file position afterwards does not depend on that count.
        ReadExactly(file, bytes.data(), bytes.size());
    } catch (const CFileException& e) {
        report.StatusLine("Error reading the CLS region results, " + e.GetErrorText(), true);
        return false;
    }
    // A file error returns before this point and leaves the caller's table alone. A refused entry
    // count comes later and leaves the table filled with default cells.
    table.assign(chemicals, std::vector<CClsResultRecord>(regions, CClsResultRecord()));
    // Old layout: full records, chemical by chemical. With 3 regions, chemical 1 and region 2 lie
    // at (1 x 3 + 2) x 48 = 240.
    if (!header.IsVersionAtLeast(1, 10)) {
        for (int i = 0; i < chemicals; ++i)
            for (int j = 0; j < regions; ++j)
                table[i][j] = CClsResultRecord::FromBytes(bytes.data() +
                                                          (static_cast<size_t>(i) * regions + j) * CClsResult::kRecordSize);
        return true;
    }
    const int count = kEntryCount.Get(bytes.data());
    // The number of whole entries the block can hold: (128 - 8) / 40 = 3, so a stored count of 4
    // is refused before the loop could run past the buffer.
    const int room = (size - kBlockHeadSize) / kEntrySize;
    if (count < 0 || count > room) {
        report.StatusLine("Error reading the CLS region results, the record holds an entry count that does not fit it.",
                          true);
        return false;
    }
    int skipped = 0;
    for (int e = 0; e < count; ++e) {
        const uint8_t* p = bytes.data() + kBlockHeadSize + static_cast<size_t>(e) * kEntrySize;
        CEntryPlace place;
        kEntryPlaceFields.Read(p, place);
        const int i = place.chemical;
        const int j = place.region;
        // The indexes come from the file and address the table directly, so they are checked
        // against its dimensions first.
        if (i < 0 || i >= chemicals || j < 0 || j >= regions) {
            ++skipped;
            continue;
        }
        CClsResult r;
        kEntryResultFields.Read(p, r);
        // Cells are found by the stored indexes, not by the order of the entries; if two entries
        // name the same pair, the later one stays.
        table[i][j] = ToResultRecord(r);
    }
    if (skipped > 0)
        report.StatusLine("CLS region results: " + std::to_string(skipped) +
                              " entries name a chemical or region the file does not hold and were left out.",
                          true);
    return true;
}

// --- the header's CLS parameters -----------------------------------------------------------------

const CClsResultsFileHeader* GetClsResultsFileHeader(const CResultHdr& header)
{
    return HeaderOf(header);
}

bool SetClsParameters(CResultHdr& header, const CClsInput* input)
{
    auto sub = std::make_unique<CClsResultsFileHeader>();
    const bool ok = sub->GetParameters().SetFromClsInput(input);
    // The sub-header is handed over even when the setup could not be taken; its flag is then 0,
    // and GetClsResultsFileHeader returns null for it.
    header.SetSubHeader(EResultsSubHeader::Cls, std::move(sub), ok ? 1 : 0);
    return ok;
}

void RegisterClsResultsParts()
{
    // A factory, since each header needs a sub-header object of its own to read into.
    RegisterResultsSubHeader(EResultsSubHeader::Cls, [] { return std::make_unique<CClsResultsFileHeader>(); });
    // One shared object is enough here: CClsRegionResults has no data members and takes all it
    // needs as arguments.
    RegisterClsRegionResultsLayout(std::make_shared<CClsRegionResults>());
}

// Every program that links this library reads and writes these parts without a set-up call.
SORVANE_REGISTER_AT_START(sorvane_registers_processing_cls, RegisterClsResultsParts);
