#pragma once
// CClsResult: one chemical's CLS result in one region, or combined over the regions: the
// concentration x path length (ppm*m), three standard deviations, the detection limit and
// four flags. Its file record is 48 bytes, little-endian:
//   0 double concentration, 8 double uncertainty, 16 double detection limit,
//   24 int16 below detection limit, 26 int16 role, 28 int16 invalid, 30 int16 saturated,
//   32..47 zero.

#include "core/util/record_layout.h"

#include <cstdint>

class CFile;
class CUserReport;

class CClsResult {
public:
    // Roles of a result.
    enum Role : int16_t { kInterferent = 0, kAnalyte = 1, kNotFitted = 2, kAnalyteOnlyExcluded = 3 };
    static constexpr unsigned kRecordSize = 48;

    // 0, 0, 0; not below; not fitted; invalid; not saturated.
    CClsResult() = default;
    CClsResult(double concentration, double uncertainty, double detectionLimit, int16_t belowDetectionLimit,
               int16_t role, int16_t invalid, int16_t saturated)
        : m_concentration(concentration), m_uncertainty(uncertainty), m_detectionLimit(detectionLimit),
          m_belowDetectionLimit(belowDetectionLimit), m_role(role), m_invalid(invalid), m_saturated(saturated)
    {
    }

    static unsigned GetRecordSize() { return kRecordSize; }
    void ToBytes(uint8_t* record) const;
    void FromBytes(const uint8_t* record);
    // A file exception adds the logged status line "Error writing CLS results, " with its cause
    // to the report; false.
    bool Write(CFile& file, CUserReport& report) const;
    // True only when all 48 bytes came (a short read is false without a message); a file
    // exception adds the logged status line "Error reading CLS results, " with its cause.
    bool Read(CFile& file, CUserReport& report);

    double m_concentration = 0.0;
    double m_uncertainty = 0.0;
    double m_detectionLimit = 0.0;
    int16_t m_belowDetectionLimit = 0;
    int16_t m_role = kNotFitted;
    int16_t m_invalid = 1;
    int16_t m_saturated = 0;
};

bool operator==(const CClsResult& a, const CClsResult& b);

// A result's fields as a record of Size bytes holds them, the first at `offset`: at 0 in the
// 48-byte record, behind a head in the records that carry it with its chemical and region.
template <size_t Size>
constexpr auto ClsResultFields(size_t offset)
{
    using record_layout::Member;
    using record_layout::Number;
    return record_layout::Fields<Size>(Member(Number<double>{offset + 0}, &CClsResult::m_concentration),
                                       Member(Number<double>{offset + 8}, &CClsResult::m_uncertainty),
                                       Member(Number<double>{offset + 16}, &CClsResult::m_detectionLimit),
                                       Member(Number<int16_t>{offset + 24}, &CClsResult::m_belowDetectionLimit),
                                       Member(Number<int16_t>{offset + 26}, &CClsResult::m_role),
                                       Member(Number<int16_t>{offset + 28}, &CClsResult::m_invalid),
                                       Member(Number<int16_t>{offset + 30}, &CClsResult::m_saturated));
}
