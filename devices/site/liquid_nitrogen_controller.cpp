// The controller keeps its configuration in its own settings section ("LiquidNitrogenController",
// machine-wide with the per-user fallback): read when it is made, written when its page is accepted.
#include "devices/site/liquid_nitrogen_controller.h"

#include "core/util/string_printf.h"
#include "devices/dispatch/dispatch_exception.h"
#include "devices/dispatch/dispatch_factory.h"
#include "devices/site/device_clock.h"
#include "devices/site/ln2_fill_command.h"
#include "devices/site/positioner.h"
#include "platform/settings_store.h"
#include "platform/status_reporting.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {
constexpr const char* kSection = "LiquidNitrogenController";
constexpr const char* kLn2AttachFailed = "Attaching to the liquid nitrogen controller server failed.";

// A level kept as "%f" text; missing, unreadable or out of range gives the default.
float ReadLevel(const char* entry, float defaultValue, float lowest, float highest)
{
    const std::string text = GetMigratedProfileString(kSection, entry, StringPrintf("%f", defaultValue));
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    if (end == text.c_str() || !(value >= lowest && value <= highest)) return defaultValue;
    return value;
}

void WriteLevel(const char* entry, float value)
{
    WriteMachineProfileString(kSection, entry, StringPrintf("%f", value));
}
} // namespace

CLiquidNitrogenController::CLiquidNitrogenController(IDispatchFactory* dispatch, const CDeviceServices& services)
    : CDevice(services), m_server(dispatch, &IDispatchFactory::CreateLn2ControllerDispatch, kLn2AttachFailed,
               "Liquid nitrogen controller server")
{
    const int64_t now = Clock().Now();
    m_tHighestLevel = m_tFillCommanded = m_tReadings = m_tLastRunning = m_tSuppressionEnd = now;
    m_nCommPort = static_cast<short>(GetMigratedProfileInt(kSection, "CommPort", 5));
    m_fStartFillLevel = ReadLevel("StartFillLevel", 10.0f, 0.0f, 99.0f);
    m_fStopFillLevel = ReadLevel("StopFillLevel", 95.0f, 1.0f, 100.0f);
    m_bProbe2Connected = GetMigratedProfileInt(kSection, "Probe2ValuesValid", 1) != 0;
    m_fProbe2WarningLevel = ReadLevel("Probe2WarningLevel", 5.0f, 0.0f, 99.0f);
}

CLiquidNitrogenController::~CLiquidNitrogenController()
{
    *m_alive = false;
    StopFillOnClose();
    CancelRun();
}

std::string CLiquidNitrogenController::GetStatusText(int status)
{
    switch (status) {
    case kStatusNone: return "N/A";
    case kStatusNormal: return "Normal";
    case kStatusCommunicationFailure: return "Communication failure";
    case kStatusDeviceError: return "Device error";
    case kStatusFillTimedOut: return "Timed out waiting for fill";
    default: return "Unknown status";
    }
}

std::string CLiquidNitrogenController::GetStatusText() const
{
    if (m_nDeviceStatus == kStatusNormal && IsFilling()) return "Filling";
    return GetStatusText(m_nDeviceStatus);
}

void CLiquidNitrogenController::SetFillState(int state)
{
    const bool wasFilling = IsFilling();
    m_nFillState = state;
    if (wasFilling == IsFilling()) return;
    RefreshLiquidNitrogenWindow();
    RefreshIndicator(kLiquidNitrogenController);
}

QRgb CLiquidNitrogenController::GetStatusColor(int status)
{
    switch (status) {
    case kStatusNone: return kDeviceLightGrey;
    case kStatusNormal: return kDeviceDarkGreen;
    case kStatusCommunicationFailure:
    case kStatusDeviceError:
    case kStatusFillTimedOut: return kDeviceRed;
    default: return kDeviceYellow;
    }
}

