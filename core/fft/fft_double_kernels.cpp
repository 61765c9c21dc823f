/*
 * Runs radix-4 and radix-2 butterflies four at a time on separate arrays of real and imaginary
 * parts, written in place and owned by the caller. On the decimation-in-time path GatherLeaf
 * copies interleaved real input into bit-reversed rows and sends each row through Leaf16.
 * DitRadix4Stage and DitRadix2Stage then join ever larger blocks into a spectrum in natural order,
 * which PostSpectrum unfolds into all the bins of the real signal. The decimation-in-frequency
 * routines go the other way, from large blocks down to DifLeaf16, and leave their result in
 * bit-reversed order. Nothing is kept between calls, so the caller must run the stages in the
 * right order of block lengths.
 */
#include "core/fft/fft_double_kernels.h"

#include <cmath>
#include <immintrin.h>

namespace fft_detail {
namespace avx2_double {
namespace {

// Compiles a single function for AVX2 and FMA whatever flags the rest of the file is built with.
// The processor is not checked here: on one without these instructions a call ends in an
// illegal-instruction fault, so the choice has to be made before calling.
#define FFT_AVX2 __attribute__((target("avx2,fma")))
// The helpers carry the same target as their callers, since the compiler refuses to inline an
// always_inline function into one that lacks its instruction sets.
#define FFT_INLINE_AVX2 inline __attribute__((always_inline, target("avx2,fma")))

// x w for x = (xr, xi), w = (wr, wi): the real part xr wr - xi wi with xr wr exact, the
// imaginary part xr wi + xi wr with xr wi exact.
FFT_INLINE_AVX2 void Turn(__m256d xr, __m256d xi, __m256d wr, __m256d wi, __m256d& outR, __m256d& outI)
{
    // The inner product is rounded first and the fused step rounds once more, so swapping the two
    // products changes the last bits of the result. The outputs are written one after the other,
    // so outR must not be the same variable as xr or xi.
    outR = _mm256_fmsub_pd(xr, wr, _mm256_mul_pd(xi, wi));
    outI = _mm256_fmadd_pd(xr, wi, _mm256_mul_pd(xi, wr));
}

// The same product with the other product of each part exact: xr wr - xi wi with xi wi exact,
// xr wi + xi wr with xi wr exact (the form the leaf loops have always had).
FFT_INLINE_AVX2 void TurnLeaf(__m256d xr, __m256d xi, __m256d wr, __m256d wi, __m256d& outR, __m256d& outI)
{
    outR = _mm256_fnmadd_pd(xi, wi, _mm256_mul_pd(xr, wr));
    outI = _mm256_fmadd_pd(xi, wr, _mm256_mul_pd(xr, wi));
}

// Bins k, N - k, N + k and L - k from Z_k and Z_(N-k): each product exact where the compiler
// fuses the plain loop's expressions (every product but the second of pr and pi, and the
// halved sums, which feed products).
FFT_INLINE_AVX2 void PostBins(__m256d a, __m256d b, __m256d c, __m256d d, __m256d wr, __m256d wi, __m256d& re1,
                              __m256d& im1, __m256d& re2, __m256d& im2)
{
    const __m256d half = _mm256_set1_pd(0.5);
    // With a + ib = Z_k and c + id = Z_(N-k), the even samples' bin is ((a + c) / 2, (b - d) / 2)
    // and the odd samples' bin is (orr, oi). For a, b, c, d = 3, 1, 1, 5 these are (2, -2) and (3,
    // -1).
    const __m256d sumAc = _mm256_add_pd(a, c), differenceBd = _mm256_sub_pd(b, d);
    const __m256d orr = _mm256_mul_pd(half, _mm256_add_pd(b, d));
    const __m256d oi = _mm256_mul_pd(half, _mm256_sub_pd(c, a));
    const __m256d pr = _mm256_fmsub_pd(wr, orr, _mm256_mul_pd(wi, oi));
    const __m256d pi = _mm256_fmadd_pd(wr, oi, _mm256_mul_pd(wi, orr));
    // Bin k is the even part plus the turned odd part (pr, pi).
    re1 = _mm256_fmadd_pd(half, sumAc, pr);
    im1 = _mm256_fmadd_pd(half, differenceBd, pi);
    // Bin N + k is the even part minus the turned odd part. Bin N - k is its conjugate, which is
    // why im2 is pi minus the halved difference and not the reverse.
    re2 = _mm256_fmsub_pd(half, sumAc, pr);
    im2 = _mm256_fnmadd_pd(half, differenceBd, pi);
}

// A 4 x 4 transpose: lane k of vector j becomes lane j of vector k.
FFT_INLINE_AVX2 void Transpose(__m256d& a, __m256d& b, __m256d& c, __m256d& d)
{
    // The unpacks pair lanes within each 128-bit half: t0 = a0 b0 a2 b2 and t1 = a1 b1 a3 b3.
    // Selector 0x20 then joins the low halves, giving a0 b0 c0 d0, and 0x31 the high ones, giving
    // a2 b2 c2 d2.
    const __m256d t0 = _mm256_unpacklo_pd(a, b), t1 = _mm256_unpackhi_pd(a, b);
    const __m256d t2 = _mm256_unpacklo_pd(c, d), t3 = _mm256_unpackhi_pd(c, d);
    a = _mm256_permute2f128_pd(t0, t2, 0x20);
    b = _mm256_permute2f128_pd(t1, t3, 0x20);
    c = _mm256_permute2f128_pd(t0, t2, 0x31);
    d = _mm256_permute2f128_pd(t1, t3, 0x31);
}

// Selector 0x1B picks lanes 3, 2, 1, 0. The mirrored bins need it, because their index falls while
// k rises.
FFT_INLINE_AVX2 __m256d Reversed(__m256d x) { return _mm256_permute4x64_pd(x, 0x1B); }

// Four bins in ascending order as interleaved pairs at out.
FFT_INLINE_AVX2 void StorePairs(double* out, __m256d re, __m256d im)
{
    // lo holds re0 im0 re2 im2 and hi holds re1 im1 re3 im3, so joining their low halves gives
    // pairs 0 and 1 and their high halves pairs 2 and 3.
    const __m256d lo = _mm256_unpacklo_pd(re, im), hi = _mm256_unpackhi_pd(re, im);
    _mm256_storeu_pd(out, _mm256_permute2f128_pd(lo, hi, 0x20));
    _mm256_storeu_pd(out + 4, _mm256_permute2f128_pd(lo, hi, 0x31));
}

}  // namespace

// Each k yields four bins at once: k and N - k, and their conjugates L - k and N + k. out takes 2L
// doubles and must not overlap zr or zi, since bins are written while later entries of Z are still
// to be read.
FFT_AVX2 void PostSpectrum(const double* zr, const double* zi, const double* wr, const double* wi, int N, double* out)
{
    const size_t L = 2 * static_cast<size_t>(N);
    // Bins 0 and N both come from Z_0 alone, as the sum and the difference of the even and odd
    // samples' totals; for real input they have no imaginary part.
    out[0] = zr[0] + zi[0];
    out[1] = 0.0;
    out[2 * static_cast<size_t>(N)] = zr[0] - zi[0];
    out[2 * static_cast<size_t>(N) + 1] = 0.0;
    const int q = N / 2;
    // Exclusive or with -0.0 flips just the sign bit, which gives the conjugates the same result
    // as the scalar minus below, zeros included.
    const __m256d negative = _mm256_set1_pd(-0.0);
    int k = 1;
    // The bound keeps k + 3 below q, so the four ascending entries never meet the four descending
    // ones. With N = 16, q is 8: one pass takes k = 1 .. 4 and reads the mirror at 12 .. 15, the
    // scalar loop takes 5 .. 7, and bin 8 is left for the end.
    for (; k + 4 <= q; k += 4) {
        __m256d re1, im1, re2, im2;
        // c and d hold Z at N - k, N - k - 1, N - k - 2, N - k - 3.
        PostBins(_mm256_loadu_pd(zr + k), _mm256_loadu_pd(zi + k), Reversed(_mm256_loadu_pd(zr + N - k - 3)),
                 Reversed(_mm256_loadu_pd(zi + N - k - 3)), _mm256_loadu_pd(wr + k), _mm256_loadu_pd(wi + k), re1,
                 im1, re2, im2);
        // The four stores cover bins k .. k + 3, L - k - 3 .. L - k, N - k - 3 .. N - k and N + k
        // .. N + k + 3. For N = 16 and k = 1 these are 1 .. 4, 28 .. 31, 12 .. 15 and 17 .. 20.
        StorePairs(out + 2 * static_cast<size_t>(k), re1, im1);
        StorePairs(out + 2 * (L - k - 3), Reversed(re1), Reversed(_mm256_xor_pd(im1, negative)));
        StorePairs(out + 2 * (static_cast<size_t>(N) - k - 3), Reversed(re2), Reversed(im2));
        StorePairs(out + 2 * (static_cast<size_t>(N) + k), re2, _mm256_xor_pd(im2, negative));
    }
    for (; k < q; ++k) {
        const double a = zr[k], b = zi[k], c = zr[N - k], d = zi[N - k];
        const double orr = 0.5 * (b + d), oi = 0.5 * (c - a);
        // The explicit fused calls round exactly where PostBins does, so a bin has the same bits
        // whether it falls in the vector loop or in this remainder.
        const double pr = std::fma(wr[k], orr, -(wi[k] * oi));
        const double pi = std::fma(wr[k], oi, wi[k] * orr);
        const double re1 = std::fma(0.5, a + c, pr), im1 = std::fma(0.5, b - d, pi);
        const double re2 = std::fma(0.5, a + c, -pr), im2 = std::fma(-0.5, b - d, pi);
        out[2 * k] = re1;
        out[2 * k + 1] = im1;
        out[2 * (L - k)] = re1;
        out[2 * (L - k) + 1] = -im1;
        out[2 * (static_cast<size_t>(N) - k)] = re2;
        out[2 * (static_cast<size_t>(N) - k) + 1] = im2;
        out[2 * (static_cast<size_t>(N) + k)] = re2;
        out[2 * (static_cast<size_t>(N) + k) + 1] = -im2;
    }
    // At k = N/2 the entry is its own mirror and the twiddle is -i, so the formula shrinks to the
    // conjugate of Z_q, with Z_q itself at L - q. For N = 1 there is no such bin, and the two
    // written first are the whole spectrum.
    if (q >= 1) {
        out[2 * q] = zr[q];
        out[2 * q + 1] = -zi[q];
        out[2 * (L - q)] = zr[q];
        out[2 * (L - q) + 1] = zi[q];
    }
}

// Twiddles are applied before the butterfly, and each block of len points ends as one transform in
// natural order. Every step takes four butterflies, so a quarter must hold a multiple of four
// points.
FFT_AVX2 void DitRadix4Stage(double* re, double* im, int n, int len, const double* tw)
{
    const int q = len / 4;
    for (int b = 0; b < n; b += len) {
        double* r = re + b;
        double* i = im + b;
        for (int j = 0; j < q; j += 4) {
            // Four butterflies use 24 doubles: w1 real and imaginary at 0 and 4, w2 at 8 and 12,
            // w3 at 16 and 20. Butterfly 5 starts from w = tw + 24 and finds its w2 real part at w
            // + 8 in lane 1, index 33, as DoubleTwiddleIndex(2, 5, q, 6) gives.
            const double* w = tw + 6 * static_cast<size_t>(j);
            const __m256d b0r = _mm256_loadu_pd(r + j), b0i = _mm256_loadu_pd(i + j);
            __m256d b2r, b2i, b1r, b1i, b3r, b3i;
            // The quarters hold the transforms of the samples 4m, 4m + 2, 4m + 1, 4m + 3.
            Turn(_mm256_loadu_pd(r + q + j), _mm256_loadu_pd(i + q + j), _mm256_loadu_pd(w + 8),
                 _mm256_loadu_pd(w + 12), b2r, b2i);
            Turn(_mm256_loadu_pd(r + 2 * q + j), _mm256_loadu_pd(i + 2 * q + j), _mm256_loadu_pd(w),
                 _mm256_loadu_pd(w + 4), b1r, b1i);
            Turn(_mm256_loadu_pd(r + 3 * q + j), _mm256_loadu_pd(i + 3 * q + j), _mm256_loadu_pd(w + 16),
                 _mm256_loadu_pd(w + 20), b3r, b3i);
            const __m256d t0r = _mm256_add_pd(b0r, b2r), t0i = _mm256_add_pd(b0i, b2i);
            const __m256d t1r = _mm256_sub_pd(b0r, b2r), t1i = _mm256_sub_pd(b0i, b2i);
            const __m256d t2r = _mm256_add_pd(b1r, b3r), t2i = _mm256_add_pd(b1i, b3i);
            const __m256d t3r = _mm256_sub_pd(b1i, b3i), t3i = _mm256_sub_pd(b3r, b1r);  // (b1 - b3) (-i)
            // The quarters receive bins j, j + q, j + 2q and j + 3q in that order. Everything was
            // loaded before the first store, which is what allows the work in place.
            _mm256_storeu_pd(r + j, _mm256_add_pd(t0r, t2r));
            _mm256_storeu_pd(i + j, _mm256_add_pd(t0i, t2i));
            _mm256_storeu_pd(r + q + j, _mm256_add_pd(t1r, t3r));
            _mm256_storeu_pd(i + q + j, _mm256_add_pd(t1i, t3i));
            _mm256_storeu_pd(r + 2 * q + j, _mm256_sub_pd(t0r, t2r));
            _mm256_storeu_pd(i + 2 * q + j, _mm256_sub_pd(t0i, t2i));
            _mm256_storeu_pd(r + 3 * q + j, _mm256_sub_pd(t1r, t3r));
            _mm256_storeu_pd(i + 3 * q + j, _mm256_sub_pd(t1i, t3i));
        }
    }
}

// Joins two half-length transforms, of the even samples in the first half and the odd ones in the
// second, into a + wb and a - wb. It doubles the block length where a radix-4 stage multiplies it
// by four.
FFT_AVX2 void DitRadix2Stage(double* re, double* im, int n, int len, const double* tw)
{
    const int h = len / 2;
    for (int b = 0; b < n; b += len) {
        double* r = re + b;
        double* i = im + b;
        for (int j = 0; j < h; j += 4) {
            // One group of four butterflies takes eight doubles, four real parts and then four
            // imaginary ones, hence the step of 2j.
            const double* w = tw + 2 * static_cast<size_t>(j);
            const __m256d ar = _mm256_loadu_pd(r + j), ai = _mm256_loadu_pd(i + j);
            __m256d br, bi;
            Turn(_mm256_loadu_pd(r + h + j), _mm256_loadu_pd(i + h + j), _mm256_loadu_pd(w), _mm256_loadu_pd(w + 4),
                 br, bi);
            _mm256_storeu_pd(r + j, _mm256_add_pd(ar, br));
            _mm256_storeu_pd(i + j, _mm256_add_pd(ai, bi));
            _mm256_storeu_pd(r + h + j, _mm256_sub_pd(ar, br));
            _mm256_storeu_pd(i + h + j, _mm256_sub_pd(ai, bi));
        }
    }
}

// Blocks of 16 are transposed so that the lanes hold the four sub-blocks, the length-4
// butterflies run across vectors, a second transpose brings each sub-block into one vector, and
// the length-16 butterflies run with the twiddles of the stage.
FFT_AVX2 void Leaf16(double* __restrict re, double* __restrict im, int n, const double* __restrict tw)
{
    // One set of 24 twiddles serves every block, because a block of 16 has just four butterflies.
    // n has to be a multiple of 16, or the last pass runs beyond the arrays.
    const __m256d w1r = _mm256_loadu_pd(tw), w1i = _mm256_loadu_pd(tw + 4);
    const __m256d w2r = _mm256_loadu_pd(tw + 8), w2i = _mm256_loadu_pd(tw + 12);
    const __m256d w3r = _mm256_loadu_pd(tw + 16), w3i = _mm256_loadu_pd(tw + 20);
    for (int b = 0; b < n; b += 16) {
        __m256d r0 = _mm256_loadu_pd(re + b), r1 = _mm256_loadu_pd(re + b + 4);
        __m256d r2 = _mm256_loadu_pd(re + b + 8), r3 = _mm256_loadu_pd(re + b + 12);
        __m256d i0 = _mm256_loadu_pd(im + b), i1 = _mm256_loadu_pd(im + b + 4);
        __m256d i2 = _mm256_loadu_pd(im + b + 8), i3 = _mm256_loadu_pd(im + b + 12);
        Transpose(r0, r1, r2, r3);
        Transpose(i0, i1, i2, i3);
        {
            // The four points of a sub-block stand in the order of samples 0, 2, 1, 3, so r0 pairs
            // with r1 and r2 with r3. Twiddles are all 1 at this length, so no products are
            // needed.
            const __m256d t0r = _mm256_add_pd(r0, r1), t0i = _mm256_add_pd(i0, i1);
            const __m256d t1r = _mm256_sub_pd(r0, r1), t1i = _mm256_sub_pd(i0, i1);
            const __m256d t2r = _mm256_add_pd(r2, r3), t2i = _mm256_add_pd(i2, i3);
            const __m256d t3r = _mm256_sub_pd(i2, i3), t3i = _mm256_sub_pd(r3, r2);
            r0 = _mm256_add_pd(t0r, t2r);
            i0 = _mm256_add_pd(t0i, t2i);
            r1 = _mm256_add_pd(t1r, t3r);
            i1 = _mm256_add_pd(t1i, t3i);
            r2 = _mm256_sub_pd(t0r, t2r);
            i2 = _mm256_sub_pd(t0i, t2i);
            r3 = _mm256_sub_pd(t1r, t3r);
            i3 = _mm256_sub_pd(t1i, t3i);
        }
        Transpose(r0, r1, r2, r3);
        Transpose(i0, i1, i2, i3);
        __m256d b2r, b2i, b1r, b1i, b3r, b3i;
        // Sub-block 1 takes w2 and sub-block 2 takes w1, because bit reversal puts the samples 4m
        // + 2 ahead of 4m + 1. TurnLeaf cannot be replaced by Turn without changing the last bits.
        TurnLeaf(r1, i1, w2r, w2i, b2r, b2i);
        TurnLeaf(r2, i2, w1r, w1i, b1r, b1i);
        TurnLeaf(r3, i3, w3r, w3i, b3r, b3i);
        const __m256d t0r = _mm256_add_pd(r0, b2r), t0i = _mm256_add_pd(i0, b2i);
        const __m256d t1r = _mm256_sub_pd(r0, b2r), t1i = _mm256_sub_pd(i0, b2i);
        const __m256d t2r = _mm256_add_pd(b1r, b3r), t2i = _mm256_add_pd(b1i, b3i);
        const __m256d t3r = _mm256_sub_pd(b1i, b3i), t3i = _mm256_sub_pd(b3r, b1r);
        _mm256_storeu_pd(re + b, _mm256_add_pd(t0r, t2r));
        _mm256_storeu_pd(im + b, _mm256_add_pd(t0i, t2i));
        _mm256_storeu_pd(re + b + 4, _mm256_add_pd(t1r, t3r));
        _mm256_storeu_pd(im + b + 4, _mm256_add_pd(t1i, t3i));
        _mm256_storeu_pd(re + b + 8, _mm256_sub_pd(t0r, t2r));
        _mm256_storeu_pd(im + b + 8, _mm256_sub_pd(t0i, t2i));
        _mm256_storeu_pd(re + b + 12, _mm256_sub_pd(t1r, t3r));
        _mm256_storeu_pd(im + b + 12, _mm256_sub_pd(t1i, t3i));
    }
}

// Only points j0 .. j1 - 1 of each quarter are touched, so a block may be worked in separate
// ranges, in any order. With q = 16, butterfly 5 combines points 5, 21, 37 and 53.
FFT_AVX2 void DifRadix4Span(double* re, double* im, int q, const double* tw, int j0, int j1)
{
    double* r0 = re;
    double* r1 = re + q;
    double* r2 = re + 2 * static_cast<size_t>(q);
    double* r3 = re + 3 * static_cast<size_t>(q);
    double* i0 = im;
    double* i1 = im + q;
    double* i2 = im + 2 * static_cast<size_t>(q);
    double* i3 = im + 3 * static_cast<size_t>(q);
    for (int j = j0; j < j1; j += 4) {
        const double* w = tw + 6 * static_cast<size_t>(j);
        const __m256d ar0 = _mm256_loadu_pd(r0 + j), ai0 = _mm256_loadu_pd(i0 + j);
        const __m256d ar1 = _mm256_loadu_pd(r1 + j), ai1 = _mm256_loadu_pd(i1 + j);
        const __m256d ar2 = _mm256_loadu_pd(r2 + j), ai2 = _mm256_loadu_pd(i2 + j);
        const __m256d ar3 = _mm256_loadu_pd(r3 + j), ai3 = _mm256_loadu_pd(i3 + j);
        const __m256d t0r = _mm256_add_pd(ar0, ar2), t0i = _mm256_add_pd(ai0, ai2);
        const __m256d t1r = _mm256_sub_pd(ar0, ar2), t1i = _mm256_sub_pd(ai0, ai2);
        const __m256d t2r = _mm256_add_pd(ar1, ar3), t2i = _mm256_add_pd(ai1, ai3);
        const __m256d t3r = _mm256_sub_pd(ai1, ai3), t3i = _mm256_sub_pd(ar3, ar1);  // (a1 - a3) (-i)
        // The sum of all four points is bin 0 and needs no twiddle; the other three outputs are
        // turned after the butterfly, the reverse of the decimation-in-time order.
        _mm256_storeu_pd(r0 + j, _mm256_add_pd(t0r, t2r));
        _mm256_storeu_pd(i0 + j, _mm256_add_pd(t0i, t2i));
        __m256d outR, outI;
        // Bin 2 of the block goes to the second quarter, bin 1 to the third, bin 3 to the last.
        Turn(_mm256_sub_pd(t0r, t2r), _mm256_sub_pd(t0i, t2i), _mm256_loadu_pd(w + 8), _mm256_loadu_pd(w + 12),
             outR, outI);
        _mm256_storeu_pd(r1 + j, outR);
        _mm256_storeu_pd(i1 + j, outI);
        Turn(_mm256_add_pd(t1r, t3r), _mm256_add_pd(t1i, t3i), _mm256_loadu_pd(w), _mm256_loadu_pd(w + 4), outR,
             outI);
        _mm256_storeu_pd(r2 + j, outR);
        _mm256_storeu_pd(i2 + j, outI);
        Turn(_mm256_sub_pd(t1r, t3r), _mm256_sub_pd(t1i, t3i), _mm256_loadu_pd(w + 16), _mm256_loadu_pd(w + 20),
             outR, outI);
        _mm256_storeu_pd(r3 + j, outR);
        _mm256_storeu_pd(i3 + j, outI);
    }
}

// Takes blocks of 16 through the last two stages without storing in between. Input is in natural
// order within a block and output is bit-reversed.
FFT_AVX2 void DifLeaf16(double* __restrict re, double* __restrict im, int n, const double* __restrict tw)
{
    const __m256d w1r = _mm256_loadu_pd(tw), w1i = _mm256_loadu_pd(tw + 4);
    const __m256d w2r = _mm256_loadu_pd(tw + 8), w2i = _mm256_loadu_pd(tw + 12);
    const __m256d w3r = _mm256_loadu_pd(tw + 16), w3i = _mm256_loadu_pd(tw + 20);
    for (int b = 0; b < n; b += 16) {
        // The stage of 16: the quarters as vectors, as DifRadix4Span with q = 4.
        const __m256d ar0 = _mm256_loadu_pd(re + b), ar1 = _mm256_loadu_pd(re + b + 4);
        const __m256d ar2 = _mm256_loadu_pd(re + b + 8), ar3 = _mm256_loadu_pd(re + b + 12);
        const __m256d ai0 = _mm256_loadu_pd(im + b), ai1 = _mm256_loadu_pd(im + b + 4);
        const __m256d ai2 = _mm256_loadu_pd(im + b + 8), ai3 = _mm256_loadu_pd(im + b + 12);
        const __m256d t0r = _mm256_add_pd(ar0, ar2), t0i = _mm256_add_pd(ai0, ai2);
        const __m256d t1r = _mm256_sub_pd(ar0, ar2), t1i = _mm256_sub_pd(ai0, ai2);
        const __m256d t2r = _mm256_add_pd(ar1, ar3), t2i = _mm256_add_pd(ai1, ai3);
        const __m256d t3r = _mm256_sub_pd(ai1, ai3), t3i = _mm256_sub_pd(ar3, ar1);
        __m256d r0 = _mm256_add_pd(t0r, t2r), i0 = _mm256_add_pd(t0i, t2i);
        __m256d r1, i1, r2, i2, r3, i3;
        Turn(_mm256_sub_pd(t0r, t2r), _mm256_sub_pd(t0i, t2i), w2r, w2i, r1, i1);
        Turn(_mm256_add_pd(t1r, t3r), _mm256_add_pd(t1i, t3i), w1r, w1i, r2, i2);
        Turn(_mm256_sub_pd(t1r, t3r), _mm256_sub_pd(t1i, t3i), w3r, w3i, r3, i3);
        // The stage of 4 on each quarter: transposed, the lanes hold the quarters and vector k
        // their point k.
        Transpose(r0, r1, r2, r3);
        Transpose(i0, i1, i2, i3);
        const __m256d u0r = _mm256_add_pd(r0, r2), u0i = _mm256_add_pd(i0, i2);
        const __m256d u1r = _mm256_sub_pd(r0, r2), u1i = _mm256_sub_pd(i0, i2);
        const __m256d u2r = _mm256_add_pd(r1, r3), u2i = _mm256_add_pd(i1, i3);
        const __m256d u3r = _mm256_sub_pd(i1, i3), u3i = _mm256_sub_pd(r3, r1);
        // Bin 2 goes to o1 and bin 1 to o2, which gives the bit-reversed order within each
        // quarter. The transposes that follow put the four results of a quarter side by side
        // again.
        __m256d o0r = _mm256_add_pd(u0r, u2r), o0i = _mm256_add_pd(u0i, u2i);
        __m256d o1r = _mm256_sub_pd(u0r, u2r), o1i = _mm256_sub_pd(u0i, u2i);
        __m256d o2r = _mm256_add_pd(u1r, u3r), o2i = _mm256_add_pd(u1i, u3i);
        __m256d o3r = _mm256_sub_pd(u1r, u3r), o3i = _mm256_sub_pd(u1i, u3i);
        Transpose(o0r, o1r, o2r, o3r);
        Transpose(o0i, o1i, o2i, o3i);
        _mm256_storeu_pd(re + b, o0r);
        _mm256_storeu_pd(re + b + 4, o1r);
        _mm256_storeu_pd(re + b + 8, o2r);
        _mm256_storeu_pd(re + b + 12, o3r);
        _mm256_storeu_pd(im + b, o0i);
        _mm256_storeu_pd(im + b + 4, o1i);
        _mm256_storeu_pd(im + b + 8, o2i);
        _mm256_storeu_pd(im + b + 12, o3i);
    }
}

// The sum stays in the first half and the difference, turned by w, goes to the second; as in
// DifRadix4Span, only points j0 .. j1 - 1 of each half are touched.
FFT_AVX2 void DifRadix2Span(double* re, double* im, int h, const double* tw, int j0, int j1)
{
    double* r1 = re + h;
    double* i1 = im + h;
    for (int j = j0; j < j1; j += 4) {
        const double* w = tw + 2 * static_cast<size_t>(j);
        const __m256d ar = _mm256_loadu_pd(re + j), ai = _mm256_loadu_pd(im + j);
        const __m256d br = _mm256_loadu_pd(r1 + j), bi = _mm256_loadu_pd(i1 + j);
        _mm256_storeu_pd(re + j, _mm256_add_pd(ar, br));
        _mm256_storeu_pd(im + j, _mm256_add_pd(ai, bi));
        __m256d outR, outI;
        Turn(_mm256_sub_pd(ar, br), _mm256_sub_pd(ai, bi), _mm256_loadu_pd(w), _mm256_loadu_pd(w + 4), outR, outI);
        _mm256_storeu_pd(r1 + j, outR);
        _mm256_storeu_pd(i1 + j, outI);
    }
}

// Rows t .. t + 3 hold the pairs that lie side by side in the input, so they are filled together:
// each cache line of the input is read once and its four pairs go to the four rows (a line read
// for one row only would be evicted before the next row needs it, as the pairs of a row lie a
// power of two apart and share a few cache sets).
FFT_AVX2 void GatherLeaf(const uint32_t* revHigh, int lowBits, int highBits, const uint32_t* rowPairs,
                         const double* in, double* re, double* im, const double* leafTwiddles)
{
    // Pair rowPairs[lo] + t of the input lands at point revHigh[t] x nL + lo. With lowBits = 4 and
    // highBits = 2, t = 1 and lo = 3 read pair 48 + 1 = 49 (110001) and write point 2 x 16 + 3 =
    // 35 (100011), the same bits reversed. The input must not overlap re or im, as it is still
    // being read while rows are written.
    const int nL = 1 << lowBits;
    const int nH = 1 << highBits;
    int t = 0;
    for (; t + 4 <= nH; t += 4) {
        double* r[4];
        double* i[4];
        for (int k = 0; k < 4; ++k) {
            // Neighbouring rows of the input are far apart in the output, so each of the four has
            // its own destination.
            r[k] = re + static_cast<size_t>(revHigh[t + k]) * nL;
            i[k] = im + static_cast<size_t>(revHigh[t + k]) * nL;
        }
        const double* rows = in + 2 * static_cast<size_t>(t);
        for (int lo = 0; lo < nL; lo += 4) {
            __m256d a[4], b[4];  // pairs of rows t, t + 1 and of rows t + 2, t + 3 at lo + k
            for (int k = 0; k < 4; ++k) {
                const double* at = rows + 2 * static_cast<size_t>(rowPairs[lo + k]);
                // Each load brings two whole pairs: a[k] has real and imaginary part of row t in
                // its low half and of row t + 1 in its high half; b[k] has the same for rows t + 2
                // and t + 3.
                a[k] = _mm256_loadu_pd(at);
                b[k] = _mm256_loadu_pd(at + 4);
            }
            // ar01 holds the real parts of row t at lo and lo + 1, then those of row t + 1. The
            // 0x20 stores below therefore collect the even-numbered row of each couple and the
            // 0x31 stores the odd-numbered one.
            const __m256d ar01 = _mm256_unpacklo_pd(a[0], a[1]), ar23 = _mm256_unpacklo_pd(a[2], a[3]);
            const __m256d ai01 = _mm256_unpackhi_pd(a[0], a[1]), ai23 = _mm256_unpackhi_pd(a[2], a[3]);
            const __m256d br01 = _mm256_unpacklo_pd(b[0], b[1]), br23 = _mm256_unpacklo_pd(b[2], b[3]);
            const __m256d bi01 = _mm256_unpackhi_pd(b[0], b[1]), bi23 = _mm256_unpackhi_pd(b[2], b[3]);
            _mm256_storeu_pd(r[0] + lo, _mm256_permute2f128_pd(ar01, ar23, 0x20));
            _mm256_storeu_pd(r[1] + lo, _mm256_permute2f128_pd(ar01, ar23, 0x31));
            _mm256_storeu_pd(i[0] + lo, _mm256_permute2f128_pd(ai01, ai23, 0x20));
            _mm256_storeu_pd(i[1] + lo, _mm256_permute2f128_pd(ai01, ai23, 0x31));
            _mm256_storeu_pd(r[2] + lo, _mm256_permute2f128_pd(br01, br23, 0x20));
            _mm256_storeu_pd(r[3] + lo, _mm256_permute2f128_pd(br01, br23, 0x31));
            _mm256_storeu_pd(i[2] + lo, _mm256_permute2f128_pd(bi01, bi23, 0x20));
            _mm256_storeu_pd(i[3] + lo, _mm256_permute2f128_pd(bi01, bi23, 0x31));
        }
        // A row can go through its leaf stages as soon as it is complete, since blocks of 4 and 16
        // never reach outside a row of nL points.
        for (int k = 0; k < 4; ++k) Leaf16(r[k], i[k], nL, leafTwiddles);
    }
    // nH is a power of two, so this loop runs only when it is 1 or 2; from 4 upwards the groups of
    // four cover every row.
    for (; t < nH; ++t) {
        double* r = re + static_cast<size_t>(revHigh[t]) * nL;
        double* i = im + static_cast<size_t>(revHigh[t]) * nL;
        const double* row = in + 2 * static_cast<size_t>(t);
        for (int lo = 0; lo < nL; lo += 4) {
            // Pairs are loaded singly because just one row is wanted, and with nH = 1 a load of
            // two pairs at the last entry would read past the end of the input.
            const __m128d p0 = _mm_loadu_pd(row + 2 * static_cast<size_t>(rowPairs[lo]));
            const __m128d p1 = _mm_loadu_pd(row + 2 * static_cast<size_t>(rowPairs[lo + 1]));
            const __m128d p2 = _mm_loadu_pd(row + 2 * static_cast<size_t>(rowPairs[lo + 2]));
            const __m128d p3 = _mm_loadu_pd(row + 2 * static_cast<size_t>(rowPairs[lo + 3]));
            const __m256d a = _mm256_set_m128d(p2, p0);  // r0 i0 r2 i2
            const __m256d b = _mm256_set_m128d(p3, p1);  // r1 i1 r3 i3
            _mm256_storeu_pd(r + lo, _mm256_unpacklo_pd(a, b));
            _mm256_storeu_pd(i + lo, _mm256_unpackhi_pd(a, b));
        }
        Leaf16(r, i, nL, leafTwiddles);
    }
}

}  // namespace avx2_double
}  // namespace fft_detail
