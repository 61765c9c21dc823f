#pragma once
// Apodisation windows and rotation of float arrays, all in place. Window factors are computed
// in double precision and rounded to float before they multiply.

// values[i] x scale x i / (peak - 1) below the peak, values[i] x scale x (count - 1 - i) /
// (count - peak) from the peak on. A peak of 1 gives the first value the full scale.
void ApplyTriangularWindow(float* values, int count, int peak, float scale);
// values[i] x (1 - c^2)^2 with h = count / 2 (real) and c = (i - h + 1) / h.
void ApplySquaredParabolicWindow(float* values, int count);
// values[i] x (1 + cos(2 pi (i - count/2 + 1) / count)) / 2, count/2 an integer division.
void ApplyHannWindow(float* values, int count);
// values[i] x (0.42 - 0.5 cos(2 pi i / (count - 1)) + 0.08 cos(4 pi i / (count - 1))).
void ApplyBlackmanApodization(float* values, int count);
// Rotates left by k: new[i] = old[(i + k) mod count]. Unchanged when the temporary copy
// cannot be had.
void RotateFloatArray(float* values, int count, int k);
