#pragma once
// One chemical's CLS result as a results record keeps it: 48 bytes on file (f64
// concentration, f64 3-sigma uncertainty, f64 detection-limit term, i16 below-detection-limit
// flag, i16 status word, i16 invalid flag, i16 saturated flag, 16 reserved bytes). The CLS
// averages of a record are a row of these; the CLS region results a table of them.

#include <cstdint>
#include <vector>

class CFile;

class CClsResult {
public:
    static constexpr int kSize = 48;
    // Status words of an average: stored as computed, or to be stored as zero.
    static constexpr int16_t kStatusComputed = 1;
    static constexpr int16_t kStatusStoreAsZero = 3;

    // Three zeros, below-detection-limit 0, status 2, invalid 1, saturated 0.
    CClsResult() = default;
    CClsResult(double concentration, double uncertainty, double detectionLimitTerm, int16_t belowDetectionLimit,
               int16_t status, int16_t invalid, int16_t saturated);

    static constexpr int GetRecordSize() { return kSize; }
    // The 48 bytes at the file's position; a file exception shows the logged status message
    // "Error writing CLS results, " / "Error reading CLS results, " with its cause and gives false.
    bool Write(CFile& file) const;
    bool Read(CFile& file);
    void ToBytes(uint8_t* bytes) const;
    void FromBytes(const uint8_t* bytes);

    bool operator==(const CClsResult& other) const;

    double concentration = 0.0;
    double uncertainty = 0.0;
    double detectionLimitTerm = 0.0;
    int16_t belowDetectionLimit = 0;
    int16_t status = 2;
    int16_t invalid = 1;
    int16_t saturated = 0;
    uint8_t reserved[16] = {};
};

// The CLS region results of a record: C rows (chemicals) of R entries (regions).
using CClsRegionTable = std::vector<std::vector<CClsResult>>;
