/*
 * Runs single-precision transforms on the shared engine state. Forward paths make a packed real
 * spectrum with the real plan and expand it where complex bins, magnitudes or phases are wanted;
 * the getters then hand out only what the done flags confirm. An inverse goes through
 * SetComplexInput, Inverse and GetInverseRealParts in that order. Transforms that use the engine's
 * buffers hold the busy flag while they run.
 */
#include "core/fft/fft_float.h"

#include "core/fft/fft_errors.h"
#include "core/fft/fft_kernels.h"

#include <cmath>
#include <cstring>

using fft_detail::CComplexPlan;
using fft_detail::CRealPlan;
using CBusyScope = fft_detail::CFftBusyScope;

CFftFloat::CFftFloat(int n, int kind, CMemoryPool* pool)
    : CFftEngineState("CFftFloat", "Fourier", kLargestLength, n, kind, pool)
{
    EnsurePlans();
}

// The buffer has room for L complex elements, so L packed floats fill its first half.
float* CFftFloat::InputFloats() { return reinterpret_cast<float*>(Allocate(kFftInputBuffer)); }

// Called by the constructor, so the real plan and scratch exist before any transform; the complex
// plan waits for the first Inverse.
void CFftFloat::EnsurePlans()
{
    try {
        if (!m_realPlan) m_realPlan = std::make_unique<CRealPlan<float>>(m_length);
        if (!m_scratch) m_scratch.reset(new float[2 * static_cast<size_t>(m_length) + 2]);
    } catch (const std::bad_alloc&) {
        ThrowMemoryError(__LINE__);
    }
}

// Real forward transform of L floats into the packed form (in and out may coincide).
void CFftFloat::ForwardReal(const float* in, float* packedOut) { m_realPlan->ForwardPacked(in, packedOut); }

// With L = 1024 the caller's array is overwritten by the packed form and the switched-on outputs
// follow. With L = 512 it is only read, and the complex buffer is filled whatever the switches
// say. L values are read even when fewer were requested.
void CFftFloat::Forward(float* values)
{
    // Must precede the busy scope, which raises the same flag.
    CheckIdle();
    CBusyScope busy(m_busy);
    if (!values) ThrowFftMisuse("CFftFloat::Forward: no values");
    Reset();
    if (m_method == kFftMethodRealSplitRadix) {
        ForwardReal(values, values);
        UnpackPacked(values);  // sets forward-done when the complex buffer received the result
        return;
    }
    float* packed = InputFloats();
    ForwardReal(values, packed);
    ExpandPackedSpectrum(packed);
    m_forwardDone = true;
    if (m_magnitudeOutput) ComputeMagnitudes();
    if (m_phaseOutput) ComputePhases();
}

// The packed form goes through scratch, so the input buffer is left alone; work only receives a
// copy of the finished spectrum.
void CFftFloat::ForwardComplex(const float* values, Complex* work)
{
    CheckIdle();
    CBusyScope busy(m_busy);
    if (!values || !work) ThrowFftMisuse("CFftFloat::ForwardComplex: no values");
    if (m_requested != m_length) ThrowFftMisuse("CFftFloat::ForwardComplex: length is not a power of two");
    Reset();
    float* packed = m_scratch.get();
    ForwardReal(values, packed);
    ExpandPackedSpectrum(packed);
    std::memcpy(work, m_complex, sizeof(Complex) * m_length);
    m_forwardDone = true;
    if (m_magnitudeOutput) ComputeMagnitudes();
    if (m_phaseOutput) ComputePhases();
}

void CFftFloat::ForwardPacked(const float* values, float* packed)
{
    CheckIdle();
    if (!values || !packed) ThrowFftMisuse("CFftFloat::ForwardPacked: no values");
    ForwardReal(values, packed);
}

// Output switches turned on here stay on for later transforms. With 1000 values requested and L =
// 1024, the last 24 inputs are zeros.
void CFftFloat::Transform(const float* values, float* out, int what)
{
    CheckIdle();
    if (!values || !out) ThrowFftMisuse("CFftFloat::Transform: no values");
    if (what < kFftOutputRealParts || what > kFftOutputPhases)
        ThrowFftMisuse("CFftFloat::Transform: unknown output");
    if (what == kFftOutputRealParts) {
        // The real parts need no complex form: they are the first half of the packed result.
        CBusyScope busy(m_busy);
        Reset();
        m_complexOutput = true;
        Allocate(kFftComplexBuffer);
        float* in = InputFloats();
        const int n = m_requested < m_length ? m_requested : m_length;
        if (n == m_length) {
            // Nothing to pad: the transform reads the values where they are.
            ForwardReal(values, in);
        } else {
            std::memcpy(in, values, sizeof(float) * n);
            std::memset(in + n, 0, sizeof(float) * (m_length - n));
            ForwardReal(in, in);
        }
        std::memcpy(out, in, sizeof(float) * (m_length / 2));
        return;
    }
    {
        CBusyScope busy(m_busy);
        Reset();
        float* in = InputFloats();
        Allocate(kFftComplexBuffer);
        const int n = m_requested < m_length ? m_requested : m_length;
        std::memcpy(in, values, sizeof(float) * n);
        std::memset(in + n, 0, sizeof(float) * (m_length - n));
        if (what == kFftOutputMagnitudes) {
            m_magnitudeOutput = true;
            Allocate(kFftMagnitudeBuffer);
        } else {
            m_complexOutput = true;
            if (what == kFftOutputPhases) {
                m_phaseOutput = true;
                Allocate(kFftPhaseBuffer);
            }
        }
        ForwardReal(in, in);
        // Needed for magnitudes and phases too, as both are computed from the complex buffer.
        ExpandPackedSpectrum(in);
        m_forwardDone = true;
        if (m_magnitudeOutput) ComputeMagnitudes();
        if (m_phaseOutput) ComputePhases();
    }
    switch (what) {
    case kFftOutputRealParts: GetRealParts(out); break;
    case kFftOutputImaginaryParts: GetImaginaryParts(out); break;
    case kFftOutputMagnitudes: std::memcpy(out, m_magnitudes, sizeof(float) * m_length); break;
    case kFftOutputPhases: std::memcpy(out, m_phases, sizeof(float) * m_length); break;
    }
    // Lowered only after the getters above, which require it. Magnitudes and phases have their own
    // flags and stay readable.
    m_forwardDone = false;
}

