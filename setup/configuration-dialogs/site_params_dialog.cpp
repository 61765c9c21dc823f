/*
 * Edits the description of the measuring site and hands it to a collection. The constructor fills
 * the members from the profile and the boxes from the members; on OK, ReadBack() moves the boxes
 * into the members, and done() then writes the profile. FillSite() copies from the members too, so
 * it gives the typed answers only after OK. The weather station and positioner flags decide which
 * fields are enabled, checked and passed on, and UpdateEnabling(), ReadBack() and FillSite() must
 * agree on that choice.
 */
#include "setup/configuration-dialogs/site_params_dialog.h"

#include "core/util/string_printf.h"
#include "platform/settings_store.h"
#include "plotting/widgets/bound_boxes.h"
#include "plotting/widgets/help_topic.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <cstdio>

namespace {

// Writes a number with six decimals, the form in which azimuth and elevation are kept as profile
// strings: 12.5 becomes "12.500000".
std::string PrintF(double v)
{
    const std::string text = StringPrintf("%f", v);
    return text;
}

float ScanF(const std::string& text, float fallback)
{
    // sscanf leaves v alone when the text does not start with a number, so an empty or unreadable
    // entry yields the fallback.
    float v = fallback;
    std::sscanf(text.c_str(), "%f", &v);
    return v;
}

} // namespace

CSiteParamsDlg::CSiteParamsDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Site Parameters"));
    // Date and time are taken from the clock at each opening and are not kept in the profile. Both
    // forms are 8 characters long and so fit the limit of 9 below.
    m_date = QDate::currentDate().toString(QStringLiteral("MM/dd/yy")).toStdString();
    m_time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toStdString();
    const char* s = kSection;
    // Each member's initial value serves as the default, so an entry missing from the profile
    // leaves it as it is.
    m_retro = GetProfileString(s, "RetroLocationName", m_retro);
    m_city = GetProfileString(s, "City", m_city);
    m_location = GetProfileString(s, "Name", m_location);
    // The pressure is kept as two integers, whole units and thousandths: 29 and 500 give 500 /
    // 1000.0 + 29 = 29.5. The initial 30.0 gives the defaults 30 and 0.
    const int whole = GetProfileInt(s, "PressureIntPart", static_cast<int>(m_pressure));
    const int thousandths = GetProfileInt(s, "PressureFracPart", static_cast<int>((m_pressure - std::floor(m_pressure)) * 1000));
    m_pressure = thousandths / 1000.0 + whole;
    m_country = GetProfileString(s, "Country", m_country);
    m_humidity = GetProfileInt(s, "Humidity", m_humidity);
    m_operator = GetProfileString(s, "OperatorName", m_operator);
    m_state = GetProfileString(s, "State", m_state);
    m_temperature = GetProfileInt(s, "Temperature", m_temperature);
    m_windSpeed = GetProfileInt(s, "WindSpeed", m_windSpeed);
    m_sensorDirection = GetProfileInt(s, "SensorDirection", m_sensorDirection);
    m_windDirection = GetProfileInt(s, "WindDirection", m_windDirection);
    m_useWeather = GetProfileInt(s, "UseWeatherStation", 0) != 0;
    m_usePositioner = GetProfileInt(s, "UsePositioner", 0) != 0;
    m_azimuth = ScanF(GetProfileString(s, "Azimuth", PrintF(m_azimuth)), m_azimuth);
    m_elevation = ScanF(GetProfileString(s, "Elevation", PrintF(m_elevation)), m_elevation);
    m_useNitrogen = GetProfileInt(s, "UseLiquidNitrogenController", 0) != 0;

    auto* grid = new QGridLayout(this);
    // One line of the form. A maxLength of 0 means no limit, used for the numbers, which
    // ReadBack() checks by range instead. The text limits are repeated in ReadBack() and have to
    // be changed in both places.
    struct Row { Field field; const char* label; QString text; int maxLength; };
    const Row rows[] = {
        {Location, "Site", QString::fromStdString(m_location), 19},
        {RetroLocation, "Retro Location Name", QString::fromStdString(m_retro), 19},
        {City, "City/Town", QString::fromStdString(m_city), 16},
        {State, "State/Prov", QString::fromStdString(m_state), 2},
        {Country, "Country", QString::fromStdString(m_country), 3},
        {Operator, "Operators Name", QString::fromStdString(m_operator), 9},
        {Date, "Date", QString::fromStdString(m_date), 9},
        {Time, "Time", QString::fromStdString(m_time), 9},
        {Temperature, "Temperature (K)", IntText(m_temperature), 0},
        {Pressure, "Barometric Pressure (hg)", DoubleText(m_pressure), 0},
        {Humidity, "Humidity (%)", IntText(m_humidity), 0},
        {WindSpeed, "Wind Speed (mph)", IntText(m_windSpeed), 0},
        {WindDirection, "Wind Direction (deg)", IntText(m_windDirection), 0},
        {SensorDirection, "Sensor Direction", IntText(m_sensorDirection), 0},
        {Azimuth, "Azimuth (degrees)", DoubleText(m_azimuth), 0},
        {Elevation, "Elevation (degrees)", DoubleText(m_elevation), 0},
    };
    // Counts grid lines on through the check boxes and buttons, so a new row moves them down by
    // itself. The boxes are stored by Field, not by line, so the rows can be reordered freely.
    int line = 0;
    for (const Row& r : rows) {
        auto* label = new QLabel(QString::fromLatin1(r.label), this);
        auto* box = new QLineEdit(r.text, this);
        if (r.maxLength) box->setMaxLength(r.maxLength);
        m_boxes[r.field] = box;
        m_labels[r.field] = label;
        grid->addWidget(label, line, 0);
        grid->addWidget(box, line++, 1);
    }
    m_weather = new QCheckBox(QStringLiteral("Collect weather data from weather station"), this);
    m_positioner = new QCheckBox(QStringLiteral("Use the positioner to direct the telescope"), this);
    m_nitrogen = new QCheckBox(QStringLiteral("Use liquid nitrogen controller"), this);
    // Set before the handlers are connected, so no toggled signal reaches them here; the
    // UpdateEnabling() call at the end sets the first state of the fields.
    m_weather->setChecked(m_useWeather);
    m_positioner->setChecked(m_usePositioner);
    m_nitrogen->setChecked(m_useNitrogen);
    grid->addWidget(m_weather, line++, 0, 1, 2);
    grid->addWidget(m_positioner, line++, 0, 1, 2);
    grid->addWidget(m_nitrogen, line++, 0, 1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    grid->addWidget(buttons, line, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowHelpTopic(this, kHelpTopic); });
    connect(m_weather, &QCheckBox::toggled, this, [this](bool on) { m_useWeather = on; UpdateEnabling(); });
    connect(m_positioner, &QCheckBox::toggled, this, [this](bool on) { m_usePositioner = on; UpdateEnabling(); });
    connect(m_nitrogen, &QCheckBox::toggled, this, [this](bool on) { m_useNitrogen = on; });
    UpdateEnabling();
}

