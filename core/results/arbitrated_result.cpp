/*
 * Converts a result to and from its fixed-size record and moves that record through a file. One
 * field table drives both directions, so ToBytes and FromBytes cannot disagree about an offset.
 * Write encodes into a local buffer first, and Read decodes only after a complete record has
 * arrived, so a failed read leaves the object as it was.
 */
#include "core/results/arbitrated_result.h"

#include "core/util/byte_order.h"
#include "core/util/file.h"
#include "core/util/record_layout.h"
#include "platform/status_reporting.h"
#include "platform/user_report.h"

#include <algorithm>
#include <cstring>

namespace {
using record_layout::Member;
using record_layout::Number;
using Arbitrated = CArbitratedResult;
} // namespace

// The name takes 30 bytes; the 31st stays NUL. Read straight into the member: a name read from a
// record already fits, and the setter's cut would copy every name of a history load again.
struct CArbitratedResultLayout {
    // The fields are packed without alignment gaps: the doubles start at 31, 39 and 47, the flags
    // at 55, 57 and 59, and bytes 61 to 79 are reserved. Moving an offset makes existing records
    // unreadable.
    static constexpr auto kFields = record_layout::Fields<Arbitrated::kSize>(
        Member(record_layout::Text{0, Arbitrated::kNameSize - 1, Arbitrated::kNameSize - 1}, &Arbitrated::m_name),
        Member(Number<double>{31}, &Arbitrated::concentration), Member(Number<double>{39}, &Arbitrated::uncertainty),
        Member(Number<double>{47}, &Arbitrated::detectionLimitTerm),
        Member(Number<int16_t>{55}, &Arbitrated::belowDetectionLimit), Member(Number<int16_t>{57}, &Arbitrated::invalid),
        Member(Number<int16_t>{59}, &Arbitrated::saturated));
};
// Stops the build if an edited offset makes two fields overlap or run past the record's end.
static_assert(CArbitratedResultLayout::kFields.FitAndDoNotOverlap());

CArbitratedResult::CArbitratedResult(const std::string& name, double c, double u, double dl, int16_t bdl,
                                     int16_t inv, int16_t sat)
    : concentration(c), uncertainty(u), detectionLimitTerm(dl), belowDetectionLimit(bdl), invalid(inv),
      saturated(sat)
{
    SetName(name);
}

void CArbitratedResult::SetName(const std::string& name)
{
    // The limit counts bytes: a name of 35 bytes keeps its first 30, which leaves room for the NUL
    // in the record.
    m_name = byte_order::GetText(reinterpret_cast<const uint8_t*>(name.c_str()),
                                 std::min<size_t>(name.size(), kNameSize - 1));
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
    // The table covers only the named fields, so clearing first gives the reserved bytes and the
    // name's last byte a defined zero; Write passes in an uninitialised buffer.
    std::memset(b, 0, kSize);
    CArbitratedResultLayout::kFields.Write(*this, b);
}

void CArbitratedResult::FromBytes(const uint8_t* b)
{
    CArbitratedResultLayout::kFields.Read(b, *this);
}

bool CArbitratedResult::Write(CFile& file, CUserReport& report) const
{
    uint8_t bytes[kSize];
    ToBytes(bytes);
    try {
        file.Write(bytes, kSize);
        return true;
    } catch (const CFileException& e) {
        report.StatusLine("Error writing arbitrated results, " + GetFileExceptionText(e.m_cause), true);
        return false;
    }
}

bool CArbitratedResult::Read(CFile& file, CUserReport& report)
{
    uint8_t bytes[kSize];
    try {
        // A short read, say 50 of 80 bytes, comes back as a count and not as an exception, so it
        // is reported here as end of file.
        if (file.Read(bytes, kSize) != kSize) {
            report.StatusLine("Error reading arbitrated results, " + GetFileExceptionText(kFileEndOfFile), true);
            return false;
        }
    } catch (const CFileException& e) {
        report.StatusLine("Error reading arbitrated results, " + GetFileExceptionText(e.m_cause), true);
        return false;
    }
    FromBytes(bytes);
    return true;
}
