#pragma once
// The wait for the liquid-nitrogen controller's last command to complete, without blocking: the
// controller has no completion event, so IsCommandComplete is asked after 1 ms, then after twice
// the pause before up to every 50 ms, within 1500 ms, the pauses on the clock's timers. With a
// driver and a clock that answer at once it is over before the call returns.

#include "devices/dispatch/device_answer.h"
#include "devices/dispatch/ln2_controller_dispatch.h"

#include <cstdint>
#include <functional>

class IDeviceClock;

struct CLn2Completion {
    // The command completed within the wait, and how long the wait took.
    bool complete = false;
    int64_t waitedMs = 0;
};

// keepAsking is asked before each question: false ends the wait there, done getting what it has
// (its caller has dropped the driver or no longer wants the answer). A failed question ends the
// wait with its failure. The driver and the clock must outlive the wait, or keepAsking say no.
void WaitForCompletionLater(CLn2ControllerDispatch& driver, IDeviceClock& clock, std::function<bool()> keepAsking,
                            DeviceAnswerHandler<CLn2Completion> done);
