// The laser wave number keeps its own settings section ("ApplicationConstants", machine-wide);
// the overloads without a store read and write the process's machine-wide store.
#include "core/util/application_constants.h"

#include "core/util/string_printf.h"
#include "platform/settings_store.h"

#include <cmath>
#include <cstdio>

namespace {
constexpr const char* kConstantsSection = "ApplicationConstants";
constexpr const char* kLaserWaveNumberKey = "LaserWaveNumber";
} // namespace

double GetApplicationLaserWaveNumber(const CSettingsStore& machine)
{
    const std::string text = machine.GetString(kConstantsSection, kLaserWaveNumberKey, "");
    double value = kDefaultLaserWaveNumber;
    // "%lg" also accepts "inf" and "nan". Writing the test as !(value > 0.0) rejects NaN, for
    // which every comparison is false, and isfinite rejects infinity. Text after the number is
    // ignored, so "15031.5 x" gives 15031.5.
    if (!text.empty() && (std::sscanf(text.c_str(), "%lg", &value) != 1 || !(value > 0.0) || !std::isfinite(value)))
        value = kDefaultLaserWaveNumber;
    return value;
}

double SetApplicationLaserWaveNumber(CSettingsStore& machine, double laserWaveNumber)
{
    // Must come before the write, or the new value would be returned as the previous one. With
    // nothing usable stored, the caller gets the default.
    const double previous = GetApplicationLaserWaveNumber(machine);
    // The value is stored unchecked; the getter does the filtering on reading.
    machine.WriteString(kConstantsSection, kLaserWaveNumberKey, StringPrintf("%g", laserWaveNumber));
    return previous;
}

double GetApplicationLaserWaveNumber() { return GetApplicationLaserWaveNumber(MachineStore()); }

double SetApplicationLaserWaveNumber(double laserWaveNumber)
{
    return SetApplicationLaserWaveNumber(MachineStore(), laserWaveNumber);
}
