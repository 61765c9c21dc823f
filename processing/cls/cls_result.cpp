#include "processing/cls/cls_result.h"

#include "core/util/byte_order.h"
#include "core/util/file.h"
#include "platform/status_reporting.h"

#include <cstring>

void CClsResult::ToBytes(uint8_t* r) const
{
    std::memset(r, 0, kRecordSize);
    byte_order::PutLE<double>(r + 0, m_concentration);
    byte_order::PutLE<double>(r + 8, m_uncertainty);
    byte_order::PutLE<double>(r + 16, m_detectionLimit);
    byte_order::PutLE<int16_t>(r + 24, m_belowDetectionLimit);
    byte_order::PutLE<int16_t>(r + 26, m_role);
    byte_order::PutLE<int16_t>(r + 28, m_invalid);
    byte_order::PutLE<int16_t>(r + 30, m_saturated);
}

void CClsResult::FromBytes(const uint8_t* r)
{
    m_concentration = byte_order::GetLE<double>(r + 0);
    m_uncertainty = byte_order::GetLE<double>(r + 8);
    m_detectionLimit = byte_order::GetLE<double>(r + 16);
    m_belowDetectionLimit = byte_order::GetLE<int16_t>(r + 24);
    m_role = byte_order::GetLE<int16_t>(r + 26);
    m_invalid = byte_order::GetLE<int16_t>(r + 28);
    m_saturated = byte_order::GetLE<int16_t>(r + 30);
}

bool CClsResult::Write(CFile& file) const
{
    uint8_t record[kRecordSize];
    ToBytes(record);
    try {
        file.Write(record, kRecordSize);
    } catch (const CFileException& e) {
        ShowStatusMessage("Error writing CLS results, " + e.GetErrorText(), true);
        return false;
    }
    return true;
}

bool CClsResult::Read(CFile& file)
{
    uint8_t record[kRecordSize];
    try {
        if (file.Read(record, kRecordSize) != kRecordSize) return false;
    } catch (const CFileException& e) {
        ShowStatusMessage("Error reading CLS results, " + e.GetErrorText(), true);
        return false;
    }
    FromBytes(record);
    return true;
}

bool operator==(const CClsResult& a, const CClsResult& b)
{
    return a.m_concentration == b.m_concentration && a.m_uncertainty == b.m_uncertainty &&
           a.m_detectionLimit == b.m_detectionLimit && a.m_belowDetectionLimit == b.m_belowDetectionLimit &&
           a.m_role == b.m_role && a.m_invalid == b.m_invalid && a.m_saturated == b.m_saturated;
}
