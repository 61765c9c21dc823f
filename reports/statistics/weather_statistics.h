#pragma once
// The weather of one summary interval: sums, highs and lows of temperature, pressure,
// humidity and wind speed, the vector sum of the wind directions and the sum of their standard
// deviations; finished once into means and the chosen units.

#include <cstdint>

class CWeatherStatistics {
public:
    // Everything 0, except the four lows at 9999.
    CWeatherStatistics() = default;

    // One sample: degrees Celsius, millibar, percent, miles per hour, degrees, degrees. Always
    // true.
    bool Add(double temperature, double pressure, double humidity, double windSpeed, double windDirection,
             double windDirectionStdDev);
    // Means, kelvin (273 added), and the units (0 metric: wind speed in m/s; 1 English:
    // degrees Fahrenheit and inches of mercury). False, and nothing changed, without samples.
    // Converts in place, so it runs once.
    bool Finish(int weatherUnits);

    int32_t GetCount() const { return m_count; }
    double GetTemperatureMean() const { return m_temperatureMean; }
    double GetTemperatureHigh() const { return m_temperatureHigh; }
    double GetTemperatureLow() const { return m_temperatureLow; }
    double GetHumidityMean() const { return m_humidityMean; }
    double GetHumidityHigh() const { return m_humidityHigh; }
    double GetHumidityLow() const { return m_humidityLow; }
    double GetPressureMean() const { return m_pressureMean; }
    double GetPressureHigh() const { return m_pressureHigh; }
    double GetPressureLow() const { return m_pressureLow; }
    double GetWindSpeedMean() const { return m_windSpeedMean; }
    double GetWindSpeedHigh() const { return m_windSpeedHigh; }
    double GetWindSpeedLow() const { return m_windSpeedLow; }
    double GetWindDirectionMean() const { return m_windDirectionMean; }
    double GetWindDirectionStdDevMean() const { return m_windDirectionStdDevMean; }

private:
    int32_t m_count = 0;
    double m_temperatureSum = 0.0;
    double m_pressureSum = 0.0;
    double m_windSpeedSum = 0.0;
    double m_humiditySum = 0.0;
    double m_sineSum = 0.0;
    double m_cosineSum = 0.0;
    double m_windDirectionStdDevSum = 0.0;
    double m_temperatureMean = 0.0;
    double m_temperatureHigh = 0.0;
    double m_temperatureLow = 9999.0;
    double m_pressureMean = 0.0;
    double m_pressureHigh = 0.0;
    double m_pressureLow = 9999.0;
    double m_humidityMean = 0.0;
    double m_humidityHigh = 0.0;
    double m_humidityLow = 9999.0;
    double m_windDirectionMean = 0.0;
    double m_windSpeedMean = 0.0;
    double m_windSpeedHigh = 0.0;
    double m_windSpeedLow = 9999.0;
    double m_windDirectionStdDevMean = 0.0;
};
