#include "core/results/arbitrated_result.h"

#include "core/util/byte_order.h"
#include "core/util/file.h"
#include "platform/status_reporting.h"

#include <algorithm>
#include <cstring>

using namespace byte_order;

CArbitratedResult::CArbitratedResult(const std::string& name, double c, double u, double dl, int16_t bdl,
                                     int16_t inv, int16_t sat)
    : concentration(c), uncertainty(u), detectionLimitTerm(dl), belowDetectionLimit(bdl), invalid(inv),
      saturated(sat)
{
    SetName(name);
}

void CArbitratedResult::SetName(const std::string& name)
{
    m_name = GetText(reinterpret_cast<const uint8_t*>(name.c_str()), std::min<size_t>(name.size(), kNameSize - 1));
}

void CArbitratedResult::CopyFrom(const CArbitratedResult& other)
{
    SetName(other.m_name);
    concentration = other.concentration;
    uncertainty = other.uncertainty;
    detectionLimitTerm = other.detectionLimitTerm;
    belowDetectionLimit = other.belowDetectionLimit;
    invalid = other.invalid;
    saturated = other.saturated;
}

void CArbitratedResult::ToBytes(uint8_t* b) const
{
    std::memset(b, 0, kSize);
    PutText(b, kNameSize, m_name, kNameSize - 1);
    PutLE(b + 31, concentration);
    PutLE(b + 39, uncertainty);
    PutLE(b + 47, detectionLimitTerm);
    PutLE(b + 55, belowDetectionLimit);
    PutLE(b + 57, invalid);
    PutLE(b + 59, saturated);
}

void CArbitratedResult::FromBytes(const uint8_t* b)
{
    m_name = GetText(b, kNameSize - 1);
    concentration = GetLE<double>(b + 31);
    uncertainty = GetLE<double>(b + 39);
    detectionLimitTerm = GetLE<double>(b + 47);
    belowDetectionLimit = GetLE<int16_t>(b + 55);
    invalid = GetLE<int16_t>(b + 57);
    saturated = GetLE<int16_t>(b + 59);
}

bool CArbitratedResult::Write(CFile& file) const
{
    uint8_t bytes[kSize];
    ToBytes(bytes);
    try {
        file.Write(bytes, kSize);
        return true;
    } catch (const CFileException& e) {
        ShowStatusMessage("Error writing arbitrated results, " + GetFileExceptionText(e.m_cause), true);
        return false;
    }
}

bool CArbitratedResult::Read(CFile& file)
{
    uint8_t bytes[kSize];
    try {
        if (file.Read(bytes, kSize) != kSize) {
            ShowStatusMessage("Error reading arbitrated results, " + GetFileExceptionText(kFileEndOfFile), true);
            return false;
        }
    } catch (const CFileException& e) {
        ShowStatusMessage("Error reading arbitrated results, " + GetFileExceptionText(e.m_cause), true);
        return false;
    }
    FromBytes(bytes);
    return true;
}
