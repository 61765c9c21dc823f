#pragma once
// A live document's step as its run control hands it to the live side. The run control has
// done what it owns before it hands the step on: the run armed (a Start or Step) and the step
// entered (the document busy, its timer stopped, the cycle's start stamped). What stays its own
// at the step's later moments comes with the step, and the live side runs it when the step gets
// there: Start goes one way, run control, live runs' coordinator, live collection, FTIR.

#include <exception>
#include <functional>

struct CLiveStep {
    // The processing of the run is prepared and its output files are begun; false (said) when
    // they could not be. The live collection runs it once the FTIR is allocated to the document,
    // so a run that is queued behind another document or refused makes no file.
    std::function<bool()> prepareRun;
    // The step is over: the next step's timer, the run state shown.
    std::function<void()> leave;
    // The step threw: the exception said, the FTIR released, the run stopped.
    std::function<void(const std::exception&)> fail;
};
