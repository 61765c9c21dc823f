#include "core/fft/fft_kernels.h"

#include "core/fft/fft_double_kernels.h"
#include "core/util/vector_dispatch.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <atomic>
// GCC 12's AVX-512 header makes its undefined vectors by initialising a variable with itself
// (`__m512 __Y = __Y;`), which -Wmaybe-uninitialized reports, inside the compiler's header, at
// each of the wide leaf's inlined broadcasts: a warning about the header, not about this file.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// The stage loops are written so that the compiler vectorises them: split real and imaginary
// arrays, unit-stride inner loops over the butterflies of a block, twiddles stored per stage in
// the order the loop reads them. Each loop nest is compiled twice and the AVX2/FMA copy is used
// when the processor has it; the AVX2 copies of double precision run the stage loops of
// fft_double_kernels.cpp, whose twiddles lie in blocks of four (DoubleTwiddleIndex).

#define FFT_INLINE inline __attribute__((always_inline))

namespace fft_detail {
namespace {

constexpr long kHookChunk = 256;  // butterflies between two calls of a work hook
// Points taken through the small decimation-in-time stages at once (16 kB of real and
// imaginary parts, which stay in the first-level cache).
template <class T>
constexpr int kDepthFirstBlock = 16384 / (2 * static_cast<int>(sizeof(T)));

bool HasAvx2() { return UseAvx2(); }

// e^(-2 pi i a / len), evaluated in long double from the reduced angle index.
void Twiddle(long a, long len, long double& c, long double& s)
{
    a %= len;
    const long double pi = 3.141592653589793238462643383279502884L;
    const long double angle = 2.0L * pi * static_cast<long double>(a) / static_cast<long double>(len);
    c = std::cos(angle);
    s = -std::sin(angle);
}

// ---- radix-2 stage over the whole array (block length n, half h) ----
template <class T>
FFT_INLINE void Radix2Span(T* __restrict r0, T* __restrict r1, T* __restrict i0, T* __restrict i1,
                           const T* __restrict wr, const T* __restrict wi, int j0, int j1)
{
    for (int j = j0; j < j1; ++j) {
        const T ar = r0[j], ai = i0[j], br = r1[j], bi = i1[j];
        r0[j] = ar + br;
        i0[j] = ai + bi;
        const T dr = ar - br, di = ai - bi;
        r1[j] = dr * wr[j] - di * wi[j];
        i1[j] = dr * wi[j] + di * wr[j];
    }
}

// ---- radix-4 butterflies of one block, j in [j0, j1) of the quarter q ----
template <class T>
FFT_INLINE void Radix4Span(T* __restrict r0, T* __restrict r1, T* __restrict r2, T* __restrict r3,
                           T* __restrict i0, T* __restrict i1, T* __restrict i2, T* __restrict i3,
                           const T* __restrict w1r, const T* __restrict w1i,
                           const T* __restrict w2r, const T* __restrict w2i,
                           const T* __restrict w3r, const T* __restrict w3i, int j0, int j1)
{
    for (int j = j0; j < j1; ++j) {
        const T ar0 = r0[j], ai0 = i0[j], ar1 = r1[j], ai1 = i1[j];
        const T ar2 = r2[j], ai2 = i2[j], ar3 = r3[j], ai3 = i3[j];
        const T t0r = ar0 + ar2, t0i = ai0 + ai2;
        const T t1r = ar0 - ar2, t1i = ai0 - ai2;
        const T t2r = ar1 + ar3, t2i = ai1 + ai3;
        const T t3r = ai1 - ai3, t3i = ar3 - ar1;  // (a1 - a3) * (-i)
        r0[j] = t0r + t2r;
        i0[j] = t0i + t2i;
        const T ur = t0r - t2r, ui = t0i - t2i;  // bin 2 of the block goes to the second quarter
        r1[j] = ur * w2r[j] - ui * w2i[j];
        i1[j] = ur * w2i[j] + ui * w2r[j];
        const T vr = t1r + t3r, vi = t1i + t3i;  // bin 1 to the third quarter
        r2[j] = vr * w1r[j] - vi * w1i[j];
        i2[j] = vr * w1i[j] + vi * w1r[j];
        const T xr = t1r - t3r, xi = t1i - t3i;  // bin 3 to the last quarter
        r3[j] = xr * w3r[j] - xi * w3i[j];
        i3[j] = xr * w3i[j] + xi * w3r[j];
    }
}

// Last radix-4 stage: blocks of 4, no twiddles.
template <class T>
FFT_INLINE void Radix4Last(T* __restrict re, T* __restrict im, int n)
{
    for (int b = 0; b < n; b += 4) {
        const T ar0 = re[b], ar1 = re[b + 1], ar2 = re[b + 2], ar3 = re[b + 3];
        const T ai0 = im[b], ai1 = im[b + 1], ai2 = im[b + 2], ai3 = im[b + 3];
        const T t0r = ar0 + ar2, t0i = ai0 + ai2;
        const T t1r = ar0 - ar2, t1i = ai0 - ai2;
        const T t2r = ar1 + ar3, t2i = ai1 + ai3;
        const T t3r = ai1 - ai3, t3i = ar3 - ar1;
        re[b] = t0r + t2r;
        im[b] = t0i + t2i;
        re[b + 1] = t0r - t2r;
        im[b + 1] = t0i - t2i;
        re[b + 2] = t1r + t3r;
        im[b + 2] = t1i + t3i;
        re[b + 3] = t1r - t3r;
        im[b + 3] = t1i - t3i;
    }
}


// ---- decimation in time: bit-reversed input, natural-order output ----
template <class T>
FFT_INLINE void Radix2DitSpan(T* __restrict r0, T* __restrict r1, T* __restrict i0, T* __restrict i1,
                              const T* __restrict wr, const T* __restrict wi, int j0, int j1)
{
    for (int j = j0; j < j1; ++j) {
        const T ar = r0[j], ai = i0[j];
        const T br = r1[j] * wr[j] - i1[j] * wi[j];
        const T bi = r1[j] * wi[j] + i1[j] * wr[j];
        r0[j] = ar + br;
        i0[j] = ai + bi;
        r1[j] = ar - br;
        i1[j] = ai - bi;
    }
}

// The quarters of a block hold the transforms of the samples 4m, 4m + 2, 4m + 1, 4m + 3.
template <class T>
FFT_INLINE void Radix4DitSpan(T* __restrict r0, T* __restrict r1, T* __restrict r2, T* __restrict r3,
                              T* __restrict i0, T* __restrict i1, T* __restrict i2, T* __restrict i3,
                              const T* __restrict w1r, const T* __restrict w1i,
                              const T* __restrict w2r, const T* __restrict w2i,
                              const T* __restrict w3r, const T* __restrict w3i, int j0, int j1)
{
    for (int j = j0; j < j1; ++j) {
        const T b0r = r0[j], b0i = i0[j];
        const T b2r = r1[j] * w2r[j] - i1[j] * w2i[j], b2i = r1[j] * w2i[j] + i1[j] * w2r[j];
        const T b1r = r2[j] * w1r[j] - i2[j] * w1i[j], b1i = r2[j] * w1i[j] + i2[j] * w1r[j];
        const T b3r = r3[j] * w3r[j] - i3[j] * w3i[j], b3i = r3[j] * w3i[j] + i3[j] * w3r[j];
        const T t0r = b0r + b2r, t0i = b0i + b2i;
        const T t1r = b0r - b2r, t1i = b0i - b2i;
        const T t2r = b1r + b3r, t2i = b1i + b3i;
        const T t3r = b1i - b3i, t3i = b3r - b1r;  // (b1 - b3) * (-i)
        r0[j] = t0r + t2r;
        i0[j] = t0i + t2i;
        r1[j] = t1r + t3r;
        i1[j] = t1i + t3i;
        r2[j] = t0r - t2r;
        i2[j] = t0i - t2i;
        r3[j] = t1r - t3r;
        i3[j] = t1i - t3i;
    }
}

template <class T>
FFT_INLINE void Radix4DitFirst(T* __restrict re, T* __restrict im, int n)
{
    for (int b = 0; b < n; b += 4) {
        const T b0r = re[b], b2r = re[b + 1], b1r = re[b + 2], b3r = re[b + 3];
        const T b0i = im[b], b2i = im[b + 1], b1i = im[b + 2], b3i = im[b + 3];
        const T t0r = b0r + b2r, t0i = b0i + b2i;
        const T t1r = b0r - b2r, t1i = b0i - b2i;
        const T t2r = b1r + b3r, t2i = b1i + b3i;
        const T t3r = b1i - b3i, t3i = b3r - b1r;
        re[b] = t0r + t2r;
        im[b] = t0i + t2i;
        re[b + 1] = t1r + t3r;
        im[b + 1] = t1i + t3i;
        re[b + 2] = t0r - t2r;
        im[b + 2] = t0i - t2i;
        re[b + 3] = t1r - t3r;
        im[b + 3] = t1i - t3i;
    }
}

// Whether the twiddles of a stage of q butterflies lie in blocks of four (double precision).
template <class T>
constexpr bool BlockedTwiddles(int q)
{
    return sizeof(T) == sizeof(double) && q >= 4;
}

// V: the copy built for AVX2, which runs the written-out loops of double precision.
template <class T, bool V>
FFT_INLINE void RunDitStage(T* re, T* im, int n, int radix, int len, const T* tw)
{
    if (radix == 2) {
        const int h = len / 2;
        if constexpr (V && sizeof(T) == sizeof(double)) {
            if (h >= 4) {
                avx2_double::DitRadix2Stage(re, im, n, len, tw);
                return;
            }
        }
        for (int b = 0; b < n; b += len) {
            if (BlockedTwiddles<T>(h)) {
                for (int j = 0; j < h; j += 4)
                    Radix2DitSpan<T>(re + b + j, re + b + h + j, im + b + j, im + b + h + j, tw + 2 * j,
                                     tw + 2 * j + 4, 0, 4);
            } else {
                Radix2DitSpan<T>(re + b, re + b + h, im + b, im + b + h, tw, tw + h, 0, h);
            }
        }
        return;
    }
    if (len == 4) {
        Radix4DitFirst<T>(re, im, n);
        return;
    }
    const int q = len / 4;
    if constexpr (V && sizeof(T) == sizeof(double)) {
        avx2_double::DitRadix4Stage(re, im, n, len, tw);
        return;
    }
    for (int b = 0; b < n; b += len) {
        T* r = re + b;
        T* i = im + b;
        if (BlockedTwiddles<T>(q)) {
            for (int j = 0; j < q; j += 4) {
                const T* w = tw + 6 * j;
                Radix4DitSpan<T>(r + j, r + q + j, r + 2 * q + j, r + 3 * q + j, i + j, i + q + j, i + 2 * q + j,
                                 i + 3 * q + j, w, w + 4, w + 8, w + 12, w + 16, w + 20, 0, 4);
            }
        } else {
            Radix4DitSpan<T>(r, r + q, r + 2 * q, r + 3 * q, i, i + q, i + 2 * q, i + 3 * q, tw, tw + q,
                             tw + 2 * q, tw + 3 * q, tw + 4 * q, tw + 5 * q, 0, q);
        }
    }
}

// Even and odd samples of real input, in bit-reversed order, as the real and imaginary parts.
// Each (even, odd) pair is moved as one unit into the staging array; the split into the two
// arrays is a separate, vectorisable pass.
template <class T>
FFT_INLINE void GatherDeinterleave(const uint32_t* __restrict rev, const T* __restrict in, T* __restrict stage,
                                   T* __restrict re, T* __restrict im, int n)
{
    for (int j = 0; j < n; ++j) std::memcpy(stage + 2 * j, in + 2 * static_cast<size_t>(rev[j]), 2 * sizeof(T));
    for (int j = 0; j < n; ++j) {
        re[j] = stage[2 * j];
        im[j] = stage[2 * j + 1];
    }
}

// The same permutation done in blocks: for each high part t (in bit-reversed order) the low
// parts run over 2^low rows of the input that stay in the first-level cache, and the output is
// written in runs. rev(hi x 2^L + lo) = revL(lo) x 2^H + revH(hi).
struct CBitReversal {
    const uint32_t* revLow;
    const uint32_t* revHigh;
    int lowBits;
    int highBits;
};

template <class T>
FFT_INLINE void BlockedGatherDeinterleave(const CBitReversal& br, const T* __restrict in, T* __restrict re,
                                          T* __restrict im)
{
    const int nL = 1 << br.lowBits;
    const int nH = 1 << br.highBits;
    for (int t = 0; t < nH; ++t) {
        T* __restrict r = re + static_cast<size_t>(br.revHigh[t]) * nL;
        T* __restrict i = im + static_cast<size_t>(br.revHigh[t]) * nL;
        const T* src = in + 2 * static_cast<size_t>(t);
        for (int lo = 0; lo < nL; ++lo) {
            const size_t at = 2 * static_cast<size_t>(br.revLow[lo]) * nH;
            r[lo] = src[at];
            i[lo] = src[at + 1];
        }
    }
}

// The first two decimation-in-time stages (blocks of 4, then blocks of 16) of single-precision
// data in one pass, four lanes at a time: each block of 16 is transposed so that the lanes
// hold the four sub-blocks, the length-4 butterflies run across vectors, a second transpose
// brings each sub-block into one vector, and the length-16 butterflies run with the twiddles
// of the stage.
#define FFT_TRANSPOSE4(a, b, c, d) _MM_TRANSPOSE4_PS(a, b, c, d)
FFT_INLINE void Leaf16(float* __restrict re, float* __restrict im, int n, const float* __restrict tw)
{
    const __m128 w1r = _mm_loadu_ps(tw), w1i = _mm_loadu_ps(tw + 4);
    const __m128 w2r = _mm_loadu_ps(tw + 8), w2i = _mm_loadu_ps(tw + 12);
    const __m128 w3r = _mm_loadu_ps(tw + 16), w3i = _mm_loadu_ps(tw + 20);
    for (int b = 0; b < n; b += 16) {
        __m128 r0 = _mm_loadu_ps(re + b), r1 = _mm_loadu_ps(re + b + 4);
        __m128 r2 = _mm_loadu_ps(re + b + 8), r3 = _mm_loadu_ps(re + b + 12);
        __m128 i0 = _mm_loadu_ps(im + b), i1 = _mm_loadu_ps(im + b + 4);
        __m128 i2 = _mm_loadu_ps(im + b + 8), i3 = _mm_loadu_ps(im + b + 12);
        FFT_TRANSPOSE4(r0, r1, r2, r3);
        FFT_TRANSPOSE4(i0, i1, i2, i3);
        // Blocks of 4: positions 0..3 hold b0, b2, b1, b3.
        {
            const __m128 t0r = _mm_add_ps(r0, r1), t0i = _mm_add_ps(i0, i1);
            const __m128 t1r = _mm_sub_ps(r0, r1), t1i = _mm_sub_ps(i0, i1);
            const __m128 t2r = _mm_add_ps(r2, r3), t2i = _mm_add_ps(i2, i3);
            const __m128 t3r = _mm_sub_ps(i2, i3), t3i = _mm_sub_ps(r3, r2);
            r0 = _mm_add_ps(t0r, t2r);
            i0 = _mm_add_ps(t0i, t2i);
            r1 = _mm_add_ps(t1r, t3r);
            i1 = _mm_add_ps(t1i, t3i);
            r2 = _mm_sub_ps(t0r, t2r);
            i2 = _mm_sub_ps(t0i, t2i);
            r3 = _mm_sub_ps(t1r, t3r);
            i3 = _mm_sub_ps(t1i, t3i);
        }
        FFT_TRANSPOSE4(r0, r1, r2, r3);
        FFT_TRANSPOSE4(i0, i1, i2, i3);
        // Blocks of 16: quarters hold the transforms of 4m, 4m + 2, 4m + 1, 4m + 3.
        const __m128 b0r = r0, b0i = i0;
        const __m128 b2r = _mm_sub_ps(_mm_mul_ps(r1, w2r), _mm_mul_ps(i1, w2i));
        const __m128 b2i = _mm_add_ps(_mm_mul_ps(r1, w2i), _mm_mul_ps(i1, w2r));
        const __m128 b1r = _mm_sub_ps(_mm_mul_ps(r2, w1r), _mm_mul_ps(i2, w1i));
        const __m128 b1i = _mm_add_ps(_mm_mul_ps(r2, w1i), _mm_mul_ps(i2, w1r));
        const __m128 b3r = _mm_sub_ps(_mm_mul_ps(r3, w3r), _mm_mul_ps(i3, w3i));
        const __m128 b3i = _mm_add_ps(_mm_mul_ps(r3, w3i), _mm_mul_ps(i3, w3r));
        const __m128 t0r = _mm_add_ps(b0r, b2r), t0i = _mm_add_ps(b0i, b2i);
        const __m128 t1r = _mm_sub_ps(b0r, b2r), t1i = _mm_sub_ps(b0i, b2i);
        const __m128 t2r = _mm_add_ps(b1r, b3r), t2i = _mm_add_ps(b1i, b3i);
        const __m128 t3r = _mm_sub_ps(b1i, b3i), t3i = _mm_sub_ps(b3r, b1r);
        _mm_storeu_ps(re + b, _mm_add_ps(t0r, t2r));
        _mm_storeu_ps(im + b, _mm_add_ps(t0i, t2i));
        _mm_storeu_ps(re + b + 4, _mm_add_ps(t1r, t3r));
        _mm_storeu_ps(im + b + 4, _mm_add_ps(t1i, t3i));
        _mm_storeu_ps(re + b + 8, _mm_sub_ps(t0r, t2r));
        _mm_storeu_ps(im + b + 8, _mm_sub_ps(t0i, t2i));
        _mm_storeu_ps(re + b + 12, _mm_sub_ps(t1r, t3r));
        _mm_storeu_ps(im + b + 12, _mm_sub_ps(t1i, t3i));
    }
}

// x w with the first product of each part exact, as the stage loops fuse them.
inline __attribute__((always_inline, target("avx2,fma"))) void TurnFloat(__m128 xr, __m128 xi, __m128 wr, __m128 wi,
                                                                          __m128& outR, __m128& outI)
{
    outR = _mm_fmsub_ps(xr, wr, _mm_mul_ps(xi, wi));
    outI = _mm_fmadd_ps(xr, wi, _mm_mul_ps(xi, wr));
}

// The last two decimation-in-frequency stages (blocks of 16, then blocks of 4) of single-precision
// data in one pass, four lanes at a time: the quarters of a block of 16 are one vector each, so
// its butterflies run as those of a stage of 16 do, with the same fused products; a transpose
// brings point k of every quarter into vector k for the butterflies of 4, and a second one puts
// the points back in order.
__attribute__((target("avx2,fma"))) void DifLeaf16(float* __restrict re, float* __restrict im, int n,
                                                  const float* __restrict tw)
{
    const __m128 w1r = _mm_loadu_ps(tw), w1i = _mm_loadu_ps(tw + 4);
    const __m128 w2r = _mm_loadu_ps(tw + 8), w2i = _mm_loadu_ps(tw + 12);
    const __m128 w3r = _mm_loadu_ps(tw + 16), w3i = _mm_loadu_ps(tw + 20);
    for (int b = 0; b < n; b += 16) {
        const __m128 ar0 = _mm_loadu_ps(re + b), ar1 = _mm_loadu_ps(re + b + 4);
        const __m128 ar2 = _mm_loadu_ps(re + b + 8), ar3 = _mm_loadu_ps(re + b + 12);
        const __m128 ai0 = _mm_loadu_ps(im + b), ai1 = _mm_loadu_ps(im + b + 4);
        const __m128 ai2 = _mm_loadu_ps(im + b + 8), ai3 = _mm_loadu_ps(im + b + 12);
        const __m128 t0r = _mm_add_ps(ar0, ar2), t0i = _mm_add_ps(ai0, ai2);
        const __m128 t1r = _mm_sub_ps(ar0, ar2), t1i = _mm_sub_ps(ai0, ai2);
        const __m128 t2r = _mm_add_ps(ar1, ar3), t2i = _mm_add_ps(ai1, ai3);
        const __m128 t3r = _mm_sub_ps(ai1, ai3), t3i = _mm_sub_ps(ar3, ar1);  // (a1 - a3) (-i)
        __m128 r0 = _mm_add_ps(t0r, t2r), i0 = _mm_add_ps(t0i, t2i);
        __m128 r1, i1, r2, i2, r3, i3;
        TurnFloat(_mm_sub_ps(t0r, t2r), _mm_sub_ps(t0i, t2i), w2r, w2i, r1, i1);
        TurnFloat(_mm_add_ps(t1r, t3r), _mm_add_ps(t1i, t3i), w1r, w1i, r2, i2);
        TurnFloat(_mm_sub_ps(t1r, t3r), _mm_sub_ps(t1i, t3i), w3r, w3i, r3, i3);
        FFT_TRANSPOSE4(r0, r1, r2, r3);
        FFT_TRANSPOSE4(i0, i1, i2, i3);
        const __m128 u0r = _mm_add_ps(r0, r2), u0i = _mm_add_ps(i0, i2);
        const __m128 u1r = _mm_sub_ps(r0, r2), u1i = _mm_sub_ps(i0, i2);
        const __m128 u2r = _mm_add_ps(r1, r3), u2i = _mm_add_ps(i1, i3);
        const __m128 u3r = _mm_sub_ps(i1, i3), u3i = _mm_sub_ps(r3, r1);
        __m128 o0r = _mm_add_ps(u0r, u2r), o0i = _mm_add_ps(u0i, u2i);
        __m128 o1r = _mm_sub_ps(u0r, u2r), o1i = _mm_sub_ps(u0i, u2i);
        __m128 o2r = _mm_add_ps(u1r, u3r), o2i = _mm_add_ps(u1i, u3i);
        __m128 o3r = _mm_sub_ps(u1r, u3r), o3i = _mm_sub_ps(u1i, u3i);
        FFT_TRANSPOSE4(o0r, o1r, o2r, o3r);
        FFT_TRANSPOSE4(o0i, o1i, o2i, o3i);
        _mm_storeu_ps(re + b, o0r);
        _mm_storeu_ps(re + b + 4, o1r);
        _mm_storeu_ps(re + b + 8, o2r);
        _mm_storeu_ps(re + b + 12, o3r);
        _mm_storeu_ps(im + b, o0i);
        _mm_storeu_ps(im + b + 4, o1i);
        _mm_storeu_ps(im + b + 8, o2i);
        _mm_storeu_ps(im + b + 12, o3i);
    }
}

// A 4 x 4 transpose in each half of the vectors, as _MM_TRANSPOSE4_PS does in one.
inline __attribute__((always_inline, target("avx2,fma"))) void TransposeHalves(__m256& a, __m256& b, __m256& c,
                                                                                __m256& d)
{
    const __m256 t0 = _mm256_unpacklo_ps(a, b), t1 = _mm256_unpackhi_ps(a, b);
    const __m256 t2 = _mm256_unpacklo_ps(c, d), t3 = _mm256_unpackhi_ps(c, d);
    a = _mm256_shuffle_ps(t0, t2, 0x44);
    b = _mm256_shuffle_ps(t0, t2, 0xEE);
    c = _mm256_shuffle_ps(t1, t3, 0x44);
    d = _mm256_shuffle_ps(t1, t3, 0xEE);
}

// Four floats at p in the low half, four at p + 16 in the high half; and back.
inline __attribute__((always_inline, target("avx2,fma"))) __m256 LoadBlocks(const float* p)
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p)), _mm_loadu_ps(p + 16), 1);
}
inline __attribute__((always_inline, target("avx2,fma"))) void StoreBlocks(float* p, __m256 v)
{
    _mm_storeu_ps(p, _mm256_castps256_ps128(v));
    _mm_storeu_ps(p + 16, _mm256_extractf128_ps(v, 1));
}

