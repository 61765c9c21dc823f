/*
 * Runs a fill request as a loop made of callbacks: Attempt sends the request and waits for
 * completion, ReadStatus compares the controller's status with the request, and NextAttempt goes
 * round again or gives up. Each callback passes through Over before it uses its answer, and Finish
 * closes the command. m_cancelled is the one closing flag, set by Cancel and by Finish alike.
 */
#include "devices/site/ln2_fill_command.h"

#include "devices/site/liquid_nitrogen_controller.h"
#include "devices/site/ln2_completion_wait.h"

CLn2FillCommand::CLn2FillCommand(CLn2ControllerDispatch& driver, IDeviceClock& clock, short request, Done done)
    : m_driver(driver), m_clock(clock), m_request(request), m_done(std::move(done))
{
}

std::shared_ptr<CLn2FillCommand> CLn2FillCommand::Start(CLn2ControllerDispatch& driver, IDeviceClock& clock,
                                                        short request, Done done)
{
    auto command = std::make_shared<CLn2FillCommand>(driver, clock, request, std::move(done));
    command->Attempt();
    return command;
}

bool CLn2FillCommand::Over(const std::optional<CDispatchException>& failure)
{
    // Cancellation is tested first, so a cancelled or finished command stays silent even when its
    // late answer is a failure.
    if (m_cancelled) return true;
    if (!failure && !m_driverLost) return false;
    // When only the driver went, failure is empty and the caller gets the outcome so far as a
    // plain answer.
    CDeviceAnswer<CLn2FillOutcome> answer{m_outcome, failure};
    Finish(answer);
    return true;
}

void CLn2FillCommand::Attempt()
{
    ++m_outcome.attempt;
    // The answers hold the command: it lives until the last of them.
    m_driver.SetFillStatusLater(m_request, [command = shared_from_this()](const CDeviceAnswer<bool>& accepted) {
        if (command->Over(accepted.failure)) return;
        if (!accepted.value) return command->NextAttempt();
        // A lost driver makes the wait end with complete false; Over must therefore run before
        // that value is looked at, or NextAttempt would question the driver again.
        WaitForCompletionLater(
            command->m_driver, command->m_clock, [command] { return !command->m_cancelled && !command->m_driverLost; },
            [command](const CDeviceAnswer<CLn2Completion>& wait) {
                if (command->Over(wait.failure)) return;
                if (!wait.value.complete) return command->NextAttempt();
                command->ReadStatus();
            });
    });
}

void CLn2FillCommand::ReadStatus()
{
    m_driver.GetFillStatusLater([command = shared_from_this()](const CDeviceAnswer<short>& fill) {
        if (command->Over(fill.failure)) return;
        command->m_outcome.fillStatus = fill.value;
        const short request = command->m_request;
        // A stop (3) succeeds on status 3 or 0; a start (1) that reads 0 goes to the next attempt.
        if (fill.value == request || (request == CLiquidNitrogenController::kFillStop && fill.value == 0)) {
            command->m_outcome.succeeded = true;
            return command->Finish({command->m_outcome, {}});
        }
        command->NextAttempt();
    });
}

void CLn2FillCommand::NextAttempt()
{
    // The attempt count starts at 1, so with a limit of 3 the third failure finds 3 < 3 false and
    // falls through to the closing read.
    if (m_outcome.attempt < CLiquidNitrogenController::kSetFillStatusAttempts) return Attempt();
    // All attempts failed: the status once more, for the log.
    m_driver.GetFillStatusLater([command = shared_from_this()](const CDeviceAnswer<short>& fill) {
        if (command->Over(fill.failure)) return;
        command->m_outcome.fillStatus = fill.value;
        command->Finish({command->m_outcome, {}});
    });
}

void CLn2FillCommand::Finish(const CDeviceAnswer<CLn2FillOutcome>& answer)
{
    if (m_cancelled) return;
    // Once: nothing more comes after the outcome.
    m_cancelled = true;
    // The flag is already set here, so a done that calls back into the command finds it over.
    if (m_done) m_done(answer);
}
