#include "analysis/library-search/spectral_library_search_results_file_header.h"

#include "analysis/library-search/spectral_library_search_results.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/util/byte_order.h"
#include "core/util/kav_file.h"
#include "core/util/registration_at_start.h"
#include "platform/status_reporting.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {
void PutText(uint8_t* p, const std::string& text, std::size_t field)
{
    std::memcpy(p, text.data(), std::min(text.size(), field - 1));
}
std::string GetText(const uint8_t* p, std::size_t field)
{
    const char* text = reinterpret_cast<const char*>(p);
    return std::string(text, strnlen(text, field));
}

int64_t SetSize(int64_t n, int64_t r)
{
    return 8 * ((r + 40) * n + 2 * r + 8);
}
} // namespace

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
    std::vector<uint8_t> bytes(static_cast<std::size_t>(GetSize()), 0);
    uint8_t* p = bytes.data();
    byte_order::PutLE<uint16_t>(p, static_cast<uint16_t>(parameters.GetClsParametersCount()));
    byte_order::PutLE<uint16_t>(p + 2, static_cast<uint16_t>(std::max(parameters.GetVersion(), 0)));
    p += kHeadSize;
    if (parameters.GetVersion() >= 1) {
        byte_order::PutLE<uint16_t>(p, kChemicalGroupCount);
        p += kGroupHeadSize;
        for (int g = 0; g < kChemicalGroupCount; ++g) {
            PutText(p, CSpectralLibrarySearchAlgorithmParameters::GetGroupName(g), 32);
            byte_order::PutLE<uint16_t>(p + 32, parameters.IsGroupIncluded(g) ? 1 : 0);
            p += kGroupEntrySize;
        }
    }
    for (int s = 0; s < parameters.GetClsParametersCount(); ++s) {
        const CClsAlgorithmParameters& summary = *parameters.GetClsParameters(s);
        const int n = summary.GetChemicalCount();
        const int r = summary.GetRegionCount();
        byte_order::PutLE<uint16_t>(p, static_cast<uint16_t>(n));
        byte_order::PutLE<uint16_t>(p + 2, static_cast<uint16_t>(r));
        p += kSetHeadSize;
        for (const std::string& name : summary.GetNames()) {
            const CClsChemicalAlgorithmParameters* chemical = summary.LookupChemical(name);
            PutText(p, name, 32);
            if (chemical) {
                PutText(p + 32, chemical->referenceFile, 260);
                byte_order::PutLE<float>(p + 292, chemical->referenceCpl);
                byte_order::PutLE<float>(p + 296, chemical->detectionLimitFactor);
                byte_order::PutLE<float>(p + 300, chemical->to16DetectionLimit);
            }
            p += kChemicalRecordSize;
            for (int k = 0; k < r; ++k) {
                byte_order::PutLE<uint16_t>(p, chemical ? chemical->GetRole(k) : 0);
                p += kRoleEntrySize;
            }
        }
        for (int k = 0; k < r; ++k) {
            const CClsRegionAlgorithmParameters* region = summary.GetRegionParameters(k);
            if (region) {
                byte_order::PutLE<float>(p, region->start);
                byte_order::PutLE<float>(p + 4, region->end);
            }
            p += kRegionRecordSize;
        }
    }
    return bytes;
}

bool CSpectralLibrarySearchResultsFileHeader::Write(CKavFile& file) const
{
    const std::vector<uint8_t> bytes = Encode();
    try {
        file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    } catch (const CFileException& error) {
        ShowStatusMessage("Error writing the spectral library search results file header, " +
                              GetFileExceptionText(error.m_cause),
                          true);
        return false;
    }
    return true;
}

