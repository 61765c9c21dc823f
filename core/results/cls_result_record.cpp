#include "core/results/cls_result_record.h"

#include "core/util/byte_order.h"
#include "core/util/file.h"
#include "platform/status_reporting.h"

#include <cstring>

using namespace byte_order;

CClsResultRecord::CClsResultRecord() : CClsResultRecord(0.0, 0.0, 0.0, 0, 2, 1, 0) {}

CClsResultRecord::CClsResultRecord(double c, double u, double dl, int16_t bdl, int16_t status, int16_t invalid,
                                   int16_t saturated)
{
    uint8_t* b = m_bytes.data();
    PutLE(b + 0, c);
    PutLE(b + 8, u);
    PutLE(b + 16, dl);
    PutLE(b + 24, bdl);
    PutLE(b + 26, status);
    PutLE(b + 28, invalid);
    PutLE(b + 30, saturated);
}

CClsResultRecord CClsResultRecord::FromBytes(const uint8_t* bytes)
{
    CClsResultRecord record;
    std::memcpy(record.m_bytes.data(), bytes, kSize);
    return record;
}

double CClsResultRecord::GetConcentration() const { return GetLE<double>(m_bytes.data() + 0); }
double CClsResultRecord::GetUncertainty() const { return GetLE<double>(m_bytes.data() + 8); }
double CClsResultRecord::GetDetectionLimitTerm() const { return GetLE<double>(m_bytes.data() + 16); }
int16_t CClsResultRecord::GetBelowDetectionLimit() const { return GetLE<int16_t>(m_bytes.data() + 24); }
int16_t CClsResultRecord::GetStatus() const { return GetLE<int16_t>(m_bytes.data() + 26); }
int16_t CClsResultRecord::GetInvalid() const { return GetLE<int16_t>(m_bytes.data() + 28); }
int16_t CClsResultRecord::GetSaturated() const { return GetLE<int16_t>(m_bytes.data() + 30); }

bool CClsResultRecord::Write(CFile& file) const
{
    try {
        file.Write(m_bytes.data(), kSize);
        return true;
    } catch (const CFileException& e) {
        ShowStatusMessage("Error writing CLS results, " + GetFileExceptionText(e.m_cause), true);
        return false;
    }
}

bool CClsResultRecord::Read(CFile& file)
{
    try {
        if (file.Read(m_bytes.data(), kSize) != kSize) {
            ShowStatusMessage("Error reading CLS results, " + GetFileExceptionText(kFileEndOfFile), true);
            return false;
        }
        return true;
    } catch (const CFileException& e) {
        ShowStatusMessage("Error reading CLS results, " + GetFileExceptionText(e.m_cause), true);
        return false;
    }
}
