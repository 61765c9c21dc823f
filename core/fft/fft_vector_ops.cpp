/*
 * Finds peaks, projects one packed spectrum on the phase of another and scales floats into
 * doubles. The public functions at the end ask the run-time switches on each call and pass the
 * work to a vector or a plain copy. The vector peak searches first reduce the array to its peak
 * value and then look for the first element equal to it, so ties go to the lowest index as in the
 * plain copies.
 */
#include "core/fft/fft_vector_ops.h"

#include "core/fft/fft_kernels.h"

#include <cmath>
#include <immintrin.h>

namespace fft_detail {
namespace {

bool HasAvx2() { return UseAvx2(); }

int FirstIndexOf(const float* v, int n, float peak)
{
    for (int i = 0; i < n; ++i)
        if (std::fabs(v[i]) == peak) return i;
    return 0;
}

int IndexOfMaxAbsPlain(const float* v, int n)
{
    // Starting from zero with a strict comparison skips not-a-number values. For 1, -3, 3 the peak
    // is 3 and the index returned is 1, the first of the two equals.
    float peak = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float m = std::fabs(v[i]);
        if (m > peak) peak = m;
    }
    return FirstIndexOf(v, n, peak);
}

// The first index from which |v| equals peak, eight at a time (the search ends at the first
// match, which the compiler does not vectorise); 0 when none does.
__attribute__((target("avx2,fma"))) int FirstIndexOfAvx2(const float* v, int n, float peak, bool magnitude)
{
    // The and-not below clears the bits set here: -0.0f has only the sign bit, which gives
    // magnitudes, while 0.0f has none and leaves the values signed.
    const __m256 sign = _mm256_set1_ps(magnitude ? -0.0f : 0.0f);
    const __m256 wanted = _mm256_set1_ps(peak);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 x = _mm256_andnot_ps(sign, _mm256_loadu_ps(v + i));
        const int hits = _mm256_movemask_ps(_mm256_cmp_ps(x, wanted, _CMP_EQ_OQ));
        // Bit j of the mask belongs to element i + j, so the lowest set bit is the earliest match:
        // a mask of 00101000 gives i + 3.
        if (hits) return i + __builtin_ctz(static_cast<unsigned>(hits));
    }
    for (; i < n; ++i)
        if ((magnitude ? std::fabs(v[i]) : v[i]) == peak) return i;
    // A miss is -1, so that callers can tell it from a match at index 0 and choose their own
    // fallback.
    return -1;
}

__attribute__((target("avx2,fma"))) int IndexOfMaxAbsAvx2(const float* v, int n)
{
    const __m256 sign = _mm256_set1_ps(-0.0f);
    __m256 best = _mm256_setzero_ps();
    int i = 0;
    for (; i + 8 <= n; i += 8) best = _mm256_max_ps(best, _mm256_andnot_ps(sign, _mm256_loadu_ps(v + i)));
    alignas(32) float lanes[8];
    _mm256_store_ps(lanes, best);
    float peak = 0.0f;
    // Each lane holds the maximum of every eighth value, so the position is lost and the array has
    // to be searched again for the peak.
    for (float l : lanes)
        if (l > peak) peak = l;
    for (; i < n; ++i) {
        const float m = std::fabs(v[i]);
        if (m > peak) peak = m;
    }
    const int first = FirstIndexOfAvx2(v, n, peak, true);
    return first < 0 ? 0 : first;
}

int IndexOfMaxPlain(const float* v, int n)
{
    int best = 0;
    for (int i = 1; i < n; ++i)
        if (v[i] > v[best]) best = i;
    return best;
}

__attribute__((target("avx2,fma"))) int IndexOfMaxAvx2(const float* v, int n)
{
    // The first load needs eight values. Seeding from the data and not from zero matters because
    // the search is signed: if all values are negative, a zero peak would match none of them.
    if (n < 8) return IndexOfMaxPlain(v, n);
    __m256 best = _mm256_loadu_ps(v);
    int i = 8;
    for (; i + 8 <= n; i += 8) best = _mm256_max_ps(best, _mm256_loadu_ps(v + i));
    alignas(32) float lanes[8];
    _mm256_store_ps(lanes, best);
    float peak = lanes[0];
    for (float l : lanes)
        if (l > peak) peak = l;
    for (; i < n; ++i)
        if (v[i] > peak) peak = v[i];
    const int first = FirstIndexOfAvx2(v, n, peak, false);
    return first < 0 ? IndexOfMaxPlain(v, n) : first;  // none: not-a-number values, the plain search decides
}