bool CLiquidNitrogenController::ProbeReadingsShown() const
{
    return m_bReadingsValid && m_bProbe2Valid && m_bProbe2Connected;
}

QRgb CLiquidNitrogenController::GetIndicatorColor() const
{
    const QRgb color = GetStatusColor(m_nDeviceStatus);
    if (ProbeReadingsShown()) {
        if (m_fSupplyLevel < kEmptyLevel) return kDeviceRed;
        if (m_fSupplyLevel < m_fProbe2WarningLevel && color != kDeviceRed) return kDeviceYellow;
    }
    return color;
}

void CLiquidNitrogenController::GetStatusTip(const std::string& prefix, std::string& labels,
                                             std::string& values) const
{
    labels = prefix + "Status: ";
    if (!IsConnected()) {
        values = "N/A";
        return;
    }
    values = GetStatusText();
    if (!ProbeReadingsShown()) return;
    labels += "\n" + prefix + "Supply dewar: ";
    values += StringPrintf("\n%.2f %%", m_fSupplyLevel);
    if (m_fSupplyLevel < kEmptyLevel) values += " (EMPTY)";
    else if (m_fSupplyLevel < m_fProbe2WarningLevel) values += " (LOW)";
}

bool CLiquidNitrogenController::AttachServer() { return m_server.Attach(); }

void CLiquidNitrogenController::ServerFailed(const CDispatchException& error)
{
    // The call may have been refused by a server that is still there with a fill running: it is
    // told to stop, and nobody waits for an answer (the driver goes now).
    if (m_server.IsAttached() && m_nFillState >= kCommandFill)
        m_server->SetFillStatusLater(kFillStop, [](const CDeviceAnswer<bool>&) {});
    // A step under way asks the dropped driver nothing more.
    if (m_run) LoseDriver(*m_run);
    m_server.Drop(error);
    ++m_driverNumber;
    SetFillState(kIdle);
    SetConnected(false);
    SetDeviceStatus(kStatusCommunicationFailure);
}

void CLiquidNitrogenController::AttachServerLater(std::function<void(bool)> done)
{
    m_server.AttachLater(&IDispatchFactory::CreateLn2ControllerDispatchLater, std::move(done));
}

void CLiquidNitrogenController::ConnectLater(std::function<void(bool)> done)
{
    if (!m_server.IsAttached()) {
        SetConnected(false);
        return done(false);
    }
    // As Connect: initialized already, else initialized on the comm port; a failure is the server's.
    auto connected = [this, alive = m_alive, driver = m_driverNumber, done](const CDeviceAnswer<bool>& answer) {
        if (!*alive) return;
        if (driver != m_driverNumber) return done(false);
        if (answer.Failed())
            ServerFailed(*answer.failure);
        else
            SetConnected(answer.value);
        done(IsConnected());
    };
    m_server->IsInitializedLater([this, alive = m_alive, driver = m_driverNumber, connected](const CDeviceAnswer<bool>& initialized) {
        if (!*alive) return;
        if (initialized.Failed() || initialized.value || driver != m_driverNumber) return connected(initialized);
        m_server->InitializeLater(m_nCommPort, connected);
    });
}

bool CLiquidNitrogenController::Connect()
{
    if (!m_server.IsAttached()) {
        SetConnected(false);
        return false;
    }
    try {
        bool connected = m_server->IsInitialized();
        if (!connected) connected = m_server->Initialize(m_nCommPort);
        SetConnected(connected);
    } catch (const CDispatchException& e) {
        ServerFailed(e);
    }
    return IsConnected();
}

void CLiquidNitrogenController::SetDeviceStatus(int status)
{
    m_nDeviceStatus = status;
    if (status != kStatusNone && status != kStatusNormal)
        WriteStatusLog("Set LN2 controller device status to " + GetStatusText(status));
    RefreshLiquidNitrogenWindow();
    RefreshIndicator(kLiquidNitrogenController);
}

