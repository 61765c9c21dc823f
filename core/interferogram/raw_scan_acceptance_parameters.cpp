// The acceptance parameters keep their own settings section ("FtirRawScanAcceptanceParameters",
// machine-wide): loading and saving it is what Load and Save are for; the collection is handed
// the loaded parameters.
#include "core/interferogram/raw_scan_acceptance_parameters.h"

#include "core/util/string_printf.h"
#include "platform/settings_store.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {
const char kSection[] = "FtirRawScanAcceptanceParameters";

// The "%g" format keeps six significant digits, so a value can come back slightly changed after a
// save and a load: the default noise ratio 10^1.5, 31.622776 as a float, is stored as "31.6228".
std::string FormatFloat(float v)
{
    return StringPrintf("%g", static_cast<double>(v));
}

// The current value is handed to the store as the default text, so an absent key leads back to it,
// rounded to the six digits of FormatFloat.
float ReadFloat(const char* key, float current)
{
    const std::string text = GetMachineProfileString(kSection, key, FormatFloat(current));
    float value = current;
    // A text counts only if it starts with a number: "2.5 V" gives 2.5, while an empty text or
    // "abc" makes sscanf return something other than 1 and the setting stays as it was.
    if (std::sscanf(text.c_str(), "%g", &value) != 1) return current;
    return value;
}
}  // namespace

CFtirRawScanAcceptanceParameters::CFtirRawScanAcceptanceParameters()
    : CFtirRawScanAcceptanceParameters(0.1f, 20, 3.0f, 18, 10, static_cast<float>(std::pow(10.0, 1.5)), 160)
{
}

CFtirRawScanAcceptanceParameters::CFtirRawScanAcceptanceParameters(float minimumVoltage_, int32_t zpdTolerance_,
                                                                   float beamBlockPercentage_, int32_t clippingTolerance_,
                                                                   int32_t clippingDelta_, float largestNoiseRatio_,
                                                                   int32_t largestMeanDifference_)
    : minimumVoltage(minimumVoltage_), zpdTolerance(zpdTolerance_), beamBlockPercentage(beamBlockPercentage_),
      clippingTolerance(clippingTolerance_), clippingDelta(clippingDelta_), largestNoiseRatio(largestNoiseRatio_),
      largestMeanDifference(largestMeanDifference_)
{
}

// Whatever the object holds before the call is the fallback, so a newly built object falls back to
// its constructor's values. The keys must stay the same as in WriteProfile, or a saved setting
// would not be found again.
void CFtirRawScanAcceptanceParameters::ReadProfile()
{
    minimumVoltage = ReadFloat("MinimumVoltageThreshold", minimumVoltage);
    zpdTolerance = GetMachineProfileInt(kSection, "ZeroPathDifferencePositionTolerance", zpdTolerance);
    beamBlockPercentage = ReadFloat("PercentageOfMaximumAmplitudeForBeamBlock", beamBlockPercentage);
    clippingTolerance = GetMachineProfileInt(kSection, "ClippingMagnitudeMaximumTolerance", clippingTolerance);
    clippingDelta = GetMachineProfileInt(kSection, "ClippingMagnitudeDeltaThreshold", clippingDelta);
    largestNoiseRatio = ReadFloat("LargestDeltaNoiseAllowed", largestNoiseRatio);
    largestMeanDifference = GetMachineProfileInt(kSection, "LargestMeanDifferenceAllowed", largestMeanDifference);
}

bool CFtirRawScanAcceptanceParameters::WriteProfile() const
{
    bool ok = WriteMachineProfileString(kSection, "MinimumVoltageThreshold", FormatFloat(minimumVoltage));
    // The call stands before "&& ok" so that it runs even after an earlier failure; written as "ok
    // && ...", the first failed write would skip all later ones. The result is true only if all
    // seven writes succeed.
    ok = WriteMachineProfileInt(kSection, "ZeroPathDifferencePositionTolerance", zpdTolerance) && ok;
    ok = WriteMachineProfileString(kSection, "PercentageOfMaximumAmplitudeForBeamBlock", FormatFloat(beamBlockPercentage)) && ok;
    ok = WriteMachineProfileInt(kSection, "ClippingMagnitudeMaximumTolerance", clippingTolerance) && ok;
    ok = WriteMachineProfileInt(kSection, "ClippingMagnitudeDeltaThreshold", clippingDelta) && ok;
    ok = WriteMachineProfileString(kSection, "LargestDeltaNoiseAllowed", FormatFloat(largestNoiseRatio)) && ok;
    ok = WriteMachineProfileInt(kSection, "LargestMeanDifferenceAllowed", largestMeanDifference) && ok;
    return ok;
}
