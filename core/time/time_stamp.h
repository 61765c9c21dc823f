#pragma once
// An instant as a count of 100-ns units since 1 January 1601 00:00:00 (the file-time form) and
// the difference of two instants. A time stamp holds UTC, except the values that
// GetCurrentLocalTime and ToLocalTime give, which hold a zone's wall clock.

#include "core/time/system_time.h"

#include <cstdint>

class COleDateTime;
class CTimeZone;

class CTimeStampSpan {
public:
    static constexpr std::int64_t kPerMillisecond = 10'000;
    static constexpr std::int64_t kPerSecond = 10'000'000;
    static constexpr std::int64_t kPerMinute = 600'000'000;
    static constexpr std::int64_t kSecondsPerDay = 86'400;

    CTimeStampSpan() = default;
    explicit CTimeStampSpan(std::int64_t count) : m_count(count) {}
    // ((days x 86,400 + hours x 3,600 + minutes x 60 + seconds) x 1,000 + milliseconds) x 10,000;
    // parts may be negative.
    CTimeStampSpan(std::int64_t days, std::int64_t hours, std::int64_t minutes, std::int64_t seconds,
                   std::int64_t milliseconds);

    std::int64_t GetCount() const { return m_count; }

    bool operator==(const CTimeStampSpan& other) const { return m_count == other.m_count; }
    bool operator!=(const CTimeStampSpan& other) const { return m_count != other.m_count; }

    // Truncated toward zero.
    std::int64_t GetTotalMinutes() const { return m_count / kPerMinute; }
    std::int64_t GetTotalSeconds() const { return m_count / kPerSecond; }
    std::int32_t GetTotalMilliseconds() const { return static_cast<std::int32_t>(m_count / kPerMillisecond); }

private:
    std::int64_t m_count = 0;
};

class CTimeStamp {
public:
    CTimeStamp() = default;
    // The broken-down time (day of week ignored); 0 when it names no valid instant.
    explicit CTimeStamp(const SYSTEMTIME& st);
    // Fields clamped by ClampTimeStampFields; a day beyond the end of its month then becomes
    // the month's last day.
    CTimeStamp(int year, int month, int day, int hour, int minute, int second, int millisecond);
    // Seconds since 1970 (UTC); 0 outside the years 1601-30827.
    explicit CTimeStamp(std::int64_t timeT);
    // An automation date with its milliseconds; 0 when the date is not valid.
    explicit CTimeStamp(const COleDateTime& date);

    // The raw 100-ns count (what files store).
    static CTimeStamp FromFileTime(std::int64_t fileTime);
    std::int64_t GetFileTime() const { return m_value; }

    // The computer's wall clock now (in the computer's zone) and UTC now.
    static CTimeStamp GetCurrentLocalTime();
    static CTimeStamp GetCurrentUniversalTime();

    static void ClampTimeStampFields(int& year, int& month, int& day, int& hour, int& minute, int& second,
                                     int& millisecond);

    // False (and st zeroed) for a value before 1601.
    bool ToSystemTime(SYSTEMTIME& st) const;
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetMillisecond() const;
    // Seconds since 1970 (floor).
    std::int64_t ToTimeT() const;

    bool operator==(const CTimeStamp& other) const { return m_value == other.m_value; }
    bool operator!=(const CTimeStamp& other) const { return m_value != other.m_value; }
    bool operator<(const CTimeStamp& other) const { return m_value < other.m_value; }
    bool operator<=(const CTimeStamp& other) const { return m_value <= other.m_value; }
    bool operator>(const CTimeStamp& other) const { return m_value > other.m_value; }
    bool operator>=(const CTimeStamp& other) const { return m_value >= other.m_value; }

    CTimeStamp& operator+=(const CTimeStampSpan& span) { m_value += span.GetCount(); return *this; }
    CTimeStamp& operator-=(const CTimeStampSpan& span) { m_value -= span.GetCount(); return *this; }
    CTimeStamp operator+(const CTimeStampSpan& span) const { return FromFileTime(m_value + span.GetCount()); }
    CTimeStamp operator-(const CTimeStampSpan& span) const { return FromFileTime(m_value - span.GetCount()); }
    CTimeStampSpan operator-(const CTimeStamp& other) const { return CTimeStampSpan(m_value - other.m_value); }

    // Zone operations (time_zone.cpp).
    bool IsDaylightTime(const CTimeZone& zone) const;
    CTimeStamp ToLocalTime(const CTimeZone& zone) const;
    CTimeStamp ToUniversalTime(const CTimeZone& zone) const;

    // As an automation date (milliseconds kept); invalid outside its range.
    COleDateTime ToOleDateTime() const;

private:
    std::int64_t m_value = 0;
};

// Replaces the clock's UTC "now" while it lives (tests of code that reads the clock).
class CScopedCurrentTimeOverride {
public:
    explicit CScopedCurrentTimeOverride(CTimeStamp utcNow);
    ~CScopedCurrentTimeOverride();
    CScopedCurrentTimeOverride(const CScopedCurrentTimeOverride&) = delete;
    CScopedCurrentTimeOverride& operator=(const CScopedCurrentTimeOverride&) = delete;

private:
    bool m_hadPrevious;
    CTimeStamp m_previous;
};
