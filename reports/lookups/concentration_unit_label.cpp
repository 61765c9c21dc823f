/*
 * Indexes a fixed table by units code, checking the range before the access.
 */
#include "reports/lookups/concentration_unit_label.h"

std::string GetConcentrationUnitsShortLabel(int code)
{
    static const char* const kLabels[] = {"ppm*m", "ppb*m", "ppm", "ppb", "ug/m\xB3", "mg/m\xB3", "ug", "mg"};
    return code >= 0 && code < 8 ? kLabels[code] : "";
}
