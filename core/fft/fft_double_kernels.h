#pragma once
// The stage loops of the double-precision transforms written out for AVX2 and FMA, and the
// layout of their twiddles. The plain loops of fft_kernels.cpp compute the same butterflies;
// these fuse each product pair exactly as the compiler fuses the plain loops' expressions when
// it builds them for AVX2 and FMA (the first product of a sum or difference exact, the second
// rounded), so that both vectorised forms give the same bits.
//
// Twiddles of double precision are stored in blocks of four: the stage's tables (w1 re, w1 im,
// w2 re, w2 im, w3 re, w3 im of a radix-4 stage; w re, w im of a radix-2 one) for butterflies
// 4b .. 4b + 3 lie together, so that a stage reads one stream of twiddles instead of six
// streams a power of two apart (which fall into the same cache sets as the data).

#include <cstddef>
#include <cstdint>

namespace fft_detail {

// Where twiddle j of table k lies in a stage of q butterflies and the given number of tables.
// Stages of fewer than four butterflies keep one table after the other.
inline size_t DoubleTwiddleIndex(int k, int j, int q, int tables)
{
    if (q < 4) return static_cast<size_t>(k) * q + j;
    return static_cast<size_t>(j & ~3) * tables + 4 * static_cast<size_t>(k) + (j & 3);
}

namespace avx2_double {

// One decimation-in-time stage over n points in blocks of len (radix 4: len >= 16; radix 2:
// len >= 8).
void DitRadix4Stage(double* re, double* im, int n, int len, const double* tw);
void DitRadix2Stage(double* re, double* im, int n, int len, const double* tw);
// The decimation-in-time stages of blocks of 4 and 16 in one pass (n a multiple of 16); tw is
// the table of the stage of 16.
void Leaf16(double* re, double* im, int n, const double* tw);
// Butterflies j0 .. j1 (multiples of four) of one block of a decimation-in-frequency stage
// whose block starts at re and im (radix 4: quarters q apart; radix 2: halves h apart).
void DifRadix4Span(double* re, double* im, int q, const double* tw, int j0, int j1);
void DifRadix2Span(double* re, double* im, int h, const double* tw, int j0, int j1);
// The decimation-in-frequency stages of blocks of 16 and 4 in one pass (n a multiple of 16); tw
// is the table of the stage of 16.
void DifLeaf16(double* re, double* im, int n, const double* tw);

// From the transform Z (natural order, N points) of the even and odd samples of L = 2N reals to
// all L bins of their spectrum, interleaved (real, imaginary), bin L - k the conjugate of bin k.
// wr, wi: cos(2 pi k / L) and -sin(2 pi k / L) for k = 0 .. N/2.
void PostSpectrum(const double* zr, const double* zi, const double* wr, const double* wi, int N, double* out);

// The (even, odd) pairs of real input in bit-reversed order as real and imaginary parts, row by
// row (rows of 2^lowBits points, at least 16), each row taken through the first two
// decimation-in-time stages while it is in the first-level cache. rowPairs[lo] is
// revLow(lo) x 2^highBits.
void GatherLeaf(const uint32_t* revHigh, int lowBits, int highBits, const uint32_t* rowPairs, const double* in,
                double* re, double* im, const double* leafTwiddles);

}  // namespace avx2_double
}  // namespace fft_detail
