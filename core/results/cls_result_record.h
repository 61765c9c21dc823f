#pragma once
// A CLS result as a results record carries it: the 48 bytes of the CLS code's result record
// (f64 concentration, f64 3-sigma uncertainty, f64 detection-limit term, i16
// below-detection-limit flag, i16 status word, i16 invalid flag, i16 saturated flag, 16
// reserved bytes), kept byte for byte. The record layer copies it whole and reads only these
// fields; the CLS code converts its own results to and from these bytes.

#include <array>
#include <cstdint>
#include <vector>

class CFile;
class CUserReport;

class CClsResultRecord {
public:
    static constexpr int kSize = 48;
    // Status words of an average: stored as computed, or to be stored as zero.
    static constexpr int16_t kStatusComputed = 1;
    static constexpr int16_t kStatusStoreAsZero = 3;

    // Three zeros, below-detection-limit 0, status 2, invalid 1, saturated 0.
    CClsResultRecord();
    CClsResultRecord(double concentration, double uncertainty, double detectionLimitTerm,
                     int16_t belowDetectionLimit, int16_t status, int16_t invalid, int16_t saturated);
    static CClsResultRecord FromBytes(const uint8_t* bytes);

    static constexpr int GetRecordSize() { return kSize; }
    // The 48 bytes at the file's position; a file exception (or a short read) adds the logged
    // status line "Error writing CLS results, " / "Error reading CLS results, " with its cause
    // to the report and gives false.
    bool Write(CFile& file, CUserReport& report) const;
    bool Read(CFile& file, CUserReport& report);

    const uint8_t* Bytes() const { return m_bytes.data(); }
    uint8_t* Bytes() { return m_bytes.data(); }

    double GetConcentration() const;
    double GetUncertainty() const;
    double GetDetectionLimitTerm() const;
    int16_t GetBelowDetectionLimit() const;
    int16_t GetStatus() const;
    int16_t GetInvalid() const;
    int16_t GetSaturated() const;

    bool operator==(const CClsResultRecord& other) const { return m_bytes == other.m_bytes; }

private:
    std::array<uint8_t, kSize> m_bytes{};
};

// The CLS region results of a record: C rows (chemicals) of R entries (regions).
using CClsRegionTable = std::vector<std::vector<CClsResultRecord>>;
