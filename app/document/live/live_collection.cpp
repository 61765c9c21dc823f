#include "app/document/live/live_collection.h"

#include "app/document/live_run_coordinator.h"
#include "app/document/kav_doc.h"
#include "app/document/step_exception.h"
#include "core/interferogram/ftir_resolution.h"
#include "core/interferogram/interferogram.h"
#include "core/interferogram/single_beam.h"
#include "core/results/results.h"
#include "core/util/kav_file.h"
#include "core/util/out_of_memory.h"
#include "core/util/raw_data.h"
#include "core/util/string_printf.h"
#include "core/results/data_to_save.h"
#include "devices/diagnostics/peak_amplitude_search.h"
#include "devices/dispatch/dispatch_exception.h"
#include "devices/dispatch/dispatch_factory.h"
#include "devices/site/device_clock.h"
#include "devices/site/liquid_nitrogen_controller.h"
#include "devices/site/positioner.h"
#include "devices/site/weather_station.h"
#include "core/util/progress_display.h"
#include "platform/run_fault.h"
#include "platform/screen_pace.h"
#include "platform/status_reporting.h"
#include "platform/user_interaction.h"
#include "platform/user_report.h"

#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <utility>

namespace {

constexpr const char* kTextNoEventWindow = "Could not get the window handle to pass to the FTIR driver.";
constexpr const char* kTextNotifyWindowFailed = "Unable to set the window handle for the FTIR driver.";
constexpr const char* kTextSeekBeginning = "Error seeking beginning of file.";
constexpr ProgressColor kCollectionBarColor = 0x000000FF;
// How much longer than its scans a collection may take before the station gives up on its end.
constexpr int kCollectionEndAllowanceMs = 60000;

std::string Printf(const char* format, long value)
{
    char text[200];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string LocalTimeText(int64_t seconds, const char* format)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

// While a failure of the allocation has been shown once, its boxes go to the status log only:
// an unattended station would otherwise pile up one box per cycle.
class CLoggedBoxes : public IUserInteraction {
public:
    explicit CLoggedBoxes(IUserInteraction& shown) : m_shown(shown) {}
    void SetStatusText(const std::string& text) override { m_shown.SetStatusText(text); }
    MessageAnswer ShowMessageBox(const std::string& text, MessageButtons, MessageIcon, const std::string&) override
    {
        WriteStatusLog(text);
        return MessageAnswer::Ok;
    }
    void PlaySound(const std::string& name) override { m_shown.PlaySound(name); }

private:
    IUserInteraction& m_shown;
};

// While a failure of the allocation has been shown once, the boxes of the preparation go to the
// log only.
void WithPreparationBoxes(bool failureShown, const std::function<void()>& show)
{
    if (!failureShown) {
        show();
        return;
    }
    CLoggedBoxes logged{UserInteraction()};
    CScopedUserInteraction scoped(logged);
    show();
}

// A driver the factory made (none: its error is logged) becomes the one in use, unless one was
// made meanwhile (a dialog that waited for it); its server's end is heard by lost.
void TakeDriver(std::unique_ptr<CFtirDeviceDispatch>& inUse, std::unique_ptr<CFtirDeviceDispatch> made,
                const std::string& error, std::function<void()> lost)
{
    if (inUse)
        return;
    inUse = std::move(made);
    if (!inUse && !error.empty())
        WriteStatusLog("FTIR server: " + error);
    if (inUse)
        inUse->SetServerLostHandler(std::move(lost));
}

// The step awaits the device's answer: a run that gets no further names the device ("the FTIR
// server") for the run's watch, until the answer comes.
void AwaitDevice(CLiveRunCoordinator& runs, CKavDoc& document, const std::string& device)
{
    runs.AwaitAnswer(document);
    document.Station().RunFaults().NoteStall(device + " did not answer");
}

} // namespace

// Everything the live step keeps per document.
struct CLiveCollection::CDocumentState : IFtirEventSink, IDeviceStepTimer {
    // Where a cycle's liquid-nitrogen fill stands. The fill is polled at a cycle's first entry
    // into the step (due) and again while the controller asks for another step; once it is
    // done, the positioner's waits re-enter the step without polling it again, until the
    // collection starts (the next cycle's fill is due).
    enum class ELn2CycleStep {
        kFillDue,
        kFillDone,
        kCollecting,
    };

    CLiveCollection* live = nullptr;
    CKavDoc* document = nullptr;
    short allocationId = 0;
    ELn2CycleStep ln2Step = ELn2CycleStep::kFillDue;
    int weatherSeconds = 0;
    int64_t weatherDeadline = 0;
    bool weatherCollectionStarted = false;
    // The weather start's answer is on its way (the step went on without it); the collection's
    // end waits for it.
    bool weatherStartPending = false;
    bool completionWaitsForWeatherStart = false;
    // The weather station's answers for this pass of the collection's end are in.
    bool weatherPolled = false;
    unsigned weatherPollNumber = 0;
    unsigned weatherStartNumber = 0;
    // The FTIR's answer to the collection's start is on its way: the server's scans and end that
    // come before it belong to this collection; an end waits for the answer.
    bool startPending = false;
    bool completionWaitsForStart = false;
    // Answers that come once the document is forgotten are not looked at.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    bool preparationFailureShown = false;
    bool remoteRecordWritten = false;
    // The event window's boxes and status lines are shown as they come.
    CFtirEventHandler handler{nullptr, ShowUserMessage};
    std::unique_ptr<CFtirEventsBusObject> busObject;
    // When the views last heard of a raw scan.
    CScreenPace rawScanViews{std::chrono::milliseconds(100)};

    ~CDocumentState() override { *alive = false; }

    void OnFtirProgress(const CRawData& raw, const CCalibrationBlock& calibration) override
    {
        live->OnFtirProgress(*document, raw, calibration);
    }
    void OnCollectionComplete() override
    {
        if (startPending)
            completionWaitsForStart = true;
        else
            document->RunControl().OnCollectionComplete();
    }
    void StopProcessing(const std::string& reason) override { document->RunControl().StopProcessing(reason, true); }
    void EndWaitCursor() override { document->Windows().EndWaitCursor(); }
    bool IsCollecting() const override { return startPending || live->m_runs.IsCollecting(*document); }
    // A device's step (a positioner move, a fill's phase) asks for its next look: a wait the
    // setup asked for, bounded by the device's own time limits.
    void StartStepTimer(int milliseconds) override
    {
        if (IDocumentEventTarget* target = document->GetEventTarget()) {
            target->StartStepDelayTimer(milliseconds);
            document->Station().RunFaults().MarkProgress(std::chrono::milliseconds(milliseconds));
        }
    }
};

// Follows a positioner move whose document closed, a step a second as the document did, until
// the positioner arrives or the move's time runs out, so that the positioner window and the
// progress display end where the positioner is.
class CLiveCollection::CPositionerFollower : public IDocumentEventSink, public IDeviceStepTimer {
public:
    CPositionerFollower(std::unique_ptr<IDocumentEventTarget> target, CLiveRunCoordinator& runs)
        : m_target(std::move(target)), m_runs(runs)
    {
        m_target->SetSink(this);
    }
    ~CPositionerFollower() override { m_target->SetSink(nullptr); }

    void Follow(CPositioner& positioner, float azimuth, float elevation)
    {
        m_positioner = &positioner;
        m_azimuth = azimuth;
        m_elevation = elevation;
        m_active = m_target->StartStepDelayTimer(1000);
        if (!m_active)
            positioner.LeaveMove();
    }
    void Stop()
    {
        if (!m_active)
            return;
        m_active = false;
        m_target->KillStepDelayTimer();
        m_positioner->LeaveMove();
    }
    bool IsActive() const { return m_active; }

