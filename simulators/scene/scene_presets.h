#pragma once
// Named scenes that the transform and phase-correction tests and benchmarks share, written
// once so that they all run on the same interferograms.

#include "simulators/scene/scene_synthesiser.h"

// The instrument's phase error that the phase corrections are for: the true ZPD 0.3 sample off
// the grid and `chirp` radians of quadratic phase at the range's ends.
inline CSceneSettings WithPhaseError(CSceneSettings s, double chirp)
{
    s.zpdShift = 0.3;
    s.chirp = chirp;
    return s;
}

// Water lines of amount 1 on the source curve (no gas bands), `points` interferogram points,
// seen through that phase error: the sharp scene of the station's frames.
inline CSceneSettings SharpWaterScene(int points, double chirp = 0.5)
{
    CSceneSettings s;
    s.pointCount = points;
    s.waterAmount = 1.0;
    return WithPhaseError(s, chirp);
}