void CLiquidNitrogenController::SetLevels(bool probe2Valid, float detectorLevel, float detectorLossRate,
                                          float supplyLevel, float supplyLossRate, int64_t time)
{
    StoreLevels(probe2Valid, detectorLevel, detectorLossRate, supplyLevel, supplyLossRate, time);
    RefreshLiquidNitrogenWindow();
}

void CLiquidNitrogenController::StoreLevels(bool probe2Valid, float detectorLevel, float detectorLossRate,
                                            float supplyLevel, float supplyLossRate, int64_t time)
{
    m_bProbe2Valid = probe2Valid;
    m_fDetectorLevel = detectorLevel;
    m_fDetectorLossRate = detectorLossRate;
    m_fSupplyLevel = supplyLevel;
    m_fSupplyLossRate = supplyLossRate;
    m_tReadings = time;
    m_bReadingsValid = true;
}

void CLiquidNitrogenController::SetProbe2ValuesValid(bool connected)
{
    m_bProbe2Connected = connected;
    RefreshLiquidNitrogenWindow();
    RefreshIndicator(kLiquidNitrogenController);
}

void CLiquidNitrogenController::SetSettings(short commPort, float startFillLevel, float stopFillLevel,
                                            bool probe2Connected, float probe2WarningLevel)
{
    m_nCommPort = commPort;
    m_fStartFillLevel = startFillLevel;
    m_fStopFillLevel = stopFillLevel;
    m_fProbe2WarningLevel = probe2WarningLevel;
    SetProbe2ValuesValid(probe2Connected);
    WriteMachineProfileInt(kSection, "CommPort", commPort);
    WriteLevel("StartFillLevel", startFillLevel);
    WriteLevel("StopFillLevel", stopFillLevel);
    WriteMachineProfileInt(kSection, "Probe2ValuesValid", probe2Connected ? 1 : 0);
    WriteLevel("Probe2WarningLevel", probe2WarningLevel);
}

bool CLiquidNitrogenController::FillStatusSent(short request, const CDeviceAnswer<CLn2FillOutcome>& answer)
{
    if (answer.Failed()) throw *answer.failure;
    const CLn2FillOutcome& outcome = answer.value;
    if (outcome.succeeded)
        WriteStatusLog(StringPrintf("SetFillStatus succeeded on attempt %d", outcome.attempt));
    else
        WriteStatusLog(StringPrintf("SetFillStatus to %d failed after %d attempts; Fill status = %d", request,
                                    kSetFillStatusAttempts, outcome.fillStatus));
    return outcome.succeeded;
}

bool CLiquidNitrogenController::SendFillStatus(short request)
{
    // Each answer waited for: the request is over when Start returns.
    std::optional<CDeviceAnswer<CLn2FillOutcome>> sent;
    CLn2FillCommand::Start(m_answerNow, m_pauseNow, request, [&sent](const auto& answer) { sent = answer; });
    return sent && FillStatusSent(request, *sent);
}

bool CLiquidNitrogenController::SetFillStatus(short request)
{
    if (!m_server.IsAttached()) return false;
    try {
        return SendFillStatus(request);
    } catch (const CDispatchException& e) {
        ServerFailed(e);
        return false;
    }
}

void CLiquidNitrogenController::StopFillOnClose()
{
    // The cycle ends here: what a step asked for is no longer decided on.
    CancelRun();
    const int state = m_nFillState;
    SetFillState(kIdle);
    if (state == kPrepare || state == kMovingPositioner) {
        // Decided on, not yet commanded: no fill happens, and the log says so.
        WriteStatusLog(m_bManualFill ? "Manual LN2 fill skipped since the fill cycle was ended"
                                     : "Automatic LN2 fill skipped since the fill cycle was ended");
        return;
    }
    if (state < kCommandFill) return;
    if (m_server.IsAttached()) SetFillStatus(kFillStop);
    if (state != kWaitForLevelCheck) WriteStatusLog("Liquid nitrogen fill stopped since the fill cycle was ended");
}

