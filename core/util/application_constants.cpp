#include "core/util/application_constants.h"

#include "core/util/string_printf.h"
#include "platform/settings_store.h"

#include <cstdio>

namespace {
constexpr const char* kConstantsSection = "ApplicationConstants";
constexpr const char* kLaserWaveNumberKey = "LaserWaveNumber";
constexpr double kInitialLaserWaveNumber = 15031.53;
} // namespace

double GetApplicationLaserWaveNumber()
{
    const std::string text = GetMachineProfileString(kConstantsSection, kLaserWaveNumberKey, "");
    double value = kInitialLaserWaveNumber;
    if (!text.empty() && (std::sscanf(text.c_str(), "%lg", &value) != 1 || !(value > 0.0)))
        value = kInitialLaserWaveNumber;
    return value;
}

double SetApplicationLaserWaveNumber(double laserWaveNumber)
{
    const double previous = GetApplicationLaserWaveNumber();
    WriteMachineProfileString(kConstantsSection, kLaserWaveNumberKey, StringPrintf("%g", laserWaveNumber));
    return previous;
}
