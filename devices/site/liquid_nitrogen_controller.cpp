#include "devices/site/liquid_nitrogen_controller.h"

#include "core/util/string_printf.h"
#include "devices/dispatch/dispatch_exception.h"
#include "devices/dispatch/dispatch_factory.h"
#include "devices/site/device_clock.h"
#include "devices/site/positioner.h"
#include "platform/settings_store.h"
#include "platform/status_reporting.h"

#include <algorithm>
#include <cstdlib>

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
    StopFillOnClose();
    CancelPoll();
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
    // The call may have been refused by a server that is still there with a fill running.
    if (m_server.IsAttached() && m_nFillState >= kCommandFill) {
        try {
            m_server->SetFillStatus(kFillStop);
        } catch (const CDispatchException&) {
            // The server is failing already: the error in hand is the one dropped and shown.
        }
    }
    // A poll under way asks the dropped driver nothing more; its step reads as it would have.
    if (m_poll) m_poll->LoseDriver();
    m_server.Drop(error);
    SetFillState(kIdle);
    SetConnected(false);
    SetDeviceStatus(kStatusCommunicationFailure);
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

bool CLiquidNitrogenController::WaitForCommandComplete(int64_t& waitedMs)
{
    IDeviceClock& clock = Clock();
    const int64_t start = clock.NowMs();
    int64_t pause = kFirstPollMs;
    for (;;) {
        const bool complete = m_server->IsCommandComplete();
        waitedMs = clock.NowMs() - start;
        if (complete) return true;
        if (waitedMs >= kCommandWaitMs) return false;
        clock.Pause(static_cast<int>(std::min<int64_t>(pause, kCommandWaitMs - waitedMs)));
        pause = std::min<int64_t>(pause * 2, kPollIntervalMs);
    }
}

bool CLiquidNitrogenController::SendFillStatus(short request)
{
    for (int attempt = 1; attempt <= kSetFillStatusAttempts; ++attempt) {
        if (!m_server->SetFillStatus(request)) continue;
        int64_t waited = 0;
        if (!WaitForCommandComplete(waited)) continue;
        const short fill = m_server->GetFillStatus();
        if (fill == request || (request == kFillStop && fill == 0)) {
            WriteStatusLog(StringPrintf("SetFillStatus succeeded on attempt %d", attempt));
            return true;
        }
    }
    WriteStatusLog(StringPrintf("SetFillStatus to %d failed after %d attempts; Fill status = %d", request,
                                    kSetFillStatusAttempts, m_server->GetFillStatus()));
    return false;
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
    CancelPoll();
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
    // Never attached, or attaching and connecting again after a failure did not work.
    if (!m_server.Reattach([this] { return Connect(); })) {
        SetDeviceStatus(kStatusCommunicationFailure);
        return EndCycle();
    }
    try {
        return RunStep(usePositioner, positioner, timer, stopRequested);
    } catch (const CDispatchException& e) {
        ServerFailed(e);
        return EndCycle();
    }
}

void CLiquidNitrogenController::CancelPoll()
{
    if (m_poll) m_poll->Cancel();
    m_poll.reset();
}

void CLiquidNitrogenController::PollStepLater(bool stopRequested, std::function<void()> done)
{
    CancelPoll();
    if ((stopRequested && m_nFillState != kMovingPositioner) || !m_server.IsAttached() || m_server.IsLost()) {
        done();
        return;
    }
    const bool readsFillStatus = m_nFillState == kWaitForStart || m_nFillState == kFilling;
    m_poll = CLn2StepPoll::Start(*m_server.Get(), Clock(), readsFillStatus,
                                 [this, done = std::move(done)](const CLn2StepReadings& readings) {
        // Readings of a dropped driver stand for nothing.
        m_polled = readings.driverLost ? nullptr : &readings;
        m_polledFillStatus = m_polled ? readings.fillStatus : std::nullopt;
        struct CServed {
            CLiquidNitrogenController& device;
            ~CServed()
            {
                device.m_polled = nullptr;
                device.m_polledFillStatus.reset();
            }
        } served{*this};
        done();
    });
}

