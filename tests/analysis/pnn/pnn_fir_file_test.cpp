// FIR filter files: decimal coefficients separated by white space; any other word is refused
// with the word named.

#include "analysis/pnn/pnn_fir_file.h"

#include <gtest/gtest.h>

// The parser is strict about whole words: "1.5f" and "1e" begin with a number, yet the letter left
// over makes the entire word a refusal. Hexadecimal, infinities and NaN are refused too.
TEST(PnnFirFile, OnlyDecimalNumbersAreCoefficients)
{
    struct Case {
        std::string text;
        EFirFileStatus status;
        std::vector<float> coefficients;
        std::string badWord;
    };
    const Case cases[] = {
        {"0.5\n-1.25e-3 +2\r\n1E2\n", EFirFileStatus::kOk, {0.5f, -1.25e-3f, 2.0f, 100.0f}, ""},
        {".25\n", EFirFileStatus::kOk, {0.25f}, ""},
        {"0.5\n0x1p-3\n", EFirFileStatus::kNotANumber, {}, "0x1p-3"},
        {"0X10", EFirFileStatus::kNotANumber, {}, "0X10"},
        {"1 inf", EFirFileStatus::kNotANumber, {}, "inf"},
        {"nan", EFirFileStatus::kNotANumber, {}, "nan"},
        {"1e39", EFirFileStatus::kNotANumber, {}, "1e39"},  // beyond a float
        {"1.5f", EFirFileStatus::kNotANumber, {}, "1.5f"},
        {"1e", EFirFileStatus::kNotANumber, {}, "1e"},
        {" \n\t", EFirFileStatus::kEmpty, {}, ""},
    };
    for (const Case& c : cases) {
        // The 9.0f is there to be wiped: refused and empty texts must both leave no coefficients
        // behind, so a caller cannot go on with old ones or with those read before the bad word.
        std::vector<float> coefficients{9.0f};
        std::string badWord;
        EXPECT_EQ(ParseFirText(c.text, coefficients, &badWord), c.status) << c.text;
        EXPECT_EQ(coefficients, c.coefficients) << c.text;
        EXPECT_EQ(badWord, c.badWord) << c.text;
    }
}