// x w with the second product of each part exact, the form Leaf16's products take when built
// for FMA.
inline __attribute__((always_inline, target("avx2,fma"))) void TurnLeafFloat(__m256 xr, __m256 xi, __m256 wr,
                                                                              __m256 wi, __m256& outR, __m256& outI)
{
    outR = _mm256_fnmadd_ps(xi, wi, _mm256_mul_ps(xr, wr));
    outI = _mm256_fmadd_ps(xi, wr, _mm256_mul_ps(xr, wi));
}

// Leaf16 on two blocks of 16 at once (block b in the low half of the vectors, block b + 16 in the
// high half), with the same operations on each; n a multiple of 32.
inline __attribute__((always_inline, target("avx2,fma"))) void Leaf16Pairs(float* __restrict re,
                                                                            float* __restrict im, int n,
                                                                            const float* __restrict tw)
{
    const __m256 w1r = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(tw));
    const __m256 w1i = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(tw + 4));
    const __m256 w2r = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(tw + 8));
    const __m256 w2i = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(tw + 12));
    const __m256 w3r = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(tw + 16));
    const __m256 w3i = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(tw + 20));
    for (int b = 0; b < n; b += 32) {
        __m256 r0 = LoadBlocks(re + b), r1 = LoadBlocks(re + b + 4);
        __m256 r2 = LoadBlocks(re + b + 8), r3 = LoadBlocks(re + b + 12);
        __m256 i0 = LoadBlocks(im + b), i1 = LoadBlocks(im + b + 4);
        __m256 i2 = LoadBlocks(im + b + 8), i3 = LoadBlocks(im + b + 12);
        TransposeHalves(r0, r1, r2, r3);
        TransposeHalves(i0, i1, i2, i3);
        {
            const __m256 t0r = _mm256_add_ps(r0, r1), t0i = _mm256_add_ps(i0, i1);
            const __m256 t1r = _mm256_sub_ps(r0, r1), t1i = _mm256_sub_ps(i0, i1);
            const __m256 t2r = _mm256_add_ps(r2, r3), t2i = _mm256_add_ps(i2, i3);
            const __m256 t3r = _mm256_sub_ps(i2, i3), t3i = _mm256_sub_ps(r3, r2);
            r0 = _mm256_add_ps(t0r, t2r);
            i0 = _mm256_add_ps(t0i, t2i);
            r1 = _mm256_add_ps(t1r, t3r);
            i1 = _mm256_add_ps(t1i, t3i);
            r2 = _mm256_sub_ps(t0r, t2r);
            i2 = _mm256_sub_ps(t0i, t2i);
            r3 = _mm256_sub_ps(t1r, t3r);
            i3 = _mm256_sub_ps(t1i, t3i);
        }
        TransposeHalves(r0, r1, r2, r3);
        TransposeHalves(i0, i1, i2, i3);
        __m256 b2r, b2i, b1r, b1i, b3r, b3i;
        TurnLeafFloat(r1, i1, w2r, w2i, b2r, b2i);
        TurnLeafFloat(r2, i2, w1r, w1i, b1r, b1i);
        TurnLeafFloat(r3, i3, w3r, w3i, b3r, b3i);
        const __m256 t0r = _mm256_add_ps(r0, b2r), t0i = _mm256_add_ps(i0, b2i);
        const __m256 t1r = _mm256_sub_ps(r0, b2r), t1i = _mm256_sub_ps(i0, b2i);
        const __m256 t2r = _mm256_add_ps(b1r, b3r), t2i = _mm256_add_ps(b1i, b3i);
        const __m256 t3r = _mm256_sub_ps(b1i, b3i), t3i = _mm256_sub_ps(b3r, b1r);
        StoreBlocks(re + b, _mm256_add_ps(t0r, t2r));
        StoreBlocks(im + b, _mm256_add_ps(t0i, t2i));
        StoreBlocks(re + b + 4, _mm256_add_ps(t1r, t3r));
        StoreBlocks(im + b + 4, _mm256_add_ps(t1i, t3i));
        StoreBlocks(re + b + 8, _mm256_sub_ps(t0r, t2r));
        StoreBlocks(im + b + 8, _mm256_sub_ps(t0i, t2i));
        StoreBlocks(re + b + 12, _mm256_sub_ps(t1r, t3r));
        StoreBlocks(im + b + 12, _mm256_sub_ps(t1i, t3i));
    }
}

