#pragma once
// What a fill-cycle step of the liquid-nitrogen controller reads before it decides, and that
// reading made without waiting for the server: the request to read the state values, the wait
// for it to complete (asked after 1 ms, then after twice the pause before up to every 50 ms,
// within 1500 ms; the pauses on the clock's timers), the state values and, for a step that
// reads it, the fill status. Each question goes once the answer before it is in, as the
// blocking step asks them.

#include "devices/dispatch/device_answer.h"
#include "devices/dispatch/ln2_controller_dispatch.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class IDeviceClock;

struct CLn2StepReadings {
    // ReadStateValues accepted the request.
    bool readAccepted = false;
    // The request completed within the wait, and how long the wait took.
    bool complete = false;
    int64_t waitedMs = 0;
    CLn2StateValues state;
    // The failure that ended the reading (thrown where the step reads the levels).
    std::optional<CDispatchException> failure;
    // The fill status, when it was asked for (its failure is thrown where the step reads it).
    std::optional<CDeviceAnswer<short>> fillStatus;
    // The driver was dropped (another call failed) before the reading was over: the readings
    // stand for nothing and the step reads as it would without them.
    bool driverLost = false;
};

class CLn2StepPoll : public std::enable_shared_from_this<CLn2StepPoll> {
public:
    using Done = std::function<void(const CLn2StepReadings&)>;
    // Starts the questions; done runs once the readings are in (at once with a driver and a
    // clock that answer at once). The driver must outlive the poll, or LoseDriver or Cancel
    // come first.
    static std::shared_ptr<CLn2StepPoll> Start(CLn2ControllerDispatch& driver, IDeviceClock& clock,
                                               bool readsFillStatus, Done done);
    // Answers and pauses still to come are dropped: nothing more is asked and done is not run.
    void Cancel() { m_cancelled = true; }
    // The driver is going: nothing more is asked of it, and done still runs at the next answer
    // or pause's end (its caller waits for it), the readings marked driverLost.
    void LoseDriver() { m_readings.driverLost = true; }

    CLn2StepPoll(CLn2ControllerDispatch& driver, IDeviceClock& clock, bool readsFillStatus, Done done);

private:
    void AskComplete();
    void AskState();
    void Finish();

    CLn2ControllerDispatch& m_driver;
    IDeviceClock& m_clock;
    bool m_readsFillStatus;
    Done m_done;
    bool m_cancelled = false;
    CLn2StepReadings m_readings;
};
