// The weather texts of a frame: from the manual site values of the source parameters, or from
// the scaled fields of the frame's scan header.

#include "core/spectra/spectrum.h"
#include "core/spectra/weather_units.h"
#include "core/util/number_format.h"
#include "core/util/string_printf.h"

#include <cstdio>
#include <string>

// The factor is exact, since a mile per hour is defined as 0.44704 m/s: 10 mph gives 4.4704.
float ConvertMphToMetersPerSecond(float mph) { return mph * 0.44704f; }
// 1000 mbar count as 29.53 inches of mercury. The next function applies the same ratio the other
// way, so the two constants have to change together.
float ConvertInchesHgToMillibar(float inchesHg) { return inchesHg * 1000.0f / 29.53f; }
float ConvertMillibarToInchesHg(float millibar) { return millibar * 29.53f * 0.001f; }
// FormatTemperature adds the same 273 to the header's value, so the offset cancels: a raw 10240 is
// 20 degrees, then 293 K, then 68 deg. F. Changing one of the two alone would shift the Fahrenheit
// text.
float ConvertKelvinToFahrenheit(float kelvin) { return (kelvin - 273.0f) * 1.8f + 32.0f; }

namespace {

std::string PrintInt(int v)
{
    return std::to_string(v);
}

// Joins the finished parts: "50 %" for both, either one alone without a space, and an empty text
// when neither is asked for.
std::string Compose(bool withValue, bool withUnit, const std::string& value, const std::string& unit)
{
    std::string text;
    if (withValue) text = value;
    if (withUnit) {
        if (withValue) text += ' ';
        text += unit;
    }
    return text;
}

} // namespace

// A frame without weather data gives "N/A" whenever a value (or no unit) is asked for.
#define RETURN_IF_NO_FRAME_WEATHER(unit)                                                                   \
    if (!manual && m_scanHeader.GetWeatherValid() == 0) {                                                  \
        if (withValue || !withUnit) return "N/A";                                                          \
        return unit;                                                                                       \
    }

std::string CSpectrum::FormatTemperature(int units, bool withValue, bool withUnit) const
{
    // Any units value other than 1 selects kelvin.
    const std::string unit = units == 1 ? "deg. F" : "deg. K";
    // RETURN_IF_NO_FRAME_WEATHER reads this local by name, together with withValue and withUnit,
    // so it has to be declared before the macro. A nonzero flag skips the header's validity check,
    // so manual values appear even for a frame without weather.
    const bool manual = m_source.Acquisition().Weather().GetUseManualWeather() != 0;
    RETURN_IF_NO_FRAME_WEATHER(unit)
    std::string value;
    if (manual) {
        const int kelvin = m_source.Acquisition().Weather().GetAmbientTemperature();
        // The manual temperature is a whole number of kelvins and prints with all its digits.
        // Fahrenheit gets four significant digits: 295 K gives "71.6".
        value = units == 1 ? StringPrintf("%.4g", ConvertKelvinToFahrenheit(static_cast<float>(kelvin))) : PrintInt(kelvin);
    } else {
        // The header counts 1/512 degree from 273 K: a raw 10340 is about 293.195 K and shows as
        // "293.2".
        const float kelvin = static_cast<float>(m_scanHeader.GetTemperatureRaw()) / 512.0f + 273.0f;
        value = StringPrintf("%.4g", units == 1 ? ConvertKelvinToFahrenheit(kelvin) : kelvin);
    }
    return Compose(withValue, withUnit, value, unit);
}

// units is not read, because both sources hold percent. A raw header value of 25600 is 50 percent.
std::string CSpectrum::FormatHumidity(int units, bool withValue, bool withUnit) const
{
    const std::string unit = "%";
    const bool manual = m_source.Acquisition().Weather().GetUseManualWeather() != 0;
    RETURN_IF_NO_FRAME_WEATHER(unit)
    const std::string value = manual ? PrintInt(m_source.Acquisition().Weather().GetHumidity())
                                     : StringPrintf("%.3g", static_cast<float>(m_scanHeader.GetHumidityRaw()) / 512.0f);
    return Compose(withValue, withUnit, value, unit);
}