// Pairs (as doubles) of four rows at four places, transposed: x_k then holds row k's pairs.
inline __attribute__((always_inline, target("avx2,fma"))) void TransposePairs(__m256d& x0, __m256d& x1, __m256d& x2,
                                                                             __m256d& x3)
{
    const __m256d t0 = _mm256_unpacklo_pd(x0, x1), t1 = _mm256_unpackhi_pd(x0, x1);
    const __m256d t2 = _mm256_unpacklo_pd(x2, x3), t3 = _mm256_unpackhi_pd(x2, x3);
    x0 = _mm256_permute2f128_pd(t0, t2, 0x20);
    x1 = _mm256_permute2f128_pd(t1, t3, 0x20);
    x2 = _mm256_permute2f128_pd(t0, t2, 0x31);
    x3 = _mm256_permute2f128_pd(t1, t3, 0x31);
}

// Single precision with AVX2: the pairs of each row are fetched eight at a time, split into
// real and imaginary parts, and the row's blocks of 16 go through the first two
// stages while they are still in the first-level cache. Rows must hold at least 16 pairs.
// Rows t .. t + 7 hold the pairs that lie side by side in the input, so they are filled
// together: each cache line of the input is read once and its eight pairs go to the eight rows
// (a line read for one row only would be evicted before the next row needs it, as the pairs of
// a row lie a power of two apart and share a few cache sets).
// The pairs of rows t .. t + 7 into those rows (rows of nL points); the rows' starts into r and i.
inline __attribute__((always_inline, target("avx2,fma"))) void GatherEightRows(const CBitReversal& br,
                                                                               const uint32_t* rowPairs,
                                                                               const double* pairs, int t, float* re,
                                                                               float* im, float** r, float** i)
{
    const int nL = 1 << br.lowBits;
    const __m256i order = _mm256_set_epi32(7, 5, 3, 1, 6, 4, 2, 0);
    for (int k = 0; k < 8; ++k) {
        r[k] = re + static_cast<size_t>(br.revHigh[t + k]) * nL;
        i[k] = im + static_cast<size_t>(br.revHigh[t + k]) * nL;
    }
    const double* rows = pairs + t;
    for (int lo = 0; lo < nL; lo += 8) {
        // a[j]: rows t .. t + 3 at lo + j; b[j]: rows t + 4 .. t + 7.
        __m256d a[8], b[8];
        for (int j = 0; j < 8; ++j) {
            a[j] = _mm256_loadu_pd(rows + rowPairs[lo + j]);
            b[j] = _mm256_loadu_pd(rows + rowPairs[lo + j] + 4);
        }
        TransposePairs(a[0], a[1], a[2], a[3]);
        TransposePairs(a[4], a[5], a[6], a[7]);
        TransposePairs(b[0], b[1], b[2], b[3]);
        TransposePairs(b[4], b[5], b[6], b[7]);
        for (int k = 0; k < 4; ++k) {
            for (int half = 0; half < 2; ++half) {
                const __m256d first = half ? b[k] : a[k], second = half ? b[k + 4] : a[k + 4];
                const __m256 a2 = _mm256_permutevar8x32_ps(_mm256_castpd_ps(first), order);
                const __m256 b2 = _mm256_permutevar8x32_ps(_mm256_castpd_ps(second), order);
                _mm256_storeu_ps(r[k + 4 * half] + lo, _mm256_permute2f128_ps(a2, b2, 0x20));
                _mm256_storeu_ps(i[k + 4 * half] + lo, _mm256_permute2f128_ps(a2, b2, 0x31));
            }
        }
    }
}

// The pairs of row t alone into that row, and the row through the leaf.
inline __attribute__((always_inline, target("avx2,fma"))) void GatherLeafOneRow(const CBitReversal& br,
                                                                                const uint32_t* rowPairs,
                                                                                const double* pairs, int t,
                                                                                float* re, float* im,
                                                                                const float* leafTwiddles)
{
    const int nL = 1 << br.lowBits;
    const __m256i order = _mm256_set_epi32(7, 5, 3, 1, 6, 4, 2, 0);
    float* r = re + static_cast<size_t>(br.revHigh[t]) * nL;
    float* i = im + static_cast<size_t>(br.revHigh[t]) * nL;
    const double* row = pairs + t;
    for (int lo = 0; lo < nL; lo += 8) {
        // Plain loads: hardware gathers are slow on processors with the gather mitigation.
        const __m128d p0 = _mm_loadh_pd(_mm_load_sd(row + rowPairs[lo]), row + rowPairs[lo + 1]);
        const __m128d p1 = _mm_loadh_pd(_mm_load_sd(row + rowPairs[lo + 2]), row + rowPairs[lo + 3]);
        const __m128d p2 = _mm_loadh_pd(_mm_load_sd(row + rowPairs[lo + 4]), row + rowPairs[lo + 5]);
        const __m128d p3 = _mm_loadh_pd(_mm_load_sd(row + rowPairs[lo + 6]), row + rowPairs[lo + 7]);
        const __m256 a = _mm256_castpd_ps(_mm256_set_m128d(p1, p0));  // r0 i0 r1 i1 r2 i2 r3 i3
        const __m256 b = _mm256_castpd_ps(_mm256_set_m128d(p3, p2));  // r4 i4 .. r7 i7
        const __m256 a2 = _mm256_permutevar8x32_ps(a, order);  // r0 r1 r2 r3 i0 i1 i2 i3
        const __m256 b2 = _mm256_permutevar8x32_ps(b, order);
        _mm256_storeu_ps(r + lo, _mm256_permute2f128_ps(a2, b2, 0x20));
        _mm256_storeu_ps(i + lo, _mm256_permute2f128_ps(a2, b2, 0x31));
    }
    Leaf16(r, i, nL, leafTwiddles);
}

