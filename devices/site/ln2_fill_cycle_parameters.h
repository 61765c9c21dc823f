#pragma once
// The liquid-nitrogen fill cycle's limits, section "LiquidNitrogenController": read at every
// step of the cycle (machine-wide store with the per-user fallback), so that a change applies
// at once; written to the machine-wide store.

#include <cstdint>

class CLiquidNitrogenFillCycleParameters {
public:
    virtual ~CLiquidNitrogenFillCycleParameters() = default;

    // Values below 1 (the unsigned ones: 0) are read as 1.
    void Load();
    void Save() const;

    // 4 x (fill + wait) x (close fills - 1) x consecutive cycles seconds (12600 by default).
    int64_t GetSuppressionThresholdSeconds() const;

    int m_nSecondsToFill = 10;
    int m_nSecondsToWait = 25;
    int m_nMaximumConsecutiveCycles = 45;
    uint32_t m_nMaximumTemporallyCloseFills = 3;
    uint32_t m_nSuppressionDurationMinutes = 240;
};
