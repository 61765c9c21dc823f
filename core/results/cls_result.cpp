/*
 * Converts a CLS result between its fields and its 48-byte record, and moves that record to and
 * from a file. ToBytes and FromBytes alone define the layout; Write, Read and the comparison go
 * through them, so a field moved in one must move in the other.
 */
#include "core/results/cls_result.h"

#include "core/spectra/byte_order.h"
#include "core/util/file.h"
#include "platform/status_reporting.h"

#include <cstring>

using namespace byte_order;

CClsResult::CClsResult(double c, double u, double dl, int16_t bdl, int16_t st, int16_t inv, int16_t sat)
    : concentration(c), uncertainty(u), detectionLimitTerm(dl), belowDetectionLimit(bdl), status(st), invalid(inv),
      saturated(sat)
{
}

void CClsResult::ToBytes(uint8_t* b) const
{
    PutLE(b + 0, concentration);
    PutLE(b + 8, uncertainty);
    PutLE(b + 16, detectionLimitTerm);
    PutLE(b + 24, belowDetectionLimit);
    PutLE(b + 26, status);
    PutLE(b + 28, invalid);
    PutLE(b + 30, saturated);
    // The four 16-bit words end at byte 32, and the reserved 16 fill the record to 48. They are
    // carried along so that a record read and written again keeps them.
    std::memcpy(b + 32, reserved, sizeof reserved);
}

void CClsResult::FromBytes(const uint8_t* b)
{
    concentration = GetLE<double>(b + 0);
    uncertainty = GetLE<double>(b + 8);
    detectionLimitTerm = GetLE<double>(b + 16);
    belowDetectionLimit = GetLE<int16_t>(b + 24);
    status = GetLE<int16_t>(b + 26);
    invalid = GetLE<int16_t>(b + 28);
    saturated = GetLE<int16_t>(b + 30);
    std::memcpy(reserved, b + 32, sizeof reserved);
}

bool CClsResult::Write(CFile& file) const
{
    uint8_t bytes[kSize];
    ToBytes(bytes);
    try {
        file.Write(bytes, kSize);
        return true;
    } catch (const CFileException& e) {
        ShowStatusMessage("Error writing CLS results, " + GetFileExceptionText(e.m_cause), true);
        return false;
    }
}

bool CClsResult::Read(CFile& file)
{
    uint8_t bytes[kSize];
    try {
        // A short read raises no exception here, so it is reported as end of file. The fields
        // change only after a full read, so a failed one leaves the object as it was.
        if (file.Read(bytes, kSize) != kSize) {
            ShowStatusMessage("Error reading CLS results, " + GetFileExceptionText(kFileEndOfFile), true);
            return false;
        }
    } catch (const CFileException& e) {
        ShowStatusMessage("Error reading CLS results, " + GetFileExceptionText(e.m_cause), true);
        return false;
    }
    FromBytes(bytes);
    return true;
}

bool CClsResult::operator==(const CClsResult& o) const
{
    // Comparing the encoded bytes includes the reserved ones and makes equality bitwise: 0.0 and
    // -0.0 differ, while identical NaN patterns match.
    uint8_t a[kSize], b[kSize];
    ToBytes(a);
    o.ToBytes(b);
    return std::memcmp(a, b, kSize) == 0;
}
