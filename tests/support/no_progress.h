#pragma once
// A progress object for a check that shows no bar and lets no events through: a fresh one for
// each call, alive until the end of the statement it is made in.
//
//     EXPECT_TRUE(algorithm.Validate(&source, nullptr, NoProgress()));

#include "core/util/toolbar_progress_meter_callback.h"

struct NoProgress {
    operator CToolBarProgressMeterCallback&() { return progress; }
    CToolBarProgressMeterCallback progress;
};
