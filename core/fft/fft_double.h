#pragma once
// CFftDouble: the double-precision FFT engine of the water-line alignment. Same conventions
// as CFftFloat. Long transforms let the user interface run (every 500 table entries and 500
// butterflies of the complex transform); while a transform runs, the engine refuses to start
// another one or to give up its buffers, so a handler that runs during the pause cannot
// corrupt it. Misuse throws CFftMisuseException; memory shortage COutOfMemory.

#include "core/fft/fft_engine_state.h"

#include <cstdint>
#include <functional>

class CCallback;

class CFftDouble : public fft_detail::CFftEngineState<double> {
public:
    static constexpr int kLargestLength = 4194304;
    // Told each finished stage of an inverse transform (stage index, number of stages).
    using Progress = std::function<void(uint32_t done, uint32_t total)>;

    // events: the progress object whose PumpEvents keeps the user interface alive while the
    // tables are built and the transforms run (none: nothing is pumped); pool: where the buffers
    // come from (none: a pool of the engine's own).
    CFftDouble(int n, int kind, CCallback* events = nullptr, CMemoryPool* pool = nullptr);
    // The progress object for the transforms from now on (an engine kept between uses).
    void PumpEventsThrough(CCallback* events) { m_events = events; }

    bool IsBusy() const { return m_busy; }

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

    // Kind 601: the real parts of some entries of the inverse transform (scaled by 1/L) of count
    // complex values zero-padded to L (0 .. L): out[i] = Re y[entries[i]], or Re y[i] for i <
    // entryCount when entries is null. The same values as SetComplexInput, Inverse and
    // GetInverseOutput, without filling the engine's buffers; the engine then holds no input and
    // no output. The user interface runs as during Inverse.
    void InverseRealParts(const Complex* values, int count, const uint32_t* entries, int entryCount, double* out);
    // InverseRealParts of two sets of count values, a's entries into outA and b's into outB, for
    // the cost of one: the same values to rounding (they come from each set's Hermitian part).
    void InverseRealPartsOfTwo(const Complex* a, const Complex* b, int count, const uint32_t* entriesA,
                               int entryCountA, double* outA, const uint32_t* entriesB, int entryCountB,
                               double* outB);

    const Complex* GetComplexOutput() const;
    const Complex* GetInverseOutput() const;
    // The packed result of a kind-600 forward transform (L doubles).
    const double* GetPackedOutput() const;
    const double* GetMagnitudeBuffer() const;
    const double* GetPhaseBuffer() const;

private:
    class CPump;
    void BuildPlans();

    CCallback* m_events;
};
