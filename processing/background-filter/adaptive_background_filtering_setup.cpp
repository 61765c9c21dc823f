// The upwind limits of the set-up dialog keep their own settings section
// ("AdaptiveBackgroundFilteringDialog", per user): the dialog starts from the limits last
// accepted, not from the algorithm's parameters, and its OK remembers them there.
#include "processing/background-filter/adaptive_background_filtering_setup.h"

#include "platform/settings_store.h"
#include "platform/user_report.h"
#include "processing/background-filter/adaptive_background_filtering_parameters.h"

#include <cstdio>
#include <cstdlib>

namespace {
float ProfileLimit(const char* entry)
{
    const std::string text = GetProfileString(kAbfDialogSection, entry);
    float value = 0.0f;
    if (!text.empty() && std::sscanf(text.c_str(), "%f", &value) != 1) value = 0.0f;
    return value;
}

std::string LimitText(float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return text;
}
} // namespace

void LoadUpwindDirectionLimits(float& lower, float& upper)
{
    lower = ProfileLimit(kAbfLowerLimitEntry);
    upper = ProfileLimit(kAbfUpperLimitEntry);
}

bool ConfirmUpwindDirectionLimits(float lower, float upper, CUserReport& report)
{
    if (lower == upper) {
        report.Box(kAbfEqualLimitsMessage);
        return false;
    }
    WriteProfileString(kAbfDialogSection, kAbfLowerLimitEntry, LimitText(lower));
    WriteProfileString(kAbfDialogSection, kAbfUpperLimitEntry, LimitText(upper));
    return true;
}