int CLiquidNitrogenController::EndCycle()
{
    SetFillState(kIdle);
    return kCycleOver;
}

int CLiquidNitrogenController::DoFillCycleStep(bool usePositioner, CPositioner* positioner, IDeviceStepTimer& timer,
                                               bool stopRequested)
{
    const CLn2StepContext context{usePositioner, positioner, timer};
    if (!m_run || !m_run->delivering) {
        // A step of its own: each answer is waited for.
        CancelRun();
        m_run = std::make_shared<CLn2StepRun>();
    }
    const std::shared_ptr<CLn2StepRun> run = m_run;
    run->inStep = true;
    int result = run->resume ? Resume(context) : BeginStep(context, stopRequested);
    // An answer that came at once goes on at once.
    while (result == kStepAsked && run->resume && !run->cancelled) result = Resume(context);
    run->inStep = false;
    if (result != kStepAsked && m_run == run) m_run.reset();
    return result;
}

int CLiquidNitrogenController::BeginStep(const CLn2StepContext& context, bool stopRequested)
{
    // Never attached, or attaching and connecting again after a failure did not work (a live
    // document's step tried that before it ran).
    const bool attached = m_run->done ? m_server.IsAttached() && !m_server.IsLost()
                                      : m_server.Reattach([this] { return Connect(); });
    if (!attached) {
        SetDeviceStatus(kStatusCommunicationFailure);
        return EndCycle();
    }
    return Guarded([&] { return RunStep(context, stopRequested); });
}

int CLiquidNitrogenController::Resume(const CLn2StepContext& context)
{
    const std::function<int(const CLn2StepContext&)> resume = std::move(m_run->resume);
    m_run->resume = nullptr;
    return Guarded([&] { return resume(context); });
}

int CLiquidNitrogenController::Guarded(const std::function<int()>& part)
{
    try {
        return part();
    } catch (const CDispatchException& e) {
        ServerFailed(e);
        return EndCycle();
    }
}

template <typename T>
int CLiquidNitrogenController::Ask(const std::function<void(DeviceAnswerHandler<T>)>& ask,
                                   std::function<int(const CLn2StepContext&, const CDeviceAnswer<T>&)> then)
{
    const std::shared_ptr<CLn2StepRun> run = m_run;
    // The device's end or a close cancels the run first: a cancelled run's answer touches nothing.
    ask([this, run, then = std::move(then)](const CDeviceAnswer<T>& answer) {
        if (run->cancelled) return;
        if (run->driverLost) {
            // Another call's failure ended the cycle and said why: the step ends with it.
            run->resume = [this](const CLn2StepContext&) { return EndCycle(); };
        } else {
            run->resume = [then, answer](const CLn2StepContext& context) { return then(context, answer); };
        }
        if (!run->inStep) Deliver(run);
    });
    return kStepAsked;
}

void CLiquidNitrogenController::Deliver(const std::shared_ptr<CLn2StepRun>& run)
{
    if (!run->done) return;
    run->delivering = true;
    run->done();
    run->delivering = false;
}

void CLiquidNitrogenController::CancelRun()
{
    if (!m_run) return;
    m_run->cancelled = true;
    if (m_run->poll) m_run->poll->Cancel();
    if (m_run->command) m_run->command->Cancel();
    m_run.reset();
}

void CLiquidNitrogenController::LoseDriver(CLn2StepRun& run)
{
    run.driverLost = true;
    if (run.poll) run.poll->LoseDriver();
    if (run.command) run.command->LoseDriver();
}

CLn2ControllerDispatch& CLiquidNitrogenController::Asked() { return m_run->done ? *m_server.Get() : m_answerNow; }

IDeviceClock& CLiquidNitrogenController::Paused() { return m_run->done ? Clock() : m_pauseNow; }

bool CLiquidNitrogenController::ReadsFillStatus() const
{
    return m_nFillState == kWaitForStart || m_nFillState == kFilling;
}

