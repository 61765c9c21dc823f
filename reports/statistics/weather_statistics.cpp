/*
 * Gathers weather samples into running totals and extremes, then turns them into the values a
 * report shows. Add is called per sample and Finish once after the last: Finish overwrites the
 * highs and lows with converted ones, so a later sample would be compared in the wrong unit.
 */
#include "reports/statistics/weather_statistics.h"

#include "core/spectra/weather_units.h"

#include <cmath>

namespace {

constexpr double kDegreesToRadians = 0.017453292519888888;
constexpr double kRadiansToDegrees = 57.295779513260925;

void Track(double value, bool first, double& sum, double& high, double& low)
{
    sum += value;
    // The first sample sets both ends: a high starting at 0 would stay 0 (273 K once finished)
    // through a day whose temperatures all lie below 0 degrees Celsius.
    if (first || value > high) high = value;
    if (first || value < low) low = value;
}

} // namespace

bool CWeatherStatistics::Add(double t, double p, double h, double v, double d, double s)
{
    // Taken before the count goes up, so that Track can tell the first sample.
    const bool first = m_count == 0;
    ++m_count;
    Track(t, first, m_temperatureSum, m_temperatureHigh, m_temperatureLow);
    Track(p, first, m_pressureSum, m_pressureHigh, m_pressureLow);
    Track(h, first, m_humiditySum, m_humidityHigh, m_humidityLow);
    Track(v, first, m_windSpeedSum, m_windSpeedHigh, m_windSpeedLow);
    // Each direction is added as a unit vector, so wind speed gives it no extra weight.
    const double radians = d * kDegreesToRadians;
    m_sineSum += std::sin(radians);
    m_cosineSum += std::cos(radians);
    m_windDirectionStdDevSum += s;
    return true;
}

bool CWeatherStatistics::Finish(int weatherUnits)
{
    // Also keeps the divisions below from dividing by zero.
    if (m_count == 0) return false;
    const double n = m_count;

    // Samples of -10 and -4 give a mean of 266, a high of 269 and a low of 263. The 273 has to be
    // added first because the Fahrenheit conversion takes kelvin.
    m_temperatureMean = m_temperatureSum / n + 273;
    m_temperatureHigh += 273;
    m_temperatureLow += 273;
    if (weatherUnits == 1) {
        m_temperatureMean = ConvertKelvinToFahrenheit(static_cast<float>(m_temperatureMean));
        m_temperatureHigh = ConvertKelvinToFahrenheit(static_cast<float>(m_temperatureHigh));
        m_temperatureLow = ConvertKelvinToFahrenheit(static_cast<float>(m_temperatureLow));
    }

    m_pressureMean = m_pressureSum / n;
    if (weatherUnits == 1) {
        m_pressureMean = ConvertMillibarToInchesHg(static_cast<float>(m_pressureMean));
        m_pressureHigh = ConvertMillibarToInchesHg(static_cast<float>(m_pressureHigh));
        m_pressureLow = ConvertMillibarToInchesHg(static_cast<float>(m_pressureLow));
    }

    m_humidityMean = m_humiditySum / n;

    m_windSpeedMean = m_windSpeedSum / n;
    // The test is the reverse of the others because wind speed arrives in miles per hour, so here
    // the metric form needs converting.
    if (weatherUnits == 0) {
        m_windSpeedMean = ConvertMphToMetersPerSecond(static_cast<float>(m_windSpeedMean));
        m_windSpeedHigh = ConvertMphToMetersPerSecond(static_cast<float>(m_windSpeedHigh));
        m_windSpeedLow = ConvertMphToMetersPerSecond(static_cast<float>(m_windSpeedLow));
    }

    // The direction of the vector mean of unit vectors: 350 and 10 degrees give north.
    m_windDirectionMean = std::atan2(m_sineSum, m_cosineSum) * kRadiansToDegrees;
    // atan2 gives -180 to 180 degrees; samples of 260 and 280 come out as -90 and become 270.
    if (m_windDirectionMean < 0) m_windDirectionMean += 360;

    m_windDirectionStdDevMean = m_windDirectionStdDevSum / n;
    return true;
}