// Greys what the chosen devices make unnecessary: manual weather with the weather station on, and
// either the sensor direction or the azimuth and elevation, depending on the positioner. It works
// from the flags, so a handler has to store its flag before calling this.
void CSiteParamsDlg::UpdateEnabling()
{
    for (Field f : {Temperature, Pressure, Humidity, WindSpeed, WindDirection}) {
        m_boxes[f]->setEnabled(!m_useWeather);
        m_labels[f]->setEnabled(!m_useWeather);
    }
    for (Field f : {Azimuth, Elevation}) {
        m_boxes[f]->setEnabled(m_usePositioner);
        m_labels[f]->setEnabled(m_usePositioner);
    }
    m_boxes[SensorDirection]->setEnabled(!m_usePositioner);
    m_labels[SensorDirection]->setEnabled(!m_usePositioner);
}

bool CSiteParamsDlg::ReadBack()
{
    // Only fields that are enabled are checked; a greyed box with an out-of-range value cannot
    // block OK, and its member keeps its earlier value. Each group goes through locals, so a
    // refused box changes nothing in its own group.
    if (!m_useWeather) {
        int temperature = 0, humidity = 0, windSpeed = 0, windDirection = 0;
        double pressure = 0;
        if (!ReadIntBox(m_boxes[Temperature], INT32_MIN, INT32_MAX, temperature)
            || !ReadDoubleBox(m_boxes[Pressure], 25, 40, pressure) || !ReadIntBox(m_boxes[Humidity], 0, 100, humidity)
            || !ReadIntBox(m_boxes[WindSpeed], 0, 150, windSpeed)
            || !ReadIntBox(m_boxes[WindDirection], 0, 359, windDirection))
            return false;
        m_temperature = temperature;
        m_pressure = pressure;
        m_humidity = humidity;
        m_windSpeed = windSpeed;
        m_windDirection = windDirection;
    }
    // Exactly one of the two ways of pointing is read. Azimuth runs from -180 to 180 and elevation
    // from -30 to 30, while the sensor direction takes whole degrees from 0 to 359.
    if (m_usePositioner) {
        double azimuth = 0, elevation = 0;
        if (!ReadDoubleBox(m_boxes[Azimuth], -180, 180, azimuth) || !ReadDoubleBox(m_boxes[Elevation], -30, 30, elevation))
            return false;
        m_azimuth = static_cast<float>(azimuth);
        m_elevation = static_cast<float>(elevation);
    } else {
        int direction = 0;
        if (!ReadIntBox(m_boxes[SensorDirection], 0, 359, direction)) return false;
        m_sensorDirection = direction;
    }
    // substr returns shorter texts whole, and empty ones too. It counts bytes of the UTF-8 text,
    // whereas the limit of the box counts characters.
    auto text = [this](Field f, size_t n) { return m_boxes[f]->text().toStdString().substr(0, n); };
    m_retro = text(RetroLocation, 19);
    m_location = text(Location, 19);
    m_city = text(City, 16);
    m_state = text(State, 2);
    m_country = text(Country, 3);
    m_date = text(Date, 9);
    m_operator = text(Operator, 9);
    m_time = text(Time, 9);
    return true;
}

