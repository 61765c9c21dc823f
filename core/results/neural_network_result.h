#pragma once
// A chemical's probabilistic neural-network result in a results record: an 86-byte head
// (char[64] name, u16 count M of region results, f32 value, 16 reserved bytes) followed by M
// region results of 280 bytes (char[260] weight-file name, f32 value, 16 reserved bytes).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CFile;
class CUserReport;

class CNeuralNetworkRegionResult {
public:
    static constexpr int kSize = 280;

    CNeuralNetworkRegionResult() = default;
    CNeuralNetworkRegionResult(const std::string& weightFile, float value);

    static constexpr int GetRecordSize() { return kSize; }
    // A file exception (or a short read) adds the logged status line "Error writing neural
    // network region results, " / "Error reading neural network region results, " with its
    // cause to the report and gives false.
    bool Write(CFile& file, CUserReport& report) const;
    bool Read(CFile& file, CUserReport& report);
    // The same from the kSize bytes of a record in memory.
    void FromBytes(const uint8_t* bytes);

    const std::string& GetWeightFileName() const { return m_weightFile; }
    // At most 259 characters are kept.
    void SetWeightFileName(const std::string& name);
    float GetValue() const { return m_value; }
    void SetValue(float value) { m_value = value; }

private:
    friend struct CNeuralNetworkRegionLayout; // the region's field table
    std::string m_weightFile;
    float m_value = 0.0f;
};

class CNeuralNetworkResult {
public:
    static constexpr int kHeadSize = 86;

    CNeuralNetworkResult() = default;

    static constexpr int GetRecordSize(int regionCount) { return kHeadSize + CNeuralNetworkRegionResult::kSize * regionCount; }
    int GetSize() const { return GetRecordSize(static_cast<int>(m_regions.size())); }
    // "Error writing neural network results, " / "Error reading neural network results, " go
    // to the report, as the region results' lines do.
    bool Write(CFile& file, CUserReport& report) const;
    // Reads the head and then its M region results. At most maxBytes may be taken: a result
    // whose M asks for more is refused as damaged before anything is allocated.
    bool Read(CFile& file, int64_t maxBytes, CUserReport& report);
    // The same from a record in memory: the result's whole size (its head's region count
    // decides it) must be checked to lie within the bytes and maxBytes before.
    void FromBytes(const uint8_t* bytes);
    // The region count of the head at `head` (kHeadSize bytes).
    static uint16_t PeekRegionCount(const uint8_t* head);

    const std::string& GetName() const { return m_name; }
    // At most 63 characters are kept.
    void SetName(const std::string& name);
    float GetValue() const { return m_value; }
    void SetValue(float value) { m_value = value; }
    std::vector<CNeuralNetworkRegionResult>& GetRegionResults() { return m_regions; }
    const std::vector<CNeuralNetworkRegionResult>& GetRegionResults() const { return m_regions; }

private:
    friend struct CNeuralNetworkResultLayout; // the head's field table
    std::string m_name;
    float m_value = 0.0f;
    uint8_t m_reserved[16] = {};
    std::vector<CNeuralNetworkRegionResult> m_regions;
};

// One entry of a frame's neural-network output as the results record takes it: a chemical,
// its value and the per-weight-file positions (an empty position has no result).
struct CNeuralNetworkWeightFileResult {
    std::string weightFile;
    float value = 0.0f;
};
struct CNeuralNetworkOutputEntry {
    std::string chemicalName;
    float value = 0.0f;
    std::vector<std::optional<CNeuralNetworkWeightFileResult>> positions;
};
