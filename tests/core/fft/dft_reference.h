#pragma once
// A straightforward DFT in long double, the yardstick of the transform tests.

#include <cmath>
#include <complex>
#include <random>
#include <vector>

using LComplex = std::complex<long double>;

// The n-th roots of unity in long double, e^(sign 2 pi i m / n) for m = 0 .. n-1, each from its
// reduced index: the direct sums below use the same values as evaluating the exponential per term,
// for n sines and cosines per length instead of one per term.
class CUnitRoots {
public:
    explicit CUnitRoots(size_t n) : m_cos(n), m_sin(n)
    {
        const long double pi = 3.141592653589793238462643383279502884L;
        for (size_t m = 0; m < n; ++m) {
            const long double a = 2.0L * pi * static_cast<long double>(m) / static_cast<long double>(n);
            m_cos[m] = std::cos(a);
            m_sin[m] = std::sin(a);
        }
    }
    size_t size() const { return m_cos.size(); }
    LComplex operator()(size_t m, int sign) const { return LComplex(m_cos[m], sign * m_sin[m]); }

    // Bin k of the DFT of x (zero beyond its end, length size()): sum of x_j e^(sign 2 pi i jk/n).
    template <class V>
    LComplex Bin(const std::vector<V>& x, size_t k, int sign) const
    {
        const size_t n = size();
        const size_t step = k % n;
        LComplex sum = 0;
        size_t m = 0;  // (j * k) mod n
        for (size_t j = 0; j < x.size() && j < n; ++j) {
            sum += LComplex(x[j]) * (*this)(m, sign);
            m += step;
            if (m >= n) m -= n;
        }
        return sum;
    }

private:
    std::vector<long double> m_cos, m_sin;
};

inline std::vector<LComplex> ReferenceDft(const std::vector<LComplex>& x, int sign)
{
    const CUnitRoots roots(x.size());
    std::vector<LComplex> out(x.size());
    for (size_t k = 0; k < x.size(); ++k) out[k] = roots.Bin(x, k, sign);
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
