#pragma once
// An array of signed 32-bit samples (raw FTIR scans), zeroed and owned, or wrapping samples
// that belong to someone else.

#include "platform/user_report.h"

#include <cstdint>

class CLongArray {
public:
    // n zeroed samples; when they cannot be had the array is empty and GetReport() holds the box.
    explicit CLongArray(int32_t n = 32768);
    // Wraps n outside samples without owning them.
    CLongArray(int32_t n, int32_t* samples);
    virtual ~CLongArray();
    CLongArray(const CLongArray&) = delete;
    CLongArray& operator=(const CLongArray&) = delete;

    int32_t GetCount() const { return m_count; }
    bool OwnsMemory() const { return m_ownsMemory; }
    const CUserReport& GetReport() const { return m_report; }
    int32_t* GetData() { return m_samples; }
    const int32_t* GetData() const { return m_samples; }
    int32_t& operator[](int32_t i) { return m_samples[i]; }
    int32_t operator[](int32_t i) const { return m_samples[i]; }

    // Bounds are sample indices, end 0 meaning the last sample (an end past the last sample is
    // taken as the last); searches return the first index reaching the extreme, start when
    // end < start.
    int32_t IndexOfMax(int32_t start = 0, int32_t end = 0) const;
    int32_t IndexOfMin(int32_t start = 0, int32_t end = 0) const;
    int32_t IndexOfMaxAbs(int32_t start = 0, int32_t end = 0) const;
    // Integer mean truncated toward zero; 0 when start or end lies outside the samples.
    int32_t GetMean(int32_t start = 0, int32_t end = 0) const;
    // Mean and sample standard deviation, summed as floats as the acceptance tests expect;
    // both 0 when the bounds lie outside the samples or hold fewer than two.
    void GetMeanAndStdDev(int32_t start, int32_t end, float& mean, float& stdDev) const;

protected:
    int32_t m_count = 0;
    int32_t* m_samples = nullptr;
    bool m_ownsMemory = false;
    CUserReport m_report;

private:
    template <class Better> int32_t Search(int32_t start, int32_t end, Better better) const;
    bool ResolveBounds(int32_t& start, int32_t& end) const;
};