__attribute__((target("avx2,fma"))) void GatherLeafAvx2(const CBitReversal& br, const uint32_t* rowPairs,
                                                      const float* in, float* re, float* im,
                                                      const float* leafTwiddles)
{
    const int nL = 1 << br.lowBits;
    const int nH = 1 << br.highBits;
    const double* pairs = reinterpret_cast<const double*>(in);
    int t = 0;
    for (; t + 8 <= nH; t += 8) {
        float* r[8];
        float* i[8];
        GatherEightRows(br, rowPairs, pairs, t, re, im, r, i);
        for (int k = 0; k < 8; ++k) nL % 32 == 0 ? Leaf16Pairs(r[k], i[k], nL, leafTwiddles) : Leaf16(r[k], i[k], nL, leafTwiddles);
    }
    for (; t < nH; ++t) GatherLeafOneRow(br, rowPairs, pairs, t, re, im, leafTwiddles);
}

// An 8 x 8 transpose: v[k] then holds what was column k.
inline __attribute__((always_inline, target("avx2,fma"))) void Transpose8(__m256* v)
{
    const __m256 t0 = _mm256_unpacklo_ps(v[0], v[1]), t1 = _mm256_unpackhi_ps(v[0], v[1]);
    const __m256 t2 = _mm256_unpacklo_ps(v[2], v[3]), t3 = _mm256_unpackhi_ps(v[2], v[3]);
    const __m256 t4 = _mm256_unpacklo_ps(v[4], v[5]), t5 = _mm256_unpackhi_ps(v[4], v[5]);
    const __m256 t6 = _mm256_unpacklo_ps(v[6], v[7]), t7 = _mm256_unpackhi_ps(v[6], v[7]);
    const __m256 u0 = _mm256_shuffle_ps(t0, t2, 0x44), u1 = _mm256_shuffle_ps(t0, t2, 0xEE);
    const __m256 u2 = _mm256_shuffle_ps(t1, t3, 0x44), u3 = _mm256_shuffle_ps(t1, t3, 0xEE);
    const __m256 u4 = _mm256_shuffle_ps(t4, t6, 0x44), u5 = _mm256_shuffle_ps(t4, t6, 0xEE);
    const __m256 u6 = _mm256_shuffle_ps(t5, t7, 0x44), u7 = _mm256_shuffle_ps(t5, t7, 0xEE);
    v[0] = _mm256_permute2f128_ps(u0, u4, 0x20);
    v[1] = _mm256_permute2f128_ps(u1, u5, 0x20);
    v[2] = _mm256_permute2f128_ps(u2, u6, 0x20);
    v[3] = _mm256_permute2f128_ps(u3, u7, 0x20);
    v[4] = _mm256_permute2f128_ps(u0, u4, 0x31);
    v[5] = _mm256_permute2f128_ps(u1, u5, 0x31);
    v[6] = _mm256_permute2f128_ps(u2, u6, 0x31);
    v[7] = _mm256_permute2f128_ps(u3, u7, 0x31);
}

// The inverse of the gather of GatherEightRows: point p of the bit-reversed halves a and b
// becomes the pair (a[p], b[p]) at pair index rev(p) of out, the rows of the halves taken eight
// at a time. The pairs of rows t .. t + 7 at the same column lie side by side in out, so each
// 8 x 8 tile of a and b is transposed and its columns are written as whole cache lines. Rows of
// at least 8 points, at least 8 rows.
__attribute__((target("avx2,fma"))) void ScatterPairsAvx2(const CBitReversal& br, const uint32_t* rowPairs,
                                                        const float* a, const float* b, float* out)
{
    const int nL = 1 << br.lowBits;
    const int nH = 1 << br.highBits;
    for (int t = 0; t < nH; t += 8) {
        const float* ra[8];
        const float* rb[8];
        for (int k = 0; k < 8; ++k) {
            ra[k] = a + static_cast<size_t>(br.revHigh[t + k]) * nL;
            rb[k] = b + static_cast<size_t>(br.revHigh[t + k]) * nL;
        }
        float* rows = out + 2 * static_cast<size_t>(t);
        for (int lo = 0; lo < nL; lo += 8) {
            __m256 va[8], vb[8];
            for (int k = 0; k < 8; ++k) {
                va[k] = _mm256_loadu_ps(ra[k] + lo);
                vb[k] = _mm256_loadu_ps(rb[k] + lo);
            }
            Transpose8(va);
            Transpose8(vb);
            for (int j = 0; j < 8; ++j) {
                const __m256 low = _mm256_unpacklo_ps(va[j], vb[j]);   // rows 0 1 | 4 5
                const __m256 high = _mm256_unpackhi_ps(va[j], vb[j]);  // rows 2 3 | 6 7
                float* to = rows + 2 * static_cast<size_t>(rowPairs[lo + j]);
                _mm256_storeu_ps(to, _mm256_permute2f128_ps(low, high, 0x20));
                _mm256_storeu_ps(to + 8, _mm256_permute2f128_ps(low, high, 0x31));
            }
        }
    }
}

// Four floats at p, p + 16, p + 32 and p + 48 in the four quarters of a 512-bit vector; and back.
inline __attribute__((always_inline, target("avx512f,avx512vl,avx512dq,avx512bw,avx2,fma"))) __m512
LoadFourBlocks(const float* p)
{
    __m512 v = _mm512_castps128_ps512(_mm_loadu_ps(p));
    v = _mm512_insertf32x4(v, _mm_loadu_ps(p + 16), 1);
    v = _mm512_insertf32x4(v, _mm_loadu_ps(p + 32), 2);
    return _mm512_insertf32x4(v, _mm_loadu_ps(p + 48), 3);
}
inline __attribute__((always_inline, target("avx512f,avx512vl,avx512dq,avx512bw,avx2,fma"))) void
StoreFourBlocks(float* p, __m512 v)
{
    _mm_storeu_ps(p, _mm512_castps512_ps128(v));
    _mm_storeu_ps(p + 16, _mm512_extractf32x4_ps(v, 1));
    _mm_storeu_ps(p + 32, _mm512_extractf32x4_ps(v, 2));
    _mm_storeu_ps(p + 48, _mm512_extractf32x4_ps(v, 3));
}

// A 4 x 4 transpose in each quarter of the vectors, as _MM_TRANSPOSE4_PS does in one.
inline __attribute__((always_inline, target("avx512f,avx512vl,avx512dq,avx512bw,avx2,fma"))) void
TransposeQuarters(__m512& a, __m512& b, __m512& c, __m512& d)
{
    const __m512 t0 = _mm512_unpacklo_ps(a, b), t1 = _mm512_unpackhi_ps(a, b);
    const __m512 t2 = _mm512_unpacklo_ps(c, d), t3 = _mm512_unpackhi_ps(c, d);
    a = _mm512_shuffle_ps(t0, t2, 0x44);
    b = _mm512_shuffle_ps(t0, t2, 0xEE);
    c = _mm512_shuffle_ps(t1, t3, 0x44);
    d = _mm512_shuffle_ps(t1, t3, 0xEE);
}

// TurnLeafFloat on 512-bit vectors: the second product of each part exact.
inline __attribute__((always_inline, target("avx512f,avx512vl,avx512dq,avx512bw,avx2,fma"))) void
TurnLeafQuarters(__m512 xr, __m512 xi, __m512 wr, __m512 wi, __m512& outR, __m512& outI)
{
    outR = _mm512_fnmadd_ps(xi, wi, _mm512_mul_ps(xr, wr));
    outI = _mm512_fmadd_ps(xi, wr, _mm512_mul_ps(xr, wi));
}

// Leaf16Pairs on four blocks of 16 at once (blocks b, b + 16, b + 32, b + 48 in the four
// quarters of the vectors), with the same operations on each; n a multiple of 64.
inline __attribute__((always_inline, target("avx512f,avx512vl,avx512dq,avx512bw,avx2,fma"))) void
Leaf16Quads(float* __restrict re, float* __restrict im, int n, const float* __restrict tw)
{
    const __m512 w1r = _mm512_broadcast_f32x4(_mm_loadu_ps(tw)), w1i = _mm512_broadcast_f32x4(_mm_loadu_ps(tw + 4));
    const __m512 w2r = _mm512_broadcast_f32x4(_mm_loadu_ps(tw + 8)), w2i = _mm512_broadcast_f32x4(_mm_loadu_ps(tw + 12));
    const __m512 w3r = _mm512_broadcast_f32x4(_mm_loadu_ps(tw + 16)), w3i = _mm512_broadcast_f32x4(_mm_loadu_ps(tw + 20));
    for (int b = 0; b < n; b += 64) {
        __m512 r0 = LoadFourBlocks(re + b), r1 = LoadFourBlocks(re + b + 4);
        __m512 r2 = LoadFourBlocks(re + b + 8), r3 = LoadFourBlocks(re + b + 12);
        __m512 i0 = LoadFourBlocks(im + b), i1 = LoadFourBlocks(im + b + 4);
        __m512 i2 = LoadFourBlocks(im + b + 8), i3 = LoadFourBlocks(im + b + 12);
        TransposeQuarters(r0, r1, r2, r3);
        TransposeQuarters(i0, i1, i2, i3);
        {
            const __m512 t0r = _mm512_add_ps(r0, r1), t0i = _mm512_add_ps(i0, i1);
            const __m512 t1r = _mm512_sub_ps(r0, r1), t1i = _mm512_sub_ps(i0, i1);
            const __m512 t2r = _mm512_add_ps(r2, r3), t2i = _mm512_add_ps(i2, i3);
            const __m512 t3r = _mm512_sub_ps(i2, i3), t3i = _mm512_sub_ps(r3, r2);
            r0 = _mm512_add_ps(t0r, t2r);
            i0 = _mm512_add_ps(t0i, t2i);
            r1 = _mm512_add_ps(t1r, t3r);
            i1 = _mm512_add_ps(t1i, t3i);
            r2 = _mm512_sub_ps(t0r, t2r);
            i2 = _mm512_sub_ps(t0i, t2i);
            r3 = _mm512_sub_ps(t1r, t3r);
            i3 = _mm512_sub_ps(t1i, t3i);
        }
        TransposeQuarters(r0, r1, r2, r3);
        TransposeQuarters(i0, i1, i2, i3);
        __m512 b2r, b2i, b1r, b1i, b3r, b3i;
        TurnLeafQuarters(r1, i1, w2r, w2i, b2r, b2i);
        TurnLeafQuarters(r2, i2, w1r, w1i, b1r, b1i);
        TurnLeafQuarters(r3, i3, w3r, w3i, b3r, b3i);
        const __m512 t0r = _mm512_add_ps(r0, b2r), t0i = _mm512_add_ps(i0, b2i);
        const __m512 t1r = _mm512_sub_ps(r0, b2r), t1i = _mm512_sub_ps(i0, b2i);
        const __m512 t2r = _mm512_add_ps(b1r, b3r), t2i = _mm512_add_ps(b1i, b3i);
        const __m512 t3r = _mm512_sub_ps(b1i, b3i), t3i = _mm512_sub_ps(b3r, b1r);
        StoreFourBlocks(re + b, _mm512_add_ps(t0r, t2r));
        StoreFourBlocks(im + b, _mm512_add_ps(t0i, t2i));
        StoreFourBlocks(re + b + 4, _mm512_add_ps(t1r, t3r));
        StoreFourBlocks(im + b + 4, _mm512_add_ps(t1i, t3i));
        StoreFourBlocks(re + b + 8, _mm512_sub_ps(t0r, t2r));
        StoreFourBlocks(im + b + 8, _mm512_sub_ps(t0i, t2i));
        StoreFourBlocks(re + b + 12, _mm512_sub_ps(t1r, t3r));
        StoreFourBlocks(im + b + 12, _mm512_sub_ps(t1i, t3i));
    }
}

