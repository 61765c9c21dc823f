#pragma once
// The frame's road (processing/execution/frame_road.h) for a test or a benchmark: what each chain
// says is shown after it, as the document shows it (a test that watches the status log or the
// boxes sees the same lines in the same order).

#include "platform/user_report.h"
#include "processing/execution/frame_road.h"

#include <functional>
#include <utility>

inline SFrameRoadOptions ShownFrameRoad(std::function<void(CResults&)> stamp = {})
{
    SFrameRoadOptions options;
    options.afterStep = [](EFrameRoadStep, const CUserReport& report) { ShowUserReport(report); };
    options.stamp = std::move(stamp);
    return options;
}
