#include "core/fft/forman_phase_correction.h"

#include "core/fft/apodisation.h"
#include "core/fft/convolution.h"
#include "core/fft/fft_errors.h"
#include "core/fft/fft_float.h"
#include "core/fft/fft_vector_ops.h"
#include "core/util/memory_pool.h"
#include "platform/string_table.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {
constexpr unsigned kTextInsufficientMemory = 59142;

// Thrown as misuse, as the single beam expects, carrying the inner shortage's box (if any)
// and then this one.
[[noreturn]] void MemoryFailure(int line, const std::exception* inner = nullptr)
{
    CUserReport carried;
    if (inner) AppendCarriedReport(*inner, carried);
    carried.InternalError(LoadStringResource(kTextInsufficientMemory), "Forman", line);
    throw CFftMisuseException("Forman phase correction: insufficient memory", std::move(carried));
}

// A block of the memory pool, returned when the scope ends (also when an exception passes);
// zeroed unless the caller writes all of it.
class CPoolBlock {
public:
    CPoolBlock(CMemoryPool& pool, uint32_t count, uint32_t size, bool zero = true)
        : m_pool(pool), m_data(pool.Allocate(count, size, zero))
    {
    }
    ~CPoolBlock()
    {
        if (m_data) m_pool.Release(m_data);
    }
    CPoolBlock(const CPoolBlock&) = delete;
    CPoolBlock& operator=(const CPoolBlock&) = delete;
    float* Get() const { return m_data; }

private:
    CMemoryPool& m_pool;
    float* m_data;
};
}  // namespace

CFormanPhaseCorrection::CFormanPhaseCorrection(int n, CMemoryPool* pool) : m_pool(pool)
{
    if (n < kSmallestPointCount || n > kLargestPointCount)
        ThrowFftMisuse("CFormanPhaseCorrection: point count out of range");
    m_n = n;
    m_effectiveLength = n;
    int M = 512;
    while (M < n) M *= 2;
    m_outputLength = M;
    m_windowSize = M <= 512 ? 32 : M == 1024 ? 64 : M == 2048 ? 128 : 512;

    m_work = m_pool->Allocate(static_cast<uint32_t>(M), sizeof(float), true);
    m_mirror = m_pool->Allocate(static_cast<uint32_t>(2 * M), sizeof(float), true);
    if (!m_work || !m_mirror) {
        FreeBuffers();
        MemoryFailure(__LINE__);
    }
    try {
        m_transform = std::make_unique<CFftFloat>(2 * M, kFftRealInput, m_pool.Get());
        m_phase = std::make_unique<CFftFloat>(m_windowSize, kFftComplexInput, m_pool.Get());
    } catch (const std::bad_alloc& shortage) {
        FreeBuffers();
        MemoryFailure(__LINE__, &shortage);
    }
}

CFormanPhaseCorrection::~CFormanPhaseCorrection() { FreeBuffers(); }

void CFormanPhaseCorrection::FreeBuffers()
{
    if (m_work) m_pool->Release(m_work);
    if (m_mirror) m_pool->Release(m_mirror);
    m_work = m_mirror = nullptr;
    m_transform.reset();
    m_phase.reset();
}

void CFormanPhaseCorrection::Correct(const float* data, int passes, int windowKind)
{
    m_windowKind = windowKind;
    m_effectiveLength = m_n;
    if (passes < 1 || passes > 3) ThrowFftMisuse("CFormanPhaseCorrection::Correct: 1 to 3 passes");
    if (!data) ThrowFftMisuse("CFormanPhaseCorrection::Correct: no data");
    if (!m_work) ThrowFftMisuse("CFormanPhaseCorrection::Correct: buffers were freed");
    m_passesRequested = passes;
    m_passesRemaining = passes;
    // The first pass reads the values where they are (its result lands in the work buffer);
    // one that cannot run leaves them in the work buffer, followed by zeros.
    try {
        Pass(data);
    } catch (...) {
        std::memcpy(m_work, data, sizeof(float) * m_n);
        std::memset(m_work + m_n, 0, sizeof(float) * (m_outputLength - m_n));
        throw;
    }
    for (--m_passesRemaining; m_passesRemaining > 0; --m_passesRemaining) Pass(m_work);
}

