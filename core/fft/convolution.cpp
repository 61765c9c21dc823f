#include "core/fft/convolution.h"

#include "core/fft/fft_kernels.h"
#include "core/util/locked_memory_buffer.h"

#include <map>
#include <memory>
#include <algorithm>
#include <new>
#include <vector>

namespace {

// Below this many multiply-adds the direct sum is cheaper than three transforms.
constexpr long long kDirectLimit = 1 << 15;

// Plans are kept per length and per thread: building the tables costs more than a transform,
// and a plan works in buffers of its own.
fft_detail::CRealPlan<float>& PlanFor(int length)
{
    thread_local std::map<int, std::unique_ptr<fft_detail::CRealPlan<float>>> plans;
    auto& plan = plans[length];
    if (!plan) plan = std::make_unique<fft_detail::CRealPlan<float>>(length);
    return *plan;
}

void ConvolveDirect(const float* a, int na, const float* b, int nb, float* out)
{
    // The longer sequence runs in the inner loop.
    if (na < nb) {
        std::swap(a, b);
        std::swap(na, nb);
    }
    const int total = na + nb - 1;
    CLockedMemoryBuffer sums(sizeof(double) * static_cast<size_t>(total));
    double* s = static_cast<double*>(sums.GetData());
    if (!s) return;
    for (int j = 0; j < nb; ++j) {
        const double w = b[j];
        double* row = s + j;
        for (int i = 0; i < na; ++i) row[i] += w * a[i];
    }
    for (int k = 0; k < total; ++k) out[k] += static_cast<float>(s[k]);
}

// The block's bins times the short sequence's, and the block's piece added into the output:
// single products and sums (nothing is fused), so the copy built for AVX2, which only takes
// eight lanes at a time, gives the plain copy's bits.
inline __attribute__((always_inline)) void MultiplyAdd(float* __restrict xr, float* __restrict xi,
                                                       const float* __restrict hr, const float* __restrict hi,
                                                       int bins)
{
    for (int k = 0; k < bins; ++k) {
        const float re = xr[k] * hr[k] - xi[k] * hi[k];
        const float im = xr[k] * hi[k] + xi[k] * hr[k];
        xr[k] = re;
        xi[k] = im;
    }
}

inline __attribute__((always_inline)) void AddPiece(float* __restrict to, const float* __restrict piece, int count)
{
    for (int k = 0; k < count; ++k) to[k] += piece[k];
}

void MultiplyPlain(float* xr, float* xi, const float* hr, const float* hi, int bins) { MultiplyAdd(xr, xi, hr, hi, bins); }
void AddPlain(float* to, const float* piece, int count) { AddPiece(to, piece, count); }
__attribute__((target("avx2"))) void MultiplyAvx2(float* xr, float* xi, const float* hr, const float* hi, int bins)
{
    MultiplyAdd(xr, xi, hr, hi, bins);
}
__attribute__((target("avx2"))) void AddAvx2(float* to, const float* piece, int count) { AddPiece(to, piece, count); }

}  // namespace

// Scratch of the transform paths, kept between calls (the phase correction convolves every
// frame), one per thread.
std::vector<float>& Scratch(size_t floats)
{
    thread_local std::vector<float> scratch;
    if (scratch.size() < floats) scratch.assign(floats, 0.0f);
    return scratch;
}

void Convolve(const float* first, int firstCount, const float* second, int secondCount, float* out)
{
    if (!first || !second || !out || firstCount <= 0 || secondCount <= 0) return;
    if (static_cast<long long>(firstCount) * secondCount <= kDirectLimit || firstCount == 1 || secondCount == 1) {
        ConvolveDirect(first, firstCount, second, secondCount, out);
        return;
    }
    // The long sequence is cut into blocks that are convolved with the short one through
    // transforms of a length a few times the short one, and the pieces added (overlap-add).
    const float* longer = first;
    const float* shorter = second;
    int nl = firstCount, ns = secondCount;
    if (nl < ns) {
        std::swap(longer, shorter);
        std::swap(nl, ns);
    }
    const int total = nl + ns - 1;
    int whole = 2;
    while (whole < total) whole *= 2;
    int length = 256;
    while (length < 8 * ns) length *= 2;
    if (length > whole) length = whole;
    const int step = length - ns + 1;  // new samples per block
    const int bins = length / 2 + 1;
    std::vector<float>* scratch = nullptr;
    fft_detail::CRealPlan<float>* plan = nullptr;
    try {
        scratch = &Scratch(2 * static_cast<size_t>(length) + 4 * static_cast<size_t>(bins));
        plan = &PlanFor(length);
    } catch (const std::bad_alloc&) {
        return;
    }
    float* block = scratch->data();
    float* result = block + length;
    float* hr = result + length;
    float* hi = hr + bins;
    float* xr = hi + bins;
    float* xi = xr + bins;

    const bool avx2 = fft_detail::UseAvx2();
    std::fill(block, block + length, 0.0f);
    std::copy(shorter, shorter + ns, block);
    plan->ForwardHalf(block, hr, hi);
    for (int start = 0; start < nl; start += step) {
        const int count = std::min(step, nl - start);
        std::copy(longer + start, longer + start + count, block);
        std::fill(block + count, block + length, 0.0f);
        plan->ForwardHalf(block, xr, xi);
        avx2 ? MultiplyAvx2(xr, xi, hr, hi, bins) : MultiplyPlain(xr, xi, hr, hi, bins);
        plan->InverseHalf(xr, xi, result);
        const int produced = std::min(count + ns - 1, total - start);
        avx2 ? AddAvx2(out + start, result, produced) : AddPlain(out + start, result, produced);
    }
}
