#pragma once
// The texts of the status panels that do not depend on drawing: the alarm word and its colour,
// the gain line, the precipitation word, the NEA noise line and the data-quality colour.

#include "plotting/widgets/color_ref.h"

#include <QString>

#include <functional>
#include <optional>

class CResults;

// What the document's FTIR collection settings tell the panel (signal or background).
struct CStatusCollectionSetup {
    bool valid = false;
    bool stopAfter = false;
    long stopAfterCount = 0;
    bool automaticGain = true;
    int manualGain = 1;
};

// The alarm word of a level (1 WARNING, 2 MIDDLE, 3 TRIGGER, else NONE) and its screen colour.
QString AlarmLevelText(int level);
COLORREF AlarmLevelColor(int level);
// On the screen the word stands on a patch of its level's colour, in black or white, whichever
// reads better there: yellow or orange letters on the white text window hardly read.
struct CStatusWordColours {
    COLORREF text = 0;
    COLORREF fill = 0;
};
CStatusWordColours AlarmWordColours(int level);

// "None", "Light rain" ... "Heavy snow " for 0..9; "%d (Unrecognized value)" otherwise.
QString PrecipitationText(int code);

// The gain line. hardwareGainText gives the " (Hw: %.1f)" suffix for a gain (or an empty text).
struct CGainLineInput {
    bool storedData = false;
    bool collectingFromFtir = false;
    int scanGain = 0;
    std::optional<CStatusCollectionSetup> setup;
    int currentFrame = 0;
};
QString GainLineText(const CGainLineInput& input, const std::function<QString(int)>& hardwareGainText);

// The frame's NEA noise test as the panel reads it from the record's NEA results: the counted
// outputs, the current frame's first-region noise (none when the frame or region is not
// stored) and the run's pass flag. Without NEA results: 0 outputs, no noise, pass.
struct CStatusNeaReading {
    int outputs = 0;
    std::optional<double> currentNoise;
    bool pass = true;
};
CStatusNeaReading ReadStatusNea(const CResults* results);
// "NEA noise: %.3g mAU" or "NEA noise: N/A".
QString NeaNoiseText(const CStatusNeaReading& nea, bool signalStatus);
// Yellow when more than 8 outputs are held and the run does not pass, else dark green.
COLORREF DataQualityColor(const CStatusNeaReading& nea);
