#pragma once
// A straightforward DFT in long double, the yardstick of the transform tests.

#include <cmath>
#include <complex>
#include <random>
#include <vector>

using LComplex = std::complex<long double>;

inline std::vector<LComplex> ReferenceDft(const std::vector<LComplex>& x, int sign)
{
    const size_t n = x.size();
    const long double pi = 3.141592653589793238462643383279502884L;
    std::vector<LComplex> out(n);
    for (size_t k = 0; k < n; ++k) {
        LComplex sum = 0;
        for (size_t j = 0; j < n; ++j) {
            const long double a = 2.0L * pi * static_cast<long double>((j * k) % n) / static_cast<long double>(n);
            sum += x[j] * LComplex(std::cos(a), sign * std::sin(a));
        }
        out[k] = sum;
    }
    return out;
}

// Relative RMS difference ||a - b|| / ||b||.
template <class C>
long double RelativeRms(const std::vector<C>& a, const std::vector<LComplex>& b)
{
    long double num = 0, den = 0;
    for (size_t k = 0; k < b.size(); ++k) {
        const LComplex d = LComplex(a[k].real(), a[k].imag()) - b[k];
        num += std::norm(d);
        den += std::norm(b[k]);
    }
    return den == 0 ? std::sqrt(num) : std::sqrt(num / den);
}

inline std::vector<double> RandomValues(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> v(n);
    for (auto& x : v) x = dist(gen);
    return v;
}

// A rounding-level tolerance for a transform of length L in the given precision.
inline long double RoundingTolerance(long double epsilon, int length)
{
    return 4.0L * epsilon * std::log2(static_cast<long double>(length) + 1.0L);
}
