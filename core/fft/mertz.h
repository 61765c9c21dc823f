#pragma once
// CMertz: Mertz phase correction. The interferogram, ramped and rotated so that its centre
// burst is at index 0, is transformed and multiplied by the phase of a short double-sided part
// around the burst. Writes F/2 points. Misuse throws CFftMisuseException; memory shortage throws
// COutOfMemory carrying the internal-error box (source "Mertz").

#include "core/util/memory_pool.h"

#include <memory>

class CFftFloat;

class CMertz {
public:
    static constexpr int kSmallestPointCount = 512;
    static constexpr int kLargestPointCount = 32768;

    // Its engines' buffers come from pool (none: a pool of its own).
    CMertz(int n, int zeroFillExponent, CMemoryPool* pool = nullptr);
    ~CMertz();
    CMertz(const CMertz&) = delete;
    CMertz& operator=(const CMertz&) = delete;

    void Transform(const float* interferogram, double* out);

    int GetPointCount() const { return m_n; }
    int GetFftLength() const { return m_fftLength; }
    int GetShortLength() const { return m_shortLength; }
    int GetZeroFillExponent() const { return m_zeroFill; }
    // The pool it was made with; null when it has its own.
    CMemoryPool* GetGivenPool() const { return m_pool.Given(); }

private:
    CWorkPool m_pool;                        // before the engines, which draw from it
    std::unique_ptr<CFftFloat> m_transform;  // F, real input, complex output
    std::unique_ptr<CFftFloat> m_phase;      // F, real input, phase of the short part
    std::unique_ptr<float[]> m_short;        // S
    std::unique_ptr<float[]> m_phaseBuffer;  // F + 1
    std::unique_ptr<float[]> m_work;         // F + 1
    int m_n = 0;
    int m_fftLength = 0;
    int m_shortLength = 0;
    int m_zeroFill = 0;
};