// The sources start from different units, inches of mercury for the manual value and mbar for the
// header, so the source decides which of the two outputs needs a conversion.
std::string CSpectrum::FormatPressure(int units, bool withValue, bool withUnit) const
{
    const std::string unit = units == 1 ? "in Hg" : "mbar";
    const bool manual = m_source.Acquisition().Weather().GetUseManualWeather() != 0;
    RETURN_IF_NO_FRAME_WEATHER(unit)
    std::string value;
    if (manual) {
        const double inches = m_source.Acquisition().Weather().GetBarometricPressure();
        // Four digits for inches and five for mbar keep a manual 29.92 as "29.92" or "1013.2". The
        // l in the format has no effect on a double.
        value = units == 1 ? StringPrintf("%.4lg", inches)
                           : StringPrintf("%.5g", ConvertInchesHgToMillibar(static_cast<float>(inches)));
    } else {
        // The header counts 1/32 mbar: a raw 32000 shows as "1000", or as "29.53" in inches.
        const float millibar = static_cast<float>(m_scanHeader.GetPressureRaw()) / 32.0f;
        value = units == 1 ? StringPrintf("%.4g", ConvertMillibarToInchesHg(millibar)) : StringPrintf("%.5g", millibar);
    }
    return Compose(withValue, withUnit, value, unit);
}

// Unlike pressure, both sources hold mph, so m/sec is the converted case for each.
std::string CSpectrum::FormatWindSpeed(int units, bool withValue, bool withUnit) const
{
    const std::string unit = units == 1 ? "mph" : "m/sec";
    const bool manual = m_source.Acquisition().Weather().GetUseManualWeather() != 0;
    RETURN_IF_NO_FRAME_WEATHER(unit)
    std::string value;
    if (manual) {
        const int mph = m_source.Acquisition().Weather().GetWindSpeed();
        value = units == 1 ? PrintInt(mph) : StringPrintf("%.3g", ConvertMphToMetersPerSecond(static_cast<float>(mph)));
    } else {
        // A raw 5120 is 10 mph and shows as "10" or "4.47".
        const float mph = static_cast<float>(m_scanHeader.GetWindSpeedRaw()) / 512.0f;
        value = StringPrintf("%.3g", units == 1 ? mph : ConvertMphToMetersPerSecond(mph));
    }
    return Compose(withValue, withUnit, value, unit);
}

std::string CSpectrum::FormatWindDirectionStdDev(int units, bool withValue, bool withUnit) const
{
    const std::string unit = "deg";
    // Being false, this makes the macro test the header even when manual weather is on, so a frame
    // without weather gives "N/A" here while the other texts show site values.
    const bool manual = false; // always the frame's value
    RETURN_IF_NO_FRAME_WEATHER(unit)
    const std::string value = StringPrintf("%.2g", static_cast<float>(m_scanHeader.GetWindDirectionStdDevRaw()) / 128.0f);
    return Compose(withValue, withUnit, value, unit);
}

// Built piece by piece instead of with Compose, because the number, deviation and unit go inside
// parentheses when a compass point comes first, as in "(315 deg)" after the point's name.
std::string CSpectrum::FormatWindDirection(int /*units*/, bool withValue, bool withUnit, bool withCompass,
                                           bool withNumber, bool withStdDev) const
{
    const bool manual = m_source.Acquisition().Weather().GetUseManualWeather() != 0;
    // The unit belongs to the number: asking for the unit alone without withNumber gives an empty
    // text, not "deg".
    RETURN_IF_NO_FRAME_WEATHER(withNumber ? std::string("deg") : std::string())
    const float direction = manual ? static_cast<float>(m_source.Acquisition().Weather().GetWindDirection())
                                   : static_cast<float>(m_scanHeader.GetWindDirectionRaw()) / 128.0f;
    std::string text;
    if (withValue && withCompass) {
        text += GetCompassPointName(direction);
        // The closing parenthesis at the end is added under this same combination of flags; the
        // two conditions have to stay in step.
        if (withNumber) text += " (";
    }
    bool valueWritten = false;
    if (withValue && withNumber) {
        // The manual case is tested first, so withStdDev has no effect on it: the deviation comes
        // from the header.
        if (manual) {
            text += PrintInt(m_source.Acquisition().Weather().GetWindDirection());
        } else if (withStdDev) {
            char buf[64];
            // C2 B1 is the plus-minus sign in UTF-8, so the result is UTF-8 text. The space after
            // it also ends the hex escape.
            std::snprintf(buf, sizeof buf, "%.3g \xC2\xB1 %.2g", direction,
                          static_cast<float>(m_scanHeader.GetWindDirectionStdDevRaw()) / 128.0f);
            text += buf;
        } else {
            text += StringPrintf("%.3g", direction);
        }
        valueWritten = true;
    }
    if (withUnit && withNumber) text += valueWritten ? " deg" : "deg";
    if (withValue && withCompass && withNumber) text += ")";
    return text;
}
