#pragma once
// The POSIX zone rule that ends every modern zone file ("EST5EDT,M3.2.0,M11.1.0",
// "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0") mapped onto the zone record:
//  - the standard offset (hours west of UTC) is the bias; the daylight offset, one hour less
//    than the standard one when not given, makes the daylight bias; the standard bias is 0;
//  - "Mm.w.d/time" rules become weekday transition dates (month m, week w with 5 = last, day
//    of week d), the first one (start of daylight time, in local standard time) the daylight
//    date, the second (its end, in local daylight time) the standard date; the time defaults
//    to 02:00;
//  - the abbreviations are the standard and daylight names (a zone without daylight time gets
//    its standard abbreviation for both).
// Transition times outside 0-24 h ("M3.4.4/26", "M3.5.0/-1") move to the neighbouring
// weekday(s) of the same week; that matches the rule except in the years in which the moved
// day falls into another week of the month. Day-of-year rules ("Jn", "n") have no place in
// the record and are refused.

#include "core/time/system_time.h"

#include <string>

bool ParsePosixTimeZoneRule(const std::string& text, TIME_ZONE_INFORMATION& zone, std::string& error);
