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

#include "app/document/live/live_document_state.h"
#include "app/document/live/positioner_follower.h"

using namespace live_collection_detail;

namespace {

constexpr ProgressColor kCollectionBarColor = 0x000000FF;
// How much longer than its scans a collection may take before the station gives up on its end.
constexpr int kCollectionEndAllowanceMs = 60000;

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

} // namespace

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
    if (m_follower)
        m_follower->Stop();
    m_follower = target ? std::make_unique<CPositionerFollower>(std::move(target), m_runs) : nullptr;
}

bool CLiveCollection::IsFollowingPositioner() const { return m_follower && m_follower->IsActive(); }

CLiveCollection::CDocumentState& CLiveCollection::State(const CKavDoc& document)
{
    auto& state = m_states[&document];
    if (!state) {
        CKavDoc& doc = const_cast<CKavDoc&>(document);
        state = std::make_unique<CDocumentState>(
            m_runs, m_onBus, doc,
            CDocumentState::CCollectionLink{
                .allocationEnded = [this, &doc](const CFtirAllocationEnd& end) { return OnAllocationEnded(doc, end); },
                .deallocate = [this, &doc] { Deallocate(doc); },
                .ftirProgress = [this, &doc](const CRawData& raw, const CCalibrationBlock& calibration) {
                    OnFtirProgress(doc, raw, calibration);
                },
            });
        state->handler.SetSink(state.get());
        state->allocation = std::make_shared<CFtirAllocation>(m_driverSource, state.get());
    }
    return *state;
}

CFtirEventHandler& CLiveCollection::GetEventHandler(CKavDoc& document) { return State(document).handler; }

short CLiveCollection::GetAllocationId(const CKavDoc& document) const
{
    auto found = m_states.find(&document);
    return found == m_states.end() ? 0 : found->second->allocation->Id();
}

EFtirAllocationState CLiveCollection::AllocationState(const CKavDoc& document) const
{
    auto found = m_states.find(&document);
    return found == m_states.end() ? EFtirAllocationState::kIdle : found->second->allocation->State();
}

void CLiveCollection::CDriverSource::DropDriverIfInUse(const CFtirDeviceDispatch* driver, const std::string& why)
{
    if (live.m_pFtir.get() == driver)
        live.DropFtir(why);
}

void CLiveCollection::CDriverSource::ReportRefusedMove(const std::string& text) { WriteStatusLog(text); }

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
    // The release goes without waiting: the server takes it before any later call.
    State(document).allocation->Release();
}

void CLiveCollection::ReleaseFtir(CKavDoc& document)
{
    auto found = m_states.find(&document);
    if (found != m_states.end())
        ReleaseAllocation(*found->second, [] {});
}

