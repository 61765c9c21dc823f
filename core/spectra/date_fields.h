#pragma once
// Date fields as the data files store them: two-digit years and out-of-range values.

#include <cstdint>

namespace date_fields {
// ExpandTwoDigitYear and ClampDateTimeFields of the shared number utilities.
int ExpandYear(int year, int month, int day);
void Clamp(int& year, int& month, int& day, int& hour, int& minute, int& second);
// The fields read as UTC (no zone), seconds since 1970.
int64_t ToSecondsUtc(int year, int month, int day, int hour, int minute, int second);
// The fields read as local time of the computer. The views ask for the same few times at every
// paint and the C library looks at the zone file at every such reading: an answer is kept for a
// second, so that a change of the computer's zone file is seen within one (of TZ, at once).
int64_t ToSecondsLocal(int year, int month, int day, int hour, int minute, int second);
} // namespace date_fields