void CLiquidNitrogenController::PollStepLater(bool stopRequested, std::function<void()> done)
{
    CancelRun();
    const auto run = std::make_shared<CLn2StepRun>();
    run->done = std::move(done);
    m_run = run;
    AskAhead(run, stopRequested);
}

void CLiquidNitrogenController::AskAhead(const std::shared_ptr<CLn2StepRun>& run, bool stopRequested)
{
    if (m_server.IsLost()) {
        // Attached and connected again first; the step finds out whether that worked.
        m_server.ReattachLater(
            &IDispatchFactory::CreateLn2ControllerDispatchLater,
            [this, run](std::function<void(bool)> connected) { ConnectLater(run, std::move(connected)); },
            [this, run, stopRequested](bool back) {
                if (run->cancelled) return;
                run->driverLost = false;
                if (!back) return Deliver(run);
                AskAhead(run, stopRequested);
            });
        return;
    }
    if ((stopRequested && m_nFillState != kMovingPositioner) || !m_server.IsAttached()) return Deliver(run);
    run->poll = CLn2StepPoll::Start(*m_server.Get(), Clock(), ReadsFillStatus(),
                                    [this, run, stopRequested](const CLn2StepReadings& readings) {
        run->poll.reset();
        run->driverLost = false;
        // Readings of a dropped driver stand for nothing: attached again, the controller is read anew.
        if (readings.driverLost) return AskAhead(run, stopRequested);
        run->readings = readings;
        Deliver(run);
    });
}

void CLiquidNitrogenController::ConnectLater(const std::shared_ptr<CLn2StepRun>& run, std::function<void(bool)> done)
{
    if (!m_server.IsAttached()) {
        SetConnected(false);
        return done(false);
    }
    // As Connect: initialized already, else initialized on the comm port; a failure is the server's.
    CLn2ControllerDispatch& driver = *m_server.Get();
    auto connected = [this, run, done](const CDeviceAnswer<bool>& answer) {
        if (run->cancelled) return;
        if (run->driverLost) return done(false);
        if (answer.Failed())
            ServerFailed(*answer.failure);
        else
            SetConnected(answer.value);
        done(IsConnected());
    };
    driver.IsInitializedLater([this, run, &driver, connected](const CDeviceAnswer<bool>& initialized) {
        if (run->cancelled) return;
        if (initialized.Failed() || initialized.value || run->driverLost) return connected(initialized);
        driver.InitializeLater(m_nCommPort, connected);
    });
}

int CLiquidNitrogenController::SendFillStatusThen(short request, std::function<int(const CLn2StepContext&, bool)> then)
{
    return Ask<CLn2FillOutcome>(
        [this, request](DeviceAnswerHandler<CLn2FillOutcome> done) {
            const std::shared_ptr<CLn2StepRun> run = m_run;
            run->command = CLn2FillCommand::Start(Asked(), Paused(), request, std::move(done));
        },
        [this, request, then = std::move(then)](const CLn2StepContext& context, const CDeviceAnswer<CLn2FillOutcome>& sent) {
            return then(context, FillStatusSent(request, sent));
        });
}

short CLiquidNitrogenController::ReadFillStatus()
{
    const CDeviceAnswer<short> answer = *m_run->fillStatus;
    m_run->fillStatus.reset();
    if (answer.Failed()) throw *answer.failure;
    return answer.value;
}

