#pragma once
// The sheet "Color": the display element page first, "Colors for Chemicals" second. When it
// closes, both colour objects end their configuration with its result.

#include "plotting/widgets/color_chooser.h"

#include <functional>

class CColorsForChemicalDisplays;
class CDisplayElementColors;
class CHelpPropertySheet;
class QWidget;

// Runs the sheet (by default modally; tests pass a runner that works the shown sheet and
// returns IDOK or IDCANCEL) and returns its result. Its pages ask chooser for a colour (the
// colour dialog when it is empty).
using ColorSheetRunner = std::function<int(CHelpPropertySheet& sheet)>;
int RunColorSheet(CDisplayElementColors& displayElementColors, CColorsForChemicalDisplays& chemicalColors,
                  QWidget* parent, const ColorSheetRunner& runner = {}, const ColorChooser& chooser = {});
