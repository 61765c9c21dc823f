#pragma once
// Deterministic inputs of the golden cases: the same numbers on every machine and library
// version (no <random> distribution, whose output the standard leaves to the library).

#include <cmath>
#include <cstdint>
#include <vector>

// Uniform in [-1, 1), from a 64-bit mixing sequence.
class CGoldenSequence {
public:
    explicit CGoldenSequence(uint64_t seed) : m_state(seed) {}
    double Next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * (2.0 / 9007199254740992.0) - 1.0;
    }
    // About normal, mean 0 and standard deviation 1 (the sum of twelve uniforms).
    double NextNormal()
    {
        double s = 0.0;
        for (int i = 0; i < 12; ++i) s += Next();
        return s / 2.0;
    }

private:
    uint64_t m_state;
};

// A few sines and a little noise: a signal with both strong and weak bins.
inline std::vector<double> GoldenSignal(int n, uint64_t seed)
{
    CGoldenSequence random(seed);
    std::vector<double> x(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) {
        const double t = static_cast<double>(j) / n;
        x[static_cast<size_t>(j)] = std::sin(2.0 * M_PI * 17.0 * t) + 0.25 * std::cos(2.0 * M_PI * 93.5 * t + 0.3) +
                                    0.05 * random.Next();
    }
    return x;
}
