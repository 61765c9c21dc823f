#pragma once
// Date fields as the data files store them: two-digit years and out-of-range values.

#include <cstdint>

namespace date_fields {
// ExpandTwoDigitYear and ClampDateTimeFields of the shared number utilities.
int ExpandYear(int year, int month, int day);
void Clamp(int& year, int& month, int& day, int& hour, int& minute, int& second);
// The fields read as UTC (no zone), seconds since 1970.
int64_t ToSecondsUtc(int year, int month, int day, int hour, int minute, int second);
// The fields read as local time of the computer, as mktime reads them. Every frame asks for a
// few and mktime looks at the zone file at each call: the zone is read again only once a minute
// (a change of the computer's zone file is seen within one; of TZ, at once), and times two days
// and more from a change of offset are found with localtime_r; nearer one, mktime decides.
int64_t ToSecondsLocal(int year, int month, int day, int hour, int minute, int second);
} // namespace date_fields
