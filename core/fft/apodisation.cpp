#include "core/fft/apodisation.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace {
constexpr double kPi = 3.14159265358979323846;
}

void ApplyTriangularWindow(float* values, int count, int peak, float scale)
{
    if (!values || count <= 0) return;
    const int rise = peak < count ? peak : count;
    for (int i = 0; i < rise; ++i) {
        // A one-point rise is the peak itself (its factor would be 0 / 0).
        const double f = peak > 1 ? static_cast<double>(scale) * i / (peak - 1) : static_cast<double>(scale);
        values[i] *= static_cast<float>(f);
    }
    if (peak < count) {
        const int from = peak > 0 ? peak : 0;
        for (int i = from; i < count; ++i) {
            const double f = static_cast<double>(scale) * (count - 1 - i) / (count - peak);
            values[i] *= static_cast<float>(f);
        }
    }
}

void ApplySquaredParabolicWindow(float* values, int count)
{
    if (!values || count <= 0) return;
    const double h = count / 2.0;
    for (int i = 0; i < count; ++i) {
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
    k %= count;
    if (k < 0) k += count;
    if (k == 0) return;
    std::unique_ptr<float[]> head(new (std::nothrow) float[k]);
    if (!head) return;
    std::memcpy(head.get(), values, sizeof(float) * k);
    std::memmove(values, values + k, sizeof(float) * (count - k));
    std::memcpy(values + count - k, head.get(), sizeof(float) * k);
}