void CFormanPhaseCorrection::Pass(const float* in)
{
    const int n = m_effectiveLength;
    const int W = m_windowSize;
    const int M = m_outputLength;
    const int c = fft_detail::IndexOfMaxAbs(in, n);
    const float peak = std::fabs(in[c]);
    if (c < W / 2 - 1 || c > n - W / 2 || peak < 0.0001f)
        ThrowFftMisuse("Forman pass: the centre burst is too close to an end or the data too flat");

    std::unique_ptr<float[]> shortPart(new (std::nothrow) float[W]);
    std::unique_ptr<CFftFloat::Complex[]> bins(new (std::nothrow) CFftFloat::Complex[W]);
    CPoolBlock convolved(*m_pool, static_cast<uint32_t>(M + W), sizeof(float));
    if (!shortPart || !bins || !convolved.Get()) MemoryFailure(__LINE__);

    // The double-sided part, peak at W/2 - 1. Its last point may lie at index n; past the data
    // it is taken as zero, never read beyond the buffer.
    const int first = c - W / 2 + 1;
    for (int i = 0; i < W; ++i) {
        const int at = first + i;
        shortPart[i] = at < n ? in[at] : 0.0f;
    }
    RotateFloatArray(shortPart.get(), W, W / 2);

    // Unit magnitude with the opposite phase, back to a correction function.
    m_phase->ForwardComplex(shortPart.get(), bins.get());
    for (int k = 0; k < W; ++k) {
        float m = std::abs(bins[k]);
        if (m < 0.0001f) m = 0.0001f;
        bins[k] = CFftFloat::Complex(bins[k].real() / m, -bins[k].imag() / m);
    }
    m_phase->SetComplexInput(bins.get(), W);
    m_phase->Inverse();
    m_phase->GetInverseRealParts(shortPart.get());
    RotateFloatArray(shortPart.get(), W, W / 2);
    switch (m_windowKind) {
    case kFormanSquaredParabolicWindow: ApplySquaredParabolicWindow(shortPart.get(), W); break;
    case kFormanHannWindow: ApplyHannWindow(shortPart.get(), W); break;
    default: ThrowFftMisuse("Forman pass: unknown window kind");
    }

    float* buffer = convolved.Get();
    Convolve(in, n, shortPart.get(), W, buffer);
    const int t = fft_detail::IndexOfMaxAbs(buffer, n);
    ApplyTriangularWindow(buffer, n, t, 1.0f);
    std::memcpy(m_work, buffer, sizeof(float) * M);
}

const float* CFormanPhaseCorrection::MirrorAndTransform(const float* interferogram)
{
    if (!m_mirror) ThrowFftMisuse("CFormanPhaseCorrection::TransformToSpectrum: buffers were freed");
    const int n = m_n;
    const int M = m_outputLength;
    // Mirror about the largest value (signed): an even sequence of 2M points, real transform.
    // The values from the maximum on go to 0 .. n - b - 1 and, mirrored, to 2M - 1 down to
    // 2M - (n - b - 1); only the gap between is cleared.
    const int b = fft_detail::IndexOfMax(interferogram, n);
    const int tail = n - b;
    std::memcpy(m_mirror, interferogram + b, sizeof(float) * tail);
    std::memset(m_mirror + tail, 0, sizeof(float) * (2 * M - 2 * tail + 1));
    float* mirrored = m_mirror + 2 * M;
    for (int j = 1; j < tail; ++j) mirrored[-j] = interferogram[b + j];
    // The packed transform in place: its first M values are the real parts of bins 0 .. M - 1,
    // the values the engine's real-parts output gives, without the engine's buffers.
    m_transform->ForwardPacked(m_mirror, m_mirror);
    return m_mirror;
}

void CFormanPhaseCorrection::TransformToSpectrum(const float* interferogram, float* out)
{
    if (!interferogram || !out) ThrowFftMisuse("CFormanPhaseCorrection::TransformToSpectrum: no array");
    const float* realParts = MirrorAndTransform(interferogram);
    const float scale = 1.0f / static_cast<float>(2 * m_outputLength);
    for (int k = 0; k < m_outputLength; ++k) out[k] = realParts[k] * scale;
}

void CFormanPhaseCorrection::TransformCorrected(float* out) { TransformToSpectrum(m_work, out); }

void CFormanPhaseCorrection::CorrectAndTransform(const float* data, double* out, int passes, int windowKind)
{
    if (!out) ThrowFftMisuse("CFormanPhaseCorrection::CorrectAndTransform: no output");
    Correct(data, passes, windowKind);
    // Scaled in single precision, as TransformCorrected gives it, then widened.
    const float* realParts = MirrorAndTransform(m_work);
    const float scale = 1.0f / static_cast<float>(2 * m_outputLength);
    fft_detail::ScaleToDoubles(realParts, scale, m_outputLength, out);
}

const float* CFormanPhaseCorrection::GetCorrectedInterferogram() const
{
    if (!m_work) ThrowFftMisuse("CFormanPhaseCorrection: no work buffer");
    return m_work;
}
