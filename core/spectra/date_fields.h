#pragma once
// Date fields as the data files store them: two-digit years and out-of-range values.

#include <cstdint>

namespace date_fields {
// Years of 1000 or more stay; 70..999 + 1900; other non-zero + 2000; 0 stays 0 when month and
// day are 0 too, else 2000.
int ExpandYear(int year, int month, int day);
// Year 1971..2037, month 1..12, day 1..31, hour 0..23, minute and second 0..59; 1 January 1971
// becomes 2 January.
void Clamp(int& year, int& month, int& day, int& hour, int& minute, int& second);
// The fields read as UTC (no zone), seconds since 1970.
int64_t ToSecondsUtc(int year, int month, int day, int hour, int minute, int second);
// The fields read as local time of the computer.
int64_t ToSecondsLocal(int year, int month, int day, int hour, int minute, int second);
} // namespace date_fields
