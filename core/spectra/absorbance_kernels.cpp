#include "core/spectra/absorbance_kernels.h"

#include "core/util/vector_dispatch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <immintrin.h>

namespace {

#define ABS_AVX2 __attribute__((target("avx2,fma")))

constexpr double kEmptyBackground = kEmptyBackgroundPoint;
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

double NegativeLog10Ratio(double s, double b)
{
    const double r = s / Background(b);
    return r > 0.0 ? -std::log10(r) : kOpaque;
}

// log10 of four positive normal numbers: x = 2^k m with m in [sqrt(2)/2, sqrt(2)), log(m) from
// the series in s = f / (2 + f) (f = m - 1), and log10 summed from high and low parts so that
// the result stays within an ulp or so of the exact one (the rounding of log10 in the classic
// C libraries, written for four lanes).
ABS_AVX2 inline __m256d Broadcast(double v) { return _mm256_set1_pd(v); }

ABS_AVX2 __m256d Log10Normal(__m256d x)
{
    const __m256i bits = _mm256_castpd_si256(x);
    const __m256i mantissa = _mm256_and_si256(bits, _mm256_set1_epi64x(0x000fffffffffffffLL));
    // 2^52 where the mantissa is at or above sqrt(2): m is halved and k counts one more.
    const __m256i up =
        _mm256_and_si256(_mm256_add_epi64(mantissa, _mm256_set1_epi64x(0x00095f6400000000LL)),
                         _mm256_set1_epi64x(0x0010000000000000LL));
    const __m256d m = _mm256_castsi256_pd(
        _mm256_or_si256(mantissa, _mm256_xor_si256(up, _mm256_set1_epi64x(0x3ff0000000000000LL))));
    const __m256i k = _mm256_sub_epi64(_mm256_add_epi64(_mm256_srli_epi64(bits, 52), _mm256_srli_epi64(up, 52)),
                                       _mm256_set1_epi64x(1023));
    // k as a double: small integers in the low mantissa bits of 1.5 * 2^52.
    const __m256d magic = _mm256_set1_pd(6755399441055744.0);
    const __m256d y =
        _mm256_sub_pd(_mm256_castsi256_pd(_mm256_add_epi64(k, _mm256_castpd_si256(magic))), magic);

    const __m256d f = _mm256_sub_pd(m, _mm256_set1_pd(1.0));
    const __m256d hfsq = _mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(0.5), f), f);
    const __m256d sv = _mm256_div_pd(f, _mm256_add_pd(_mm256_set1_pd(2.0), f));
    const __m256d z = _mm256_mul_pd(sv, sv);
    const __m256d w = _mm256_mul_pd(z, z);
    const __m256d t1 = _mm256_mul_pd(
        w, _mm256_fmadd_pd(w, _mm256_fmadd_pd(w, Broadcast(1.531383769920937332e-01), Broadcast(2.222219843214978396e-01)),
                           Broadcast(3.999999999940941908e-01)));
    const __m256d t2 = _mm256_mul_pd(
        z, _mm256_fmadd_pd(
               w,
               _mm256_fmadd_pd(w, _mm256_fmadd_pd(w, Broadcast(1.479819860511658591e-01), Broadcast(1.818357216161805012e-01)),
                               Broadcast(2.857142874366239149e-01)),
               Broadcast(6.666666666666735130e-01)));
    const __m256d r = _mm256_mul_pd(sv, _mm256_add_pd(hfsq, _mm256_add_pd(t2, t1)));

    // hi holds f - hfsq to 21 mantissa bits, so that hi times the high part of 1/ln 10 is exact.
    const __m256d hi = _mm256_and_pd(_mm256_sub_pd(f, hfsq), _mm256_castsi256_pd(_mm256_set1_epi64x(
                                                                 static_cast<long long>(0xffffffff00000000ULL))));
    const __m256d lo = _mm256_add_pd(_mm256_sub_pd(_mm256_sub_pd(f, hi), hfsq), r);
    const __m256d ivln10hi = Broadcast(4.34294481878168880939e-01), ivln10lo = Broadcast(2.50829467116452752298e-11);
    const __m256d valHi = _mm256_mul_pd(hi, ivln10hi);
    const __m256d y2 = _mm256_mul_pd(y, Broadcast(3.01029995663611771306e-01));
    __m256d valLo = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(y, Broadcast(3.69423907715893078616e-13)),
                                                _mm256_mul_pd(_mm256_add_pd(lo, hi), ivln10lo)),
                                  _mm256_mul_pd(lo, ivln10hi));
    const __m256d sum = _mm256_add_pd(y2, valHi);
    valLo = _mm256_add_pd(valLo, _mm256_add_pd(_mm256_sub_pd(y2, sum), valHi));
    return _mm256_add_pd(valLo, sum);
}

