#pragma once
// A single beam computed from an interferogram, with what the computation reports shown at once,
// as the callers that face the user do.

#include "core/interferogram/single_beam.h"
#include "platform/user_report.h"

inline bool ComputeSingleBeamShowing(CSingleBeam& beam, const CInterferogram& interferogram, int method)
{
    CUserReport report;
    const bool computed = beam.ComputeFromInterferogram(interferogram, method, report);
    ShowUserReport(report);
    return computed;
}
