#include "core/fft/mertz.h"

#include "core/fft/apodisation.h"
#include "core/fft/fft_errors.h"
#include "core/fft/fft_float.h"
#include "platform/status_reporting.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {
constexpr unsigned kTextInsufficientMemory = 59142;
}

CMertz::CMertz(int n, int zeroFillExponent)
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
        m_transform = std::make_unique<CFftFloat>(m_fftLength, kFftRealInput);
        m_phase = std::make_unique<CFftFloat>(m_fftLength, kFftRealInput);
        m_short.reset(new float[m_shortLength]);
        m_phaseBuffer.reset(new float[m_fftLength + 1]);
        m_work.reset(new float[m_fftLength + 1]);
        m_transform->EnableComplexOutput(1);
        m_phase->EnableComplexOutput(1);
    } catch (const std::bad_alloc&) {
        ShowErrorWithLocation(kTextInsufficientMemory, "Mertz", __LINE__);
        throw;
    }
}

CMertz::~CMertz() = default;

void CMertz::Transform(const float* interferogram, double* out)
{
    if (!interferogram || !out) ThrowFftMisuse("CMertz::Transform: no array");
    const int n = m_n;
    const int F = m_fftLength;
    const int S = m_shortLength;
    float* work = m_work.get();
    std::memcpy(work, interferogram, sizeof(float) * n);
    std::memset(work + n, 0, sizeof(float) * (F + 1 - n));
    int b = 0;
    float peak = std::fabs(work[0]);
    for (int i = 1; i < n; ++i)
        if (std::fabs(work[i]) > peak) {
            peak = std::fabs(work[i]);
            b = i;
        }
    if (b < S / 2 || b > F - S / 2 - 1) ThrowFftMisuse("CMertz::Transform: centre burst too close to an end");

    // The short double-sided part, its peak brought to index 0.
    float* s = m_short.get();
    std::memcpy(s, work + b - S / 2 + 1, sizeof(float) * S);
    ApplyTriangularWindow(s, S, S / 2, 1.0f);
    RotateFloatArray(s, S, S / 2 - 1);
    float* p = m_phaseBuffer.get();
    std::memset(p, 0, sizeof(float) * (F + 1));
    std::memcpy(p, s, sizeof(float) * (S / 2));
    std::memcpy(p + F - S / 2, s + S / 2, sizeof(float) * (S / 2));
    m_phase->Forward(p);
    const CFftFloat::Complex* phase = m_phase->GetComplexOutput();

    ApplyTriangularWindow(work, n, b + 1, 1.0f);
    RotateFloatArray(work, F, b);
    m_transform->Forward(work);
    const CFftFloat::Complex* x = m_transform->GetComplexOutput();

    // cos(phi) Re X + sin(phi) Im X with phi the phase of the short part's bin: the bin's unit
    // vector gives cos and sin without the angle.
    for (int k = 0; k < F / 2; ++k) {
        const float pr = phase[k].real(), pi = phase[k].imag();
        const float m = std::sqrt(pr * pr + pi * pi);
        float c = 1.0f, sn = 0.0f;
        if (m > 0.0f) {
            c = pr / m;
            sn = pi / m;
        }
        out[k] = static_cast<double>(c * x[k].real() + sn * x[k].imag());
    }
}
