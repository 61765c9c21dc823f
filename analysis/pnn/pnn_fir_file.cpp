/*
 * Turns the text of an FIR filter file into a list of single-precision coefficients, or into a
 * status that says why it could not. ReadFirFile loads the whole file and hands the text to
 * ParseFirText, which takes it word by word and gives up at the first word it refuses. Both clear
 * the list on entry, so after a failure the caller holds no partial filter. DescribeFirFileStatus
 * turns the status and the refused word into the message.
 */
#include "analysis/pnn/pnn_fir_file.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

EFirFileStatus ParseFirText(const std::string& text, std::vector<float>& coefficients, std::string* badWord)
{
    coefficients.clear();
    std::istringstream in(text);
    std::string word;
    // A decimal number holds nothing but digits, signs, a point and an exponent mark; strtod
    // alone would also take hexadecimal words such as "0x1p-3".
    auto decimalCharacters = [](const std::string& w) {
        return w.find_first_not_of("0123456789+-.eE") == std::string::npos;
    };
    // Each word must be consumed whole: "0.5x" stops strtod at the x and is refused. A word such
    // as "1e39" is finite as a double but not as a float, so the narrowed value is tested too.
    while (in >> word) {
        // strtod leaves errno alone on success, so an old ERANGE would otherwise refuse a good
        // word.
        errno = 0;
        char* end = nullptr;
        const double value = std::strtod(word.c_str(), &end);
        if (!decimalCharacters(word) || end == word.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(value) ||
            !std::isfinite(static_cast<float>(value))) {
            if (badWord) *badWord = word;
            coefficients.clear();
            return EFirFileStatus::kNotANumber;
        }
        // Tested before the push: the 65535th coefficient is taken and the 65536th refuses the
        // file.
        if (coefficients.size() >= static_cast<std::size_t>(kMaxFirTaps)) {
            coefficients.clear();
            return EFirFileStatus::kTooManyTaps;
        }
        coefficients.push_back(static_cast<float>(value));
    }
    return coefficients.empty() ? EFirFileStatus::kEmpty : EFirFileStatus::kOk;
}

EFirFileStatus ReadFirFile(const std::string& path, std::vector<float>& coefficients, std::string* badWord)
{
    coefficients.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return EFirFileStatus::kNotOpened;
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file is no read error here; it reaches the parser as empty text and comes back as
    // kEmpty.
    if (in.bad()) return EFirFileStatus::kNotOpened;
    return ParseFirText(text.str(), coefficients, badWord);
}

std::string DescribeFirFileStatus(EFirFileStatus status, const std::string& path, const std::string& badWord)
{
    switch (status) {
    case EFirFileStatus::kOk: return {};
    case EFirFileStatus::kNotOpened: return "The FIR filter file " + path + " could not be opened.";
    case EFirFileStatus::kNotANumber:
        return "The FIR filter file " + path + " holds \"" + badWord + "\", which is not a filter coefficient.";
    case EFirFileStatus::kEmpty: return "The FIR filter file " + path + " holds no filter coefficients.";
    case EFirFileStatus::kTooManyTaps:
        return "The FIR filter file " + path + " holds more than 65535 filter coefficients.";
    }
    return {};
}
