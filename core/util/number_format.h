#pragma once
// Number texts and small numeric and date corrections shared by the station's displays,
// reports and file readers.

#include <cstdint>
#include <string>

// value in engineering notation with n significant digits (1 to 10): the exponent is a
// multiple of 3 and written without "+" or leading zeros; 12345 with 3 digits gives "12.3e3",
// 0.5 gives "500e-3", 999999 gives "1000e3". Infinity and not-a-number give "inf" and "nan".
std::string FormatEngineeringNotation(double value, int digits);
// "1,234,567"; numbers below 1000 have no separator.
std::string FormatWithThousandsSeparators(uint64_t number);
// One of the 16 compass points ("N", "NNE", ... "NNW"), each covering 22.5 degrees centred on
// its direction; empty for directions it cannot name (below -33.75 or not finite).
std::string GetCompassPointName(float degrees);

// Nearest integer, halves away from zero; values beyond the 32-bit range give its ends.
int32_t RoundToInt(double x);
// The smallest power of two that is at least n (1 for 0 and 1); 0 when n is above 2^31.
uint32_t RoundUpToPowerOfTwo(uint32_t n);
// The largest power of two that is at most n; 1 for 0 and 1.
uint32_t RoundDownToPowerOfTwo(uint32_t n);
// Sets infinities and not-a-numbers to 0.
void ZeroIfNotFinite(float& value);

// Year 1971-2037, month 1-12, day 1-31, hour 0-23, minute and second 0-59; then 1 January
// 1971 becomes 2 January 1971 (so that the time stays valid in every zone).
void ClampDateTimeFields(int32_t& year, int32_t& month, int32_t& day, int32_t& hour, int32_t& minute,
                         int32_t& second);
// Years of 1000 or more unchanged; 70-999 + 1900; other non-zero years + 2000; year 0 gives 0
// when month and day are both 0, else 2000.
int32_t ExpandTwoDigitYear(int32_t year, int32_t month, int32_t day);
