#include "processing/cls/cls_results_records.h"

#include "core/results/result_hdr.h"
#include "core/util/byte_order.h"
#include "core/util/kav_file.h"
#include "core/util/registration_at_start.h"
#include "platform/status_reporting.h"
#include "processing/cls_setup/cls_input.h"

#include <cstring>
#include <limits>
#include <vector>

using byte_order::GetLE;
using byte_order::PutLE;

namespace {
constexpr int kHeadSize = 64;
constexpr int kChemicalSize = 320;
constexpr int kRoleSize = 8;
constexpr int kRegionSize = 16;
constexpr int kNameSize = 32;
constexpr int kPathSize = 260;
constexpr int kBlockHeadSize = 8;
constexpr int kEntrySize = 40;

// Text of a fixed field: up to its first zero byte or its whole width.
std::string FieldText(const uint8_t* p, size_t width)
{
    size_t n = 0;
    while (n < width && p[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

void PutFieldText(uint8_t* p, size_t width, const std::string& text)
{
    std::memcpy(p, text.data(), std::min(width, text.size()));
}

// Reads exactly n bytes; a short read is reported like a file error.
void ReadExactly(CKavFile& file, uint8_t* buffer, size_t n)
{
    if (file.Read(buffer, static_cast<unsigned>(n)) != n)
        throw CFileException(kFileEndOfFile, 0, file.GetFilePath());
}

const CClsResultsFileHeader* HeaderOf(const CResultHdr& header)
{
    if (!header.IsSubHeaderFlagged(EResultsSubHeader::Cls)) return nullptr;
    return header.GetSubHeaderAs<CClsResultsFileHeader>(EResultsSubHeader::Cls);
}

bool HasRegionRole(const CClsChemicalAlgorithmParameters* p, int region)
{
    if (!p) return false;
    const unsigned role = p->GetRole(region);
    return role == kRoleAnalyte || role == kRoleInterferent;
}
} // namespace

CClsResultRecord ToResultRecord(const CClsResult& result)
{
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
    return ((r + 40) * c + 2 * r + 8) * 8;
}

bool CClsResultsFileHeader::Write(CKavFile& file) const
{
    const int c = m_parameters.GetChemicalCount();
    const int r = m_parameters.GetRegionCount();
    if (c == 0) return true;
    if (c > std::numeric_limits<int16_t>::max() || r > std::numeric_limits<int16_t>::max()) {
        ShowStatusMessage("Error writing CLS results file header, too many chemicals or regions.", true);
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(GetSize()), 0);
    uint8_t* p = bytes.data();
    PutLE<int16_t>(p + 0, static_cast<int16_t>(c));
    PutLE<int16_t>(p + 2, static_cast<int16_t>(r));
    PutLE<int16_t>(p + 4, static_cast<int16_t>(m_parameters.GetTo16() ? 1 : 0));
    p += kHeadSize;
    for (const std::string& name : m_parameters.GetNames()) {
        const CClsChemicalAlgorithmParameters* chemical = m_parameters.LookupChemical(name);
        PutFieldText(p, kNameSize, name);
        if (chemical) {
            PutFieldText(p + 32, kPathSize, chemical->referenceFile);
            PutLE<float>(p + 292, chemical->referenceCpl);
            PutLE<float>(p + 296, chemical->detectionLimitFactor);
            PutLE<float>(p + 300, chemical->to16DetectionLimit);
        }
        p += kChemicalSize;
        for (int j = 0; j < r; ++j, p += kRoleSize)
            PutLE<int16_t>(p, static_cast<int16_t>(chemical ? chemical->GetRole(j) : 0));
    }
    for (int j = 0; j < r; ++j, p += kRegionSize) {
        const CClsRegionAlgorithmParameters* region = m_parameters.GetRegionParameters(j);
        if (!region) continue;
        PutLE<float>(p + 0, region->start);
        PutLE<float>(p + 4, region->end);
    }
    try {
        file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    } catch (const CFileException& e) {
        ShowStatusMessage("Error writing CLS results file header, " + e.GetErrorText(), true);
        return false;
    }
    return true;
}

bool CClsResultsFileHeader::Read(CKavFile& file)
{
    CClsAlgorithmParameters read;
    try {
        uint8_t head[kHeadSize];
        ReadExactly(file, head, kHeadSize);
        const int c = GetLE<int16_t>(head + 0);
        const int r = GetLE<int16_t>(head + 2);
        if (c < 0 || r < 0) {
            ShowStatusMessage("Error reading the CLS results file header, its chemical or region count is negative.",
                              true);
            return false;
        }
        read.SetTo16(GetLE<int16_t>(head + 4) != 0);
        std::vector<uint8_t> chemical(static_cast<size_t>(kChemicalSize + kRoleSize * r));
        for (int i = 0; i < c; ++i) {
            ReadExactly(file, chemical.data(), chemical.size());
            const uint8_t* p = chemical.data();
            CClsChemicalAlgorithmParameters parameters;
            parameters.referenceFile = FieldText(p + 32, kPathSize);
            parameters.referenceCpl = GetLE<float>(p + 292);
            parameters.detectionLimitFactor = GetLE<float>(p + 296);
            parameters.to16DetectionLimit = GetLE<float>(p + 300);
            for (int j = 0; j < r; ++j)
                parameters.roles.push_back(static_cast<unsigned>(GetLE<int16_t>(p + kChemicalSize + kRoleSize * j)));
            parameters.UpdateAnalyteFlag();
            const std::string name = FieldText(p, kNameSize);
            if (read.LookupChemical(name)) {
                // Records are matched to chemicals by their order: a name given twice would
                // shift every chemical after it.
                ShowStatusMessage("Error reading the CLS results file header, the chemical " + name +
                                      " is listed twice.",
                                  true);
                return false;
            }
            read.SetChemicalParameters(name, parameters);
        }
        uint8_t region[kRegionSize];
        for (int j = 0; j < r; ++j) {
            ReadExactly(file, region, kRegionSize);
            read.SetRegionParameters(j, {GetLE<float>(region + 0), GetLE<float>(region + 4)});
        }
    } catch (const CFileException& e) {
        ShowStatusMessage("Error reading the CLS results file header, " + e.GetErrorText(), true);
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
    if (header.IsVersionAtLeast(1, 10)) return kBlockHeadSize + kEntrySize * cls->GetParameters().GetRegionRoleCount();
    // Counts come from the record: a size beyond what a record can hold is refused (-1).
    if (chemicals < 0 || regions < 0) return -1;
    const int64_t size = static_cast<int64_t>(chemicals) * CClsResult::kRecordSize * regions;
    return size > std::numeric_limits<int>::max() ? -1 : static_cast<int>(size);
}

bool CClsRegionResults::Write(CKavFile& file, const CResultHdr& header, const CClsRegionTable& table, int chemicals,
                              int regions) const
{
    const CClsResultsFileHeader* cls = HeaderOf(header);
    if (!cls) return false;
    const CClsAlgorithmParameters& parameters = cls->GetParameters();
    auto cell = [&](int i, int j) {
        if (i < static_cast<int>(table.size()) && j < static_cast<int>(table[i].size())) return table[i][j];
        return CClsResultRecord();
    };
    const int size = GetSize(header, chemicals, regions);
    if (size < 0) return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(size), 0);
    if (header.IsVersionAtLeast(1, 10)) {
        const int count = parameters.GetRegionRoleCount();
        if (count > std::numeric_limits<int16_t>::max()) return false;
        PutLE<int16_t>(bytes.data(), static_cast<int16_t>(count));
        uint8_t* p = bytes.data() + kBlockHeadSize;
        const auto& names = parameters.GetNames();
        int written = 0;
        for (int i = 0; i < static_cast<int>(names.size()); ++i) {
            const CClsChemicalAlgorithmParameters* chemical = parameters.LookupChemical(names[i]);
            for (int j = 0; j < parameters.GetRegionCount() && written < count; ++j) {
                if (!HasRegionRole(chemical, j)) continue;
                const CClsResult r = FromResultRecord(cell(i, j));
                PutLE<int16_t>(p + 0, static_cast<int16_t>(i));
                PutLE<int16_t>(p + 2, static_cast<int16_t>(j));
                PutLE<double>(p + 4, r.m_concentration);
                PutLE<double>(p + 12, r.m_uncertainty);
                PutLE<double>(p + 20, r.m_detectionLimit);
                PutLE<int16_t>(p + 28, r.m_belowDetectionLimit);
                PutLE<int16_t>(p + 30, r.m_role);
                PutLE<int16_t>(p + 32, r.m_invalid);
                PutLE<int16_t>(p + 34, r.m_saturated);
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
        ShowStatusMessage("Error writing the CLS region results, " + e.GetErrorText(), true);
        return false;
    }
    return true;
}

bool CClsRegionResults::Read(CKavFile& file, const CResultHdr& header, CClsRegionTable& table, int chemicals,
                             int regions) const
{
    const CClsResultsFileHeader* cls = HeaderOf(header);
    if (!cls || chemicals < 0 || regions < 0) return false;
    const int size = GetSize(header, chemicals, regions);
    if (size < 0) return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    try {
        ReadExactly(file, bytes.data(), bytes.size());
    } catch (const CFileException& e) {
        ShowStatusMessage("Error reading the CLS region results, " + e.GetErrorText(), true);
        return false;
    }
    table.assign(chemicals, std::vector<CClsResultRecord>(regions, CClsResultRecord()));
    if (!header.IsVersionAtLeast(1, 10)) {
        for (int i = 0; i < chemicals; ++i)
            for (int j = 0; j < regions; ++j)
                table[i][j] = CClsResultRecord::FromBytes(bytes.data() +
                                                          (static_cast<size_t>(i) * regions + j) * CClsResult::kRecordSize);
        return true;
    }
    const int count = GetLE<int16_t>(bytes.data());
    const int room = (size - kBlockHeadSize) / kEntrySize;
    if (count < 0 || count > room) {
        ShowStatusMessage("Error reading the CLS region results, the record holds an entry count that does not fit it.",
                          true);
        return false;
    }
    int skipped = 0;
    for (int e = 0; e < count; ++e) {
        const uint8_t* p = bytes.data() + kBlockHeadSize + static_cast<size_t>(e) * kEntrySize;
        const int i = GetLE<int16_t>(p + 0);
        const int j = GetLE<int16_t>(p + 2);
        if (i < 0 || i >= chemicals || j < 0 || j >= regions) {
            ++skipped;
            continue;
        }
        const CClsResult r(GetLE<double>(p + 4), GetLE<double>(p + 12), GetLE<double>(p + 20), GetLE<int16_t>(p + 28),
                           GetLE<int16_t>(p + 30), GetLE<int16_t>(p + 32), GetLE<int16_t>(p + 34));
        table[i][j] = ToResultRecord(r);
    }
    if (skipped > 0)
        ShowStatusMessage("CLS region results: " + std::to_string(skipped) +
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
    header.SetSubHeader(EResultsSubHeader::Cls, std::move(sub), ok ? 1 : 0);
    return ok;
}

void RegisterClsResultsParts()
{
    RegisterResultsSubHeader(EResultsSubHeader::Cls, [] { return std::make_unique<CClsResultsFileHeader>(); });
    RegisterClsRegionResultsLayout(std::make_shared<CClsRegionResults>());
}

// Every program that links this library reads and writes these parts without a set-up call.
SORVANE_REGISTER_AT_START(sorvane_registers_processing_cls, RegisterClsResultsParts);