bool CLiquidNitrogenController::ReadLevels(const CLn2StepReadings& readings)
{
    if (readings.failure) throw *readings.failure;
    if (!readings.readAccepted) {
        Say("Attempt to read Ln2 Controller state values failed");
        SetDeviceStatus(kStatusDeviceError);
        return false;
    }
    if (!readings.complete || !readings.state.valid) {
        Say("Ln2 Controller communication failure");
        WriteStatusLog(StringPrintf("Waited %ld msec for command to complete", static_cast<long>(readings.waitedMs)));
        SetDeviceStatus(kStatusCommunicationFailure);
        return false;
    }
    const CLn2StateValues& state = readings.state;
    // The status refreshes the window (and the indicator) with the new readings: once a step.
    StoreLevels(state.probe2Valid, state.detectorLevel, state.detectorLossRate, state.supplyLevel,
                state.supplyLossRate, Clock().Now());
    SetDeviceStatus(kStatusNormal);
    Tell(StringPrintf("Detector dewar is %.2f percent full", state.detectorLevel), false);
    WriteStatusLog(StringPrintf("Detector dewar: %.2f %% full, losing %.2f %%/hour", state.detectorLevel,
                                state.detectorLossRate));
    return true;
}

bool CLiquidNitrogenController::IsFillSuppressed(int64_t now)
{
    const uint32_t closeFills = m_Parameters.m_nMaximumTemporallyCloseFills;
    const int64_t duration = static_cast<int64_t>(m_Parameters.m_nSuppressionDurationMinutes) * 60;
    while (m_FillHistory.size() > closeFills) m_FillHistory.pop_front();
    const int64_t threshold = m_Parameters.GetSuppressionThresholdSeconds();
    bool suppressed = false;
    if (!m_FillHistory.empty() && m_FillHistory.size() >= closeFills && now - m_tLastRunning <= duration) {
        const int64_t oldest = m_FillHistory.front(), newest = m_FillHistory.back();
        WriteStatusLog(StringPrintf("Suppress LN2 fill?: %s - %s = %d, threshold = %d", FormatClockTime(oldest).c_str(),
                                        FormatClockTime(newest).c_str(), static_cast<int>(newest - oldest),
                                        static_cast<int>(threshold)));
        suppressed = newest - oldest <= threshold;
    }
    if (!suppressed) {
        m_FillHistory.push_back(now);
        return false;
    }
    m_tSuppressionEnd = m_tLastRunning + duration;
    Say("Automatic LN2 fill suppressed. LN2 fills suppressed until " + FormatClockTime(m_tSuppressionEnd));
    return true;
}

int CLiquidNitrogenController::StartLevelCheckWait(IDeviceStepTimer& timer)
{
    const int64_t now = Clock().Now();
    timer.StartStepTimer(m_Parameters.m_nSecondsToWait * 1000);
    SetFillState(kWaitForLevelCheck);
    Say(StringPrintf("Waiting until %s for level check after LN2 fill cycle %d",
                         FormatClockTime(now + m_Parameters.m_nSecondsToWait).c_str(), m_nConsecutiveCycles + 1));
    return kStepAgain;
}

int CLiquidNitrogenController::EndFillPulse()
{
    const int64_t now = Clock().Now();
    if (m_fDetectorLevel >= m_fStopFillLevel) {
        Say("Detector dewar is full");
    } else if (now - m_tFillCommanded > m_Parameters.m_nSecondsToFill) {
        Say("Maximum LN2 fill time reached.");
    } else {
        Say("Timed out waiting for LN2 fill to complete");
        SetDeviceStatus(kStatusFillTimedOut);
    }
    return SendFillStatusThen(kFillStop, [this](const CLn2StepContext& c, bool stopped) {
        Say(stopped ? "Stopped liquid nitrogen fill" : "Failed to stop liquid nitrogen fill");
        if (m_nDeviceStatus == kStatusFillTimedOut) return EndCycle();
        SetDeviceStatus(kStatusNormal);
        return StartLevelCheckWait(c.timer);
    });
}

