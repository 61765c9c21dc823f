#include "core/fft/mertz.h"

#include "core/fft/apodisation.h"
#include "core/fft/fft_errors.h"
#include "core/fft/fft_float.h"
#include "core/fft/fft_vector_ops.h"
#include "platform/string_table.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <new>

namespace {
constexpr unsigned kTextInsufficientMemory = 59142;

}  // namespace

CMertz::CMertz(int n, int zeroFillExponent, CMemoryPool* pool) : m_pool(pool)
{
    if (zeroFillExponent < 0 || zeroFillExponent > 8) ThrowFftMisuse("CMertz: zero-fill exponent out of range");
    if (n < kSmallestPointCount || n > kLargestPointCount) ThrowFftMisuse("CMertz: point count out of range");
    m_n = n;
    m_zeroFill = zeroFillExponent;
    // 512 points: the smallest class's short part over a transform of the points themselves.
    int F = 512;
    while (F < n) F *= 2;
    m_fftLength = F << zeroFillExponent;
    m_shortLength = F <= 1024 ? 64 : 512;
    try {
        m_transform = std::make_unique<CFftFloat>(m_fftLength, kFftRealInput, m_pool.Get());
        m_phase = std::make_unique<CFftFloat>(m_fftLength, kFftRealInput, m_pool.Get());
        m_short.reset(new float[m_shortLength]);
        m_phaseBuffer.reset(new float[m_fftLength + 1]);
        m_work.reset(new float[m_fftLength + 1]);
        m_transform->EnableComplexOutput(1);
        m_phase->EnableComplexOutput(1);
    } catch (const std::bad_alloc& shortage) {
        CUserReport carried;
        AppendCarriedReport(shortage, carried);
        carried.InternalError(LoadStringResource(kTextInsufficientMemory), "Mertz", __LINE__);
        throw COutOfMemory(std::move(carried));
    }
}

CMertz::~CMertz() = default;

void CMertz::Transform(const float* interferogram, double* out)
{
    if (!interferogram || !out) ThrowFftMisuse("CMertz::Transform: no array");
    const int n = m_n;
    const int F = m_fftLength;
    const int S = m_shortLength;
    const int b = fft_detail::IndexOfMaxAbs(interferogram, n);
    if (b < S / 2 || b > F - S / 2 - 1) ThrowFftMisuse("CMertz::Transform: centre burst too close to an end");

    // The short double-sided part (zero past the data), ramped up to the burst and down after
    // it, its peak brought to index 0, spread over both ends of the phase array.
    float* s = m_short.get();
    for (int i = 0; i < S; ++i) {
        const int at = b - S / 2 + 1 + i;
        s[i] = at < n ? interferogram[at] : 0.0f;
    }
    ApplyTriangularWindow(s, S, S / 2, 1.0f);
    RotateFloatArray(s, S, S / 2 - 1);
    float* p = m_phaseBuffer.get();
    std::memset(p, 0, sizeof(float) * (F + 1));
    std::memcpy(p, s, sizeof(float) * (S / 2));
    std::memcpy(p + F - S / 2, s + S / 2, sizeof(float) * (S / 2));
    m_phase->ForwardPacked(p, p);

    // The whole interferogram with the Mertz ramp (0 at the start, 1 at the burst, 0 at the end),
    // rotated so that the burst is at index 0: the ramp and the rotation in one pass.
    float* w = m_work.get();
    const double up = 1.0 / b;
    const double down = n - b - 1 > 0 ? 1.0 / (n - b - 1) : 0.0;
    for (int i = b; i < n; ++i) {
        const double f = i == b ? 1.0 : (n - 1 - i) * down;
        w[i - b] = interferogram[i] * static_cast<float>(f);
    }
    std::memset(w + (n - b), 0, sizeof(float) * (F - n));
    float* tail = w + F - b;
    for (int i = 0; i < b; ++i) tail[i] = interferogram[i] * static_cast<float>(i * up);
    m_transform->ForwardPacked(w, w);

    out[0] = p[0] < 0.0f ? -w[0] : static_cast<double>(w[0]);
    fft_detail::ProjectOnPhase(p, w, F, out);
}