void CSiteParamsDlg::accept()
{
    // When a box is refused the dialog stays open and done() is not reached, so the profile is not
    // written.
    if (ReadBack()) QDialog::accept();
}

void CSiteParamsDlg::done(int result)
{
    QDialog::done(result);
    // Cancel also comes through here and must leave the profile as it was.
    if (result != QDialog::Accepted) return;
    const char* s = kSection;
    WriteProfileString(s, "RetroLocationName", m_retro);
    WriteProfileString(s, "City", m_city);
    WriteProfileString(s, "Name", m_location);
    // The cast cuts off the decimals, which for the accepted 25 to 40 agrees with the floor used
    // when loading. Digits beyond thousandths are not stored: 29.5625 is written as 29 and 562 and
    // opens next time as 29.562.
    const int whole = static_cast<int>(m_pressure);
    WriteProfileInt(s, "PressureIntPart", whole);
    WriteProfileInt(s, "PressureFracPart", static_cast<int>((m_pressure - whole) * 1000));
    WriteProfileString(s, "Country", m_country);
    WriteProfileInt(s, "Humidity", m_humidity);
    WriteProfileString(s, "OperatorName", m_operator);
    WriteProfileString(s, "State", m_state);
    // Values of greyed fields are written as well, from what the members hold, so they are there
    // again when the device is switched off later.
    WriteProfileInt(s, "Temperature", m_temperature);
    WriteProfileInt(s, "WindSpeed", m_windSpeed);
    WriteProfileInt(s, "SensorDirection", m_sensorDirection);
    WriteProfileInt(s, "WindDirection", m_windDirection);
    WriteProfileInt(s, "UseWeatherStation", m_useWeather ? 1 : 0);
    WriteProfileInt(s, "UsePositioner", m_usePositioner ? 1 : 0);
    WriteProfileString(s, "Azimuth", PrintF(m_azimuth));
    WriteProfileString(s, "Elevation", PrintF(m_elevation));
    WriteProfileInt(s, "UseLiquidNitrogenController", m_useNitrogen ? 1 : 0);
}

void CSiteParamsDlg::FillSite(CSiteParameters& site) const
{
    site.retroLocationName = m_retro;
    site.location = m_location;
    site.town = m_city;
    site.stateOrProvince = m_state;
    site.country = m_country;
    site.date = m_date;
    site.operatorName = m_operator;
    site.weatherFromStation = m_useWeather;
    site.usePositioner = m_usePositioner;
    site.useLiquidNitrogenController = m_useNitrogen;
    // Fields of the branch not taken are left as the caller had them. The flags copied above tell
    // which fields were filled: with the weather station on, none of the five weather values is
    // touched.
    if (!m_useWeather) {
        site.humidity = static_cast<int16_t>(m_humidity);
        site.barometricPressure = m_pressure;
        site.ambientTemperature = static_cast<int16_t>(m_temperature);
        site.windSpeed = static_cast<int16_t>(m_windSpeed);
        site.windDirection = static_cast<int16_t>(m_windDirection);
    }
    if (m_usePositioner) {
        site.destinationAzimuth = m_azimuth;
        site.destinationElevation = m_elevation;
    } else {
        site.sensorDirection = static_cast<int16_t>(m_sensorDirection);
    }
}
