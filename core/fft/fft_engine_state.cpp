#include "core/fft/fft_engine_state.h"

#include "core/fft/fft_errors.h"
#include "core/fft/fft_kernels.h"
#include "core/util/memory_pool.h"
#include "platform/status_reporting.h"

#include <cstring>
#include <string>

namespace fft_detail {

namespace {
constexpr unsigned kTextInsufficientMemory = 59142;
}

template <class T>
CFftEngineState<T>::CFftEngineState(const char* name, const char* errorLocation, int largestLength, int n, int kind)
    : m_name(name), m_errorLocation(errorLocation)
{
    if (kind != kFftRealInput && kind != kFftComplexInput) ThrowMisuse("unknown input kind");
    m_kind = kind;
    m_requested = n;
    Size(n, largestLength);
}

template <class T>
CFftEngineState<T>::~CFftEngineState()
{
    m_busy = false;
    FreeBuffers();
}

template <class T>
void CFftEngineState<T>::ThrowMisuse(const char* what) const
{
    ThrowFftMisuse((std::string(m_name) + ": " + what).c_str());
}

template <class T>
void CFftEngineState<T>::ShowMemoryError(int line) const
{
    ShowErrorWithLocation(kTextInsufficientMemory, m_errorLocation, line);
}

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
    float* data = ApplicationMemoryPool().Allocate(static_cast<uint32_t>(m_length), size, true);
    if (!data) {
        ShowMemoryError(__LINE__);
        ThrowFftMemory();
    }
    *slot = data;
    return data;
}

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
    Reset();
    m_inverseDone = true;
}

template <class T>
void CFftEngineState<T>::FreeBuffers()
{
    CheckIdle();
    for (void** slot : {reinterpret_cast<void**>(&m_input), reinterpret_cast<void**>(&m_complex),
                        reinterpret_cast<void**>(&m_magnitudes), reinterpret_cast<void**>(&m_phases)}) {
        if (*slot) ApplicationMemoryPool().Release(*slot);
        *slot = nullptr;
    }
    Reset();
}

template class CFftEngineState<float>;
template class CFftEngineState<double>;

} // namespace fft_detail
