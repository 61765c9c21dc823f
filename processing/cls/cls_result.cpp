/*
 * Turns one CLS result into its 48-byte record and back, and moves that record through a file. A
 * single field table drives both directions, so ToBytes and FromBytes cannot disagree on an
 * offset. Write and Read go through a local buffer and turn file exceptions into a status line and
 * false.
 */
#include "processing/cls/cls_result.h"

#include "core/util/file.h"
#include "platform/user_report.h"

#include <cstring>

namespace {
constexpr auto kClsResultFields = ClsResultFields<CClsResult::kRecordSize>(0);
static_assert(kClsResultFields.FitAndDoNotOverlap());
} // namespace

void CClsResult::ToBytes(uint8_t* r) const
{
    // The fields end at byte 32; clearing first gives the remaining 16 bytes a defined value.
    std::memset(r, 0, kRecordSize);
    kClsResultFields.Write(*this, r);
}

void CClsResult::FromBytes(const uint8_t* r)
{
    kClsResultFields.Read(r, *this);
}

bool CClsResult::Write(CFile& file, CUserReport& report) const
{
    uint8_t record[kRecordSize];
    ToBytes(record);
    try {
        file.Write(record, kRecordSize);
    } catch (const CFileException& e) {
        report.StatusLine("Error writing CLS results, " + e.GetErrorText(), true);
        return false;
    }
    return true;
}

bool CClsResult::Read(CFile& file, CUserReport& report)
{
    uint8_t record[kRecordSize];
    try {
        // Returning before FromBytes leaves the members as they were.
        if (file.Read(record, kRecordSize) != kRecordSize) return false;
    } catch (const CFileException& e) {
        report.StatusLine("Error reading CLS results, " + e.GetErrorText(), true);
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