__attribute__((target("avx512f,avx512vl,avx512dq,avx512bw,avx2,fma"))) void GatherLeafWide(
    const CBitReversal& br, const uint32_t* rowPairs, const float* in, float* re, float* im, const float* leafTwiddles)
{
    const int nL = 1 << br.lowBits;
    const int nH = 1 << br.highBits;
    const double* pairs = reinterpret_cast<const double*>(in);
    int t = 0;
    for (; t + 8 <= nH; t += 8) {
        float* r[8];
        float* i[8];
        GatherEightRows(br, rowPairs, pairs, t, re, im, r, i);
        for (int k = 0; k < 8; ++k) {
            if (nL % 64 == 0)
                Leaf16Quads(r[k], i[k], nL, leafTwiddles);
            else
                nL % 32 == 0 ? Leaf16Pairs(r[k], i[k], nL, leafTwiddles) : Leaf16(r[k], i[k], nL, leafTwiddles);
        }
    }
    for (; t < nH; ++t) GatherLeafOneRow(br, rowPairs, pairs, t, re, im, leafTwiddles);
}


template <class T>
struct StageArgs {
    int radix;
    int length;
    const T* table;
};

// Butterflies j0 .. j1 of one block of a decimation-in-frequency stage, radix 2 (halves h
// apart) or 4 (quarters h apart), on the stage's twiddle layout.
template <class T, bool V>
FFT_INLINE void DifSpan(T* r, T* i, int radix, int h, const T* tw, int j0, int j1)
{
    if (radix == 2) {
        if (BlockedTwiddles<T>(h)) {
            if constexpr (V && sizeof(T) == sizeof(double)) {
                avx2_double::DifRadix2Span(r, i, h, tw, j0, j1);
                return;
            }
            for (int j = j0; j < j1; j += 4)
                Radix2Span<T>(r + j, r + h + j, i + j, i + h + j, tw + 2 * j, tw + 2 * j + 4, 0, 4);
            return;
        }
        Radix2Span<T>(r, r + h, i, i + h, tw, tw + h, j0, j1);
        return;
    }
    const int q = h;
    if (BlockedTwiddles<T>(q)) {
        if constexpr (V && sizeof(T) == sizeof(double)) {
            avx2_double::DifRadix4Span(r, i, q, tw, j0, j1);
            return;
        }
        for (int j = j0; j < j1; j += 4) {
            const T* w = tw + 6 * j;
            Radix4Span<T>(r + j, r + q + j, r + 2 * q + j, r + 3 * q + j, i + j, i + q + j, i + 2 * q + j,
                          i + 3 * q + j, w, w + 4, w + 8, w + 12, w + 16, w + 20, 0, 4);
        }
        return;
    }
    Radix4Span<T>(r, r + q, r + 2 * q, r + 3 * q, i, i + q, i + 2 * q, i + 3 * q, tw, tw + q, tw + 2 * q,
                  tw + 3 * q, tw + 4 * q, tw + 5 * q, j0, j1);
}

template <class T, bool V>
FFT_INLINE void RunStage(T* re, T* im, int n, int radix, int len, const T* tw, IFftWorkHook* hook)
{
    if (radix == 2) {
        const int h = len / 2;
        for (int b = 0; b < n; b += len) {
            if (!hook) {
                DifSpan<T, V>(re + b, im + b, 2, h, tw, 0, h);
                continue;
            }
            for (int j = 0; j < h; j += kHookChunk) {
                const int e = j + kHookChunk < h ? j + static_cast<int>(kHookChunk) : h;
                DifSpan<T, V>(re + b, im + b, 2, h, tw, j, e);
                hook->Work(e - j);
            }
        }
        return;
    }
    if (len == 4) {
        if (!hook) {
            Radix4Last<T>(re, im, n);
            return;
        }
        for (int b = 0; b < n; b += 4 * static_cast<int>(kHookChunk)) {
            const int e = b + 4 * kHookChunk < n ? static_cast<int>(4 * kHookChunk) : n - b;
            Radix4Last<T>(re + b, im + b, e);
            hook->Work(e / 4);
        }
        return;
    }
    const int q = len / 4;
    long pending = 0;
    for (int b = 0; b < n; b += len) {
        if (!hook) {
            DifSpan<T, V>(re + b, im + b, 4, q, tw, 0, q);
            continue;
        }
        for (int j = 0; j < q; j += kHookChunk) {
            const int e = j + kHookChunk < q ? j + static_cast<int>(kHookChunk) : q;
            DifSpan<T, V>(re + b, im + b, 4, q, tw, j, e);
            pending += e - j;
            if (pending >= kHookChunk) {
                hook->Work(pending);
                pending = 0;
            }
        }
    }
    if (hook && pending) hook->Work(pending);
}

template <class T>
FFT_INLINE void Gather(const uint32_t* __restrict rev, const T* __restrict inRe,
                       const T* __restrict inIm, T* __restrict outRe, T* __restrict outIm, int n)
{
    for (int k = 0; k < n; ++k) {
        const uint32_t s = rev[k];
        outRe[k] = inRe[s];
        outIm[k] = inIm[s];
    }
}

template <class T>
FFT_INLINE void Deinterleave(const T* __restrict in, T* __restrict re, T* __restrict im, int n)
{
    for (int j = 0; j < n; ++j) {
        re[j] = in[2 * j];
        im[j] = in[2 * j + 1];
    }
}

// From the bit-reversed transform Z of the even/odd samples to the bins of the real input.
// Calls put(k, Re, Im) for k = 0 .. N.
template <class T, class Put>
FFT_INLINE void RealPost(const uint32_t* __restrict rev, const T* __restrict zr,
                         const T* __restrict zi, const T* __restrict wr, const T* __restrict wi,
                         int N, Put put)
{
    const T z0r = zr[0], z0i = zi[0];
    put(0, z0r + z0i, T(0));
    put(N, z0r - z0i, T(0));
    const T half = T(0.5);
    for (int k = 1; k <= N / 2; ++k) {
        const uint32_t sk = rev[k], sm = rev[N - k];
        const T a = zr[sk], b = zi[sk], c = zr[sm], d = zi[sm];
        const T er = half * (a + c), ei = half * (b - d);
        const T orr = half * (b + d), oi = half * (c - a);
        const T pr = wr[k] * orr - wi[k] * oi;
        const T pi = wr[k] * oi + wi[k] * orr;
        put(k, er + pr, ei + pi);
        put(N - k, er - pr, pi - ei);
    }
}

// The same on a transform already in natural order, written so that it vectorises.
template <class T>
FFT_INLINE void RealPostPackedNatural(const T* __restrict zr, const T* __restrict zi,
                                      const T* __restrict wr, const T* __restrict wi, int N,
                                      T* __restrict out)
{
    const int L = 2 * N;
    out[0] = zr[0] + zi[0];
    out[N] = zr[0] - zi[0];
    const T half = T(0.5);
    const int q = N / 2;
    // Bins k and N - k for k = 1 .. q - 1; bin q (= N - q) last.
    for (int k = 1; k < q; ++k) {
        const T a = zr[k], b = zi[k], c = zr[N - k], d = zi[N - k];
        const T er = half * (a + c), ei = half * (b - d);
        const T orr = half * (b + d), oi = half * (c - a);
        const T pr = wr[k] * orr - wi[k] * oi;
        const T pi = wr[k] * oi + wi[k] * orr;
        out[k] = er + pr;
        out[L - k] = ei + pi;
        out[N - k] = er - pr;
        out[N + k] = pi - ei;
    }
    if (q >= 1) {
        const T a = zr[q], b = zi[q];
        out[q] = a;
        if (q != N) out[L - q] = -b;
    }
}

template <class T>
FFT_INLINE void RealPostHalfNatural(const T* __restrict zr, const T* __restrict zi,
                                    const T* __restrict wr, const T* __restrict wi, int N,
                                    T* __restrict outRe, T* __restrict outIm)
{
    outRe[0] = zr[0] + zi[0];
    outIm[0] = T(0);
    outRe[N] = zr[0] - zi[0];
    outIm[N] = T(0);
    const T half = T(0.5);
    const int q = N / 2;
    for (int k = 1; k < q; ++k) {
        const T a = zr[k], b = zi[k], c = zr[N - k], d = zi[N - k];
        const T er = half * (a + c), ei = half * (b - d);
        const T orr = half * (b + d), oi = half * (c - a);
        const T pr = wr[k] * orr - wi[k] * oi;
        const T pi = wr[k] * oi + wi[k] * orr;
        outRe[k] = er + pr;
        outIm[k] = ei + pi;
        outRe[N - k] = er - pr;
        outIm[N - k] = pi - ei;
    }
    if (q >= 1) {
        outRe[q] = zr[q];
        outIm[q] = -zi[q];
    }
}

// The same into the full spectrum of L = 2N bins, interleaved (real, imaginary): bin L - k is
// the conjugate of bin k.
template <class T>
FFT_INLINE void RealPostSpectrumNatural(const T* __restrict zr, const T* __restrict zi,
                                        const T* __restrict wr, const T* __restrict wi, int N,
                                        T* __restrict out)
{
    const size_t L = 2 * static_cast<size_t>(N);
    out[0] = zr[0] + zi[0];
    out[1] = T(0);
    out[2 * static_cast<size_t>(N)] = zr[0] - zi[0];
    out[2 * static_cast<size_t>(N) + 1] = T(0);
    const T half = T(0.5);
    const int q = N / 2;
    for (int k = 1; k < q; ++k) {
        const T a = zr[k], b = zi[k], c = zr[N - k], d = zi[N - k];
        const T er = half * (a + c), ei = half * (b - d);
        const T orr = half * (b + d), oi = half * (c - a);
        const T pr = wr[k] * orr - wi[k] * oi;
        const T pi = wr[k] * oi + wi[k] * orr;
        const T re1 = er + pr, im1 = ei + pi;
        const T re2 = er - pr, im2 = pi - ei;
        out[2 * k] = re1;
        out[2 * k + 1] = im1;
        out[2 * (L - k)] = re1;
        out[2 * (L - k) + 1] = -im1;
        out[2 * (N - k)] = re2;
        out[2 * (N - k) + 1] = im2;
        out[2 * (N + k)] = re2;
        out[2 * (N + k) + 1] = -im2;
    }
    if (q >= 1) {
        out[2 * q] = zr[q];
        out[2 * q + 1] = -zi[q];
        out[2 * (L - q)] = zr[q];
        out[2 * (L - q) + 1] = zi[q];
    }
}

