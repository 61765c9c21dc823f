#pragma once
// CFtirRawScanAcceptanceParameters: the thresholds of the raw-scan acceptance tests, kept in
// section "FtirRawScanAcceptanceParameters" of the machine-wide store.

#include <cstdint>

class CFtirRawScanAcceptanceParameters {
public:
    CFtirRawScanAcceptanceParameters();
    CFtirRawScanAcceptanceParameters(float minimumVoltage, int32_t zpdTolerance, float beamBlockPercentage,
                                     int32_t clippingTolerance, int32_t clippingDelta, float largestNoiseRatio,
                                     int32_t largestMeanDifference);

    // Reads the seven values from the machine-wide store (no per-user fallback), the current
    // values being the defaults; floats are kept as "%g" texts.
    void ReadProfile();
    bool WriteProfile() const;

    float minimumVoltage;          // volts
    int32_t zpdTolerance;          // samples
    float beamBlockPercentage;     // percent of the full-scale count
    int32_t clippingTolerance;     // counts below half the full-scale count
    int32_t clippingDelta;         // counts
    float largestNoiseRatio;
    int32_t largestMeanDifference; // counts
};
