#include "core/spectra/absorbance_kernels.h"

#include "core/util/vector_dispatch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <immintrin.h>

namespace {

#define ABS_AVX2 __attribute__((target("avx2,fma")))

constexpr double kEmptyBackground = 1e-11;
constexpr double kOpaque = 4.0;

double Background(double v) { return v == 0.0 ? kEmptyBackground : v; }

ABS_AVX2 void TransmittancePercentsAvx2(const double* s, const double* b, double* out, size_t n)
{
    const __m256d zero = _mm256_setzero_pd();
    const __m256d empty = _mm256_set1_pd(kEmptyBackground);
    const __m256d hundred = _mm256_set1_pd(100.0);
    const __m256d low = _mm256_set1_pd(-1000.0), high = _mm256_set1_pd(1000.0);
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d bv = _mm256_loadu_pd(b + i);
        const __m256d background = _mm256_blendv_pd(bv, empty, _mm256_cmp_pd(bv, zero, _CMP_EQ_OQ));
        const __m256d v = _mm256_div_pd(_mm256_mul_pd(hundred, _mm256_loadu_pd(s + i)), background);
        // Not a number: 0; otherwise limited (within the limits the value itself, its sign kept).
        __m256d t = _mm256_blendv_pd(v, low, _mm256_cmp_pd(v, low, _CMP_LT_OQ));
        t = _mm256_blendv_pd(t, high, _mm256_cmp_pd(high, v, _CMP_LT_OQ));
        _mm256_storeu_pd(out + i, _mm256_and_pd(t, _mm256_cmp_pd(v, v, _CMP_ORD_Q)));
    }
    for (; i < n; ++i) {
        double v = 100.0 * s[i] / Background(b[i]);
        if (std::isnan(v)) v = 0.0;
        out[i] = std::clamp(v, -1000.0, 1000.0);
    }
}

}  // namespace

void NegativeLog10Ratios(const double* s, const double* b, double* out, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const double r = s[i] / Background(b[i]);
        out[i] = r > 0.0 ? -std::log10(r) : kOpaque;
    }
}

void TransmittancePercents(const double* s, const double* b, double* out, size_t n)
{
    if (UseAvx2Loops()) {
        TransmittancePercentsAvx2(s, b, out, n);
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        double v = 100.0 * s[i] / Background(b[i]);
        if (std::isnan(v)) v = 0.0;
        out[i] = std::clamp(v, -1000.0, 1000.0);
    }
}