int CLiquidNitrogenController::RunStep(const CLn2StepContext& context, bool stopRequested)
{
    if (stopRequested && m_nFillState != kMovingPositioner) {
        return SendFillStatusThen(kFillStop, [this](const CLn2StepContext&, bool) {
            Say("Liquid nitrogen fill aborted");
            return EndCycle();
        });
    }
    m_Parameters.Load();
    if (std::optional<CLn2StepReadings> readings = std::exchange(m_run->readings, std::nullopt))
        return DecideOn(context, stopRequested, *readings);
    // Not asked ahead: asked now, the step going on with them.
    return Ask<CLn2StepReadings>(
        [this](DeviceAnswerHandler<CLn2StepReadings> done) {
            const std::shared_ptr<CLn2StepRun> run = m_run;
            run->poll = CLn2StepPoll::Start(Asked(), Paused(), ReadsFillStatus(),
                                            [done](const CLn2StepReadings& readings) { done({readings, {}}); });
        },
        [this, stopRequested](const CLn2StepContext& c, const CDeviceAnswer<CLn2StepReadings>& readings) {
            return DecideOn(c, stopRequested, readings.value);
        });
}

int CLiquidNitrogenController::DecideOn(const CLn2StepContext& context, bool stopRequested,
                                        const CLn2StepReadings& readings)
{
    m_run->fillStatus = readings.fillStatus;
    if (!ReadLevels(readings)) return EndCycle();
    const int64_t now = Clock().Now();
    if (m_nFillState == kIdle) {
        m_fHighestLevel = 0.0f;
        m_tHighestLevel = now;
        m_nConsecutiveCycles = 0;
        SetFillState(kDecide);
    }
    return RunStates(context, stopRequested, now);
}

int CLiquidNitrogenController::FillCommanded(const CLn2StepContext& context, const CDeviceAnswer<bool>& started)
{
    if (started.Failed()) throw *started.failure;
    if (!started.value) {
        Say("Attempt to start liquid nitrogen fill failed");
        return SendFillStatusThen(kFillStop, [this](const CLn2StepContext&, bool) {
            SetDeviceStatus(kStatusDeviceError);
            return EndCycle();
        });
    }
    Say(StringPrintf("Commanded liquid nitrogen fill to start for cycle %d", m_nConsecutiveCycles + 1));
    ++m_nStartAttempts;
    SetFillState(kWaitForStart);
    context.timer.StartStepTimer(1000);
    return kStepAgain;
}