template <class T>
FFT_INLINE void RealPostHalf(const uint32_t* rev, const T* zr, const T* zi, const T* wr,
                             const T* wi, int N, T* __restrict outRe, T* __restrict outIm)
{
    RealPost<T>(rev, zr, zi, wr, wi, N, [outRe, outIm](int k, T re, T im) {
        outRe[k] = re;
        outIm[k] = im;
    });
}

// Bins 0 .. N of a real sequence of 2N points back to the half-length complex sequence Z
// (the swap of real and imaginary parts is done by the caller's choice of arrays), scaled
// by 1/(2N).
template <class T>
FFT_INLINE void RealPre(const T* __restrict xr, const T* __restrict xi, const T* __restrict wr,
                        const T* __restrict wi, int N, T* __restrict zr, T* __restrict zi)
{
    const T s = T(1) / T(2 * N);
    zr[0] = s * (xr[0] + xr[N]);
    zi[0] = s * (xr[0] - xr[N]);
    // Bins k and N - k for k = 1 .. q - 1 (a loop the compiler vectorises), then bin q = N - q.
    const int q = N / 2;
    for (int k = 1; k < q; ++k) {
        const T a = xr[k], b = xi[k], c = xr[N - k], d = xi[N - k];
        // F_e = (X_k + conj X_{N-k}) / 2, W^k F_o = (X_k - conj X_{N-k}) / 2
        const T er = a + c, ei = b - d;
        const T pr = a - c, pi = b + d;
        // F_o = conj(W^k) * P (|W| = 1)
        const T orr = wr[k] * pr + wi[k] * pi;
        const T oi = wr[k] * pi - wi[k] * pr;
        // Z_k = F_e + i F_o; Z_{N-k} = conj(F_e) + i conj(F_o)
        zr[k] = s * (er - oi);
        zi[k] = s * (ei + orr);
        zr[N - k] = s * (er + oi);
        zi[N - k] = s * (orr - ei);
    }
    if (q >= 1) {
        const T a = xr[q], b = xi[q], c = xr[N - q], d = xi[N - q];
        const T er = a + c, ei = b - d;
        const T pr = a - c, pi = b + d;
        const T orr = wr[q] * pr + wi[q] * pi;
        const T oi = wr[q] * pi - wi[q] * pr;
        zr[q] = s * (er - oi);
        zi[q] = s * (ei + orr);
    }
}

template <class T>
FFT_INLINE void Interleave(const uint32_t* __restrict rev, const T* __restrict re,
                           const T* __restrict im, T* __restrict out, int n)
{
    for (int j = 0; j < n; ++j) {
        const uint32_t s = rev[j];
        out[2 * j] = re[s];
        out[2 * j + 1] = im[s];
    }
}

// ---- the loop nests, compiled plain and for AVX2 ----
// Whether the last two stages of the list are those of blocks of 16 and 4 (radix 4), which the
// leaf loops take in one pass.
template <class T>
FFT_INLINE bool EndsWithLeaf(const StageArgs<T>* stages, int count)
{
    return count >= 2 && stages[count - 1].radix == 4 && stages[count - 1].length == 4 &&
           stages[count - 2].radix == 4 && stages[count - 2].length == 16;
}

template <class T, bool V>
FFT_INLINE void AllStages(T* re, T* im, int n, const StageArgs<T>* stages, int count,
                          IFftWorkHook* hook)
{
    int total = 0;
    for (int s = 0; s < count; ++s) total += stages[s].radix == 2 ? 1 : 2;
    // With AVX2 the last two stages run in one pass; the hook then hears of
    // their butterflies afterwards, in the portions and order RunStage gives (256 at a time).
    int leaf = count;
    if constexpr (V)
        if (EndsWithLeaf(stages, count)) leaf = count - 2;
    int done = 0;
    for (int s = 0; s < count; ++s) {
        if constexpr (V) {
            if (s == leaf) {
                if constexpr (sizeof(T) == sizeof(double))
                    avx2_double::DifLeaf16(re, im, n, stages[s].table);
                else
                    DifLeaf16(re, im, n, stages[s].table);
            }
        }
        if (s < leaf) {
            RunStage<T, V>(re, im, n, stages[s].radix, stages[s].length, stages[s].table, hook);
        } else if (hook) {
            long left = n / 4;
            for (; left >= kHookChunk; left -= kHookChunk) hook->Work(kHookChunk);
            if (left) hook->Work(left);
        }
        const int log2 = stages[s].radix == 2 ? 1 : 2;
        if (hook)
            for (int k = 0; k < log2; ++k) hook->Stage(done + k, total);
        done += log2;
    }
}


// The decimation-in-time stages, smallest first; single precision, and double precision with
// AVX2, take the first two at once.
template <class T, bool V>
FFT_INLINE void DitStages(T* re, T* im, int N, const StageArgs<T>* stages, int count, IFftWorkHook* hook)
{
    int s = count - 1;
    if (EndsWithLeaf(stages, count)) {
        if constexpr (sizeof(T) == sizeof(float)) {
            Leaf16(re, im, N, stages[s - 1].table);
            s -= 2;
        } else if constexpr (V) {
            avx2_double::Leaf16(re, im, N, stages[s - 1].table);
            s -= 2;
        }
        if (hook && s == count - 3) hook->Work(N / 2);
    }
    if constexpr (V) {
        // The stages of blocks up to kDepthFirstBlock points run block after block while the
        // block is in the first-level cache; the butterflies are the same.
        constexpr int B = kDepthFirstBlock<T>;
        int last = s;
        while (last >= 0 && stages[last].radix == 4 && stages[last].length <= B) --last;
        if (last < s && N > B) {
            for (int b = 0; b < N; b += B)
                for (int k = s; k > last; --k)
                    RunDitStage<T, V>(re + b, im + b, B, 4, stages[k].length, stages[k].table);
            if (hook)
                for (int k = s; k > last; --k) hook->Work(N / 4);
            s = last;
        }
    }
    for (; s >= 0; --s) {
        RunDitStage<T, V>(re, im, N, stages[s].radix, stages[s].length, stages[s].table);
        // The butterflies of the stage, counted for whoever lets the user interface run.
        if (hook) hook->Work(N / stages[s].radix);
    }
}

// Real forward transform: gather the samples in bit-reversed order, decimation-in-time stages
// (smallest first), then the split into the bins of the real input.
template <class T, bool V>
FFT_INLINE void RealForward(const CBitReversal& br, const T* in, T* re, T* im, int N,
                            const StageArgs<T>* stages, int count, const T* wr, const T* wi, T* out,
                            IFftWorkHook* hook)
{
    // A null input: the samples are already gathered and through the first stages, which the
    // stage list then leaves out.
    if (in) BlockedGatherDeinterleave<T>(br, in, re, im);
    DitStages<T, V>(re, im, N, stages, count, hook);
    RealPostPackedNatural<T>(re, im, wr, wi, N, out);
}

template <class T, bool V>
FFT_INLINE void RealForwardHalf(const CBitReversal& br, const T* in, T* re, T* im, int N,
                                const StageArgs<T>* stages, int count, const T* wr, const T* wi,
                                T* outRe, T* outIm, IFftWorkHook* hook)
{
    if (in) BlockedGatherDeinterleave<T>(br, in, re, im);
    DitStages<T, V>(re, im, N, stages, count, hook);
    RealPostHalfNatural<T>(re, im, wr, wi, N, outRe, outIm);
}

template <class T, bool V>
FFT_INLINE void RealForwardSpectrum(const CBitReversal& br, const T* in, T* re, T* im, int N,
                                    const StageArgs<T>* stages, int count, const T* wr, const T* wi, T* out,
                                    IFftWorkHook* hook)
{
    if (in) BlockedGatherDeinterleave<T>(br, in, re, im);
    DitStages<T, V>(re, im, N, stages, count, hook);
    if constexpr (V && sizeof(T) == sizeof(double))
        avx2_double::PostSpectrum(re, im, wr, wi, N, out);
    else
        RealPostSpectrumNatural<T>(re, im, wr, wi, N, out);
}

// Inverse of the half spectrum: back to the half-length sequence (natural order, real and
// imaginary parts exchanged), decimation in frequency, then the gather into the even and odd
// samples.
template <class T, bool V>
FFT_INLINE void RealInverseHalf(const uint32_t* rev, const T* inRe, const T* inIm, T* re, T* im, int N,
                                const StageArgs<T>* stages, int count, const T* wr, const T* wi, T* out)
{
    RealPre<T>(inRe, inIm, wr, wi, N, im, re);
    AllStages<T, V>(re, im, N, stages, count, nullptr);
    if (rev) Interleave<T>(rev, im, re, out, N);  // none: the caller interleaves
}

#define FFT_DEFINE_VARIANTS(T)                                                                          \
    __attribute__((target("avx2,fma"))) void AllStagesAvx2(T* re, T* im, int n,                       \
                                                           const StageArgs<T>* st, int c,             \
                                                           IFftWorkHook* h)                           \
    {                                                                                                  \
        AllStages<T, true>(re, im, n, st, c, h);                                                             \
    }                                                                                                  \
    void AllStagesPlain(T* re, T* im, int n, const StageArgs<T>* st, int c, IFftWorkHook* h)          \
    {                                                                                                  \
        AllStages<T, false>(re, im, n, st, c, h);                                                             \
    }                                                                                                  \
    __attribute__((target("avx2,fma"))) void RealForwardAvx2(                                         \
        const CBitReversal& rev, const T* in, T* re, T* im, int N, const StageArgs<T>* st, int c,          \
        const T* wr, const T* wi, T* out, IFftWorkHook* h)                                             \
    {                                                                                                  \
        RealForward<T, true>(rev, in, re, im, N, st, c, wr, wi, out, h);                                     \
    }                                                                                                  \
    void RealForwardPlain(const CBitReversal& rev, const T* in, T* re, T* im, int N,                      \
                          const StageArgs<T>* st, int c, const T* wr, const T* wi, T* out,             \
                          IFftWorkHook* h)                                                             \
    {                                                                                                  \
        RealForward<T, false>(rev, in, re, im, N, st, c, wr, wi, out, h);                                     \
    }                                                                                                  \
    __attribute__((target("avx2,fma"))) void RealHalfAvx2(                                            \
        const CBitReversal& rev, const T* in, T* re, T* im, int N, const StageArgs<T>* st, int c,          \
        const T* wr, const T* wi, T* outRe, T* outIm, IFftWorkHook* h)                                 \
    {                                                                                                  \
        RealForwardHalf<T, true>(rev, in, re, im, N, st, c, wr, wi, outRe, outIm, h);                        \
    }                                                                                                  \
    void RealHalfPlain(const CBitReversal& rev, const T* in, T* re, T* im, int N,                         \
                       const StageArgs<T>* st, int c, const T* wr, const T* wi, T* outRe,              \
                       T* outIm, IFftWorkHook* h)                                                      \
    {                                                                                                  \
        RealForwardHalf<T, false>(rev, in, re, im, N, st, c, wr, wi, outRe, outIm, h);                        \
    }                                                                                                  \
    __attribute__((target("avx2,fma"))) void RealSpectrumAvx2(                                        \
        const CBitReversal& rev, const T* in, T* re, T* im, int N, const StageArgs<T>* st, int c,      \
        const T* wr, const T* wi, T* out, IFftWorkHook* h)                                             \
    {                                                                                                  \
        RealForwardSpectrum<T, true>(rev, in, re, im, N, st, c, wr, wi, out, h);                       \
    }                                                                                                  \
    void RealSpectrumPlain(const CBitReversal& rev, const T* in, T* re, T* im, int N,                  \
                           const StageArgs<T>* st, int c, const T* wr, const T* wi, T* out,            \
                           IFftWorkHook* h)                                                            \
    {                                                                                                  \
        RealForwardSpectrum<T, false>(rev, in, re, im, N, st, c, wr, wi, out, h);                      \
    }                                                                                                  \
    __attribute__((target("avx2,fma"))) void RealInverseAvx2(                                         \
        const uint32_t* rev, const T* inRe, const T* inIm, T* re, T* im, int N, const StageArgs<T>* st, \
        int c, const T* wr, const T* wi, T* out)                                                       \
    {                                                                                                  \
        RealInverseHalf<T, true>(rev, inRe, inIm, re, im, N, st, c, wr, wi, out);                            \
    }                                                                                                  \
    void RealInversePlain(const uint32_t* rev, const T* inRe, const T* inIm, T* re, T* im,            \
                          int N, const StageArgs<T>* st, int c, const T* wr, const T* wi,              \
                          T* out)                                                                      \
    {                                                                                                  \
        RealInverseHalf<T, false>(rev, inRe, inIm, re, im, N, st, c, wr, wi, out);                            \
    }

