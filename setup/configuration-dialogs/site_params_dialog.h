#pragma once
// "Site Parameters": the site description a collection carries, remembered in the profile
// section "SiteSetup" (written once OK has closed the dialog).

#include "core/interferogram/interferogram.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

class CSiteParamsDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr unsigned kHelpTopic = 31;
    static constexpr const char* kSection = "SiteSetup";

    explicit CSiteParamsDlg(QWidget* parent = nullptr);

    // The answers after OK, as the interferogram takes them: the texts, the device flags, the
    // manual weather only without the weather station, azimuth and elevation with the
    // positioner, else the sensor direction.
    void FillSite(CSiteParameters& site) const;

    void accept() override;
    void done(int result) override;

    enum Field { City, Location, Pressure, Country, Date, Humidity, Operator, State, Temperature, Time, WindSpeed,
                 SensorDirection, WindDirection, Azimuth, Elevation, RetroLocation, FieldCount };
    QLineEdit* Box(Field f) const { return m_boxes[f]; }
    QCheckBox* WeatherStationBox() const { return m_weather; }
    QCheckBox* PositionerBox() const { return m_positioner; }
    double GetPressure() const { return m_pressure; }

private:
    void UpdateEnabling();
    bool ReadBack();

    bool m_useWeather = false, m_usePositioner = false, m_useNitrogen = false;
    std::string m_city = "<site city>", m_location = "<location name>", m_country = "USA", m_date, m_operator = "<Name>",
                m_state, m_time, m_retro;
    double m_pressure = 30.0;
    int m_humidity = 0, m_temperature = 298, m_windSpeed = 0, m_sensorDirection = 0, m_windDirection = 0;
    float m_azimuth = 0, m_elevation = 0;
    QLineEdit* m_boxes[FieldCount] = {};
    QWidget* m_labels[FieldCount] = {};
    QCheckBox* m_weather = nullptr;
    QCheckBox* m_positioner = nullptr;
    QCheckBox* m_nitrogen = nullptr;
};