// Four points; each lane's value depends on its own two numbers only, so a point comes out the
// same whichever group of four (or points left over) it is formed in.
ABS_AVX2 void NegativeLog10RatiosOfFour(const double* s, const double* b, double* out)
{
    const __m256d zero = _mm256_setzero_pd();
    const __m256d bv = _mm256_loadu_pd(b);
    const __m256d background = _mm256_blendv_pd(bv, _mm256_set1_pd(kEmptyBackground), _mm256_cmp_pd(bv, zero, _CMP_EQ_OQ));
    const __m256d ratio = _mm256_div_pd(_mm256_loadu_pd(s), background);
    const __m256i rb = _mm256_castpd_si256(ratio);
    // Ratios at or below 0 and not-a-number are opaque; the positive ones that the series does
    // not take (below the smallest normal number, or infinite) go the library's way.
    const __m256d positive = _mm256_cmp_pd(ratio, zero, _CMP_GT_OQ);
    const __m256i normal = _mm256_and_si256(_mm256_cmpgt_epi64(rb, _mm256_set1_epi64x(0x000fffffffffffffLL)),
                                            _mm256_cmpgt_epi64(_mm256_set1_epi64x(0x7ff0000000000000LL), rb));
    const __m256d series = _mm256_and_pd(_mm256_castsi256_pd(normal), positive);
    const __m256d a = _mm256_sub_pd(zero, Log10Normal(_mm256_blendv_pd(_mm256_set1_pd(1.0), ratio, series)));
    _mm256_storeu_pd(out, _mm256_blendv_pd(_mm256_set1_pd(kOpaque), a, positive));
    const int others = _mm256_movemask_pd(_mm256_andnot_pd(series, positive));
    if (others != 0)
        for (int lane = 0; lane < 4; ++lane)
            if (others & (1 << lane)) out[lane] = NegativeLog10Ratio(s[lane], b[lane]);
}

ABS_AVX2 void NegativeLog10RatiosAvx2(const double* s, const double* b, double* out, size_t n)
{
    size_t i = 0;
    for (; i + 4 <= n; i += 4) NegativeLog10RatiosOfFour(s + i, b + i, out + i);
    if (i == n) return;
    double ss[4] = {1.0, 1.0, 1.0, 1.0}, bb[4] = {1.0, 1.0, 1.0, 1.0}, oo[4];
    std::copy(s + i, s + n, ss);
    std::copy(b + i, b + n, bb);
    NegativeLog10RatiosOfFour(ss, bb, oo);
    std::copy(oo, oo + (n - i), out + i);
}

ABS_AVX2 bool RatiosAllEqualAvx2(const double* s, const double* b, size_t n, double ratio)
{
    const __m256d zero = _mm256_setzero_pd();
    const __m256d empty = _mm256_set1_pd(kEmptyBackground);
    const __m256d expected = _mm256_set1_pd(ratio);
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d bv = _mm256_loadu_pd(b + i);
        const __m256d background = _mm256_blendv_pd(bv, empty, _mm256_cmp_pd(bv, zero, _CMP_EQ_OQ));
        const __m256d r = _mm256_div_pd(_mm256_loadu_pd(s + i), background);
        if (_mm256_movemask_pd(_mm256_cmp_pd(r, expected, _CMP_EQ_OQ)) != 0xf) return false;
    }
    for (; i < n; ++i)
        if (!(s[i] / Background(b[i]) == ratio)) return false;
    return true;
}

}  // namespace

bool RatiosAllEqual(const double* s, const double* b, size_t n, double ratio)
{
    if (UseAvx2Loops()) return RatiosAllEqualAvx2(s, b, n, ratio);
    for (size_t i = 0; i < n; ++i)
        if (!(s[i] / Background(b[i]) == ratio)) return false;
    return true;
}

void NegativeLog10Ratios(const double* s, const double* b, double* out, size_t n)
{
    if (UseAvx2Loops()) {
        NegativeLog10RatiosAvx2(s, b, out, n);
        return;
    }
    for (size_t i = 0; i < n; ++i) out[i] = NegativeLog10Ratio(s[i], b[i]);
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
