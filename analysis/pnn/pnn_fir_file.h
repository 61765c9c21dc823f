#pragma once
// FIR filter files (.fir): plain text, the coefficients as decimal numbers separated by white
// space (usually one per line), in filter order.

#include <string>
#include <vector>

enum class EFirFileStatus {
    kOk,
    kNotOpened,     // the file does not open
    kNotANumber,    // a word that is not a finite decimal number
    kEmpty,         // no number at all
    kTooManyTaps,   // more than a weight file can count (65535)
};

constexpr int kMaxFirTaps = 65535;

// Reads every coefficient; on a failure the list is empty and badWord holds the word that is
// not a number.
EFirFileStatus ReadFirFile(const std::string& path, std::vector<float>& coefficients, std::string* badWord = nullptr);
// Parses the text of a FIR file in the same way.
EFirFileStatus ParseFirText(const std::string& text, std::vector<float>& coefficients, std::string* badWord = nullptr);
// The message for a failed read of the file.
std::string DescribeFirFileStatus(EFirFileStatus status, const std::string& path, const std::string& badWord);
