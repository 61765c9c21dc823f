#pragma once
// The array of doubles that holds the points of a spectrum; read and written as raw
// little-endian doubles.

#include <cstdint>

class CFile;
class CUserReport;

class CDoubleVector {
public:
    // Allocates n doubles, not initialised. When that fails (or n is 536870912 or more) the
    // vector is empty and AllocationFailed() is true.
    explicit CDoubleVector(uint32_t n);
    ~CDoubleVector();
    CDoubleVector(const CDoubleVector&) = delete;
    CDoubleVector& operator=(const CDoubleVector&) = delete;

    uint32_t GetCount() const { return m_count; }
    bool AllocationFailed() const { return m_allocationFailed; }
    double* GetValues() { return m_values; }
    const double* GetValues() const { return m_values; }
    double& operator[](uint32_t i) { return m_values[i]; }
    double operator[](uint32_t i) const { return m_values[i]; }

    // Reads n doubles (0 = the whole count) from the file's position. False for a closed file
    // (no message), for n larger than the count, and for a short or failed read (its box in
    // the report).
    bool Read(CFile& file, CUserReport& report, uint32_t n = 0);
    // Writes n doubles (0 = the whole count) at the file's position.
    bool Write(CFile& file, CUserReport& report, uint32_t n = 0) const;

private:
    double* m_values = nullptr;
    uint32_t m_count = 0;
    bool m_allocationFailed = false;
};
