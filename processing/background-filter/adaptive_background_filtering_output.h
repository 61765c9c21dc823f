#pragma once
// What adaptive background filtering made of the last frame.

class CAdaptiveBackgroundFilteringOutput {
public:
    bool processed = false;
    bool backgroundUpdated = false;
    bool untaggedChemicalDetected = false;
    // Mean uncertainty of the frame's chemicals and the smoothed mean of the frames.
    float meanUncertainty = 0.0f;
    float averageUncertainty = 0.0f;
    bool backgroundReplaced = false;
};
