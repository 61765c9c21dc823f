#pragma once
// CFormanPhaseCorrection: makes an interferogram symmetric by convolving it with a correction
// function computed from a short double-sided part around its centre burst (one to three
// passes), then transforms the interferogram mirrored about its maximum into a real spectrum.
// Misuse and data it cannot correct throw CFftMisuseException; memory shortage is thrown as
// CFftMisuseException too, as its callers expect, carrying the internal-error box (source "Forman").

#include "core/util/memory_pool.h"

#include <memory>

class CFftFloat;

constexpr int kFormanSquaredParabolicWindow = 1001;
constexpr int kFormanHannWindow = 1002;

class CFormanPhaseCorrection {
public:
    static constexpr int kSmallestPointCount = 257;
    static constexpr int kLargestPointCount = 32768;

    // Its buffers and its engines' come from pool (none: a pool of its own).
    explicit CFormanPhaseCorrection(int n, CMemoryPool* pool = nullptr);
    ~CFormanPhaseCorrection();
    CFormanPhaseCorrection(const CFormanPhaseCorrection&) = delete;
    CFormanPhaseCorrection& operator=(const CFormanPhaseCorrection&) = delete;

    // The work buffer becomes the n values followed by zeros up to M, then the pass runs
    // `passes` times (1 to 3).
    void Correct(const float* data, int passes, int windowKind);
    // The M real parts of the transform of the interferogram mirrored about its maximum,
    // scaled by 1/(2M).
    void TransformToSpectrum(const float* interferogram, float* out);
    void TransformCorrected(float* out);
    // Correct and TransformCorrected into M doubles.
    void CorrectAndTransform(const float* data, double* out, int passes, int windowKind);

    const float* GetCorrectedInterferogram() const;
    int GetPointCount() const { return m_n; }
    int GetOutputLength() const { return m_outputLength; }
    int GetWindowSize() const { return m_windowSize; }

    // Returns both buffers to the pool and deletes both engines.
    void FreeBuffers();
    // The pool it was made with; null when it has its own.
    CMemoryPool* GetGivenPool() const { return m_pool.Given(); }

private:
    // One pass on the n values at in (the caller's or the work buffer), into the work buffer.
    void Pass(const float* in);
    // The interferogram mirrored about its maximum into the mirror buffer and transformed there
    // (packed: the real parts of bins 0 .. M - 1 first), unscaled.
    const float* MirrorAndTransform(const float* interferogram);

    CWorkPool m_pool;                        // before the engines, which draw from it
    std::unique_ptr<CFftFloat> m_transform;  // 2M, real input
    std::unique_ptr<CFftFloat> m_phase;      // W, complex input
    float* m_work = nullptr;                 // M floats from the pool
    float* m_mirror = nullptr;               // 2M floats from the pool
    int m_n = 0;
    int m_outputLength = 0;
    int m_effectiveLength = 0;
    int m_windowSize = 0;
    int m_passesRequested = 0;
    int m_passesRemaining = 0;
    int m_windowKind = kFormanSquaredParabolicWindow;
};
