#pragma once
// One fill-cycle step of the liquid-nitrogen controller while it runs: where its questions go,
// what it has been answered, and how it goes on once an answer is in. A step that a live
// document runs (through PollStepLater) asks without waiting and goes on through the document's
// continuation; one run by DoFillCycleStep alone waits for each answer, which comes at once.

#include "devices/dispatch/device_answer.h"
#include "devices/site/ln2_fill_command.h"
#include "devices/site/ln2_step_poll.h"

#include <functional>
#include <memory>
#include <optional>

class CPositioner;
class IDeviceStepTimer;

// What the step's caller hands each part of the step.
struct CLn2StepContext {
    bool usePositioner;
    CPositioner* positioner;
    IDeviceStepTimer& timer;
};

struct CLn2StepRun {
    // The live document's continuation: it runs DoFillCycleStep again. None: each answer is
    // waited for.
    std::function<void()> done;
    // The continuation runs now, or DoFillCycleStep does.
    bool delivering = false;
    bool inStep = false;
    // Answers that still come are dropped.
    bool cancelled = false;
    // Another call's failure dropped the driver: nothing more is asked of it.
    bool driverLost = false;
    // The readings asked before the step ran, and its fill status until the step reads it.
    std::optional<CLn2StepReadings> readings;
    std::optional<CDeviceAnswer<short>> fillStatus;
    // What the step does once the answer it waits for is in.
    std::function<int(const CLn2StepContext&)> resume;
    // The sequence of questions under way, told when the step is cancelled or the driver goes.
    std::shared_ptr<CLn2StepPoll> poll;
    std::shared_ptr<CLn2FillCommand> command;
};
