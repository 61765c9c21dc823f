/*
 * Holds a CLS result as its raw 48 bytes and decodes single fields on request. The field constants
 * below tie each value to its offset, and the constructor and the getters share them, so the
 * layout is stated once. Write and Read move the bytes unconverted and put failures into the
 * caller's report.
 */
#include "core/results/cls_result_record.h"

#include "core/util/file.h"
#include "core/util/record_layout.h"
#include "platform/status_reporting.h"
#include "platform/user_report.h"

#include <cstring>

namespace {
using record_layout::Number;

// The 48 bytes: the values, the four words, 16 zero bytes.
constexpr Number<double> kConcentration{0};
constexpr Number<double> kUncertainty{8};
constexpr Number<double> kDetectionLimitTerm{16};
constexpr Number<int16_t> kBelowDetectionLimit{24};
constexpr Number<int16_t> kStatus{26};
constexpr Number<int16_t> kInvalid{28};
constexpr Number<int16_t> kSaturated{30};

// A new field has to be listed here too, or the compile-time check below does not cover it. The
// last one, at 30 with two bytes, ends at 32, which leaves 16 of the 48 bytes unnamed.
constexpr auto kClsResultRecordFields = record_layout::Fields<CClsResultRecord::kSize>(
    kConcentration, kUncertainty, kDetectionLimitTerm, kBelowDetectionLimit, kStatus, kInvalid, kSaturated);
static_assert(kClsResultRecordFields.FitAndDoNotOverlap());
} // namespace

CClsResultRecord::CClsResultRecord() : CClsResultRecord(0.0, 0.0, 0.0, 0, 2, 1, 0) {}

CClsResultRecord::CClsResultRecord(double c, double u, double dl, int16_t bdl, int16_t status, int16_t invalid,
                                   int16_t saturated)
{
    // The array starts zeroed, so the bytes from 32 on stay zero without being written.
    uint8_t* b = m_bytes.data();
    kConcentration.Put(b, c);
    kUncertainty.Put(b, u);
    kDetectionLimitTerm.Put(b, dl);
    kBelowDetectionLimit.Put(b, bdl);
    kStatus.Put(b, status);
    kInvalid.Put(b, invalid);
    kSaturated.Put(b, saturated);
}

CClsResultRecord CClsResultRecord::FromBytes(const uint8_t* bytes)
{
    // The source must hold at least 48 bytes. They are copied whole, so bytes outside the named
    // fields survive as well.
    CClsResultRecord record;
    std::memcpy(record.m_bytes.data(), bytes, kSize);
    return record;
}

// The getters decode from the array at each call and cache nothing, so a change made through the
// writable Bytes() shows at once.
double CClsResultRecord::GetConcentration() const { return kConcentration.Get(m_bytes.data()); }
double CClsResultRecord::GetUncertainty() const { return kUncertainty.Get(m_bytes.data()); }
double CClsResultRecord::GetDetectionLimitTerm() const { return kDetectionLimitTerm.Get(m_bytes.data()); }
int16_t CClsResultRecord::GetBelowDetectionLimit() const { return kBelowDetectionLimit.Get(m_bytes.data()); }
int16_t CClsResultRecord::GetStatus() const { return kStatus.Get(m_bytes.data()); }
int16_t CClsResultRecord::GetInvalid() const { return kInvalid.Get(m_bytes.data()); }
int16_t CClsResultRecord::GetSaturated() const { return kSaturated.Get(m_bytes.data()); }

bool CClsResultRecord::Write(CFile& file, CUserReport& report) const
{
    try {
        file.Write(m_bytes.data(), kSize);
        return true;
    } catch (const CFileException& e) {
        report.StatusLine("Error writing CLS results, " + GetFileExceptionText(e.m_cause), true);
        return false;
    }
}

bool CClsResultRecord::Read(CFile& file, CUserReport& report)
{
    try {
        // The data goes straight into the record, so after a false return its former contents may
        // be partly overwritten.
        if (file.Read(m_bytes.data(), kSize) != kSize) {
            report.StatusLine("Error reading CLS results, " + GetFileExceptionText(kFileEndOfFile), true);
            return false;
        }
        return true;
    } catch (const CFileException& e) {
        report.StatusLine("Error reading CLS results, " + GetFileExceptionText(e.m_cause), true);
        return false;
    }
}