// Both precisions, each in a plain and an AVX2 copy, overloaded on the element type.
FFT_DEFINE_VARIANTS(float)
FFT_DEFINE_VARIANTS(double)

// Single precision also in a copy for processors with 512-bit vectors: the same loops, whose
// compiled-in vector loops then take 16 lanes instead of 8. The multiply-adds are fused
// exactly where the AVX2 copy fuses them (the compiler fuses the same expressions whatever the
// vector width; the written-out loops are the AVX2 ones), so both give the same bits.
#define FFT_WIDE __attribute__((target("avx512f,avx512vl,avx512dq,avx512bw,avx2,fma,prefer-vector-width=512")))
FFT_WIDE void AllStagesWide(float* re, float* im, int n, const StageArgs<float>* st, int c, IFftWorkHook* h)
{
    AllStages<float, true>(re, im, n, st, c, h);
}
FFT_WIDE void RealForwardWide(const CBitReversal& rev, const float* in, float* re, float* im, int N,
                              const StageArgs<float>* st, int c, const float* wr, const float* wi, float* out,
                              IFftWorkHook* h)
{
    RealForward<float, true>(rev, in, re, im, N, st, c, wr, wi, out, h);
}
FFT_WIDE void RealHalfWide(const CBitReversal& rev, const float* in, float* re, float* im, int N,
                           const StageArgs<float>* st, int c, const float* wr, const float* wi, float* outRe,
                           float* outIm, IFftWorkHook* h)
{
    RealForwardHalf<float, true>(rev, in, re, im, N, st, c, wr, wi, outRe, outIm, h);
}
FFT_WIDE void RealSpectrumWide(const CBitReversal& rev, const float* in, float* re, float* im, int N,
                               const StageArgs<float>* st, int c, const float* wr, const float* wi, float* out,
                               IFftWorkHook* h)
{
    RealForwardSpectrum<float, true>(rev, in, re, im, N, st, c, wr, wi, out, h);
}
FFT_WIDE void RealInverseWide(const uint32_t* rev, const float* inRe, const float* inIm, float* re, float* im, int N,
                              const StageArgs<float>* st, int c, const float* wr, const float* wi, float* out)
{
    RealInverseHalf<float, true>(rev, inRe, inIm, re, im, N, st, c, wr, wi, out);
}
// Double precision keeps its AVX2 copy: its stage loops are the written-out 256-bit ones.
void AllStagesWide(double* re, double* im, int n, const StageArgs<double>* st, int c, IFftWorkHook* h)
{
    AllStagesAvx2(re, im, n, st, c, h);
}
void RealForwardWide(const CBitReversal& rev, const double* in, double* re, double* im, int N,
                     const StageArgs<double>* st, int c, const double* wr, const double* wi, double* out,
                     IFftWorkHook* h)
{
    RealForwardAvx2(rev, in, re, im, N, st, c, wr, wi, out, h);
}
void RealHalfWide(const CBitReversal& rev, const double* in, double* re, double* im, int N,
                  const StageArgs<double>* st, int c, const double* wr, const double* wi, double* outRe,
                  double* outIm, IFftWorkHook* h)
{
    RealHalfAvx2(rev, in, re, im, N, st, c, wr, wi, outRe, outIm, h);
}
void RealSpectrumWide(const CBitReversal& rev, const double* in, double* re, double* im, int N,
                      const StageArgs<double>* st, int c, const double* wr, const double* wi, double* out,
                      IFftWorkHook* h)
{
    RealSpectrumAvx2(rev, in, re, im, N, st, c, wr, wi, out, h);
}
void RealInverseWide(const uint32_t* rev, const double* inRe, const double* inIm, double* re, double* im, int N,
                     const StageArgs<double>* st, int c, const double* wr, const double* wi, double* out)
{
    RealInverseAvx2(rev, inRe, inIm, re, im, N, st, c, wr, wi, out);
}

std::atomic<bool> g_wideAllowed{true};
bool HasWide()
{
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                            __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw");
    return has && g_wideAllowed.load(std::memory_order_relaxed) && HasAvx2();
}

template <class T>
void AllStagesDispatch(T* re, T* im, int n, const StageArgs<T>* st, int c, IFftWorkHook* h)
{
    if (HasWide()) return AllStagesWide(re, im, n, st, c, h);
    HasAvx2() ? AllStagesAvx2(re, im, n, st, c, h) : AllStagesPlain(re, im, n, st, c, h);
}

template <class T>
void RealForwardDispatch(const CBitReversal& rev, const T* in, T* re, T* im, int N, const StageArgs<T>* st,
                         int c, const T* wr, const T* wi, T* out, IFftWorkHook* h)
{
    if (HasWide()) return RealForwardWide(rev, in, re, im, N, st, c, wr, wi, out, h);
    HasAvx2() ? RealForwardAvx2(rev, in, re, im, N, st, c, wr, wi, out, h)
              : RealForwardPlain(rev, in, re, im, N, st, c, wr, wi, out, h);
}

template <class T>
void RealHalfDispatch(const CBitReversal& rev, const T* in, T* re, T* im, int N, const StageArgs<T>* st, int c,
                      const T* wr, const T* wi, T* outRe, T* outIm, IFftWorkHook* h)
{
    if (HasWide()) return RealHalfWide(rev, in, re, im, N, st, c, wr, wi, outRe, outIm, h);
    HasAvx2() ? RealHalfAvx2(rev, in, re, im, N, st, c, wr, wi, outRe, outIm, h)
              : RealHalfPlain(rev, in, re, im, N, st, c, wr, wi, outRe, outIm, h);
}

template <class T>
void RealSpectrumDispatch(const CBitReversal& rev, const T* in, T* re, T* im, int N, const StageArgs<T>* st,
                          int c, const T* wr, const T* wi, T* out, IFftWorkHook* h)
{
    if (HasWide()) return RealSpectrumWide(rev, in, re, im, N, st, c, wr, wi, out, h);
    HasAvx2() ? RealSpectrumAvx2(rev, in, re, im, N, st, c, wr, wi, out, h)
              : RealSpectrumPlain(rev, in, re, im, N, st, c, wr, wi, out, h);
}

