#pragma once
// Full linear convolution of two float sequences, added into out (firstCount + secondCount - 1
// values; out is not cleared). Nothing is added when the temporary buffers cannot be had.
// Long sequences are convolved through the FFT, short ones directly; both agree with the
// direct sum to rounding.

void Convolve(const float* first, int firstCount, const float* second, int secondCount, float* out);
