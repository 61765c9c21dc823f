#pragma once
// What the single- and double-precision FFT engines share: the length rounded up to a power of
// two and the method it implies, the four buffers taken from the memory pool and the flags
// saying what they hold (the pool is the one the engine was made with, or one of its own), the output switches, the busy guard, the plans and the inverse
// transform. The engines add their own forward transforms and read-outs on top.

#include "core/fft/fft_constants.h"
#include "core/util/memory_pool.h"

#include <complex>
#include <cstdint>
#include <memory>

namespace fft_detail {

template <class T> class CComplexPlan;
template <class T> class CRealPlan;
class IFftWorkHook;

template <class T>
class CFftEngineState {
public:
    using Complex = std::complex<T>;

    CFftEngineState(const CFftEngineState&) = delete;
    CFftEngineState& operator=(const CFftEngineState&) = delete;

    int GetRequestedLength() const { return m_requested; }
    int GetLength() const { return m_length; }
    int GetLog2Length() const { return m_log2; }
    int GetKind() const { return m_kind; }
    int GetMethod() const { return m_method; }

    // Output options; each allocates its buffer.
    void EnablePhaseOutput(int flag);
    void EnableMagnitudeOutput(int flag);
    void EnableComplexOutput(int flag);

    // Returns every buffer to the memory pool.
    void FreeBuffers();
    // The pool the buffers come from from now on; misuse while the engine holds any (an engine
    // kept between uses takes the pool of its next user).
    void DrawBuffersFrom(CMemoryPool& pool);

    bool IsForwardDone() const { return m_forwardDone; }
    bool IsInverseDone() const { return m_inverseDone; }

protected:
    // name starts the misuse messages; errorLocation names the engine in the memory-shortage box;
    // the buffers come from pool (none: a pool of the engine's own). Throws on an unknown kind
    // or a length outside 2 .. largestLength.
    CFftEngineState(const char* name, const char* errorLocation, int largestLength, int n, int kind,
                    CMemoryPool* pool);
    ~CFftEngineState();

    void Reset();
    void* Allocate(int id);
    void CheckIdle() const;
    [[noreturn]] void ThrowMisuse(const char* what) const;
    // Throws COutOfMemory carrying the insufficient-memory box with the engine's location.
    [[noreturn]] void ThrowMemoryError(int line) const;
    // The full L-bin spectrum of real input into the complex buffer, from the packed form
    // (Re X_k at k for k <= L/2, Im X_k at L - k).
    void ExpandPackedSpectrum(const T* packed);
    // The outputs that are switched on, from the packed form; forward-done when the complex
    // buffer received the spectrum.
    void UnpackPacked(const T* packed);
    // The magnitudes and phases of the spectrum in the complex buffer.
    void ComputeMagnitudes();
    void ComputePhases();
    // The inverse of the complex buffer into the complex and input buffers, scaled by 1/L:
    // the forward transform with real and imaginary parts exchanged, on the scratch arrays.
    void InverseOfComplexBuffer(IFftWorkHook* hook);
    // The real parts of entries of the inverse of count values zero-padded to L, scaled by 1/L,
    // on the scratch arrays alone (entries null: entries 0 .. entryCount - 1).
    void InverseRealPartsOf(const Complex* values, int count, const uint32_t* entries, int entryCount, T* out,
                            IFftWorkHook* hook);
    // The same for two sets of values a and b with one transform: the real part of a's inverse is
    // the inverse of a's Hermitian part (a_n + conj a_-n) / 2, which is real, so a's Hermitian
    // part plus i times b's has a's real parts as the real part of its inverse and b's as the
    // imaginary part.
    void InverseRealPartsOfTwo(const Complex* a, const Complex* b, int count, const uint32_t* entriesA,
                               int entryCountA, T* outA, const uint32_t* entriesB, int entryCountB, T* outB,
                               IFftWorkHook* hook);

    const char* const m_name;
    const char* const m_errorLocation;
    CWorkPool m_pool;
    int m_requested = 0;
    int m_length = 2;
    int m_log2 = 1;
    bool m_inputLoaded = false;
    bool m_forwardDone = false;
    bool m_complexInputLoaded = false;
    bool m_inverseDone = false;
    bool m_magnitudesDone = false;
    bool m_phasesDone = false;
    bool m_packedDone = false;  // a packed real result in the input buffer (double engine)
    int m_kind = kFftRealInput;
    int m_method = kFftMethodRealSplitRadix;
    bool m_phaseOutput = false;
    bool m_magnitudeOutput = false;
    bool m_complexOutput = false;
    bool m_busy = false;

    Complex* m_input = nullptr;   // 201
    Complex* m_complex = nullptr; // 202
    T* m_magnitudes = nullptr;    // 203
    T* m_phases = nullptr;        // 104

    std::unique_ptr<CRealPlan<T>> m_realPlan;
    std::unique_ptr<CComplexPlan<T>> m_complexPlan;
    std::unique_ptr<T[]> m_scratch; // 2 x L + 2 values: split-format work arrays

private:
    void Size(int n, int largestLength);
};

// Marks an engine busy for the length of one operation.
class CFftBusyScope {
public:
    explicit CFftBusyScope(bool& busy) : m_busy(busy) { m_busy = true; }
    ~CFftBusyScope() { m_busy = false; }
    CFftBusyScope(const CFftBusyScope&) = delete;
    CFftBusyScope& operator=(const CFftBusyScope&) = delete;

private:
    bool& m_busy;
};

extern template class CFftEngineState<float>;
extern template class CFftEngineState<double>;

} // namespace fft_detail
