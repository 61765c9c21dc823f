#include "core/fft/convolution.h"

#include "core/fft/fft_kernels.h"
#include "core/util/locked_memory_buffer.h"

#include <map>
#include <memory>
#include <new>

namespace {

// Below this many multiply-adds the direct sum is cheaper than three transforms.
constexpr long long kDirectLimit = 1 << 15;

// Plans are kept per length: building the tables costs more than a transform. User-interface
// thread only, like every user of the phase corrections.
fft_detail::CRealPlan<float>& PlanFor(int length)
{
    static std::map<int, std::unique_ptr<fft_detail::CRealPlan<float>>> plans;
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

}  // namespace

void Convolve(const float* first, int firstCount, const float* second, int secondCount, float* out)
{
    if (!first || !second || !out || firstCount <= 0 || secondCount <= 0) return;
    if (static_cast<long long>(firstCount) * secondCount <= kDirectLimit || firstCount == 1 || secondCount == 1) {
        ConvolveDirect(first, firstCount, second, secondCount, out);
        return;
    }
    const int total = firstCount + secondCount - 1;
    int length = 2;
    while (length < total) length *= 2;
    const int bins = length / 2 + 1;
    // Padded copies of both sequences, the two spectra and the result.
    CLockedMemoryBuffer buffer(sizeof(float) * (static_cast<size_t>(3) * length + 4 * static_cast<size_t>(bins)));
    float* a = static_cast<float*>(buffer.GetData());
    if (!a) return;
    float* b = a + length;
    float* result = b + length;
    float* ar = result + length;
    float* ai = ar + bins;
    float* br = ai + bins;
    float* bi = br + bins;
    for (int i = 0; i < firstCount; ++i) a[i] = first[i];
    for (int i = 0; i < secondCount; ++i) b[i] = second[i];
    fft_detail::CRealPlan<float>* plan = nullptr;
    try {
        plan = &PlanFor(length);
    } catch (const std::bad_alloc&) {
        return;
    }
    plan->ForwardHalf(a, ar, ai);
    plan->ForwardHalf(b, br, bi);
    for (int k = 0; k < bins; ++k) {
        const float re = ar[k] * br[k] - ai[k] * bi[k];
        const float im = ar[k] * bi[k] + ai[k] * br[k];
        ar[k] = re;
        ai[k] = im;
    }
    plan->InverseHalf(ar, ai, result);
    for (int k = 0; k < total; ++k) out[k] += result[k];
}
