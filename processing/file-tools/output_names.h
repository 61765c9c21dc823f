#pragma once
// Names of the files the file tools write.

#include <string>

// The spectrum kinds the create-spectrum tool writes, in the order of its type list.
enum class ESpectrumToolType { Absorbance = 0, Transmittance = 1, SingleBeam = 2, DifferentialAbsorbance = 3 };

// "_a", "_t", "_s", "_da"; "_?" for any other value.
std::string SpectrumTypeSuffix(int type);

// The file name of the signal path without its folder, cut before its last dot (kept whole
// without a dot), then the type suffix and ".spc".
std::string SpectrumOutputNameFromSignal(const std::string& signalPath, int type);

// The base output name of a signal file: with several signal files the output folder, "/" and
// the derived name; with one signal file the output path itself.
std::string SpectrumBaseOutputName(const std::string& outputPath, const std::string& signalPath, int type,
                                   bool severalSignalFiles);

// Digits of n as "%d" prints it (a minus sign counts).
int DecimalDigits(int n);

// The base without its last four characters, number in decimal with leading zeros to
// `digits` digits, then those four characters: "out.spc", 8, 3 -> "out008.spc".
std::string NumberedOutputName(const std::string& base, int number, int digits);

// Suffixes of the seven interferogram output resolutions 0.5 ... 32 cm-1.
const char* InterferogramResolutionSuffix(int index);

// The file of resolution index i: the output path itself when only one resolution is chosen,
// otherwise the path without its last four characters, the suffix, and those characters.
std::string InterferogramOutputName(const std::string& outputPath, int resolutionIndex, bool severalResolutions);
