#pragma once
// Codes shared by the FFT engines and their callers.

// Input kinds.
constexpr int kFftRealInput = 600;
constexpr int kFftComplexInput = 601;

// Methods.
constexpr int kFftMethodComplexRadix2 = 702;
constexpr int kFftMethodRealSplitRadix = 704;

// Outputs of CFftFloat::Transform.
constexpr int kFftOutputRealParts = 101;
constexpr int kFftOutputImaginaryParts = 102;
constexpr int kFftOutputMagnitudes = 103;
constexpr int kFftOutputPhases = 104;

// Buffer identifiers.
constexpr int kFftPhaseBuffer = 104;
constexpr int kFftInputBuffer = 201;
constexpr int kFftComplexBuffer = 202;
constexpr int kFftMagnitudeBuffer = 203;
constexpr int kFftForwardTable = 205;
constexpr int kFftInverseTable = 206;
constexpr int kFftSpareTable = 207;
