/*
 * Sizes an FFT engine, takes its buffers from a pool on first need, and turns packed real spectra
 * into complex, magnitude or phase arrays. Done flags say which buffer contents are valid; Reset
 * clears them when new data replaces the old. The inverse routines work in the scratch arrays
 * through the complex plan, so the derived engine must have made both beforehand. The busy flag
 * keeps buffers and output switches from changing while a transform runs.
 */
#include "core/fft/fft_engine_state.h"

#include "core/fft/fft_errors.h"
#include "core/fft/fft_kernels.h"
#include "core/util/memory_pool.h"
#include "platform/string_table.h"

#include <cmath>
#include <cstring>
#include <string>

namespace fft_detail {

namespace {
constexpr unsigned kTextInsufficientMemory = 59142;
}

template <class T>
CFftEngineState<T>::CFftEngineState(const char* name, const char* errorLocation, int largestLength, int n, int kind,
                                    CMemoryPool* pool)
    : m_name(name), m_errorLocation(errorLocation), m_pool(pool)
{
    // Checked before Size, which may replace the kind by the complex one.
    if (kind != kFftRealInput && kind != kFftComplexInput) ThrowMisuse("unknown input kind");
    m_kind = kind;
    m_requested = n;
    Size(n, largestLength);
}

template <class T>
CFftEngineState<T>::~CFftEngineState()
{
    // FreeBuffers throws on a busy engine, and an exception leaving a destructor ends the program,
    // so the flag goes down first.
    m_busy = false;
    FreeBuffers();
}

template <class T>
void CFftEngineState<T>::ThrowMisuse(const char* what) const
{
    ThrowFftMisuse((std::string(m_name) + ": " + what).c_str());
}

template <class T>
void CFftEngineState<T>::ThrowMemoryError(int line) const
{
    throw COutOfMemory(LoadStringResource(kTextInsufficientMemory), m_errorLocation, line);
}

// Doubles from 2 until n fits; the parity of the exponent then picks the method. n = 1000 gives
// length 1024 and exponent 10, even: real method, kind as passed. n = 500 gives 512 and exponent
// 9, odd: complex method, and the kind becomes complex.
template <class T>
void CFftEngineState<T>::Size(int n, int largestLength)
{
    if (n < 2 || n > largestLength) ThrowMisuse("length out of range");
    m_length = 2;
    m_log2 = 1;
    while (m_length < n) {
        m_length *= 2;
        ++m_log2;
    }
    if (m_log2 % 2 == 0) {
        m_method = kFftMethodRealSplitRadix;
    } else {
        m_method = kFftMethodComplexRadix2;
        m_kind = kFftComplexInput;
    }
    Reset();
    FreeBuffers();
    m_phaseOutput = m_magnitudeOutput = m_complexOutput = false;
}

template <class T>
void CFftEngineState<T>::Reset()
{
    m_inputLoaded = m_forwardDone = m_complexInputLoaded = false;
    m_inverseDone = m_magnitudesDone = m_phasesDone = m_packedDone = false;
}

template <class T>
void CFftEngineState<T>::CheckIdle() const
{
    if (m_busy) ThrowMisuse("a transform is already running on this engine");
}

// Takes the buffer from the pool on the first request and returns the same one afterwards, so
// callers may ask whenever they need the pointer. A shortage throws before the slot is set, so
// nothing counts as held.
template <class T>
void* CFftEngineState<T>::Allocate(int id)
{
    void** slot = nullptr;
    uint32_t size = 0;
    switch (id) {
    case kFftInputBuffer: slot = reinterpret_cast<void**>(&m_input); size = sizeof(Complex); break;
    case kFftComplexBuffer: slot = reinterpret_cast<void**>(&m_complex); size = sizeof(Complex); break;
    case kFftMagnitudeBuffer: slot = reinterpret_cast<void**>(&m_magnitudes); size = sizeof(T); break;
    case kFftPhaseBuffer: slot = reinterpret_cast<void**>(&m_phases); size = sizeof(T); break;
    case kFftForwardTable:
    case kFftInverseTable:
    case kFftSpareTable:
        return nullptr; // the tables live in the plans
    default: ThrowMisuse("unknown buffer");
    }
    if (*slot) return *slot;
    float* data = m_pool->Allocate(static_cast<uint32_t>(m_length), size, true);
    if (!data) {
        ThrowMemoryError(__LINE__);
    }
    *slot = data;
    return data;
}

// The buffer is taken even when flag is 0, and is held until FreeBuffers.
template <class T>
void CFftEngineState<T>::EnablePhaseOutput(int flag)
{
    CheckIdle();
    m_phaseOutput = flag != 0;
    Allocate(kFftPhaseBuffer);
}

template <class T>
void CFftEngineState<T>::EnableMagnitudeOutput(int flag)
{
    CheckIdle();
    m_magnitudeOutput = flag != 0;
    Allocate(kFftMagnitudeBuffer);
}

template <class T>
void CFftEngineState<T>::EnableComplexOutput(int flag)
{
    CheckIdle();
    m_complexOutput = flag != 0;
    Allocate(kFftComplexBuffer);
}

// With L = 8 the packed order is Re0 Re1 Re2 Re3 Re4 Im3 Im2 Im1: bin 1 reads in[1] and in[7]; bin
// 5, the conjugate of bin 3, reads in[3] and minus in[5].
template <class T>
void CFftEngineState<T>::ExpandPackedSpectrum(const T* packed)
{
    // The complex buffer as (real, imaginary) pairs; it never overlaps the packed values.
    T* __restrict out = reinterpret_cast<T*>(Allocate(kFftComplexBuffer));
    const T* __restrict in = packed;
    const int L = m_length;
    const int h = L / 2;
    // Bins 0 and L/2 of real input have no imaginary part, hence no packed slot for one.
    out[0] = in[0];
    out[1] = T(0);
    out[2 * h] = in[h];
    out[2 * h + 1] = T(0);
    // Bins 1 .. h - 1, then their conjugates at L - h + 1 .. L - 1: two runs the compiler
    // vectorises, where one loop writing both ends of the buffer stays scalar.
    for (int k = 1; k < h; ++k) {
        out[2 * k] = in[k];
        out[2 * k + 1] = in[L - k];
    }
    for (int m = h + 1; m < L; ++m) {
        out[2 * m] = in[L - m];
        out[2 * m + 1] = -in[m];
    }
}

// Magnitudes and phases come straight from the packed values, so they need no complex buffer. With
// complex output off, forward-done stays down although the other outputs are ready.
template <class T>
void CFftEngineState<T>::UnpackPacked(const T* packed)
{
    const int L = m_length;
    const int h = L / 2;
    if (m_complexOutput) {
        ExpandPackedSpectrum(packed);
        m_forwardDone = true;
    }
    if (m_magnitudeOutput) {
        T* mag = reinterpret_cast<T*>(Allocate(kFftMagnitudeBuffer));
        mag[0] = std::fabs(packed[0]);
        mag[h] = std::fabs(packed[h]);
        for (int k = 1; k < h; ++k) mag[k] = mag[L - k] = std::hypot(packed[k], packed[L - k]);
        m_magnitudesDone = true;
    }
    if (m_phaseOutput) {
        T* ph = reinterpret_cast<T*>(Allocate(kFftPhaseBuffer));
        ph[0] = std::atan2(T(0), packed[0]);
        ph[h] = std::atan2(T(0), packed[h]);
        for (int k = 1; k < h; ++k) {
            ph[k] = std::atan2(packed[L - k], packed[k]);
            ph[L - k] = -ph[k];
        }
        m_phasesDone = true;
    }
}

// The complex buffer must already hold a forward spectrum; nothing here checks that.
template <class T>
void CFftEngineState<T>::ComputeMagnitudes()
{
    T* mag = reinterpret_cast<T*>(Allocate(kFftMagnitudeBuffer));
    for (int k = 0; k < m_length; ++k) mag[k] = std::abs(m_complex[k]);
    m_magnitudesDone = true;
}

template <class T>
void CFftEngineState<T>::ComputePhases()
{
    T* ph = reinterpret_cast<T*>(Allocate(kFftPhaseBuffer));
    for (int k = 0; k < m_length; ++k) ph[k] = std::atan2(m_complex[k].imag(), m_complex[k].real());
    m_phasesDone = true;
}

// Exchanging real and imaginary parts before and after a forward transform gives the unscaled
// inverse, so the forward plan suffices. Its output is bit-reversed, which is why entry j is read
// at rev[j].
template <class T>
void CFftEngineState<T>::InverseOfComplexBuffer(IFftWorkHook* hook)
{
    const int L = m_length;
    T* re = m_scratch.get();
    T* im = re + L;
    for (int k = 0; k < L; ++k) {
        im[k] = m_complex[k].real();
        re[k] = m_complex[k].imag();
    }
    m_complexPlan->ForwardBitReversed(re, im, hook);
    const uint32_t* rev = m_complexPlan->BitReverse();
    // Taken before the complex buffer is overwritten, so that a shortage leaves the input.
    Complex* in = reinterpret_cast<Complex*>(Allocate(kFftInputBuffer));
    const T scale = T(1) / static_cast<T>(L);
    for (int j = 0; j < L; ++j) {
        const uint32_t s = rev[j];
        m_complex[j] = Complex(im[s] * scale, re[s] * scale);
    }
    std::memcpy(static_cast<void*>(in), m_complex, sizeof(Complex) * L);
    // The result has replaced the input, so the loaded flag must drop as well.
    Reset();
    m_inverseDone = true;
}

// Leaves the complex buffer and the flags alone. count must lie in 0 .. L and each entry below L;
// out is written only after values has been read.
template <class T>
void CFftEngineState<T>::InverseRealPartsOf(const Complex* values, int count, const uint32_t* entries, int entryCount,
                                            T* out, IFftWorkHook* hook)
{
    // As InverseOfComplexBuffer: the forward transform of the values with real and imaginary
    // parts exchanged; the real part of entry j is then the imaginary array at rev(j).
    const int L = m_length;
    T* re = m_scratch.get();
    T* im = re + L;
    for (int k = 0; k < count; ++k) {
        im[k] = values[k].real();
        re[k] = values[k].imag();
    }
    // Scratch may still hold an earlier transform, so the padding is zeroed explicitly.
    std::memset(re + count, 0, sizeof(T) * (L - count));
    std::memset(im + count, 0, sizeof(T) * (L - count));
    m_complexPlan->ForwardBitReversed(re, im, hook);
    const uint32_t* rev = m_complexPlan->BitReverse();
    const T scale = T(1) / static_cast<T>(L);
    if (entries)
        for (int i = 0; i < entryCount; ++i) out[i] = im[rev[entries[i]]] * scale;
    else
        for (int i = 0; i < entryCount; ++i) out[i] = im[rev[i]] * scale;
}

template <class T>
void CFftEngineState<T>::InverseRealPartsOfTwo(const Complex* a, const Complex* b, int count, const uint32_t* entriesA,
                                               int entryCountA, T* outA, const uint32_t* entriesB, int entryCountB,
                                               T* outB, IFftWorkHook* hook)
{
    // W = Ha + i Hb, Ha = (a_k + conj a_-k) / 2, Hb likewise; the arrays take W with its real and
    // imaginary parts exchanged, as InverseRealPartsOf. The imaginary array then holds the real
    // parts of the inverse (a's) and the real array the imaginary parts (b's).
    const int L = m_length;
    T* re = m_scratch.get();
    T* im = re + L;
    const Complex zero(T(0), T(0));
    const T half = T(0.5);
    for (int k = 0; k < L; ++k) {
        // Bin -k modulo L, by a mask since L is a power of two: with L = 8, k = 3 gives 5 and k =
        // 0 gives 0. The mirror needs its own test against count: with count = 4, bin 1 has mirror
        // 7 in the padding, so Ha_1 is a_1 / 2.
        const int m = (L - k) & (L - 1);
        const Complex ak = k < count ? a[k] : zero, am = m < count ? a[m] : zero;
        const Complex bk = k < count ? b[k] : zero, bm = m < count ? b[m] : zero;
        im[k] = half * (ak.real() + am.real()) - half * (bk.imag() - bm.imag());
        re[k] = half * (ak.imag() - am.imag()) + half * (bk.real() + bm.real());
    }
    m_complexPlan->ForwardBitReversed(re, im, hook);
    const uint32_t* rev = m_complexPlan->BitReverse();
    const T scale = T(1) / static_cast<T>(L);
    for (int i = 0; i < entryCountA; ++i) outA[i] = im[rev[entriesA ? entriesA[i] : static_cast<uint32_t>(i)]] * scale;
    for (int i = 0; i < entryCountB; ++i) outB[i] = re[rev[entriesB ? entriesB[i] : static_cast<uint32_t>(i)]] * scale;
}

// Nulling the slots makes the next Allocate take new buffers; the flags drop because their data is
// gone. The output switches survive.
template <class T>
void CFftEngineState<T>::FreeBuffers()
{
    CheckIdle();
    for (void** slot : {reinterpret_cast<void**>(&m_input), reinterpret_cast<void**>(&m_complex),
                        reinterpret_cast<void**>(&m_magnitudes), reinterpret_cast<void**>(&m_phases)}) {
        if (*slot) m_pool->Release(*slot);
        *slot = nullptr;
    }
    Reset();
}

// Held buffers must return to the pool that gave them, so call FreeBuffers first.
template <class T>
void CFftEngineState<T>::DrawBuffersFrom(CMemoryPool& pool)
{
    CheckIdle();
    if (m_input || m_complex || m_magnitudes || m_phases) ThrowMisuse("the pool changes while buffers are held");
    m_pool = CWorkPool(&pool);
}

// The member definitions are visible only here; another element type would not link.
template class CFftEngineState<float>;
template class CFftEngineState<double>;

} // namespace fft_detail