bool CSpectralLibrarySearchResultsFileHeader::DecodeFrom(const uint8_t* bytes, std::size_t size, std::size_t& at,
                                                         std::string& error)
{
    at = 0;
    auto need = [&](int64_t n) { return n >= 0 && static_cast<uint64_t>(n) <= size - at; };
    if (!need(kHeadSize)) {
        error = "the sub-header is cut short.";
        return false;
    }
    const int sets = static_cast<int>(byte_order::GetLE<uint16_t>(bytes));
    const int version = static_cast<int>(byte_order::GetLE<uint16_t>(bytes + 2));
    at += kHeadSize;
    CSpectralLibrarySearchAlgorithmParameters read;
    read.SetVersion(version);
    for (int g = 0; g < kChemicalGroupCount; ++g) read.SetGroupIncluded(g, true);
    if (version >= 1) {
        if (!need(kGroupHeadSize)) {
            error = "the sub-header is cut short.";
            return false;
        }
        const int groups = static_cast<int>(byte_order::GetLE<uint16_t>(bytes + at));
        at += kGroupHeadSize;
        if (!need(static_cast<int64_t>(groups) * kGroupEntrySize)) {
            error = "the sub-header is cut short.";
            return false;
        }
        for (int g = 0; g < groups; ++g) {
            int index = -1;
            if (CSpectralLibrarySearchAlgorithmParameters::FindGroup(GetText(bytes + at, 32), index))
                read.SetGroupIncluded(index, byte_order::GetLE<uint16_t>(bytes + at + 32) != 0);
            at += kGroupEntrySize;
        }
    }
    if (!need(static_cast<int64_t>(sets) * kSetHeadSize)) {
        error = "its chemical set count goes beyond the file.";
        return false;
    }
    for (int s = 0; s < sets; ++s) {
        if (!need(kSetHeadSize)) {
            error = "the sub-header is cut short.";
            return false;
        }
        const int n = static_cast<int>(byte_order::GetLE<uint16_t>(bytes + at));
        const int r = static_cast<int>(byte_order::GetLE<uint16_t>(bytes + at + 2));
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
            const std::string name = GetText(bytes + at, 32);
            if (!names.insert(name).second) {
                error = "a chemical set names " + name + " twice.";
                return false;
            }
            CClsChemicalAlgorithmParameters chemical;
            chemical.referenceFile = GetText(bytes + at + 32, 260);
            chemical.referenceCpl = byte_order::GetLE<float>(bytes + at + 292);
            chemical.detectionLimitFactor = byte_order::GetLE<float>(bytes + at + 296);
            chemical.to16DetectionLimit = byte_order::GetLE<float>(bytes + at + 300);
            at += kChemicalRecordSize;
            for (int k = 0; k < r; ++k) {
                const unsigned role = byte_order::GetLE<uint16_t>(bytes + at);
                if (role > kRoleInterferent) {
                    error = "a chemical has an unknown role in a region.";
                    return false;
                }
                chemical.roles.push_back(role);
                at += kRoleEntrySize;
            }
            chemical.UpdateAnalyteFlag();
            summary.SetChemicalParameters(name, chemical);
        }
        for (int k = 0; k < r; ++k) {
            summary.SetRegionParameters(k, CClsRegionAlgorithmParameters(byte_order::GetLE<float>(bytes + at), byte_order::GetLE<float>(bytes + at + 4)));
            at += kRegionRecordSize;
        }
        read.SetClsParameters(s, summary);
    }
    parameters = read;
    return true;
}

bool CSpectralLibrarySearchResultsFileHeader::Decode(const uint8_t* bytes, std::size_t size, std::size_t* consumed)
{
    std::size_t used = 0;
    std::string error;
    const bool ok = DecodeFrom(bytes, size, used, error);
    if (consumed) *consumed = used;
    return ok;
}

bool CSpectralLibrarySearchResultsFileHeader::Read(CKavFile& file)
{
    try {
        const uint64_t position = file.GetPosition();
        const uint64_t length = file.GetLength();
        uint64_t left = length > position ? length - position : 0;
        // The parts are fetched one by one, each only when the file still holds it, so that a
        // damaged count never makes the reader take more than the file has.
        std::vector<uint8_t> bytes;
        auto fetch = [&](uint64_t n) {
            if (n > left || n > (uint64_t{1} << 28)) return false;
            const std::size_t at = bytes.size();
            bytes.resize(at + static_cast<std::size_t>(n));
            if (n && file.Read(bytes.data() + at, static_cast<unsigned>(n)) != n) return false;
            left -= n;
            return true;
        };
        bool whole = fetch(kHeadSize);
        if (whole && byte_order::GetLE<uint16_t>(bytes.data() + 2) >= 1) {
            whole = fetch(kGroupHeadSize);
            if (whole) whole = fetch(uint64_t{byte_order::GetLE<uint16_t>(bytes.data() + kHeadSize)} * kGroupEntrySize);
        }
        const int sets = whole ? static_cast<int>(byte_order::GetLE<uint16_t>(bytes.data())) : 0;
        for (int s = 0; whole && s < sets; ++s) {
            const std::size_t at = bytes.size();
            whole = fetch(kSetHeadSize);
            if (whole)
                whole = fetch(static_cast<uint64_t>(SetSize(byte_order::GetLE<uint16_t>(bytes.data() + at), byte_order::GetLE<uint16_t>(bytes.data() + at + 2))) -
                              kSetHeadSize);
        }
        std::size_t used = 0;
        std::string error;
        if (!DecodeFrom(bytes.data(), bytes.size(), used, error)) {
            ShowStatusMessage("Error reading the spectral library search results file header, " + error, true);
            return false;
        }
        file.Seek(static_cast<int64_t>(position + used), CFile::begin);
    } catch (const CFileException& error) {
        ShowStatusMessage("Error reading the spectral library search results file header, " +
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
    RegisterResultsSubHeader(EResultsSubHeader::SpectralLibrarySearch,
                             [] { return std::make_unique<CSpectralLibrarySearchResultsFileHeader>(); });
    RegisterResultsRecordBlock(EResultsRecordBlock::SpectralLibrarySearch, [](const CResultHdr* header) {
        return std::make_unique<CSpectralLibrarySearchResults>(header);
    });
}

// Every program that links this library reads and writes these parts without a set-up call.
SORVANE_REGISTER_AT_START(sorvane_registers_analysis_library_search, RegisterSpectralLibrarySearchResultsParts);
