#pragma once
// CFftDouble: the double-precision FFT engine of the water-line alignment. Same conventions
// as CFftFloat. Long transforms let the user interface run (every 500 table entries and 500
// butterflies of the complex transform); while a transform runs, the engine refuses to start
// another one or to give up its buffers, so a handler that runs during the pause cannot
// corrupt it. Misuse throws CFftMisuseException; memory shortage std::bad_alloc.

#include "core/fft/fft_constants.h"

#include <complex>
#include <cstdint>
#include <functional>
#include <memory>

class CCallback;

namespace fft_detail {
template <class T> class CComplexPlan;
template <class T> class CRealPlan;
}

class CFftDouble {
public:
    using Complex = std::complex<double>;
    static constexpr int kLargestLength = 4194304;
    // Told each finished stage of an inverse transform (stage index, number of stages).
    using Progress = std::function<void(uint32_t done, uint32_t total)>;

    CFftDouble(int n, int kind);
    ~CFftDouble();
    CFftDouble(const CFftDouble&) = delete;
    CFftDouble& operator=(const CFftDouble&) = delete;

    int GetRequestedLength() const { return m_requested; }
    int GetLength() const { return m_length; }
    int GetLog2Length() const { return m_log2; }
    int GetKind() const { return m_kind; }
    int GetMethod() const { return m_method; }
    bool IsBusy() const { return m_busy; }

    void EnablePhaseOutput(int flag);
    void EnableMagnitudeOutput(int flag);
    void EnableComplexOutput(int flag);

    // Kind 600: count values then zeros up to L reals; kind 601: (value, 0) pairs. 0 .. L.
    void SetRealInput(const double* values, int count);
    // Kind 601 only: count complex elements (0 .. L) into the complex buffer, zero-padded.
    void SetComplexInput(const Complex* values, int count);
    // Kind 601: the complex spectrum of the input into the complex buffer. Kind 600: the
    // input buffer's first L doubles receive the packed result (see CFftFloat::Forward), then
    // the outputs that are switched on are unpacked.
    void Forward();
    void Inverse(const Progress& progress = {});
    // The same, reporting each stage to a progress callback (or none).
    void Inverse(CCallback* callback);

    const Complex* GetComplexOutput() const;
    const Complex* GetInverseOutput() const;
    // The packed result of a kind-600 forward transform (L doubles).
    const double* GetPackedOutput() const;
    const double* GetMagnitudeBuffer() const;
    const double* GetPhaseBuffer() const;

    void FreeBuffers();

    bool IsForwardDone() const { return m_forwardDone; }
    bool IsInverseDone() const { return m_inverseDone; }

private:
    class CPump;
    void Size(int n);
    void Reset();
    void* Allocate(int id);
    void BuildPlans();
    void CheckIdle() const;
    void StoreSpectrum(const double* re, const double* im);
    void Unpack(const double* packed);

    int m_requested = 0;
    int m_length = 2;
    int m_log2 = 1;
    bool m_inputLoaded = false;
    bool m_forwardDone = false;
    bool m_complexInputLoaded = false;
    bool m_inverseDone = false;
    bool m_magnitudesDone = false;
    bool m_phasesDone = false;
    bool m_packedDone = false;
    int m_kind = kFftRealInput;
    int m_method = kFftMethodRealSplitRadix;
    bool m_phaseOutput = false;
    bool m_magnitudeOutput = false;
    bool m_complexOutput = false;
    bool m_busy = false;

    Complex* m_input = nullptr;     // 201
    Complex* m_complex = nullptr;   // 202
    double* m_magnitudes = nullptr; // 203
    double* m_phases = nullptr;     // 104

    std::unique_ptr<fft_detail::CRealPlan<double>> m_realPlan;
    std::unique_ptr<fft_detail::CComplexPlan<double>> m_complexPlan;
    std::unique_ptr<double[]> m_scratch;  // 2 x L + 2 doubles
};
