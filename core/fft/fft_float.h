#pragma once
// CFftFloat: the single-precision FFT engine of the phase corrections and the single beam.
// An engine is made for one length and input kind and used for many transforms. Conventions:
// forward X_k = sum x_j e^(-2 pi i jk/L) unscaled; inverse x_j = (1/L) sum X_k e^(+2 pi i jk/L).
// Misuse (bad length or kind, null arrays, outputs read before they exist) throws
// CFftMisuseException; a pool without memory throws COutOfMemory carrying the internal-error
// box.

#include "core/fft/fft_engine_state.h"

class CFftFloat : public fft_detail::CFftEngineState<float> {
public:
    static constexpr int kLargestLength = 1048576;

    // The buffers come from pool (none: a pool of the engine's own).
    CFftFloat(int n, int kind, CMemoryPool* pool = nullptr);

    // Method 702: the L values become (value, 0) and are transformed into the complex buffer.
    // Method 704: the caller's L floats are replaced by the packed result (Re X_k at k for
    // k <= L/2, Im X_k at L - k) and unpacked into the outputs that are switched on.
    void Forward(float* values);
    // The requested length must equal L: the n values become (value, 0) in the caller's work
    // buffer of L complex elements, which is transformed in place and copied into the complex
    // buffer.
    void ForwardComplex(const float* values, Complex* work);
    // The packed real transform of L real values (Re X_k at k for k <= L/2, Im X_k at L - k),
    // for either method, without touching the engine's buffers or flags. in and packed may be
    // the same array.
    void ForwardPacked(const float* values, float* packed);
    // One transform of the n requested values (zero-padded to L) into out: 101 the real parts
    // of bins 0 .. L/2 - 1, 102 the imaginary parts of all L bins, 103 the L magnitudes,
    // 104 the phases.
    void Transform(const float* values, float* out, int what);

    // Complex input of an inverse transform: count elements (0 .. L), zero-padded. Kind 601.
    void SetComplexInput(const Complex* values, int count);
    void Inverse();
    void GetInverseRealParts(float* out) const;

    void GetRealParts(float* out) const;       // bins 0 .. L/2 - 1
    void GetImaginaryParts(float* out) const;  // all L bins
    void CopyMagnitudes(float* out);
    void CopyPhases(float* out);
    const float* GetMagnitudeBuffer() const;
    const float* GetPhaseBuffer();
    // The forward result (L complex elements); needs the forward-done flag.
    const Complex* GetComplexOutput() const;

private:
    float* InputFloats();
    void EnsurePlans();
    void ForwardReal(const float* in, float* packedOut);
};
