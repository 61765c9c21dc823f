#include "core/results/neural_network_result.h"

#include "core/util/byte_order.h"
#include "core/util/file.h"
#include "platform/status_reporting.h"

#include <algorithm>
#include <cstring>

using namespace byte_order;

namespace {
std::string Cut(const std::string& text, size_t maxChars)
{
    return GetText(reinterpret_cast<const uint8_t*>(text.c_str()), std::min(text.size(), maxChars));
}

bool WriteBytes(CFile& file, const uint8_t* bytes, unsigned n, const char* failure)
{
    try {
        file.Write(bytes, n);
        return true;
    } catch (const CFileException& e) {
        ShowStatusMessage(failure + GetFileExceptionText(e.m_cause), true);
        return false;
    }
}

bool ReadBytes(CFile& file, uint8_t* bytes, unsigned n, const char* failure)
{
    try {
        if (file.Read(bytes, n) != n) {
            ShowStatusMessage(failure + GetFileExceptionText(kFileEndOfFile), true);
            return false;
        }
        return true;
    } catch (const CFileException& e) {
        ShowStatusMessage(failure + GetFileExceptionText(e.m_cause), true);
        return false;
    }
}
} // namespace

// --- region result -----------------------------------------------------------------------------

CNeuralNetworkRegionResult::CNeuralNetworkRegionResult(const std::string& weightFile, float value) : m_value(value)
{
    SetWeightFileName(weightFile);
}

void CNeuralNetworkRegionResult::SetWeightFileName(const std::string& name)
{
    m_weightFile = Cut(name, 259);
}

bool CNeuralNetworkRegionResult::Write(CFile& file) const
{
    uint8_t b[kSize] = {};
    PutText(b, 260, m_weightFile, 259);
    PutLE(b + 260, m_value);
    return WriteBytes(file, b, kSize, "Error writing neural network region results, ");
}

bool CNeuralNetworkRegionResult::Read(CFile& file)
{
    uint8_t b[kSize];
    if (!ReadBytes(file, b, kSize, "Error reading neural network region results, ")) return false;
    FromBytes(b);
    return true;
}

void CNeuralNetworkRegionResult::FromBytes(const uint8_t* b)
{
    m_weightFile = GetText(b, 259);
    m_value = GetLE<float>(b + 260);
}

// --- result --------------------------------------------------------------------------------------

void CNeuralNetworkResult::SetName(const std::string& name)
{
    m_name = Cut(name, 63);
}

bool CNeuralNetworkResult::Write(CFile& file) const
{
    uint8_t b[kHeadSize] = {};
    PutText(b, 64, m_name, 63);
    PutLE<uint16_t>(b + 64, static_cast<uint16_t>(m_regions.size()));
    PutLE(b + 66, m_value);
    std::memcpy(b + 70, m_reserved, sizeof m_reserved);
    if (!WriteBytes(file, b, kHeadSize, "Error writing neural network results, ")) return false;
    for (const auto& region : m_regions)
        if (!region.Write(file)) return false;
    return true;
}

bool CNeuralNetworkResult::Read(CFile& file, int64_t maxBytes)
{
    uint8_t b[kHeadSize];
    if (!ReadBytes(file, b, kHeadSize, "Error reading neural network results, ")) return false;
    const uint16_t m = GetLE<uint16_t>(b + 64);
    if (GetRecordSize(m) > maxBytes) {
        ShowStatusMessage("Error reading neural network results, the result gives " + std::to_string(m) +
                              " region results, more than its record holds. The results file is damaged.",
                          true);
        return false;
    }
    m_name = GetText(b, 63);
    m_value = GetLE<float>(b + 66);
    std::memcpy(m_reserved, b + 70, sizeof m_reserved);
    m_regions.assign(m, CNeuralNetworkRegionResult());
    for (auto& region : m_regions)
        if (!region.Read(file)) return false;
    return true;
}

void CNeuralNetworkResult::FromBytes(const uint8_t* b)
{
    const uint16_t m = GetLE<uint16_t>(b + 64);
    m_name = GetText(b, 63);
    m_value = GetLE<float>(b + 66);
    std::memcpy(m_reserved, b + 70, sizeof m_reserved);
    m_regions.assign(m, CNeuralNetworkRegionResult());
    for (uint16_t r = 0; r < m; ++r) m_regions[r].FromBytes(b + kHeadSize + static_cast<size_t>(r) * CNeuralNetworkRegionResult::kSize);
}
