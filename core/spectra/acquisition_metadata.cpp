/*
 * Holds the collection details that need more than plain storage: clock texts, 64-byte memo
 * fields, the collection time in seconds, the time zone summary and concentration units. Date and
 * start time are kept as text and are parsed again at each call of GetCollectionTime, whose result
 * also goes into the zone summary. Site and calibration gas supply the path lengths that
 * ConvertConcentration divides by.
 */
#include "core/spectra/acquisition_metadata.h"

#include "core/spectra/data_kind.h"
#include "core/spectra/date_fields.h"
#include "core/spectra/fixed_text.h"
#include "core/time/selected_time_zone.h"
#include "core/util/byte_order.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

std::string ClockText(bool date)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[48];
    // Both forms have 8 characters and so fit the 9 that the setters keep. The year loses its
    // century: 2025 is 125 in tm_year and prints as 25, which GetCollectionTime expands again.
    if (date)
        std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", local.tm_mon + 1, local.tm_mday, local.tm_year % 100);
    else
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return buf;
}

void SetMemoBytes(std::array<uint8_t, 64>& memo, const std::string& text)
{
    // Clearing first keeps the end of a longer, older text from showing behind a shorter new one.
    // A text of 64 bytes or more fills the field and leaves no NUL.
    memo.fill(0);
    std::memcpy(memo.data(), text.data(), text.size() < 64 ? text.size() : 64);
}

} // namespace

CAcquisitionMetadata::CAcquisitionMetadata() : m_date(ClockText(true)), m_startTime(ClockText(false)) {}

std::string CAcquisitionMetadata::GetKindName() const { return GetProcessingSourceKindName(m_dataKind); }

void CAcquisitionMetadata::SetDate(const std::string& s) { m_date = CutToFieldWidth(s, 9); }
void CAcquisitionMetadata::SetStartTime(const std::string& s) { m_startTime = CutToFieldWidth(s, 9); }
void CAcquisitionMetadata::SetStopTime(const std::string& s) { m_stopTime = CutToFieldWidth(s, 9); }

int64_t CAcquisitionMetadata::GetCollectionTime() const
{
    int hour = 0, minute = 0, second = 0, month = 0, day = 0, year = 0;
    // sscanf stops at the first part that does not match and the rest stay 0, so "12:30" gives
    // second 0. The year is expanded before the clamp, which then sees a full year.
    std::sscanf(m_startTime.c_str(), "%d:%d:%d", &hour, &minute, &second);
    std::sscanf(m_date.c_str(), "%d/%d/%d", &month, &day, &year);
    year = date_fields::ExpandYear(year, month, day);
    date_fields::Clamp(year, month, day, hour, minute, second);
    return date_fields::ToSecondsLocal(year, month, day, hour, minute, second);
}

std::string CAcquisitionMetadata::GetMemoLine1() const { return byte_order::GetText(m_memoLine1.data(), 64); }
void CAcquisitionMetadata::SetMemoLine1(const std::string& text) { SetMemoBytes(m_memoLine1, text); }
std::string CAcquisitionMetadata::GetMemoLine4() const { return byte_order::GetText(m_memoLine4.data(), 64); }
void CAcquisitionMetadata::SetMemoLine4(const std::string& text) { SetMemoBytes(m_memoLine4, text); }

CDataTimeZoneInfo CAcquisitionMetadata::GetDataTimeZoneInfo() const
{
    CDataTimeZoneInfo info;
    info.hasZone = m_timeZone.GetTimeZoneInformation(info.zone);
    info.firstFrameTimeKnown = m_timeZone.IsFirstFrameTimeFound();
    info.firstFrameTime = m_timeZone.GetFirstFrameTime();
    info.collectionTime = GetCollectionTime();
    return info;
}

double CAcquisitionMetadata::ConvertConcentration(double value, int unitsCode, float molecularWeight,
                                                  const std::string& chemicalName) const
{
    double path;
    // The match is exact, and the stored name was cut to 32 characters, so a longer name takes the
    // site's path.
    if (m_calibrationGas.GetCalibrationGasDefined() && chemicalName == m_calibrationGas.GetStoredCalibrationGasName())
        path = m_calibrationGas.GetGasCellPathLength();
    else
        // A negative round-trip path (a damaged header) counts as no path rather than as a huge
        // unsigned length.
        path = m_site.GetRoundTripPathLength() > 0 ? static_cast<double>(m_site.GetRoundTripPathLength()) : 0.0;
    const double weight = molecularWeight;
    // A path of 0 gives 0 instead of a division by zero. Code 3 with value 0.2 and path 100 gives
    // 2.
    switch (unitsCode) {
    case 1: return value * 1000.0;
    case 2: return path == 0.0 ? 0.0 : value / path;
    case 3: return path == 0.0 ? 0.0 : value * 1000.0 / path;
    case 4: return path == 0.0 ? 0.0 : value * 41.171 * weight / path;
    case 5: return path == 0.0 ? 0.0 : value * 0.041171 * weight / path;
    case 6: return value * 41.171 * weight;
    case 7: return value * 0.041171 * weight;
    default: return value;
    }
}