// The real part of bin k lies at k and its imaginary part at F - k. Bins 0 and F/2 have no
// imaginary partner, so out[0] and everything from out[F/2] on are left unwritten. For P = (3, 4)
// and X = (1, 2) the dot product is 11, the squared magnitude 25 and the result 11 / 5 = 2.2. The
// output must not overlap the inputs.
template <class Dummy = void>
inline __attribute__((always_inline)) void Project(const float* __restrict p, const float* __restrict x, int F,
                                                   double* __restrict out)
{
    for (int k = 1; k < F / 2; ++k) {
        const float pr = p[k], pi = p[F - k];
        const float xr = x[k], xi = x[F - k];
        const float m2 = pr * pr + pi * pi;
        const float dot = pr * xr + pi * xi;
        const float value = m2 > 0.0f ? dot / std::sqrt(m2) : xr;
        out[k] = static_cast<double>(value);
    }
}

void ProjectPlain(const float* p, const float* x, int F, double* out) { Project<>(p, x, F, out); }
__attribute__((target("avx2,fma"))) void ProjectAvx2(const float* p, const float* x, int F, double* out)
{
    const __m256i reverse = _mm256_set_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 zero = _mm256_setzero_ps();
    int k = 1;
    for (; k + 8 <= F / 2; k += 8) {
        const __m256 pr = _mm256_loadu_ps(p + k);
        const __m256 xr = _mm256_loadu_ps(x + k);
        // Imaginary parts run backwards, so the eight ending at F - k are loaded and reversed to
        // line lane j up with bin k + j. With F = 32 and k = 1 this loads 24 to 31 and puts 31 in
        // lane 0.
        const __m256 pi = _mm256_permutevar8x32_ps(_mm256_loadu_ps(p + F - k - 7), reverse);
        const __m256 xi = _mm256_permutevar8x32_ps(_mm256_loadu_ps(x + F - k - 7), reverse);
        const __m256 m2 = _mm256_add_ps(_mm256_mul_ps(pr, pr), _mm256_mul_ps(pi, pi));
        const __m256 dot = _mm256_add_ps(_mm256_mul_ps(pr, xr), _mm256_mul_ps(pi, xi));
        const __m256 projected = _mm256_div_ps(dot, _mm256_sqrt_ps(m2));
        // Lanes with a zero magnitude have divided 0 by 0; the comparison is false there, so the
        // blend takes the real part of x and drops the quotient.
        const __m256 value = _mm256_blendv_ps(xr, projected, _mm256_cmp_ps(m2, zero, _CMP_GT_OQ));
        _mm256_storeu_pd(out + k, _mm256_cvtps_pd(_mm256_castps256_ps128(value)));
        _mm256_storeu_pd(out + k + 4, _mm256_cvtps_pd(_mm256_extractf128_ps(value, 1)));
    }
    for (; k < F / 2; ++k) {
        const float pr = p[k], pi = p[F - k];
        const float m2 = pr * pr + pi * pi;
        const float dot = pr * x[k] + pi * x[F - k];
        out[k] = static_cast<double>(m2 > 0.0f ? dot / std::sqrt(m2) : x[k]);
    }
}

// Forced inline so that the loop is compiled again under the target options of each wrapper below.
inline __attribute__((always_inline)) void Scale(const float* __restrict values, float scale, int n,
                                                double* __restrict out)
{
    for (int k = 0; k < n; ++k) out[k] = static_cast<double>(values[k] * scale);
}

void ScalePlain(const float* values, float scale, int n, double* out) { Scale(values, scale, n, out); }

__attribute__((target("avx512f,avx512vl,avx512dq,avx512bw,avx2,fma,prefer-vector-width=512"))) void ScaleWide(
    const float* values, float scale, int n, double* out)
{
    Scale(values, scale, n, out);
}

}  // namespace

void ScaleToDoubles(const float* values, float scale, int n, double* out)
{
    // Follows the 512-bit switch, not the AVX2 one: without it the plain copy runs.
    UseAvx512() ? ScaleWide(values, scale, n, out) : ScalePlain(values, scale, n, out);
}

int IndexOfMaxAbs(const float* values, int n)
{
    // The 0 returned for an empty array is not a valid index, so a caller must check n before
    // reading there.
    if (n <= 0) return 0;
    return HasAvx2() ? IndexOfMaxAbsAvx2(values, n) : IndexOfMaxAbsPlain(values, n);
}

int IndexOfMax(const float* values, int n)
{
    if (n <= 0) return 0;
    return HasAvx2() ? IndexOfMaxAvx2(values, n) : IndexOfMaxPlain(values, n);
}

void ProjectOnPhase(const float* p, const float* x, int F, double* out)
{
    HasAvx2() ? ProjectAvx2(p, x, F, out) : ProjectPlain(p, x, F, out);
}

}  // namespace fft_detail