// An engine made for real input also passes the kind check when log2 of L is odd, since sizing
// made it complex. A count of 0 loads all zeros.
void CFftFloat::SetComplexInput(const Complex* values, int count)
{
    CheckIdle();
    if (m_kind != kFftComplexInput) ThrowFftMisuse("CFftFloat::SetComplexInput: engine is for real input");
    if (!values || count < 0 || count > m_length) ThrowFftMisuse("CFftFloat::SetComplexInput: bad count");
    Complex* c = reinterpret_cast<Complex*>(Allocate(kFftComplexBuffer));
    std::memcpy(c, values, sizeof(Complex) * count);
    std::memset(static_cast<void*>(c + count), 0, sizeof(Complex) * (m_length - count));
    Reset();
    m_complexInputLoaded = true;
}

// The plan is built once and kept. If building fails the input stays loaded; success uses it up,
// so each call needs a fresh SetComplexInput.
void CFftFloat::Inverse()
{
    CheckIdle();
    CBusyScope busy(m_busy);
    if (!m_complexInputLoaded) ThrowFftMisuse("CFftFloat::Inverse: no complex input loaded");
    if (!m_complexPlan) {
        try {
            m_complexPlan = std::make_unique<CComplexPlan<float>>(m_length);
        } catch (const std::bad_alloc&) {
            ThrowMemoryError(__LINE__);
        }
    }
    InverseOfComplexBuffer(nullptr);
}

void CFftFloat::GetInverseRealParts(float* out) const
{
    if (!out) ThrowFftMisuse("CFftFloat::GetInverseRealParts: no array");
    if (!m_inverseDone) ThrowFftMisuse("CFftFloat::GetInverseRealParts: no inverse result");
    for (int k = 0; k < m_length; ++k) out[k] = m_input[k].real();
}

void CFftFloat::GetRealParts(float* out) const
{
    if (!out) ThrowFftMisuse("CFftFloat::GetRealParts: no array");
    // After Forward with the real method this holds only if complex output was on.
    if (!m_forwardDone) ThrowFftMisuse("CFftFloat::GetRealParts: no forward result");
    for (int k = 0; k < m_length / 2; ++k) out[k] = m_complex[k].real();
}

void CFftFloat::GetImaginaryParts(float* out) const
{
    if (!out) ThrowFftMisuse("CFftFloat::GetImaginaryParts: no array");
    if (!m_forwardDone) ThrowFftMisuse("CFftFloat::GetImaginaryParts: no forward result");
    for (int k = 0; k < m_length; ++k) out[k] = m_complex[k].imag();
}

// Computes on demand when the transform did not, and reuses the values afterwards.
void CFftFloat::CopyMagnitudes(float* out)
{
    if (!out) ThrowFftMisuse("CFftFloat::CopyMagnitudes: no array");
    if (!m_magnitudesDone) {
        if (!m_forwardDone) ThrowFftMisuse("CFftFloat::CopyMagnitudes: no forward result");
        ComputeMagnitudes();
    }
    std::memcpy(out, m_magnitudes, sizeof(float) * m_length);
}

void CFftFloat::CopyPhases(float* out)
{
    if (!out) ThrowFftMisuse("CFftFloat::CopyPhases: no array");
    if (!m_phasesDone) {
        if (!m_forwardDone) ThrowFftMisuse("CFftFloat::CopyPhases: no forward result");
        ComputePhases();
    }
    std::memcpy(out, m_phases, sizeof(float) * m_length);
}

// Unlike GetPhaseBuffer it computes nothing, so the magnitudes must already exist. The engine
// keeps ownership, and FreeBuffers ends the pointer's use.
const float* CFftFloat::GetMagnitudeBuffer() const
{
    if (!m_magnitudesDone) ThrowFftMisuse("CFftFloat::GetMagnitudeBuffer: no magnitudes");
    return m_magnitudes;
}

const float* CFftFloat::GetPhaseBuffer()
{
    if (!m_phasesDone) {
        if (!m_forwardDone) ThrowFftMisuse("CFftFloat::GetPhaseBuffer: no forward result");
        ComputePhases();
    }
    return m_phases;
}

// An inverse lowers the flag, as its result then occupies this buffer.
const CFftFloat::Complex* CFftFloat::GetComplexOutput() const
{
    if (!m_forwardDone) ThrowFftMisuse("CFftFloat::GetComplexOutput: no forward result");
    return m_complex;
}