int CLiquidNitrogenController::RunStates(const CLn2StepContext& context, bool stopRequested, int64_t now)
{
    IDeviceStepTimer& timer = context.timer;
    for (;;) {
        // The fill status is read once a state that needs it is reached: asked again when the
        // step's first reading has been used (a fill seen starting is read again as filling).
        if (ReadsFillStatus() && !m_run->fillStatus) {
            return Ask<short>([this](DeviceAnswerHandler<short> done) { Asked().GetFillStatusLater(std::move(done)); },
                              [this, stopRequested, now](const CLn2StepContext& c, const CDeviceAnswer<short>& fill) {
                                  m_run->fillStatus = fill;
                                  return RunStates(c, stopRequested, now);
                              });
        }
        switch (m_nFillState) {
        case kDecide:
            if (m_bProbe2Valid && m_bProbe2Connected)
                WriteStatusLog(StringPrintf("Supply dewar: %.2f %% full, losing %.2f %%/hour", m_fSupplyLevel,
                                                m_fSupplyLossRate));
            if (m_fDetectorLevel > m_fStartFillLevel) {
                if (!m_bManualFillRequested) return kCycleOver;
                if (m_fDetectorLevel >= m_fStopFillLevel) {
                    m_bManualFillRequested = false;
                    Say("Manual fill cancelled, LN2 level too high");
                    return kCycleOver;
                }
            }
            m_bManualFill = m_bManualFillRequested;
            if (m_bManualFill) {
                m_bManualFillRequested = false;
                Say("Starting manual LN2 fill");
            } else {
                if (IsFillSuppressed(now)) return kCycleOver;
                Say("Starting automatic LN2 fill");
            }
            SetFillState(kPrepare);
            break;

        case kPrepare:
            m_nStartAttempts = 0;
            if (context.usePositioner && context.positioner) {
                SetFillState(kMovingPositioner);
                Say("Moving positioner to LN2 fill port");
            } else {
                SetFillState(kCommandFill);
            }
            break;

        case kMovingPositioner: {
            CPositioner* positioner = context.positioner;
            const int moved = positioner ? positioner->MoveToPositionStep(kFillPortAzimuth, kFillPortElevation, false, timer)
                                         : CPositioner::kMoveArrived;
            if (moved == CPositioner::kMoveInProgress) return kStepAgain;
            if (moved == CPositioner::kMoveTimedOut) {
                Say("Skipping LN2 fill. Positioner timed out");
                return EndCycle();
            }
            if (moved == CPositioner::kMoveNotStarted) {
                Say("Skipping LN2 fill. Positioner did not start to move");
                return EndCycle();
            }
            SetFillState(kCommandFill);
            if (stopRequested) {
                return SendFillStatusThen(kFillStop, [this](const CLn2StepContext&, bool) {
                    Say("Liquid nitrogen fill aborted");
                    return EndCycle();
                });
            }
            break;
        }

        case kCommandFill:
            m_fHighestLevel = m_fDetectorLevel;
            m_tHighestLevel = m_tFillCommanded = now;
            return Ask<bool>(
                [this](DeviceAnswerHandler<bool> done) { Asked().SetFillStatusLater(kFillStart, std::move(done)); },
                [this](const CLn2StepContext& c, const CDeviceAnswer<bool>& started) { return FillCommanded(c, started); });

        case kWaitForStart: {
            const short fill = ReadFillStatus();
            if (fill == 1) {
                if (!m_bManualFill) m_tLastRunning = now;
                Say("Liquid nitrogen fill started");
                SetDeviceStatus(kStatusNormal);
                SetFillState(kFilling);
                break;
            }
            Say(StringPrintf("Attempt %d to start liquid nitrogen fill failed", m_nStartAttempts));
            if (m_nStartAttempts < kStartAttempts) {
                SetFillState(kCommandFill);
                timer.StartStepTimer(1000);
                return kStepAgain;
            }
            Say("Liquid nitrogen fill did not start");
            WriteStatusLog(StringPrintf("Liquid nitrogen controller fill status = %d", fill));
            return SendFillStatusThen(kFillStop, [this](const CLn2StepContext&, bool) {
                SetDeviceStatus(kStatusDeviceError);
                return EndCycle();
            });
        }

        case kFilling: {
            const short fill = ReadFillStatus();
            if (fill == 0 || fill == 3) {
                Say("LN2 fill stopped by controller");
                return SendFillStatusThen(kFillStop,
                                          [this](const CLn2StepContext& c, bool) { return StartLevelCheckWait(c.timer); });
            }
            if (m_fDetectorLevel > m_fHighestLevel) {
                m_fHighestLevel = m_fDetectorLevel;
                m_tHighestLevel = now;
            }
            if (!m_bManualFill) m_tLastRunning = now;
            if (now - m_tFillCommanded > m_Parameters.m_nSecondsToFill || now - m_tHighestLevel > kNoRiseLimitSeconds ||
                m_fDetectorLevel >= m_fStopFillLevel)
                return EndFillPulse();
            timer.StartStepTimer(1000);
            return kStepAgain;
        }

        case kWaitForLevelCheck:
            if (m_fDetectorLevel >= m_fStopFillLevel) {
                Say("Detector dewar full at check after fill");
                return EndCycle();
            }
            ++m_nConsecutiveCycles;
            if (m_nConsecutiveCycles < m_Parameters.m_nMaximumConsecutiveCycles) {
                Say("Repeating LN2 fill cycle");
                timer.StartStepTimer(100);
                SetFillState(kPrepare);
                return kStepAgain;
            }
            Say("Maximum number of consecutive LN2 fill cycles completed");
            return EndCycle();

        default:
            Alert(StringPrintf("Unrecognized Ln2 controller state = %d", m_nFillState));
            return kCycleOver;
        }
    }
}
