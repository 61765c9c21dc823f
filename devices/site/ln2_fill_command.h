#pragma once
// A fill request (1 start, 3 stop) to the liquid-nitrogen controller, sent without waiting for
// the server: up to 3 attempts, each sending the request, waiting for the command to complete
// (ln2_completion_wait.h) and reading the fill status; an attempt succeeds when the status then
// equals the request (or is 0 for a stop). After three failed attempts the status is read once
// more for the log. Each question goes once the answer before it is in, as the blocking
// request asks them; a refused or lost call ends the request with its failure.

#include "devices/dispatch/device_answer.h"
#include "devices/dispatch/ln2_controller_dispatch.h"

#include <functional>
#include <memory>

class IDeviceClock;

struct CLn2FillOutcome {
    bool succeeded = false;
    // The attempt that succeeded, else the number made.
    int attempt = 0;
    // The fill status read last.
    short fillStatus = 0;
};

class CLn2FillCommand : public std::enable_shared_from_this<CLn2FillCommand> {
public:
    using Done = DeviceAnswerHandler<CLn2FillOutcome>;
    // Sends the request; done runs once it is over (at once with a driver and a clock that answer
    // at once). The driver must outlive the command, or Cancel or LoseDriver come first.
    static std::shared_ptr<CLn2FillCommand> Start(CLn2ControllerDispatch& driver, IDeviceClock& clock, short request,
                                                  Done done);
    // Answers and pauses still to come are dropped: nothing more is asked and done does not run.
    void Cancel() { m_cancelled = true; }
    // The driver is going: nothing more is asked of it, and done runs at the next answer or
    // pause's end with what the request came to so far (its caller waits for it).
    void LoseDriver() { m_driverLost = true; }

    CLn2FillCommand(CLn2ControllerDispatch& driver, IDeviceClock& clock, short request, Done done);

private:
    void Attempt();
    void ReadStatus();
    void NextAttempt();
    void Finish(const CDeviceAnswer<CLn2FillOutcome>& answer);
    // The answer is not looked at: the command was cancelled, or it ended since the answer
    // failed or the driver went.
    bool Over(const std::optional<CDispatchException>& failure);

    CLn2ControllerDispatch& m_driver;
    IDeviceClock& m_clock;
    short m_request;
    Done m_done;
    bool m_cancelled = false;
    bool m_driverLost = false;
    CLn2FillOutcome m_outcome;
};
