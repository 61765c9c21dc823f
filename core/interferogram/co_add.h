#pragma once
// CCoAdd: a co-adder of phase-corrected interferograms for the spectrum-file creation tool.
// Each interferogram is checked against the first accepted one: the index of its largest
// magnitude must be the same and that magnitude within 10 %. Misuse throws CCoAddError; a size
// out of range, a lack of memory and a co-add of nothing leave the box's text in GetReport()
// for the caller to show.

#include "platform/user_report.h"

#include <cstdint>
#include <memory>
#include <stdexcept>

class CCoAddError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CCoAdd {
public:
    CCoAdd() = default;
    CCoAdd(const CCoAdd&) = delete;
    CCoAdd& operator=(const CCoAdd&) = delete;

    // 512 <= n <= 65536; allocates the sums once and resets the counters and sums.
    void SetIntfgmSize(long n);
    // 0 accepted, otherwise 2 x position-rejected + 4 x amplitude-rejected.
    int AddInterferogram(const float* interferogram);
    // Divides the sums by the accepted count, once (nothing for one accepted scan). Refused
    // with none.
    void PerformCoAdd();
    // Performs the co-add and gives the mean.
    const float* GetCoAddedInterferogram();
    // Why the last call that threw was refused.
    const CUserReport& GetReport() const { return m_report; }

    int32_t GetAcceptedCount() const { return m_accepted; }
    int32_t GetRejectedCount() const { return m_rejected; }
    int32_t GetAmplitudeRejections() const { return m_amplitudeRejections; }
    int32_t GetPositionRejections() const { return m_positionRejections; }

private:
    std::unique_ptr<float[]> m_sums;
    int32_t m_size = 0;
    int32_t m_allocated = 0;
    int32_t m_accepted = 0;
    int32_t m_rejected = 0;
    int32_t m_spare = 0;
    int32_t m_amplitudeRejections = 0;
    int32_t m_positionRejections = 0;
    int32_t m_baseStatus = 0;
    bool m_positionRejected = false;
    bool m_amplitudeRejected = false;
    bool m_accept = false;
    float m_referenceAmplitude = 0.0f;
    float m_currentAmplitude = 0.0f;
    int32_t m_referenceIndex = 0;
    int32_t m_currentIndex = 0;
    bool m_averaged = false;
    CUserReport m_report;
};
