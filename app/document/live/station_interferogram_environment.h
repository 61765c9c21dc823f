#pragma once
// The interferograms' environment of a station with no window of its own: the default one,
// with the diagnostics switch "SaveDiscardedScans" read from the per-user profile (section
// "Diagnostics", which the Diagnostics dialog writes) each time a scan is rejected, so a change
// takes effect at the next rejected scan. The main frame's environment adds its windows to it.

#include "core/interferogram/interferogram_environment.h"

class CStationInterferogramEnvironment : public CDefaultInterferogramEnvironment {
public:
    bool SaveDiscardedScans() override;
};
