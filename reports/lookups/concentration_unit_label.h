#pragma once
// The short text of a concentration units code as the reports write it (codes 0-7: "ppm*m",
// "ppb*m", "ppm", "ppb", "ug/m³", "mg/m³", "ug", "mg"; ³ is the single code-page byte 0xB3).
// Empty for a code outside them.

#include <string>

std::string GetConcentrationUnitsShortLabel(int code);
