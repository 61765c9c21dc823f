/*
 * Stores one set of readings and a flag exactly as given and hands them back unchanged: no setter
 * checks a range, converts a unit or looks at another member. The flag guards nothing here, so
 * code that uses the readings tests it for itself.
 */
#pragma once
// CSiteWeather: the weather at the site as entered by hand, and whether it is used.

#include <cstdint>

class CSiteWeather {
public:
    int GetUseManualWeather() const { return m_useManualWeather; }
    void SetUseManualWeather(int flag) { m_useManualWeather = flag; }
    int16_t GetAmbientTemperature() const { return m_ambientTemperature; } // kelvin
    // Whole kelvins: 293.15 passed here arrives as 293.
    void SetAmbientTemperature(int16_t k) { m_ambientTemperature = k; }
    double GetBarometricPressure() const { return m_barometricPressure; } // inches of mercury
    void SetBarometricPressure(double p) { m_barometricPressure = p; }
    int16_t GetHumidity() const { return m_humidity; }
    void SetHumidity(int16_t p) { m_humidity = p; }
    int16_t GetWindSpeed() const { return m_windSpeed; }
    void SetWindSpeed(int16_t mph) { m_windSpeed = mph; }
    int16_t GetWindDirection() const { return m_windDirection; }
    void SetWindDirection(int16_t deg) { m_windDirection = deg; }
    int16_t GetSensorDirection() const { return m_sensorDirection; }
    void SetSensorDirection(int16_t deg) { m_sensorDirection = deg; }
    int16_t GetPrecipitation() const { return m_precipitation; }
    void SetPrecipitation(int16_t p) { m_precipitation = p; }

private:
    int m_useManualWeather = 0;
    // The readings start at zero, so an object nobody has filled in gives 0 kelvin and no
    // pressure, not typical weather.
    int16_t m_ambientTemperature = 0;
    double m_barometricPressure = 0.0;
    int16_t m_humidity = 0;
    int16_t m_windSpeed = 0;
    int16_t m_windDirection = 0;
    int16_t m_sensorDirection = 0;
    int16_t m_precipitation = 0;
};
