#pragma once
// One chemical's final result of a frame, as views, alarms and reports read it: 80 bytes on file
// (char[31] name, f64 concentration, f64 uncertainty, f64 detection-limit term, i16
// below-detection-limit, invalid and saturated flags, 19 reserved bytes).

#include <cstdint>
#include <string>

class CFile;
class CUserReport;

class CArbitratedResult {
public:
    static constexpr int kSize = 80;
    static constexpr int kNameSize = 31;

    // Empty name, values 0, below-detection-limit 0, invalid 1, saturated 0.
    CArbitratedResult() = default;
    CArbitratedResult(const std::string& name, double concentration, double uncertainty, double detectionLimitTerm,
                      int16_t belowDetectionLimit, int16_t invalid, int16_t saturated);

    static constexpr int GetRecordSize() { return kSize; }
    // A file exception (or a short read) adds the logged status line "Error writing arbitrated
    // results, " / "Error reading arbitrated results, " with its cause to the report; false.
    bool Write(CFile& file, CUserReport& report) const;
    bool Read(CFile& file, CUserReport& report);
    void ToBytes(uint8_t* bytes) const;
    void FromBytes(const uint8_t* bytes);
    // Name (30 characters), values and flags.
    void CopyFrom(const CArbitratedResult& other);

    const std::string& GetName() const { return m_name; }
    // At most 30 characters are kept.
    void SetName(const std::string& name);

    double concentration = 0.0;
    double uncertainty = 0.0;
    double detectionLimitTerm = 0.0;
    int16_t belowDetectionLimit = 0;
    int16_t invalid = 1;
    int16_t saturated = 0;

private:
    friend struct CArbitratedResultLayout; // the record's field table
    std::string m_name;
};
