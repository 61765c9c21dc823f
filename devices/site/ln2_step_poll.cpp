/*
 * Collects the readings for one step through a chain of callbacks: the read request, the wait for
 * its completion, the state values and, if wanted, the fill status. Each stage stores its answer
 * in the shared m_readings and either starts the next stage or calls Finish, which hands over
 * whatever has been gathered. Cancel silences the chain, while LoseDriver lets the answer still
 * due end it.
 */
#include "devices/site/ln2_step_poll.h"

#include "devices/site/ln2_completion_wait.h"

CLn2StepPoll::CLn2StepPoll(CLn2ControllerDispatch& driver, IDeviceClock& clock, bool readsFillStatus, Done done)
    : m_driver(driver), m_clock(clock), m_readsFillStatus(readsFillStatus), m_done(std::move(done))
{
}

std::shared_ptr<CLn2StepPoll> CLn2StepPoll::Start(CLn2ControllerDispatch& driver, IDeviceClock& clock,
                                                  bool readsFillStatus, Done done)
{
    auto poll = std::make_shared<CLn2StepPoll>(driver, clock, readsFillStatus, std::move(done));
    // The answers hold the poll: it lives until the last of them, whoever else lets it go.
    driver.ReadStateValuesLater([poll](const CDeviceAnswer<bool>& accepted) {
        // Cancellation is checked before the readings are touched; it means that done must not
        // run, whereas a lost driver still leads to Finish.
        if (poll->m_cancelled) return;
        poll->m_readings.failure = accepted.failure;
        poll->m_readings.readAccepted = accepted.value;
        // A failure, a refusal and a lost driver all end the poll here; the caller tells them
        // apart by failure, readAccepted and driverLost.
        if (accepted.Failed() || !accepted.value || poll->m_readings.driverLost) return poll->Finish();
        poll->AskComplete();
    });
    return poll;
}

void CLn2StepPoll::AskComplete()
{
    // The wait's first callback stops the questions on cancel or loss, and the second then still
    // runs, which is how Finish is reached after a loss.
    WaitForCompletionLater(
        m_driver, m_clock, [poll = shared_from_this()] { return !poll->m_cancelled && !poll->m_readings.driverLost; },
        [poll = shared_from_this()](const CDeviceAnswer<CLn2Completion>& wait) {
            if (poll->m_cancelled) return;
            CLn2StepReadings& readings = poll->m_readings;
            readings.failure = wait.failure;
            readings.waitedMs = wait.value.waitedMs;
            readings.complete = wait.value.complete;
            // An incomplete wait ends the poll without a failure: complete stays false and state
            // keeps its defaults.
            if (wait.Failed() || !wait.value.complete || readings.driverLost) return poll->Finish();
            poll->AskState();
        });
}

void CLn2StepPoll::AskState()
{
    if (m_readings.driverLost) return Finish();
    m_driver.GetStateValuesLater([poll = shared_from_this()](const CDeviceAnswer<CLn2StateValues>& state) {
        if (poll->m_cancelled) return;
        poll->m_readings.failure = state.failure;
        poll->m_readings.state = state.value;
        // The fill status only follows readings the step goes on with.
        if (state.Failed() || !state.value.valid || !poll->m_readsFillStatus || poll->m_readings.driverLost)
            return poll->Finish();
        poll->m_driver.GetFillStatusLater([poll](const CDeviceAnswer<short>& fill) {
            if (poll->m_cancelled) return;
            // The whole answer is kept, failure included, apart from readings.failure, so a failed
            // fill status does not spoil the state values already read.
            poll->m_readings.fillStatus = fill;
            poll->Finish();
        });
    });
}

void CLn2StepPoll::Finish()
{
    if (m_cancelled) return;
    // Once: an answer that comes after is not looked at.
    m_cancelled = true;
    // The flag is set before done runs, so a Cancel or a second Finish from inside it changes
    // nothing.
    if (m_done) m_done(m_readings);
}
