#pragma once
// The arithmetic under the two FFT engines: a split-format (separate real and imaginary
// arrays) radix-4 decimation-in-frequency complex transform, and real-input transforms built
// on the complex one of half the length. The engines decide what goes in and comes out; these
// plans only compute. Hot loops are built twice (plain and AVX2/FMA) and chosen at run time.

#include "core/fft/fft_twiddle_cache.h"

#include <complex>
#include <cstdint>
#include <memory>
#include <vector>

namespace fft_detail {

// Whether the AVX2 copies of the loops run (the processor has AVX2 and FMA, and they have not
// been switched off). Tests switch them off to check the plain copies. The same switch as
// UseAvx2Loops (core/util/vector_dispatch.h), which the other vectorised loops follow.
bool UseAvx2();
void AllowAvx2(bool allowed);
// Whether the single-precision loops run in their copy for 512-bit vectors (the processor has
// AVX-512, and it and AVX2 have not been switched off); it gives the AVX2 copy's bits. Tests
// switch it off to compare the two.
bool UseAvx512();
void AllowAvx512(bool allowed);

// Lets long transforms hand control away now and then: Work is told how many butterflies or
// table entries have been done since its last call; Stage after each of the log2 stages.
class IFftWorkHook {
public:
    virtual ~IFftWorkHook() = default;
    virtual void Work(long units) = 0;
    virtual void Stage(int done, int total) = 0;
};

template <class T>
class CComplexPlan {
public:
    // n a power of two, at least 1. The hook (may be null) is told of the table entries made
    // (the tables come from the shared cache; the hook hears the same either way).
    explicit CComplexPlan(int n, IFftWorkHook* hook = nullptr);

    int Size() const { return m_n; }
    int Log2Size() const { return m_t->log2; }

    // Forward transform X_k = sum x_j e^(-2 pi i jk/n), unscaled, in place; the result is left
    // in bit-reversed order (see BitReverse).
    void ForwardBitReversed(T* re, T* im, IFftWorkHook* hook = nullptr) const;
    // Gathers the bit-reversed result into natural order: out[k] = in[rev(k)].
    void Unscramble(const T* inRe, const T* inIm, T* outRe, T* outIm) const;
    // Forward, natural order. The inverse (positive exponent, unscaled) is the forward
    // transform with the real and imaginary arrays exchanged.
    void Forward(T* re, T* im, T* scratchRe, T* scratchIm, IFftWorkHook* hook = nullptr) const;

    const uint32_t* BitReverse() const { return m_t->rev.data(); }
    // The stages as the loop nests take them (an array of at least 40 entries); their count.
    int StageArguments(void* out) const;
    // The bit reversal split into its low and high halves of the index bits (for a blocked,
    // cache-friendly permutation): rev(hi x 2^low + lo) = revLow(lo) x 2^high + revHigh(hi).
    int LowBits() const { return m_t->lowBits; }
    int HighBits() const { return m_t->log2 - m_t->lowBits; }
    const uint32_t* ReverseLow() const { return m_t->revLow.data(); }
    const uint32_t* ReverseHigh() const { return m_t->revHigh.data(); }

private:
    int m_n = 1;
    std::shared_ptr<const CComplexTables<T>> m_t;  // shared, read-only
};

// Builds the tables of a complex plan of n points (what the cache stores), telling the hook of
// the entries made.
template <class T>
std::shared_ptr<const CComplexTables<T>> BuildComplexTables(int n, IFftWorkHook* hook);
template <class T>
std::shared_ptr<const CRealTwiddles<T>> BuildRealTwiddles(int length);

// Real-input transform of length L = 2N (L >= 2) through a complex transform of N points.
template <class T>
class CRealPlan {
public:
    explicit CRealPlan(int length);

    int Length() const { return m_length; }

    // Forward transform of L reals into the packed form: out[k] = Re X_k for 0 <= k <= L/2,
    // out[L - k] = Im X_k for 0 < k < L/2. in and out may be the same array.
    void ForwardPacked(const T* in, T* out, IFftWorkHook* hook = nullptr) const;
    // Forward transform into separate real and imaginary parts of bins 0 .. L/2 (L/2 + 1 each).
    void ForwardHalf(const T* in, T* outRe, T* outIm, IFftWorkHook* hook = nullptr) const;
    // Forward transform into all L bins (bin L - k the conjugate of bin k).
    void ForwardSpectrum(const T* in, std::complex<T>* out, IFftWorkHook* hook = nullptr) const;
    // Inverse of ForwardHalf, scaled by 1/L: L reals from bins 0 .. L/2.
    void InverseHalf(const T* inRe, const T* inIm, T* out) const;

private:
    bool GatherWithLeaf(const T* in, const void* stageArgs, int& count) const;
    int m_length = 2;
    int m_half = 1;
    std::unique_ptr<CComplexPlan<T>> m_complex;
    std::shared_ptr<const CRealTwiddles<T>> m_w;  // shared, read-only
    mutable std::vector<T> m_re;
    mutable std::vector<T> m_im;
    std::vector<uint32_t> m_rowPairs;  // revLow(lo) x 2^high: the first pair of each input row
};

extern template class CComplexPlan<float>;
extern template class CComplexPlan<double>;
extern template class CRealPlan<float>;
extern template class CRealPlan<double>;

}  // namespace fft_detail
