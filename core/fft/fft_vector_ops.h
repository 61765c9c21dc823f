#pragma once
// Small loops of the phase corrections that run over whole transforms, each built plain and
// for AVX2 and chosen at run time.

namespace fft_detail {

// First index of the largest magnitude among n values (0 for n <= 0).
int IndexOfMaxAbs(const float* values, int n);
// First index of the largest value (signed) among n values (0 for n <= 0).
int IndexOfMax(const float* values, int n);
// out[k] = (Re P_k Re X_k + Im P_k Im X_k) / |P_k| for k = 1 .. F/2 - 1 (Re X_k when P_k = 0),
// from the packed real transforms p and x of length F.
void ProjectOnPhase(const float* p, const float* x, int F, double* out);
// out[k] = values[k] x scale, rounded to single precision, for k = 0 .. n - 1, as doubles.
void ScaleToDoubles(const float* values, float scale, int n, double* out);

}  // namespace fft_detail
