/*
 * Multiplies float arrays by window curves in place and rotates them, with no state kept between
 * calls. The public functions return at once on a null array or a count of zero or less. The
 * triangular window is one inlined body built twice, plain and for AVX-512, and picked at each
 * call.
 */
#include "core/fft/apodisation.h"

#include "core/fft/fft_kernels.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace {
constexpr double kPi = 3.14159265358979323846;
}

namespace {

// With count 8, peak 4 and scale 1 the factors are 0, 1/3, 2/3, 1 and then 3/4, 1/2, 1/4, 0. A
// peak at or past count leaves only the rise, cut off at the array's end; a peak of 0 or less
// leaves only the fall.
inline __attribute__((always_inline)) void Triangle(float* values, int count, int peak, float scale)
{
    const int rise = peak < count ? peak : count;
    // A one-point rise is the peak itself (its factor would be 0 / 0).
    const double up = peak > 1 ? static_cast<double>(scale) / (peak - 1) : 0.0;
    if (peak == 1) values[0] *= scale;
    else
        for (int i = 0; i < rise; ++i) values[i] *= static_cast<float>(up * i);
    if (peak < count) {
        const int from = peak > 0 ? peak : 0;
        const double down = static_cast<double>(scale) / (count - peak);
        for (int i = from; i < count; ++i) values[i] *= static_cast<float>(down * (count - 1 - i));
    }
}

void TrianglePlain(float* values, int count, int peak, float scale) { Triangle(values, count, peak, scale); }

// The same products (no sum to fuse) eight doubles at a time.
__attribute__((target("avx512f,avx512vl,avx512dq,avx512bw,avx2,fma,prefer-vector-width=512"))) void TriangleWide(
    float* values, int count, int peak, float scale)
{
    Triangle(values, count, peak, scale);
}

}  // namespace

void ApplyTriangularWindow(float* values, int count, int peak, float scale)
{
    if (!values || count <= 0) return;
    fft_detail::UseAvx512() ? TriangleWide(values, count, peak, scale) : TrianglePlain(values, count, peak, scale);
}

void ApplySquaredParabolicWindow(float* values, int count)
{
    if (!values || count <= 0) return;
    const double h = count / 2.0;
    for (int i = 0; i < count; ++i) {
        // For count 8, h is 4: i = 3 gives c = 0 and factor 1, i = 7 gives c = 1 and factor 0.
        const double c = (i - h + 1.0) / h;
        const double g = 1.0 - c * c;
        values[i] *= static_cast<float>(g * g);
    }
}

void ApplyHannWindow(float* values, int count)
{
    if (!values || count <= 0) return;
    const int half = count / 2;
    for (int i = 0; i < count; ++i) {
        const double f = (1.0 + std::cos(2.0 * kPi * (i - half + 1) / count)) / 2.0;
        values[i] *= static_cast<float>(f);
    }
}

void ApplyBlackmanApodization(float* values, int count)
{
    if (!values || count <= 0) return;
    const double span = count > 1 ? count - 1 : 1;  // a single point sits at the window's edge
    for (int i = 0; i < count; ++i) {
        const double f = 0.42 - 0.5 * std::cos(2.0 * kPi * i / span) + 0.08 * std::cos(4.0 * kPi * i / span);
        values[i] *= static_cast<float>(f);
    }
}

void RotateFloatArray(float* values, int count, int k)
{
    if (!values || count <= 0) return;
    // The remainder keeps the sign of k: -1 on 5 values stays -1 and becomes 4 below.
    k %= count;
    if (k < 0) k += count;
    if (k == 0) return;
    // Taken before the first write, so a failed allocation leaves the array whole.
    std::unique_ptr<float[]> head(new (std::nothrow) float[k]);
    if (!head) return;
    std::memcpy(head.get(), values, sizeof(float) * k);
    // The two ranges can overlap, which memcpy does not allow.
    std::memmove(values, values + k, sizeof(float) * (count - k));
    std::memcpy(values + count - k, head.get(), sizeof(float) * k);
}
