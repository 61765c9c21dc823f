#pragma once
// The point loops of the absorbance and the transmittance. Both take four points at once with
// AVX2 (UseAvx2Loops): the transmittance with the same arithmetic as the plain loop, the
// absorbance with its own log10, within an ulp or so of the library's (1e-12 relative at most).

#include <cstddef>

// What a background point of 0 counts as in a ratio.
constexpr double kEmptyBackgroundPoint = 1e-11;

// out[i] = -log10(s[i] / b'[i]) where the ratio is above 0, else 4; b' is b, or 1e-11 where b
// is 0.
void NegativeLog10Ratios(const double* s, const double* b, double* out, size_t n);
// Every s[i] / b'[i] is ratio, bit for bit.
bool RatiosAllEqual(const double* s, const double* b, size_t n, double ratio);
// out[i] = 100 s[i] / b'[i] limited to -1000 .. 1000, 0 where that is not a number.
void TransmittancePercents(const double* s, const double* b, double* out, size_t n);