    // IDeviceStepTimer
    void StartStepTimer(int milliseconds) override { m_target->StartStepDelayTimer(milliseconds); }
    // IDocumentEventSink: the step delay carries the move on.
    void OnDocumentTimer() override
    {
        if (!m_active)
            return;
        const int move = m_positioner->MoveToPositionStep(m_azimuth, m_elevation, false, *this);
        if (move == CPositioner::kMoveInProgress)
            return;
        m_active = false;
        WriteStatusLog(move == CPositioner::kMoveArrived
                           ? StringPrintf("Positioner arrived at %.3f az, %.3f el", m_azimuth, m_elevation)
                           : StringPrintf("Positioner did not reach %.3f az, %.3f el", m_azimuth, m_elevation));
        for (const CKavDoc* document : m_runs.Queue().GetOpenDocuments()) {
            const CDocumentRunState& run = document->State().run;
            if (run.IsBusy() || run.RunMode() != kRunStopped || !run.IsTimerStopped())
                return;
        }
        ShowStatusMessage("All operations stopped", true);
    }
    void OnCollectionComplete() override {}
    bool StopDocumentTimer() override { return true; }
    bool IsBusy() const override { return m_active; }
    bool IsContinuingRun() const override { return false; }

private:
    std::unique_ptr<IDocumentEventTarget> m_target;
    CLiveRunCoordinator& m_runs;
    CPositioner* m_positioner = nullptr;
    float m_azimuth = 0.0f;
    float m_elevation = 0.0f;
    bool m_active = false;
};

CLiveCollection::CLiveCollection(CLiveRunCoordinator& runs, CSiteDeviceSet devices, bool onBus, IDispatchFactory* dispatch)
    : m_runs(runs), m_devices(devices), m_onBus(onBus), m_dispatch(dispatch)
{
    m_runs.AttachLiveCollection(*this);
}

CLiveCollection::~CLiveCollection()
{
    *m_alive = false;
    m_runs.DetachLiveCollection(*this);
}

void CLiveCollection::SetFollowTarget(std::unique_ptr<IDocumentEventTarget> target)
{
    StopFollowingPositioner();
    m_follower = target ? std::make_unique<CPositionerFollower>(std::move(target), m_runs) : nullptr;
}

bool CLiveCollection::IsFollowingPositioner() const { return m_follower && m_follower->IsActive(); }

void CLiveCollection::StopFollowingPositioner()
{
    if (m_follower)
        m_follower->Stop();
}

CLiveCollection::CDocumentState& CLiveCollection::State(const CKavDoc& document)
{
    auto& state = m_states[&document];
    if (!state) {
        state = std::make_unique<CDocumentState>();
        state->live = this;
        state->document = const_cast<CKavDoc*>(&document);
        state->handler.SetSink(state.get());
    }
    return *state;
}

CFtirEventHandler& CLiveCollection::GetEventHandler(CKavDoc& document) { return State(document).handler; }

short CLiveCollection::GetAllocationId(const CKavDoc& document) const
{
    auto found = m_states.find(&document);
    return found == m_states.end() ? 0 : found->second->allocationId;
}

bool CLiveCollection::IsPositionerMoving(const CKavDoc& document) const { return m_runs.IsPositioning(document); }

CFtirDeviceDispatch* CLiveCollection::GetFtir()
{
    if (!m_pFtir) {
        std::string error;
        std::unique_ptr<CFtirDeviceDispatch> driver;
        if (m_dispatch)
            driver = m_dispatch->CreateFtirDeviceDispatch(error);
        else
            error = "The FTIR server is not available";
        TakeDriver(m_pFtir, std::move(driver), error, [this] { OnFtirServerLost(); });
    }
    return m_pFtir.get();
}

void CLiveCollection::ConnectFtirLater(std::function<void(CFtirDeviceDispatch*)> done)
{
    if (m_pFtir) {
        done(m_pFtir.get());
        return;
    }
    if (m_ftirWaiting) {
        m_ftirWaiting->push_back(std::move(done));
        return;
    }
    m_ftirWaiting.emplace(1, std::move(done));
    const auto made = [this, alive = m_alive](std::unique_ptr<CFtirDeviceDispatch> driver, const std::string& error) {
        if (!*alive)
            return;
        TakeDriver(m_pFtir, std::move(driver), error, [this] { OnFtirServerLost(); });
        // Each waiting step goes on with the driver in use (none: the server cannot be attached).
        std::vector<std::function<void(CFtirDeviceDispatch*)>> waiting = std::move(*m_ftirWaiting);
        m_ftirWaiting.reset();
        for (const auto& ready : waiting)
            ready(m_pFtir.get());
    };
    if (m_dispatch)
        m_dispatch->CreateFtirDeviceDispatchLater(made);
    else
        made(nullptr, "The FTIR server is not available");
}

void CLiveCollection::DropFtir(const std::string& why)
{
    // A driver already dropped was logged then.
    if (!m_pFtir)
        return;
    WriteStatusLog("FTIR server connection dropped: " + why);
    m_pFtir.reset();
}

void CLiveCollection::EndLostCollection(CKavDoc& document)
{
    WriteStatusLog("FTIR collection timed out !");
    ShowStatusMessage("FTIR collection timed out !", true);
    document.RunControl().OnCollectionComplete();
    document.Windows().EndWaitCursor();
}

void CLiveCollection::OnFtirServerLost()
{
    DropFtir("the FTIR server left the bus");
    // Each collection in flight ends now rather than at its time limit.
    std::vector<CKavDoc*> collecting;
    for (const auto& [document, state] : m_states)
        if (m_runs.IsCollecting(*state->document))
            collecting.push_back(state->document);
    for (CKavDoc* document : collecting)
        if (m_states.count(document) && m_runs.IsCollecting(*document))
            EndLostCollection(*document);
}

void CLiveCollection::Deallocate(CKavDoc& document)
{
    if (!m_pFtir)
        return;
    // The release goes without waiting: the server takes it before any later call. A failure
    // drops the driver it came from, if that is still the one in use.
    const CFtirDeviceDispatch* driver = m_pFtir.get();
    m_pFtir->DeallocateLater(State(document).allocationId,
                             [this, driver, alive = m_alive](const CDeviceAnswer<short>& answer) {
                                 if (*alive && answer.Failed() && m_pFtir.get() == driver)
                                     DropFtir(answer.failure->what());
                             });
}

void CLiveCollection::ReleaseFtir(CKavDoc& document)
{
    auto found = m_states.find(&document);
    if (found != m_states.end())
        ReleaseAllocation(found->second->allocationId, [] {});
}

void CLiveCollection::ReleaseAllocation(short allocationId, const std::function<void()>& released)
{
    CFtirDeviceDispatch* driver = m_pFtir.get();
    if (!driver) {
        released();
        return;
    }
    // The FTIR goes to another document only once this release is sent: the server then takes
    // it before that document's allocation.
    ++m_releasesUnderWay;
    auto end = [this, driver, alive = m_alive, released](const std::optional<CDispatchException>& failure) {
        if (!*alive)
            return;
        if (failure && m_pFtir.get() == driver)
            DropFtir(failure->what());
        --m_releasesUnderWay;
        released();
        if (m_releasesUnderWay == 0 && std::exchange(m_handOnWaiting, false))
            m_runs.HandOnFtir();
    };
    driver->IsAllocatedLater(allocationId, [this, driver, allocationId, alive = m_alive, end](const CDeviceAnswer<bool>& held) {
        // A driver dropped meanwhile (its server failed) has nothing left to release.
        if (!*alive || held.Failed() || !held.value || m_pFtir.get() != driver) {
            end(held.failure);
            return;
        }
        driver->DeallocateLater(allocationId, [end](const CDeviceAnswer<short>& answer) { end(answer.failure); });
    });
}

void CLiveCollection::HandOnFtir()
{
    if (m_releasesUnderWay > 0)
        m_handOnWaiting = true;
    else
        m_runs.HandOnFtir();
}

void CLiveCollection::StopCollection(CKavDoc& document)
{
    CFtirDeviceDispatch* driver = m_pFtir.get();
    if (!driver)
        return;
    // The stop goes without waiting; the collection's end event follows it. A failure drops the
    // driver it came from, if that is still the one in use.
    driver->StopCollectionLater(State(document).allocationId,
                                [this, driver, alive = m_alive](const CDeviceAnswer<short>& answer) {
                                    if (*alive && answer.Failed() && m_pFtir.get() == driver)
                                        DropFtir(answer.failure->what());
                                });
}

void CLiveCollection::ForgetDocument(CKavDoc& document)
{
    auto found = m_states.find(&document);
    // A step under way holds the FTIR (it is allocated at the step's start).
    const bool heldFtir = found != m_states.end() && document.State().run.IsBusy();
    if (found != m_states.end())
        EndCycleOnClose(document, *found->second);
    m_runs.Forget(document);
    m_states.erase(&document);
    // The FTIR this document held goes to the next document waiting for it.
    if (heldFtir)
        HandOnFtir();
}

// The document closes in the middle of its cycle: what its step had under way ends as a Stop
// ends it, since no step of the document will come to finish it. The FTIR collection was told
// to stop by the close and its allocation is released by the document.
void CLiveCollection::EndCycleOnClose(CKavDoc& document, CDocumentState& state)
{
    // A fill this document's cycle commanded would otherwise stay open with nobody to end it;
    // one not yet commanded is skipped, and the log says so.
    if (m_runs.IsFilling(document) && m_devices.liquidNitrogen)
        m_devices.liquidNitrogen->StopFillOnClose();
    // The positioner has no stop: its move ends at the server by itself. The station follows it
    // to its end when it can, else stops following it and shows where it is now.
    if (m_devices.positioner && m_devices.positioner->IsMoveInProgress()) {
        if (m_follower)
            m_follower->Follow(*m_devices.positioner, m_devices.positioner->GetTargetAzimuth(),
                               m_devices.positioner->GetTargetElevation());
        else
            m_devices.positioner->LeaveMove();
    }
    if (state.weatherCollectionStarted && m_devices.weather) {
        state.weatherCollectionStarted = false;
        m_devices.weather->SetDeviceStatus(CWeatherStation::kStatusNormal);
    }
    if (state.startPending)
        document.Frames().GetProgressCallback().EndProgress();
    if (m_runs.IsCollecting(document)) {
        document.Frames().GetProgressCallback().EndProgress();
        document.Windows().EndWaitCursor();
        WriteStatusLog(Printf("Frame %d: the collection under way is not kept since the document was closed",
                              document.State().run.CurrentFrame()));
    }
}

float CLiveCollection::GetScanDuration(int scans, int resolutionClass)
{
    return static_cast<float>(scans + 2) * 1.7f / static_cast<float>(1 << std::clamp(resolutionClass, 0, 30));
}

// --- allocation ----------------------------------------------------------------------------------

// The allocation reads in order, one step per call to the server: whether this document still
// holds the FTIR (Held); if not, the allocation (Allocated), its identifier (Identified) and the
// event window (Notified); then the run's preparation (FinishAllocation), at a run's first frame
// after the digitiser's full scale (FullScaleCount, FullScaleVoltage). Each call goes without
// waiting and its answer goes on to the next step; a step's result ends the allocation (none: it
// asked the next call).
struct CLiveCollection::CAllocationSteps {
    using Done = AllocationDone;
    static std::optional<int> Held(CLiveCollection& live, CKavDoc& document, const Done& done, bool held);
    static std::optional<int> Allocated(CLiveCollection& live, CKavDoc& document, const Done& done, short result);
    static std::optional<int> Identified(CLiveCollection& live, CKavDoc& document, const Done& done, short id);
    static std::optional<int> Notified(CLiveCollection& live, CKavDoc& document, const Done& done, short notified);
    static std::optional<int> FullScaleCount(CLiveCollection& live, CKavDoc& document, const Done& done, int32_t count);
    static std::optional<int> FullScaleVoltage(CLiveCollection& live, CKavDoc& document, const Done& done, float voltage);
};

void CLiveCollection::AllocateFtir(CKavDoc& document, AllocationDone done)
{
    CDocumentState& state = State(document);
    // The driver is made without waiting when there is none (the server may be started by the
    // bus meanwhile); the step goes on with it.
    AwaitDevice(m_runs, document, "the FTIR server");
    ConnectFtirLater([this, &document, &state, alive = state.alive, done](CFtirDeviceDispatch* ftir) {
        if (!*alive)
            return;
        m_runs.ContinueStep(document, [&] {
            if (!ftir) {
                ShowMessage("Error attaching to the FTIR server");
                done(-1);
                return;
            }
            AskFtir<bool>(document, done,
                          [&state](CFtirDeviceDispatch* driver, DeviceAnswerHandler<bool> on) {
                              driver->IsAllocatedLater(state.allocationId, on);
                          },
                          [this, &document, done](bool held) { return CAllocationSteps::Held(*this, document, done, held); });
        });
    });
}

std::optional<int> CLiveCollection::CAllocationSteps::Held(CLiveCollection& live, CKavDoc& document, const Done& done,
                                                        bool held)
{
    if (held)
        return live.FinishAllocation(document, done);
    CDocumentState& state = live.State(document);
    live.AskFtir<short>(document, done,
                        [&state](CFtirDeviceDispatch* ftir, DeviceAnswerHandler<short> on) { ftir->AllocateLater(state.allocationId, on); },
                   [&live, &document, done](short result) { return CAllocationSteps::Allocated(live, document, done, result); });
    return std::nullopt;
}

std::optional<int> CLiveCollection::CAllocationSteps::Allocated(CLiveCollection& live, CKavDoc& document, const Done& done,
                                                        short result)
{
    if (result == kFtirAlreadyAllocated) {
        RequireLiveMove(live.m_runs.WaitForFtir(document), "wait for the FTIR");
        return 0;
    }
    if (result != 0) {
        // A time-out's counters are asked without waiting; the boxes come with them.
        // A driver dropped meanwhile gives the boxes without its counters.
        live.AskFtir<CUserReport>(document, done, [result](CFtirDeviceDispatch* ftir, DeviceAnswerHandler<CUserReport> on) {
            ReportFtirErrorLater("An error occurred when allocating the FTIR.", result, ftir,
                                 [on](const CUserReport& report) { on(CDeviceAnswer<CUserReport>{report, {}}); });
        }, [](const CUserReport& report) -> std::optional<int> {
            ShowUserReport(report);
            return -1;
        }, true);
        return std::nullopt;
    }
    live.AskFtir<short>(document, done, [](CFtirDeviceDispatch* ftir, DeviceAnswerHandler<short> on) { ftir->GetAllocationIdLater(on); },
                   [&live, &document, done](short id) { return CAllocationSteps::Identified(live, document, done, id); });
    return std::nullopt;
}

std::optional<int> CLiveCollection::CAllocationSteps::Identified(CLiveCollection& live, CKavDoc& document, const Done& done,
                                                        short id)
{
    CDocumentState& state = live.State(document);
    state.allocationId = id;
    if (state.allocationId == 0) {
        ShowMessage("Invalid FTIR allocation identifier from FTIR server.");
        return -1;
    }
    if (!document.GetEventTarget()) {
        live.Deallocate(document);
        ShowMessage(kTextNoEventWindow);
        return -1;
    }
    if (live.m_onBus && !state.busObject)
        state.busObject = std::make_unique<CFtirEventsBusObject>(state.handler);
    live.AskFtir<short>(document, done,
                   [&state](CFtirDeviceDispatch* ftir, DeviceAnswerHandler<short> on) {
                       ftir->SetNotifyWindowLater(state.allocationId, state.handler.GetHandle(), on);
                   },
                   [&live, &document, done](short notified) { return CAllocationSteps::Notified(live, document, done, notified); });
    return std::nullopt;
}

std::optional<int> CLiveCollection::CAllocationSteps::Notified(CLiveCollection& live, CKavDoc& document, const Done& done,
                                                        short notified)
{
    if (notified != 0) {
        live.Deallocate(document);
        ShowMessage(kTextNotifyWindowFailed);
        return -1;
    }
    return live.FinishAllocation(document, done);
}

template <typename T>
void CLiveCollection::AskFtir(CKavDoc& document, const AllocationDone& done,
                              const std::function<void(CFtirDeviceDispatch*, DeviceAnswerHandler<T>)>& ask,
                              std::function<std::optional<int>(T)> then, bool withoutDriver)
{
    CDocumentState& state = State(document);
    AwaitDevice(m_runs, document, "the FTIR server");
    // A server that fails ends the allocation as a refusal does, said on the status line only.
    const auto serverFailed = [this, &document](const std::string& why) {
        DropFtir(why);
        document.Station().RunFaults().NoteStall("the FTIR server did not answer (" + why + ")");
        ShowStatusMessage("Error preparing for the next collection", true);
        return kAllocationServerFailed;
    };
    DeviceAnswerHandler<T> answered = [this, &document, &state, alive = state.alive, done, serverFailed,
                                       then = std::move(then)](const CDeviceAnswer<T>& answer) {
        if (!*alive)
            return;
        m_runs.ContinueStep(document, [&] {
            std::optional<int> result;
            WithPreparationBoxes(state.preparationFailureShown, [&] {
                result = answer.Failed() ? serverFailed(answer.failure->what()) : then(answer.value);
            });
            if (result)
                done(*result);
        });
    };
    if (!m_pFtir && !withoutDriver) {
        answered(FtirDroppedAnswer<T>());
        return;
    }
    ask(m_pFtir.get(), answered);
}

std::optional<int> CLiveCollection::FinishAllocation(CKavDoc& document, const AllocationDone& done)
{
    CDocumentState& state = State(document);
    // A driver dropped meanwhile fails the allocation as its server's failure: the call finds none.
    if (!m_pFtir) {
        AskFtir<short>(document, done, nullptr, nullptr);
        return std::nullopt;
    }
    if (document.State().run.CurrentFrame() != 0 || !document.Reads().GetSignalInterferogram())
        return PrepareRun(document, done);
    // A run's first frame takes the digitiser's full scale, count then voltage, from the server.
    AskFtir<int32_t>(document, done, [&state](CFtirDeviceDispatch* ftir, DeviceAnswerHandler<int32_t> on) {
        ftir->GetFullScaleCountLater(state.allocationId, on);
    }, [this, &document, done](int32_t count) { return CAllocationSteps::FullScaleCount(*this, document, done, count); });
    return std::nullopt;
}

std::optional<int> CLiveCollection::CAllocationSteps::FullScaleCount(CLiveCollection& live, CKavDoc& document, const Done& done,
                                                        int32_t count)
{
    if (CInterferogram* interferogram = document.Reads().GetSignalInterferogram())
        interferogram->GetSourceParameters().Acquisition().Instrument().SetFullScaleCount(count);
    CDocumentState& state = live.State(document);
    live.AskFtir<float>(document, done, [&state](CFtirDeviceDispatch* ftir, DeviceAnswerHandler<float> on) {
        ftir->GetFullScaleVoltageLater(state.allocationId, on);
    }, [&live, &document, done](float voltage) { return CAllocationSteps::FullScaleVoltage(live, document, done, voltage); });
    return std::nullopt;
}

std::optional<int> CLiveCollection::CAllocationSteps::FullScaleVoltage(CLiveCollection& live, CKavDoc& document, const Done& done,
                                                        float voltage)
{
    if (CInterferogram* interferogram = document.Reads().GetSignalInterferogram())
        interferogram->GetSourceParameters().Acquisition().Instrument().SetFullScaleVoltage(voltage);
    return live.PrepareRun(document, done);
}

std::optional<int> CLiveCollection::PrepareRun(CKavDoc& document, const AllocationDone& done)
{
    CInterferogram* interferogram = document.Reads().GetSignalInterferogram();
    if ((document.Reads().GetDocumentKind() == kProcessingDocument && !document.Reads().IsOpenedFromFile()) ||
        (interferogram && interferogram->IsAlignmentMode())) {
        // The run's preparation and files come with the step: made only now that the FTIR is the
        // document's.
        if (!document.State().run.IsProcessingPrepared() && !m_runs.PrepareRun(document)) {
            Deallocate(document);
            return -1;
        }
    }
    if (document.State().run.CurrentFrame() > 0)
        return 1;
    return PrepareSiteDevices(document, done, 0);
}

int CLiveCollection::FailPreparation(CKavDoc& document, const char* text)
{
    Deallocate(document);
    ShowMessage(text);
    return -1;
}

std::optional<int> CLiveCollection::PrepareSiteDevices(CKavDoc& document, const AllocationDone& done, int next)
{
    CInterferogram* interferogram = document.Reads().GetSignalInterferogram();
    const auto* source = interferogram ? &interferogram->GetSourceParameters() : nullptr;
    if (next <= 0 && source && !source->Acquisition().Weather().GetUseManualWeather()) {
        std::function<void(std::function<void(bool)>)> connect;
        if (CWeatherStation* weather = m_devices.weather)
            connect = [weather](std::function<void(bool)> on) { weather->ConnectLater(std::move(on)); };
        AttachSiteDeviceLater(document, done, &ISiteDevices::AttachWeatherStationLater, connect,
                              "Weather station initialization failed.", 1);
        return std::nullopt;
    }
    if (next <= 1 && source && source->Acquisition().Instrument().GetUsePositioner() &&
        (!document.Station().SiteDevices().AttachPositioner() || (m_devices.positioner && !m_devices.positioner->Connect())))
        return FailPreparation(document, "Positioner initialization failed.");
    if (next <= 2 && source && source->Acquisition().Instrument().GetUseLiquidNitrogenController()) {
        std::function<void(std::function<void(bool)>)> connect;
        if (CLiquidNitrogenController* ln2 = m_devices.liquidNitrogen)
            connect = [ln2](std::function<void(bool)> on) { ln2->ConnectLater(std::move(on)); };
        AttachSiteDeviceLater(document, done, &ISiteDevices::AttachLiquidNitrogenControllerLater, connect,
                              "Liquid nitrogen controller initialization failed.", 3);
        return std::nullopt;
    }
    if (!WriteCollectionStartTime(document)) {
        Deallocate(document);
        return -1;
    }
    return 1;
}

void CLiveCollection::AttachSiteDeviceLater(CKavDoc& document, const AllocationDone& done,
                                            void (ISiteDevices::*attach)(std::function<void(ISiteDevices::AttachEnd)>),
                                            std::function<void(std::function<void(bool)>)> connect, const char* failText,
                                            int next)
{
    CDocumentState& state = State(document);
    // The preparation goes on after an answer, inside the step, its boxes as the allocation's; a
    // result ends the allocation.
    const auto resume = [this, &document, &state, done](const std::function<std::optional<int>()>& step) {
        m_runs.ContinueStep(document, [&] {
            std::optional<int> result;
            WithPreparationBoxes(state.preparationFailureShown, [&] { result = step(); });
            if (result)
                done(*result);
        });
    };
    m_runs.AwaitAnswer(document);
    auto attached = [this, &document, done, alive = state.alive, resume, connect, failText, next](ISiteDevices::AttachEnd end) {
        if (!*alive)
            return;
        resume([&]() -> std::optional<int> {
            if (!end())
                return FailPreparation(document, failText);
            if (!connect)
                return PrepareSiteDevices(document, done, next);
            m_runs.AwaitAnswer(document);
            connect([this, &document, done, alive, resume, failText, next](bool connected) {
                if (!*alive)
                    return;
                resume([&]() -> std::optional<int> {
                    if (!connected)
                        return FailPreparation(document, failText);
                    return PrepareSiteDevices(document, done, next);
                });
            });
            return std::nullopt;
        });
    };
    (document.Station().SiteDevices().*attach)(attached);
}

bool CLiveCollection::WriteCollectionStartTime(CKavDoc& document)
{
    CInterferogram* interferogram = document.Reads().GetSignalInterferogram();
    if (!interferogram)
        return false;
    const int64_t now = document.Station().GetCurrentTime();
    auto& source = interferogram->GetSourceParameters();
    source.Acquisition().SetDate(LocalTimeText(now, "%m/%d/%y"));
    source.Acquisition().SetStartTime(LocalTimeText(now, "%H:%M:%S"));
    interferogram->GetScanHeader().SetTimeText(LocalTimeText(now, "%H:%M:%S"));
    interferogram->GetScanHeader().SetScanTime(static_cast<int32_t>(now));
    // A data file already begun (a run that goes on in new files after a rollover) carries the
    // new start time in its header.
    CKavFile* file = interferogram->GetFile();
    if (!document.State().dataToSave.IsKindSaved(kSaveInterferogram) || !file || !file->IsOpen())
        return true;
    const std::string& path = source.Acquisition().GetFilePath();
    try {
        file->SeekToBegin();
    } catch (const CFileException& error) {
        ShowFileIoErrorText(kTextSeekBeginning, path, error.m_cause);
        return false;
    }
    try {
        if (!ShowUserReportAndPass(interferogram->WriteSourceHeader(*file, path), interferogram->GetReport()))
            return false;
        file->Flush();
    } catch (const CFileException& error) {
        ShowFileIoErrorText("Error writing file header.", path, error.m_cause);
        return false;
    }
    document.Reads().SetModifiedFlag();
    return true;
}

// --- the step ------------------------------------------------------------------------------------

void CLiveCollection::EndStep(CKavDoc& document)
{
    m_runs.EndStep(document);
    document.RunControl().EndStep();
}

void CLiveCollection::SkipFrame(CKavDoc& document, int minimumMs)
{
    const auto goOn = [this, &document, minimumMs] {
        HandOnFtir();
        if (document.State().run.IsContinuing())
            WaitForNextCollection(document, minimumMs);
        EndStep(document);
    };
    if (!m_pFtir) {
        goOn();
        return;
    }
    // The frame goes on once the release is over, its failure logged first.
    CDocumentState& state = State(document);
    m_runs.AwaitAnswer(document);
    ReleaseAllocation(state.allocationId, [this, &document, alive = state.alive, goOn] {
        if (*alive)
            m_runs.ContinueStep(document, goOn);
    });
}

void CLiveCollection::SkipFrameForFtirFailure(CKavDoc& document, const std::string& why)
{
    // A lost FTIR server is a device failure like the others: the run goes on and the next
    // step makes the driver again.
    DropFtir(why);
    document.Station().RunFaults().NoteStall("the FTIR server did not answer (" + why + ")");
    State(document).weatherCollectionStarted = false;
    State(document).weatherStartPending = false;
    ShowStatusMessage(Printf("Skipping collection of frame %d. The FTIR server failed",
                             document.State().run.CurrentFrame() + 1),
                      true);
    SkipFrame(document, 1000);
}

void CLiveCollection::DoProcessingStep(CKavDoc& document) { RunStep(document); }

void CLiveCollection::RunStep(CKavDoc& document)
{
    State(document);  // the document's answers find their state from its first step on
    CInterferogram* interferogram = document.Reads().GetSignalInterferogram();
    if (m_runs.IsCollecting(document)) {
        // The collection's end did not come within its duration and a minute (the server
        // stopped sending): it ends as a time-out does, and the next step makes the driver again.
        DropFtir("no end of the collection");
        EndLostCollection(document);
        return;
    }
    if (!interferogram) {
        ShowMessage("The FTIR server is not available");
        document.RunControl().StopProcessing("Stop collection since starting collection failed", true);
        EndStep(document);
        return;
    }
    AllocateFtir(document, [this, &document](int allocation) { RunStepWithFtir(document, allocation); });
}

void CLiveCollection::RunStepWithFtir(CKavDoc& document, int allocation)
{
    CDocumentState& state = State(document);
    CInterferogram* interferogram = document.Reads().GetSignalInterferogram();
    auto& source = interferogram->GetSourceParameters();
    if (allocation == -1) {
        WriteStatusLog("Error preparing for the next collection");
        if (!state.preparationFailureShown)
            ShowMessage("Error preparing for the next collection");
    }
    if (allocation == 0) {
        // Queued for the FTIR: the step is over, the run waits.
        document.RunControl().EndStep();
        return;
    }
    if (allocation < 0) {
        // The run goes on: this frame is skipped and the next cycle tries again. Retrying is no
        // progress: a run that never gets further says why.
        if (allocation != kAllocationServerFailed)
            document.Station().RunFaults().NoteStall(m_pFtir ? "the FTIR could not be prepared for the next collection"
                                                             : "the FTIR server did not answer (its driver could not be made)");
        state.preparationFailureShown = true;
        SkipFrame(document, 1000);
        return;
    }

    // Files that could not change at the frame-count wrap have ended the run.
    if (document.RunControl().RollOverOutputFiles() == CDocumentRunControl::ERollover::kStopped) {
        Deallocate(document);
        EndStep(document);
        return;
    }

    document.Windows().BringViewFramesToTop(document.Reads());

    // This step takes the positioner (directly or for a fill): a move left by a closed document
    // is no longer followed.
    if (source.Acquisition().Instrument().GetUsePositioner())
        StopFollowingPositioner();

    if (m_devices.liquidNitrogen && source.Acquisition().Instrument().GetUseLiquidNitrogenController() &&
        state.ln2Step != CDocumentState::ELn2CycleStep::kFillDone) {
        // The fill step decides on the controller's answers, which come through the event loop.
        AwaitDevice(m_runs, document, "the liquid-nitrogen controller");
        m_devices.liquidNitrogen->PollStepLater(m_runs.IsStopRequested(document), [this, &document, alive = state.alive] {
            if (*alive)
                m_runs.ContinueStep(document, [&] { RunFillStep(document); });
        });
        return;
    }
    RunStepAfterFill(document);
}

void CLiveCollection::RunFillStep(CKavDoc& document)
{
    CDocumentState& state = State(document);
    const auto& instrument = document.Reads().GetSignalInterferogram()->GetSourceParameters().Acquisition().Instrument();
    // A Stop that came while the answers were on their way ends the step as one before it would.
    const int fill = m_devices.liquidNitrogen->DoFillCycleStep(instrument.GetUsePositioner() != 0, m_devices.positioner,
                                                               state, m_runs.IsStopRequested(document));
    if (fill == CLiquidNitrogenController::kStepAsked) {
        // A fill command's answer is on its way: the step goes on with it, and a close meanwhile
        // ends the fill as one between two steps.
        RequireLiveMove(m_runs.BeginFilling(document), "fill");
        AwaitDevice(m_runs, document, "the liquid-nitrogen controller");
        return;
    }
    if (fill == CLiquidNitrogenController::kStepAgain) {
        RequireLiveMove(m_runs.BeginFilling(document), "fill");
        state.ln2Step = CDocumentState::ELn2CycleStep::kFillDue;
        return; // busy; the controller's step timer re-enters the step
    }
    if (m_runs.IsStopRequested(document)) {
        Deallocate(document);
        EndStep(document);
        return;
    }
    state.ln2Step = CDocumentState::ELn2CycleStep::kFillDone;
    RunStepAfterFill(document);
}

void CLiveCollection::RunStepAfterFill(CKavDoc& document)
{
    CDocumentState& state = State(document);
    CInterferogram* interferogram = document.Reads().GetSignalInterferogram();
    auto& source = interferogram->GetSourceParameters();
    if (m_devices.positioner && source.Acquisition().Instrument().GetUsePositioner()) {
        // The FTIR peak amplitude search moves in the positioner's fine mode when it is fine.
        const CFtirPeakAmplitudeSearchData* search = document.Reads().GetPeakAmplitudeSearch();
        const bool fine = search && search->IsFinePositioning();
        const int move = m_devices.positioner->MoveToPositionStep(source.Acquisition().Instrument().GetDestinationAzimuth(),
                                                                 source.Acquisition().Instrument().GetDestinationElevation(), fine, state);
        if (move == CPositioner::kMoveInProgress) {
            RequireLiveMove(m_runs.BeginPositioning(document), "position");
            return;
        }
        if (move != CPositioner::kMoveArrived) {
            document.Station().RunFaults().NoteStall(move == CPositioner::kMoveTimedOut ? "the positioner did not arrive in time"
                                                                                        : "the positioner did not move");
            if (move == CPositioner::kMoveTimedOut)
                ShowStatusMessage("Skipping collection. Positioner timed out", true);
            else if (move == CPositioner::kMoveNotStarted)
                ShowStatusMessage("Skipping collection. Positioner did not start to move", true);
            else
                ShowMessage(Printf("Unrecognized positioner status = %d", move));
            // --- FTIR peak amplitude search: a point the positioner cannot reach is skipped ---
            if (CFtirPeakAmplitudeSearchData* active = document.Reads().GetPeakAmplitudeSearch();
                active && active->IsActive() && !SkipUnreachableSearchPoint(*active, *interferogram))
                document.RunControl().StopProcessing(CFtirPeakAmplitudeSearchData::kCompleteText, true);
            SkipFrame(document, 1000);
            return;
        }
    }

    if (m_runs.IsStopRequested(document)) {
        Deallocate(document);
        EndStep(document);
        return;
    }

    ShowStatusMessage(Printf("Starting data collection for frame %d ...", document.State().run.CurrentFrame() + 1), true);
    state.ln2Step = CDocumentState::ELn2CycleStep::kCollecting;
    document.Frames().GetProgressCallback().BeginProgress("Collecting:", kCollectionBarColor);

    const int scans = source.Acquisition().Instrument().GetCoadditionCount();
    if (!source.Acquisition().Weather().GetUseManualWeather() && m_devices.weather) {
        const float duration = GetScanDuration(scans, CFtirResolution(source.Axis().GetResolution()).GetResolutionClass());
        state.weatherSeconds = static_cast<int16_t>(std::max(1, static_cast<int>(duration - 15.0f)));
        state.weatherDeadline = document.Station().GetCurrentTime() + 15 + state.weatherSeconds;
        // The FTIR starts while the weather station's answer is on its way.
        state.weatherCollectionStarted = false;
        state.weatherStartPending = true;
        const unsigned number = ++state.weatherStartNumber;
        CWeatherStation* weather = m_devices.weather;
        weather->StartDataCollectionLater(
            static_cast<short>(state.weatherSeconds),
            [this, weather, &document, &state, alive = state.alive, number](bool started) {
                if (!*alive || !state.weatherStartPending || number != state.weatherStartNumber)
                    return;
                state.weatherStartPending = false;
                state.weatherCollectionStarted = started;
                if (started) {
                    ShowStatusMessage(Printf("Starting weather data collection for %d seconds", state.weatherSeconds), true);
                } else {
                    ShowStatusMessage("Starting weather data collection failed", true);
                    weather->SetDeviceStatus(CWeatherStation::kStatusDeviceError);
                    weather->UpdateIoStatus();
                }
                if (state.completionWaitsForWeatherStart) {
                    state.completionWaitsForWeatherStart = false;
                    OnCollectionComplete(document);
                }
            });
    }

    const short previousGain = static_cast<short>(interferogram->GetScanHeader().GetGain());
    interferogram->PrepareForCollection();
    interferogram->SetDocumentPath(document.Reads().GetPathName());
    const int points = interferogram->GetRawScanPointCount();
    const bool repeat = interferogram->IsAlignmentMode() && document.State().run.CurrentFrame() > 0;
    // The start goes without waiting: the server's scans and end that come before its answer
    // belong to this collection. The driver is dropped when its server left the bus while this
    // step ran.
    const bool calibrationScan = !repeat;
    const bool automaticGain = repeat ? false : interferogram->IsAutomaticGain();
    const short gain = repeat ? previousGain : static_cast<short>(interferogram->GetGain());
    state.startPending = true;
    state.completionWaitsForStart = false;
    AwaitDevice(m_runs, document, "the FTIR server");
    const auto started = [this, &document, &state, alive = state.alive](const CDeviceAnswer<short>& answer) {
        if (*alive)
            m_runs.ContinueStep(document, [&] { OnCollectionStarted(document, answer); });
    };
    if (!m_pFtir) {
        started(FtirDroppedAnswer<short>());
        return;
    }
    m_pFtir->StartCollectionLater(state.allocationId, calibrationScan, automaticGain, gain, points, static_cast<short>(scans),
                                  started);
}

void CLiveCollection::OnCollectionStarted(CKavDoc& document, const CDeviceAnswer<short>& answer)
{
    CDocumentState& state = State(document);
    state.startPending = false;
    const bool endCame = std::exchange(state.completionWaitsForStart, false);
    CInterferogram* interferogram = document.Reads().GetSignalInterferogram();
    if (answer.Failed()) {
        document.Frames().GetProgressCallback().EndProgress();
        SkipFrameForFtirFailure(document, answer.failure->what());
        return;
    }
    const short result = answer.value;
    if (result == kFtirCollectionInProgress) {
        // The collection under way ends with its own completion event: this frame waits for it.
        const char* text = interferogram->IsAlignmentMode() ? "Ignoring in process collection for alignment mode."
                                                            : "Ignoring in process collection.";
        WriteStatusLog(text);
        ShowStatusMessage(text, true);
    } else if (result != 0) {
        document.RunControl().StopProcessing("Stop collection since starting collection failed", true);
        document.Frames().GetProgressCallback().EndProgress();
        // A time-out's counters are asked without waiting; the step ends once the boxes are shown.
        m_runs.AwaitAnswer(document);
        ReportFtirErrorLater("An error occurred when starting the FTIR data collection.", result, m_pFtir.get(),
                             [this, &document, alive = state.alive](const CUserReport& report) {
            if (!*alive)
                return;
            m_runs.ContinueStep(document, [&] {
                ShowUserReport(report);
                Deallocate(document);
                EndStep(document);
            });
        });
        return;
    }
    RequireLiveMove(m_runs.BeginCollecting(document), "collect");
    document.RunControl().BeginFrameCollection();
    const auto& source = interferogram->GetSourceParameters();
    const int scans = source.Acquisition().Instrument().GetCoadditionCount();
    if (IDocumentEventTarget* target = document.GetEventTarget()) {
        const float duration = GetScanDuration(scans, CFtirResolution(source.Axis().GetResolution()).GetResolutionClass());
        target->StartStepDelayTimer(static_cast<int>(duration * 1000.0f) + kCollectionEndAllowanceMs);
        // The scans are a wait the setup asked for; a collection that does not end is named.
        const CRunFaults& faults = document.Station().RunFaults();
        faults.MarkProgress(std::chrono::milliseconds(static_cast<int64_t>(duration * 1000.0f)));
        faults.NoteStall(Printf("the FTIR server did not end the collection of frame %d", document.State().run.CurrentFrame()));
    }
    document.Windows().BeginWaitCursor();
    ShowStatusMessage("Data collection started", true);
    // A Stop that came while the start's answer was on its way stops the collection now.
    if (m_runs.IsStopRequested(document))
        StopCollection(document);
    // The server's end came before the answer: the collection ends now.
    if (endCame)
        document.RunControl().OnCollectionComplete();
}

void CLiveCollection::OnFtirProgress(CKavDoc& document, const CRawData& raw, const CCalibrationBlock& calibration)
{
    CInterferogram* interferogram = document.Reads().GetSignalInterferogram();
    if (!interferogram)
        return;
    CUserReport report;
    interferogram->AddRawScan(raw, calibration, *m_environment, report);
    ShowUserReport(report);
    const int scans = interferogram->GetSourceParameters().Acquisition().Instrument().GetCoadditionCount();
    const auto& header = interferogram->GetScanHeader();
    const uint32_t done = header.GetScansCoAdded() + header.GetScansDiscarded();
    if (scans > 0) {
        // The scan came from the event loop, which goes on as soon as this returns: the meter
        // moves without a nested pass of the loop.
        CCallback& progress = document.Frames().GetProgressCallback();
        const bool pumping = progress.GetPumpMessages();
        progress.SetPumpMessages(false);
        progress.Progress(done, static_cast<uint32_t>(scans));
        progress.SetPumpMessages(pumping);
    }
    // Scans may come faster than a person reads a count (a fast interferometer, a simulator's
    // time scale): the views hear of them ten times a second, and always of the collection's last.
    CScreenPace& views = State(document).rawScanViews;
    if (views.IsDue() || (scans > 0 && done >= static_cast<uint32_t>(scans))) {
        document.Reads().UpdateAllViews(nullptr, EUpdateHint::kRawScan);
        views.Done();
    }
}

// --- the end of a collection ---------------------------------------------------------------------

bool CLiveCollection::WaitForWeather(CKavDoc& document, CDocumentState& state)
{
    CWeatherStation* weather = m_devices.weather;
    if (!state.weatherCollectionStarted || !weather)
        return false;
    // A server that failed (dropped by the device, its failure logged) has no data to wait for:
    // the frame goes on without weather at once.
    const auto serverFailed = [&] {
        if (weather->IsAttached())
            return false;
        state.weatherCollectionStarted = false;
        return true;
    };
    weather->UpdateIoStatus();
    if (serverFailed())
        return false;
    const bool ready = !m_runs.IsStopRequested(document) && weather->IsDataReady();
    if (serverFailed())
        return false;
    if (m_runs.IsStopRequested(document) || ready) {
        state.weatherCollectionStarted = false;
        weather->SetDeviceStatus(CWeatherStation::kStatusNormal);
        return false;
    }
    if (weather->GetIoStatus() != CWeatherStation::kIoSuccess) {
        state.weatherCollectionStarted = false;
        return false;
    }
    IDocumentEventTarget* target = document.GetEventTarget();
    const int64_t now = document.Station().GetCurrentTime();
    if (now < state.weatherDeadline) {
        if (target && target->StartCompletionDelayTimer(static_cast<int>((state.weatherDeadline - now) * 1000))) {
            // The weather's collection is a wait the setup asked for, to its deadline and overrun.
            document.Station().RunFaults().MarkProgress(std::chrono::seconds(state.weatherDeadline - now));
            ShowStatusMessage("Waiting until " + LocalTimeText(state.weatherDeadline, "%H:%M:%S") + " for weather data",
                              true);
            return true;
        }
        state.weatherCollectionStarted = false;
        return false;
    }
    const int64_t overrun = std::max<int64_t>(15, static_cast<int64_t>(0.2 * state.weatherSeconds));
    if (now < state.weatherDeadline + overrun) {
        if (target && target->StartCompletionDelayTimer(1000)) {
            document.Station().RunFaults().MarkProgress(std::chrono::milliseconds(1000));
            ShowStatusMessage("Waiting another 1000 msec for weather data", true);
            return true;
        }
        state.weatherCollectionStarted = false;
        return false;
    }
    ShowStatusMessage("Timed out waiting for weather data", true);
    weather->SetDeviceStatus(CWeatherStation::kStatusTimedOut);
    state.weatherCollectionStarted = false;
    return false;
}

void CLiveCollection::OnCollectionComplete(CKavDoc& document)
{
    CDocumentState& state = State(document);
    CInterferogram* interferogram = document.Reads().GetSignalInterferogram();
    // The frame counted when its collection began is taken once it has scans; until then a
    // failure gives the number back.
    bool frameTaken = false;
    try {
        if (IDocumentEventTarget* target = document.GetEventTarget())
            target->KillStepDelayTimer();
        // A close's questions are up: the frame waits for their answers.
        if (m_runs.DefersCollectionEnd(document))
            return;
        if (state.weatherStartPending) {
            state.completionWaitsForWeatherStart = true;
            return;
        }
        // The weather wait and stamp read the station's answers, asked for together first.
        if (state.weatherCollectionStarted && m_devices.weather && !state.weatherPolled) {
            state.weatherPolled = true;
            const unsigned number = ++state.weatherPollNumber;
            m_devices.weather->PollLater([this, &document, &state, alive = state.alive, number] {
                // An end that went on without the answers (a stop) has used this pass.
                if (*alive && state.weatherPolled && number == state.weatherPollNumber)
                    OnCollectionComplete(document);
            });
            return;
        }
        state.weatherPolled = false;
        if (WaitForWeather(document, state))
            return;
        document.Frames().GetProgressCallback().EndProgress();
        RequireLiveMove(m_runs.EndCollecting(document), "end the collection");
        ShowStatusMessage("Data collection complete", true);
        if (!interferogram)
            throw std::runtime_error("no signal interferogram");
        const auto& header = interferogram->GetScanHeader();
        const int accepted = header.GetScansCoAdded();
        const int discarded = header.GetScansDiscarded();
        if (!interferogram->IsAlignmentMode() && accepted + discarded != 0 &&
            discarded * 100 / (accepted + discarded) > 5)
            ShowStatusMessage(Printf("Warning: %d raws scans discarded", discarded), true);
        StampWeather(*interferogram);

        // A collection that kept no scan leaves the last frame in the buffer: it is not a new frame.
        const bool hasFrame = accepted > 0;
        frameTaken = true;
        if (!hasFrame) {
            ShowStatusMessage(Printf("Frame %d: no raw scan was accepted; the frame is not processed or saved",
                                     document.State().run.CurrentFrame()),
                              true);
            document.RunControl().DropFrameCollection();
        }
        const int kind = document.Reads().GetDocumentKind();
        if (kind == kBackgroundDocument)
            document.RunControl().StopProcessing("Stop since a frame has been collected in a background document", true);
        else if (hasFrame && kind == kProcessingDocument)
            document.Frames().ProcessFrameTimed();
        else if (hasFrame && interferogram->IsAlignmentMode()) {
            document.Frames().ProcessFrameTimed();
            if (CSingleBeam* singleBeam = document.Reads().GetSignalSingleBeam())
                singleBeam->GetAlignmentNoise().Update(*singleBeam);
        }

        const int alarmLevel = document.Reads().GetResults() ? document.Reads().GetResults()->GetAlarmLevel() : 0;
        const bool interferogramSaved =
            document.State().dataToSave.ShouldSaveFrameAtAlarmLevel(kSaveInterferogram, alarmLevel);
        const bool resultsSaved = kind == kProcessingDocument && !document.Reads().IsOpenedFromFile() &&
                                  document.State().dataToSave.ShouldSaveFrameAtAlarmLevel(kSaveResults, alarmLevel);
        auto& source = interferogram->GetSourceParameters();
        if (hasFrame && (interferogramSaved || resultsSaved)) {
            const int16_t count = source.Acquisition().GetStopScan();
            source.Acquisition().SetStopScan(static_cast<int16_t>(count + 1));
            if (interferogramSaved) {
                // A frame skipped for a full disk is not counted in the header either.
                const CFrameWriter::FrameSave saved =
                    document.Writer().SaveFrame(*interferogram->GetFile(), *interferogram,
                                                document.Reads().GetSpectrumFilePath(), "signal interferogram");
                if (saved != CFrameWriter::kFrameWritten)
                    source.Acquisition().SetStopScan(count);
                if (saved == CFrameWriter::kFrameFailed)
                    document.RunControl().StopProcessing("Stop since updating a document spectrum file failed", true);
            }
        }
        if (!state.remoteRecordWritten && !document.Reads().IsRemoteViewer()) {
            document.Station().WriteDocumentRecord(document.Reads());
            state.remoteRecordWritten = true;
        }
        document.Reads().UpdateAllViews(nullptr, EUpdateHint::kFrameProcessed);

        // --- FTIR peak amplitude search: record this point, aim the next collection -------
        if (CFtirPeakAmplitudeSearchData* search = document.Reads().GetPeakAmplitudeSearch();
            search && search->IsActive() && !AdvancePeakAmplitudeSearch(*search, *interferogram, hasFrame))
            document.RunControl().StopProcessing(CFtirPeakAmplitudeSearchData::kCompleteText, true);

        if (interferogram->GetStopAfterCount()) {
            const int reached =
                document.State().dataToSave.IsAnyKindSaved() ? source.Acquisition().GetStopScan() : document.State().run.CurrentFrame();
            if (reached >= interferogram->GetFramesToCollect()) {
                document.RunControl().StopProcessing("Stop since the \"stop after count\" has been reached", true);
                document.Windows().PostCommand(ID_RUN_COMPLETED);
            }
        }
        if (hasFrame) {
            state.preparationFailureShown = false;
            // The frame is done: the run's progress.
            document.Station().RunFaults().MarkProgress();
        }
        if (const CDeviceStatus status = hasFrame ? OnFrameCollected(document) : CDeviceStatus{}; status.Failed()) {
            // A device server that failed in the work after the frame ends this frame's work, not
            // the run; the FTIR driver is made again by the next step in case it was the FTIR's.
            const std::string why = status.failure->what();
            DropFtir(why);
            m_runs.EndStep(document);
            ShowStatusMessage(Printf("Frame %d: a device server failed at the end of the collection (",
                                     document.State().run.CurrentFrame()) +
                                  why + "); the run goes on",
                              true);
            HandOnFtir();
            if (document.State().run.IsContinuing())
                document.Station().RunFaults().MarkProgress(std::chrono::milliseconds(WaitForNextCollection(document, 1000)));
            EndStep(document);
            return;
        }

        Deallocate(document);
        HandOnFtir();
        if (document.State().run.IsContinuing()) {
            // The period between frames follows a frame (a cycle that gave none retries: no wait
            // of the setup's).
            const int64_t wait = WaitForNextCollection(document, 0);
            if (hasFrame)
                document.Station().RunFaults().MarkProgress(std::chrono::milliseconds(wait));
        } else {
            document.Windows().ClearBeamBlock(document.Reads().GetPathName());
            ShowStatusMessage("All operations stopped", true);
        }
        EndStep(document);
    } catch (const std::exception& exception) {
        ReportUnhandledStepException(exception);
        if (!frameTaken)
            document.RunControl().DropFrameCollection();
        m_runs.EndStep(document);
        Deallocate(document);
        EndStep(document);
        document.RunControl().StopProcessing("Stop due to unhandled exception", true);
    }
}

void CLiveCollection::StampWeather(CInterferogram& interferogram)
{
    CWeatherStation* weather = m_devices.weather;
    CUserReport report;
    // The station's readings are read first, as the stamp reads them, unless the weather is
    // entered by hand (the server is then not asked).
    CDeviceAnswer<CWeatherReadings> readings;
    const bool manual = interferogram.GetSourceParameters().Acquisition().Weather().GetUseManualWeather();
    if (weather && !manual)
        readings = weather->ReadReadings();
    if (!readings.Failed()) {
        interferogram.StampWeatherData(weather && !manual ? &readings.value : nullptr, *m_environment, report);
        ShowUserReport(report);
        return;
    }
    // The frame keeps its scans and its time without weather, as when the data are not ready.
    interferogram.StampWeatherData(nullptr, *m_environment, report);
    interferogram.GetScanHeader().SetWeatherValid(0);
    WriteStatusLog(std::string("Weather station server failed; the frame has no weather data: ") +
                   readings.failure->what());
    weather->SetDeviceStatus(CWeatherStation::kStatusDeviceError);
}

int64_t CLiveCollection::WaitForNextCollection(CKavDoc& document, int minimumMs)
{
    const int64_t now = document.Station().GetCurrentTime();
    const int64_t elapsed = (now - document.State().run.CycleStart()) * 1000;
    const int64_t period = static_cast<int64_t>(document.State().run.TicksPerStep()) * document.State().run.TimerInterval();
    const int64_t remaining = elapsed < 0 ? period : period - elapsed;
    const int64_t delay = std::max<int64_t>(minimumMs, remaining);
    IDocumentEventTarget* target = document.GetEventTarget();
    if (!target)
        return 0;
    const unsigned handle =
        target->StartTickTimer(IDocumentEventTarget::kTickTimer, static_cast<int>(std::max<int64_t>(delay, 1)), 1);
    if (handle != 0) {
        document.RunControl().OnTimerStarted(handle);
    }
    if (delay > 500)
        ShowStatusMessage("Waiting until " + LocalTimeText(now + delay / 1000, "%H:%M:%S") + " to start next collection",
                          true);
    return handle != 0 ? delay : 0;
}