template <class T>
void RealInverseDispatch(const uint32_t* rev, const T* inRe, const T* inIm, T* re, T* im, int N,
                         const StageArgs<T>* st, int c, const T* wr, const T* wi, T* out)
{
    if (HasWide()) return RealInverseWide(rev, inRe, inIm, re, im, N, st, c, wr, wi, out);
    HasAvx2() ? RealInverseAvx2(rev, inRe, inIm, re, im, N, st, c, wr, wi, out)
              : RealInversePlain(rev, inRe, inIm, re, im, N, st, c, wr, wi, out);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
bool UseAvx2() { return UseAvx2Loops(); }

void AllowAvx2(bool allowed) { AllowAvx2Loops(allowed); }

bool UseAvx512() { return HasWide(); }

void AllowAvx512(bool allowed) { g_wideAllowed.store(allowed, std::memory_order_relaxed); }

namespace {
// Where twiddle j of table k of a stage lies: double precision in blocks of four, single
// precision one table after the other.
template <class T>
size_t TwiddleIndex(int k, int j, int q, int tables)
{
    if constexpr (sizeof(T) == sizeof(double)) return DoubleTwiddleIndex(k, j, q, tables);
    return static_cast<size_t>(k) * q + j;
}
}  // namespace

template <class T>
std::shared_ptr<const CComplexTables<T>> BuildComplexTables(int n, IFftWorkHook* hook)
{
    auto t = std::make_shared<CComplexTables<T>>();
    t->n = n;
    while ((1 << t->log2) < n) ++t->log2;
    long pending = 0;
    auto made = [&](long entries) {
        t->entries += entries;
        if (!hook) return;
        pending += entries;
        if (pending >= 500) {
            hook->Work(pending);
            pending = 0;
        }
    };
    int len = n;
    if (t->log2 % 2 == 1) {
        t->stages.push_back({2, len, t->twiddles.size()});
        const int h = len / 2;
        const size_t at = t->twiddles.size();
        t->twiddles.resize(at + 2 * h);
        for (int j = 0; j < h; ++j) {
            long double c, s;
            Twiddle(j, len, c, s);
            t->twiddles[at + TwiddleIndex<T>(0, j, h, 2)] = static_cast<T>(c);
            t->twiddles[at + TwiddleIndex<T>(1, j, h, 2)] = static_cast<T>(s);
            made(1);
        }
        len /= 2;
    }
    for (; len >= 4; len /= 4) {
        t->stages.push_back({4, len, t->twiddles.size()});
        if (len == 4) break;
        const int q = len / 4;
        const size_t at = t->twiddles.size();
        t->twiddles.resize(at + 6 * q);
        for (int j = 0; j < q; ++j) {
            for (int r = 1; r <= 3; ++r) {
                long double c, s;
                Twiddle(static_cast<long>(r) * j, len, c, s);
                t->twiddles[at + TwiddleIndex<T>(2 * r - 2, j, q, 6)] = static_cast<T>(c);
                t->twiddles[at + TwiddleIndex<T>(2 * r - 1, j, q, 6)] = static_cast<T>(s);
            }
            made(1);
        }
    }
    auto reverse = [](uint32_t v, int bits) {
        uint32_t r = 0;
        for (int b = 0; b < bits; ++b)
            if (v & (1u << b)) r |= 1u << (bits - 1 - b);
        return r;
    };
    const int log2 = t->log2;
    t->lowBits = log2 / 2;
    const int highBits = log2 - t->lowBits;
    t->revLow.resize(static_cast<size_t>(1) << t->lowBits);
    t->revHigh.resize(static_cast<size_t>(1) << highBits);
    for (size_t v = 0; v < t->revLow.size(); ++v) t->revLow[v] = reverse(static_cast<uint32_t>(v), t->lowBits);
    for (size_t v = 0; v < t->revHigh.size(); ++v) t->revHigh[v] = reverse(static_cast<uint32_t>(v), highBits);
    t->rev.resize(n);
    for (int k = 0; k < n; ++k) {
        uint32_t r = 0;
        for (int b = 0; b < log2; ++b)
            if (k & (1 << b)) r |= 1u << (log2 - 1 - b);
        t->rev[k] = r;
    }
    if (hook && pending) hook->Work(pending);
    return t;
}

template <class T>
std::shared_ptr<const CRealTwiddles<T>> BuildRealTwiddles(int length)
{
    auto w = std::make_shared<CRealTwiddles<T>>();
    const int quarter = length / 4;
    w->wr.resize(quarter + 1);
    w->wi.resize(quarter + 1);
    for (int k = 0; k <= quarter; ++k) {
        long double c, s;
        Twiddle(k, length, c, s);
        w->wr[k] = static_cast<T>(c);
        w->wi[k] = static_cast<T>(s);
    }
    return w;
}

template <class T>
size_t CComplexTables<T>::Bytes() const
{
    return sizeof(*this) + stages.capacity() * sizeof(CFftStage) + twiddles.capacity() * sizeof(T) +
           (rev.capacity() + revLow.capacity() + revHigh.capacity()) * sizeof(uint32_t);
}

template <class T>
size_t CRealTwiddles<T>::Bytes() const
{
    return sizeof(*this) + (wr.capacity() + wi.capacity()) * sizeof(T);
}

namespace {
// Cache kinds: table type and precision.
template <class T> constexpr int kComplexKind = sizeof(T) == sizeof(float) ? 0 : 1;
template <class T> constexpr int kRealKind = sizeof(T) == sizeof(float) ? 2 : 3;
}  // namespace

template <class T>
std::shared_ptr<const CComplexTables<T>> SharedComplexTables(int n, IFftWorkHook* hook)
{
    if (auto found = twiddle_cache::Find(kComplexKind<T>, n)) {
        auto tables = std::static_pointer_cast<const CComplexTables<T>>(found);
        // The hook hears of the entries as it would from a build, in the same portions.
        if (hook) {
            long left = tables->entries;
            for (; left >= 500; left -= 500) hook->Work(500);
            if (left) hook->Work(left);
        }
        return tables;
    }
    auto built = BuildComplexTables<T>(n, hook);
    return std::static_pointer_cast<const CComplexTables<T>>(
        twiddle_cache::Insert(kComplexKind<T>, n, built, built->Bytes()));
}

template <class T>
std::shared_ptr<const CRealTwiddles<T>> SharedRealTwiddles(int length)
{
    if (auto found = twiddle_cache::Find(kRealKind<T>, length))
        return std::static_pointer_cast<const CRealTwiddles<T>>(found);
    auto built = BuildRealTwiddles<T>(length);
    return std::static_pointer_cast<const CRealTwiddles<T>>(
        twiddle_cache::Insert(kRealKind<T>, length, built, built->Bytes()));
}

template <class T>
CComplexPlan<T>::CComplexPlan(int n, IFftWorkHook* hook) : m_n(n), m_t(SharedComplexTables<T>(n, hook))
{
}

template <class T>
int CComplexPlan<T>::StageArguments(void* out) const
{
    auto* args = static_cast<StageArgs<T>*>(out);
    const int count = static_cast<int>(m_t->stages.size());
    for (int s = 0; s < count; ++s)
        args[s] = {m_t->stages[s].radix, m_t->stages[s].length, m_t->twiddles.data() + m_t->stages[s].table};
    return count;
}

template <class T>
void CComplexPlan<T>::ForwardBitReversed(T* re, T* im, IFftWorkHook* hook) const
{
    StageArgs<T> args[40];
    const int count = static_cast<int>(m_t->stages.size());
    for (int s = 0; s < count; ++s)
        args[s] = {m_t->stages[s].radix, m_t->stages[s].length, m_t->twiddles.data() + m_t->stages[s].table};
    AllStagesDispatch(re, im, m_n, args, count, hook);
}

template <class T>
void CComplexPlan<T>::Unscramble(const T* inRe, const T* inIm, T* outRe, T* outIm) const
{
    Gather<T>(m_t->rev.data(), inRe, inIm, outRe, outIm, m_n);
}

template <class T>
void CComplexPlan<T>::Forward(T* re, T* im, T* scratchRe, T* scratchIm, IFftWorkHook* hook) const
{
    ForwardBitReversed(re, im, hook);
    Gather<T>(m_t->rev.data(), re, im, scratchRe, scratchIm, m_n);
    for (int k = 0; k < m_n; ++k) {
        re[k] = scratchRe[k];
        im[k] = scratchIm[k];
    }
}

// ---------------------------------------------------------------------------------------------
template <class T>
CRealPlan<T>::CRealPlan(int length) : m_length(length), m_half(length / 2)
{
    m_complex = std::make_unique<CComplexPlan<T>>(m_half);
    m_w = SharedRealTwiddles<T>(length);
    m_re.resize(m_half);
    const int nH = 1 << m_complex->HighBits();
    m_rowPairs.resize(static_cast<size_t>(1) << m_complex->LowBits());
    for (size_t lo = 0; lo < m_rowPairs.size(); ++lo) m_rowPairs[lo] = m_complex->ReverseLow()[lo] * static_cast<uint32_t>(nH);
    m_im.resize(m_half);
}

// With AVX2 and rows of at least 16 pairs: gathers and the first two stages in one pass; the
// stages left are returned through count (false when the path does not apply).
template <class T>
bool CRealPlan<T>::GatherWithLeaf(const T* in, const void* stageArgs, int& count) const
{
    const auto* args = static_cast<const StageArgs<T>*>(stageArgs);
    if (!HasAvx2() || m_complex->LowBits() < 4 || !EndsWithLeaf(args, count)) return false;
    if constexpr (sizeof(T) == sizeof(float)) {
        const CBitReversal br{m_complex->ReverseLow(), m_complex->ReverseHigh(), m_complex->LowBits(),
                              m_complex->HighBits()};
        if (HasWide())
            GatherLeafWide(br, m_rowPairs.data(), in, m_re.data(), m_im.data(), args[count - 2].table);
        else
            GatherLeafAvx2(br, m_rowPairs.data(), in, m_re.data(), m_im.data(), args[count - 2].table);
    } else {
        avx2_double::GatherLeaf(m_complex->ReverseHigh(), m_complex->LowBits(), m_complex->HighBits(),
                                m_rowPairs.data(), in, m_re.data(), m_im.data(), args[count - 2].table);
    }
    count -= 2;
    return true;
}

template <class T>
void CRealPlan<T>::ForwardPacked(const T* in, T* out, IFftWorkHook* hook) const
{
    StageArgs<T> args[40];
    int count = m_complex->StageArguments(args);
    const CBitReversal br{m_complex->ReverseLow(), m_complex->ReverseHigh(), m_complex->LowBits(),
                          m_complex->HighBits()};
    if (GatherWithLeaf(in, args, count)) {
        in = nullptr;
        if (hook) hook->Work(m_half / 2);  // the two stages done with the gather
    }
    RealForwardDispatch<T>(br, in, m_re.data(), m_im.data(), m_half, args, count, m_w->wr.data(), m_w->wi.data(), out,
                           hook);
}

template <class T>
void CRealPlan<T>::ForwardHalf(const T* in, T* outRe, T* outIm, IFftWorkHook* hook) const
{
    StageArgs<T> args[40];
    int count = m_complex->StageArguments(args);
    const CBitReversal br{m_complex->ReverseLow(), m_complex->ReverseHigh(), m_complex->LowBits(),
                          m_complex->HighBits()};
    if (GatherWithLeaf(in, args, count)) {
        in = nullptr;
        if (hook) hook->Work(m_half / 2);
    }
    RealHalfDispatch<T>(br, in, m_re.data(), m_im.data(), m_half, args, count, m_w->wr.data(), m_w->wi.data(), outRe,
                        outIm, hook);
}

template <class T>
void CRealPlan<T>::ForwardSpectrum(const T* in, std::complex<T>* out, IFftWorkHook* hook) const
{
    StageArgs<T> args[40];
    int count = m_complex->StageArguments(args);
    const CBitReversal br{m_complex->ReverseLow(), m_complex->ReverseHigh(), m_complex->LowBits(),
                          m_complex->HighBits()};
    if (GatherWithLeaf(in, args, count)) {
        in = nullptr;
        if (hook) hook->Work(m_half / 2);
    }
    RealSpectrumDispatch<T>(br, in, m_re.data(), m_im.data(), m_half, args, count, m_w->wr.data(), m_w->wi.data(),
                            reinterpret_cast<T*>(out), hook);
}

template <class T>
void CRealPlan<T>::InverseHalf(const T* inRe, const T* inIm, T* out) const
{
    StageArgs<T> args[40];
    const int count = m_complex->StageArguments(args);
    // Single precision with AVX2 and at least 8 x 8 points: the halves go into the even and odd
    // samples tile by tile instead of point by point.
    const bool tiles = sizeof(T) == sizeof(float) && HasAvx2() && m_complex->LowBits() >= 3 &&
                       m_complex->HighBits() >= 3;
    RealInverseDispatch<T>(tiles ? nullptr : m_complex->BitReverse(), inRe, inIm, m_re.data(), m_im.data(), m_half,
                           args, count, m_w->wr.data(), m_w->wi.data(), out);
    if constexpr (sizeof(T) == sizeof(float)) {
        if (tiles) {
            const CBitReversal br{m_complex->ReverseLow(), m_complex->ReverseHigh(), m_complex->LowBits(),
                                  m_complex->HighBits()};
            ScatterPairsAvx2(br, m_rowPairs.data(), m_im.data(), m_re.data(), out);
        }
    }
}

template struct CComplexTables<float>;
template struct CComplexTables<double>;
template struct CRealTwiddles<float>;
template struct CRealTwiddles<double>;
template std::shared_ptr<const CComplexTables<float>> BuildComplexTables<float>(int, IFftWorkHook*);
template std::shared_ptr<const CComplexTables<double>> BuildComplexTables<double>(int, IFftWorkHook*);
template std::shared_ptr<const CRealTwiddles<float>> BuildRealTwiddles<float>(int);
template std::shared_ptr<const CRealTwiddles<double>> BuildRealTwiddles<double>(int);
template std::shared_ptr<const CComplexTables<float>> SharedComplexTables<float>(int, IFftWorkHook*);
template std::shared_ptr<const CComplexTables<double>> SharedComplexTables<double>(int, IFftWorkHook*);
template std::shared_ptr<const CRealTwiddles<float>> SharedRealTwiddles<float>(int);
template std::shared_ptr<const CRealTwiddles<double>> SharedRealTwiddles<double>(int);
template class CComplexPlan<float>;
template class CComplexPlan<double>;
template class CRealPlan<float>;
template class CRealPlan<double>;

}  // namespace fft_detail
