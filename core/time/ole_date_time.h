#pragma once
// The automation date: a day count as a double since 30 December 1899 00:00 (the fraction is
// the time of day; before that date the fraction counts forward from the whole day, so -1.25
// is 29 December 1899 06:00), plus a status. Valid dates run from 1 January 100 to
// 31 December 9999. Breaking a date down rounds it to the nearest second.

#include "core/time/system_time.h"

#include <string>

class COleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTime() = default;
    explicit COleDateTime(double days) : m_dt(days) {}
    // Invalid when a field is out of range (month 1-12, day within the month, hour 0-23,
    // minute and second 0-59, year 100-9999).
    COleDateTime(int year, int month, int day, int hour, int minute, int second);
    // Keeps the milliseconds; invalid like the fields constructor.
    explicit COleDateTime(const SYSTEMTIME& st);

    // 0 on success; on failure the date becomes invalid.
    int SetDateTime(int year, int month, int day, int hour, int minute, int second);

    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus status) { m_status = status; }
    double GetDays() const { return m_dt; }

    // The system's variant-time conversion: whole seconds (rounded); false when the date is not
    // valid or outside the range.
    bool GetAsSystemTime(SYSTEMTIME& st) const;

    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    // 0 = Sunday; -1 when not valid.
    int GetDayOfWeek() const;

    // Moves by a number of days (fractions allowed), across the 1899 discontinuity correctly.
    COleDateTime operator+(double days) const;
    COleDateTime operator-(double days) const { return *this + (-days); }
    // The difference in days.
    double operator-(const COleDateTime& other) const;

    // strftime formatting of the broken-down date; "Invalid DateTime" when it is not valid.
    std::string Format(const std::string& pattern) const;

private:
    double m_dt = 0.0;
    DateTimeStatus m_status = valid;
};

// The day count on a continuous scale (days since 30 December 1899, fraction included) and back.
double OleDateToLinearDays(double oleDate);
double LinearDaysToOleDate(double days);