void CLiveCollection::ReleaseAllocation(CDocumentState& state, const std::function<void()>& released)
{
    // The FTIR goes to another document only once this release is sent: the server then takes
    // it before that document's allocation.
    ++m_releasesUnderWay;
    state.allocation->ReleaseChecked([this, alive = m_alive, released] {
        if (!*alive)
            return;
        --m_releasesUnderWay;
        released();
        if (m_releasesUnderWay == 0 && std::exchange(m_handOnWaiting, false))
            m_runs.HandOnFtir();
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
    driver->StopCollectionLater(State(document).allocation->Id(),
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
    if (found != m_states.end()) {
        EndCycleOnClose(document, *found->second);
        // The allocation's answers still on their way are taken once the document is gone.
        std::erase_if(m_leaving, [](const auto& leaving) { return !leaving->IsAwaitingAnswers(); });
        found->second->allocation->Detach();
        if (found->second->allocation->IsAwaitingAnswers())
            m_leaving.push_back(found->second->allocation);
    }
    m_runs.Forget(document);
    m_states.erase(&document);
    // The FTIR this document held goes to the next document waiting for it.
    if (heldFtir)
        HandOnFtir();
}

float CLiveCollection::GetScanDuration(int scans, int resolutionClass)
{
    return static_cast<float>(scans + 2) * 1.7f / static_cast<float>(1 << std::clamp(resolutionClass, 0, 30));
}

// --- allocation ----------------------------------------------------------------------------------

void CLiveCollection::AllocateFtir(CKavDoc& document, AllocationDone done)
{
    CDocumentState& state = State(document);
    state.allocationDone = std::move(done);
    // The driver is made without waiting when there is none (the server may be started by the
    // bus meanwhile); the step goes on with it.
    AwaitDevice(m_runs, document, "the FTIR server");
    ConnectFtirLater([this, &document, &state, alive = state.alive](CFtirDeviceDispatch* ftir) {
        if (!*alive)
            return;
        m_runs.ContinueStep(document, [&] {
            if (!ftir) {
                ShowMessage("Error attaching to the FTIR server");
                state.allocationDone(-1);
                return;
            }
            // A run's first frame reads the digitiser's full scale, count then voltage.
            const bool firstFrame = document.State().run.CurrentFrame() == 0 && document.Reads().GetSignalInterferogram();
            state.allocation->Begin(firstFrame);
        });
    });
}

std::optional<int> CLiveCollection::OnAllocationEnded(CKavDoc& document, const CFtirAllocationEnd& end)
{
    switch (end.outcome) {
    case EFtirAllocationOutcome::kReady:
        return PrepareRun(document, State(document).allocationDone);
    case EFtirAllocationOutcome::kTakenByAnother:
        // A run stopped meanwhile (a close's stop, whose Cancel starts it again) does not queue:
        // the FTIR handed on to it later would start a step beside the one its restart begins.
        if (!m_runs.IsStopRequested(document))
            RequireLiveMove(m_runs.WaitForFtir(document), "wait for the FTIR");
        return 0;
    case EFtirAllocationOutcome::kRefused:
        ShowUserReport(end.report);
        return -1;
    case EFtirAllocationOutcome::kServerFailed:
        // A server that fails ends the allocation as a refusal does, said on the status line only.
        document.Station().RunFaults().NoteStall("the FTIR server did not answer (" + end.serverFailure + ")");
        ShowStatusMessage("Error preparing for the next collection", true);
        return kAllocationServerFailed;
    }
    return -1;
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
    ReleaseAllocation(state, [this, &document, alive = state.alive, goOn] {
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

void CLiveCollection::DoProcessingStep(CKavDoc& document)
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
        // Queued for the FTIR (or stopped while it was taken): the step is over, the run waits;
        // its windows say so.
        document.RunControl().EndStep();
        document.Reads().UpdateAllViews(nullptr, EUpdateHint::kRunState);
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
    if (source.Acquisition().Instrument().GetUsePositioner() && m_follower)
        m_follower->Stop();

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
    m_pFtir->StartCollectionLater(state.allocation->Id(), calibrationScan, automaticGain, gain, points, static_cast<short>(scans),
                                  started);
}

void CLiveCollection::OnCollectionStarted(CKavDoc& document, const CDeviceAnswer<short>& answer)
{
    CDocumentState& state = State(document);
    state.startPending = false;
    const bool endCame = std::exchange(state.completionWaitsForStart, false);
    CInterferogram* interferogram = document.Reads().GetSignalInterferogram();
    if (answer.Failed()) {
        // No collection: the views keep showing the frame held before it.
        if (interferogram)
            interferogram->DropCollection();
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
        if (interferogram)
            interferogram->DropCollection();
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
    RequireLiveMove(document.RunControl().BeginFrameCollection(), "number the new frame");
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
        // An end that finds no collection under way (a late one, after its time-out ended the
        // step) belongs to no frame: it is dropped (the refusal is in the log), and neither the
        // frame counter nor the step now under way is touched.
        if (!m_runs.EndCollecting(document))
            return;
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
            // The views go back to the frame kept last, as stored: its scans, time and weather.
            interferogram->DropCollection();
            document.RunControl().DropFrameCollection();
        } else {
            interferogram->KeepCollection();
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
            // The frame is done: the run's progress once its saves reached their files.
            document.Writer().AccountFrame();
        } else {
            // No raw scan accepted (a beam block discards them all): discarded, said above.
            document.Writer().AccountDiscardedFrame();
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
        if (!frameTaken) {
            if (interferogram)
                interferogram->DropCollection();
            document.RunControl().DropFrameCollection();
        }
        m_runs.EndStep(document);
        Deallocate(document);
        EndStep(document);
        document.RunControl().StopProcessing("Stop due to unhandled exception", true);
    }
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
