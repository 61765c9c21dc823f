#pragma once
// The data kinds of spectra and their codes in the data files: the names shown, the SPC y type
// and the data-type byte of the IDA file header.

#include <string>

enum SpectrumDataKind : int {
    kKindUnknown = 0,
    kKindInterferogram = 1,
    kKindSingleBeam = 2,
    kKindAbsorbance = 3,
    kKindTransmittance = 4,
    kKindArbitrarySpectrum = 5,
};

// "Unknown" for any value outside 1..5.
std::string GetProcessingSourceKindName(int kind);

// The SPC y type of a kind: false for kinds outside 0..5 (kind 0 and 5 both give 0).
bool GetSpcYTypeForKind(int kind, unsigned char& yType);

// IDA header data-type byte: kinds 1..5 give 0..4, any other kind 5; and back: 0..4 give
// kinds 1..5, any other byte kind 0.
unsigned char DataKindToHeaderByte(int kind);
int HeaderByteToDataKind(unsigned char code);

// The IDA data-type byte that an SPC y type converts to (1 -> 0, 130 -> 1, 2 -> 2,
// 128 -> 3, 0/3/4/5/6/129 -> 4, any other -> 5).
unsigned char SpcYTypeToHeaderByte(unsigned char yType);
