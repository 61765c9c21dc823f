#pragma once
// The labels of the eight concentration unit codes (0 ppm*m, 1 ppb*m, 2 ppm, 3 ppb, 4 µg/m³,
// 5 mg/m³, 6 µg, 7 mg) and their character formats for formatted text output: one format
// character per text character, a blank for the text font and "g" for the symbol face.

#include <QString>

enum EConcentrationUnits : int {
    kPpmMeters = 0,
    kPpbMeters = 1,
    kPpm = 2,
    kPpb = 3,
    kMicrogramsPerCubicMeter = 4,
    kMilligramsPerCubicMeter = 5,
    kMicrograms = 6,
    kMilligrams = 7,
};

// The label of a unit code in its short or long form. microSign asks for the micro sign: with
// symbolFont it is written "m" and marked for the symbol face, without it as µ (U+00B5); plain
// labels write "u". Any other code shows the internal error box naming "Concunit", line 237,
// empties both texts and returns false: the command that asked stops there.
bool GetConcentrationUnitsText(int code, bool shortForm, bool microSign, bool symbolFont, QString& text,
                               QString& format);