CLn2StepReadings CLiquidNitrogenController::ReadLevelsNow()
{
    CLn2StepReadings readings;
    readings.readAccepted = m_server->ReadStateValues();
    if (!readings.readAccepted) return readings;
    readings.complete = WaitForCommandComplete(readings.waitedMs);
    if (readings.complete) readings.state = m_server->GetStateValues();
    return readings;
}

short CLiquidNitrogenController::ReadFillStatus()
{
    if (!m_polledFillStatus) return m_server->GetFillStatus();
    const CDeviceAnswer<short> answer = *m_polledFillStatus;
    m_polledFillStatus.reset();
    if (answer.Failed()) throw *answer.failure;
    return answer.value;
}

bool CLiquidNitrogenController::ReadLevels()
{
    const CLn2StepReadings readings = m_polled ? *m_polled : ReadLevelsNow();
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

int CLiquidNitrogenController::EndFillPulse(IDeviceStepTimer& timer)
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
    Say(SendFillStatus(kFillStop) ? "Stopped liquid nitrogen fill" : "Failed to stop liquid nitrogen fill");
    if (m_nDeviceStatus == kStatusFillTimedOut) return EndCycle();
    SetDeviceStatus(kStatusNormal);
    return StartLevelCheckWait(timer);
}

int CLiquidNitrogenController::RunStep(bool usePositioner, CPositioner* positioner, IDeviceStepTimer& timer,
                                       bool stopRequested)
{
    if (stopRequested && m_nFillState != kMovingPositioner) {
        SendFillStatus(kFillStop);
        Say("Liquid nitrogen fill aborted");
        return EndCycle();
    }
    m_Parameters.Load();
    if (!ReadLevels()) return EndCycle();
    const int64_t now = Clock().Now();
    if (m_nFillState == kIdle) {
        m_fHighestLevel = 0.0f;
        m_tHighestLevel = now;
        m_nConsecutiveCycles = 0;
        SetFillState(kDecide);
    }
    for (;;) {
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
            if (usePositioner && positioner) {
                SetFillState(kMovingPositioner);
                Say("Moving positioner to LN2 fill port");
            } else {
                SetFillState(kCommandFill);
            }
            break;

        case kMovingPositioner: {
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
                SendFillStatus(kFillStop);
                Say("Liquid nitrogen fill aborted");
                return EndCycle();
            }
            break;
        }

        case kCommandFill:
            m_fHighestLevel = m_fDetectorLevel;
            m_tHighestLevel = m_tFillCommanded = now;
            if (!m_server->SetFillStatus(kFillStart)) {
                Say("Attempt to start liquid nitrogen fill failed");
                SendFillStatus(kFillStop);
                SetDeviceStatus(kStatusDeviceError);
                return EndCycle();
            }
            Say(StringPrintf("Commanded liquid nitrogen fill to start for cycle %d", m_nConsecutiveCycles + 1));
            ++m_nStartAttempts;
            SetFillState(kWaitForStart);
            timer.StartStepTimer(1000);
            return kStepAgain;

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
            SendFillStatus(kFillStop);
            SetDeviceStatus(kStatusDeviceError);
            return EndCycle();
        }

        case kFilling: {
            const short fill = ReadFillStatus();
            if (fill == 0 || fill == 3) {
                Say("LN2 fill stopped by controller");
                SendFillStatus(kFillStop);
                return StartLevelCheckWait(timer);
            }
            if (m_fDetectorLevel > m_fHighestLevel) {
                m_fHighestLevel = m_fDetectorLevel;
                m_tHighestLevel = now;
            }
            if (!m_bManualFill) m_tLastRunning = now;
            if (now - m_tFillCommanded > m_Parameters.m_nSecondsToFill || now - m_tHighestLevel > kNoRiseLimitSeconds ||
                m_fDetectorLevel >= m_fStopFillLevel)
                return EndFillPulse(timer);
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
