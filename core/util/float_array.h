#pragma once
// An array of float samples (interferogram buffers), on the heap (not initialised) or zeroed.

#include <cstdint>

class CFile;
class CUserReport;

class CFloatArray {
public:
    // n floats: on the heap, not initialised; with useGlobalMemory zeroed. IsValid() tells
    // whether the memory was obtained.
    explicit CFloatArray(uint32_t n = 32768, bool useGlobalMemory = false);
    ~CFloatArray();
    CFloatArray(const CFloatArray&) = delete;
    CFloatArray& operator=(const CFloatArray&) = delete;

    uint32_t GetCount() const { return m_count; }
    bool IsValid() const { return m_valid; }
    bool IsGlobalMemory() const { return m_globalMemory; }
    float* GetData() { return m_data; }
    const float* GetData() const { return m_data; }
    float& operator[](uint32_t i) { return m_data[i]; }
    float operator[](uint32_t i) const { return m_data[i]; }

    // Index of the first largest, smallest or largest-magnitude value in [start, end]; end 0
    // means the last value (and an end past the last value is taken as the last); when
    // end < start the result is start.
    uint32_t IndexOfMax(uint32_t start = 0, uint32_t end = 0) const;
    uint32_t IndexOfMin(uint32_t start = 0, uint32_t end = 0) const;
    uint32_t IndexOfMaxAbs(uint32_t start = 0, uint32_t end = 0) const;

    // Reads n floats (0 = the whole count) from the file's position; refuses n above the count.
    bool Read(CFile& file, CUserReport& report, uint32_t n = 0);
    // Writes n floats (0 = the whole count) as 4-byte little-endian values.
    bool Write(CFile& file, CUserReport& report, uint32_t n = 0) const;
    bool WriteToFile(CFile& file, CUserReport& report, uint32_t n = 0) const { return Write(file, report, n); }

private:
    template <class Better> uint32_t Search(uint32_t start, uint32_t end, Better better) const;

    uint32_t m_count = 0;
    float* m_data = nullptr;
    bool m_globalMemory = false;
    bool m_valid = false;
};
