#pragma once
// One raw FTIR scan: its samples, the index of its centre burst and the burst's amplitude.

#include "core/util/long_array.h"

class CRawData : public CLongArray {
public:
    explicit CRawData(int32_t n = 32768) : CLongArray(n) {}
    // Wraps the samples of a received block without owning them.
    CRawData(int32_t n, int32_t* samples) : CLongArray(n, samples) {}

    // Polarity 0: the smallest sample of the scan, 1: the largest, 2: the largest magnitude;
    // other values do nothing. Stores the index and the peak-to-peak amplitude within 20
    // samples of it.
    void FindCentreBurst(int polarity);

    int32_t GetCentreBurstIndex() const { return m_centreBurstIndex; }
    float GetZpdPeakToPeak() const { return m_zpdPeakToPeak; }

private:
    int32_t m_centreBurstIndex = 0;
    float m_zpdPeakToPeak = 0.0f;
};
