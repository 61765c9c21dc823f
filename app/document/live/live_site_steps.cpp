// The site devices' part of a live document's step: the weather station, the positioner and the
// liquid-nitrogen controller attached and connected at a run's first frame, the start time
// written, the fill cycle's step, the weather's wait and stamp at the collection's end, and what
// a close leaves of them.

#include "app/document/live/live_collection.h"
#include "app/document/live/live_document_state.h"
#include "app/document/live/positioner_follower.h"

#include "core/util/kav_file.h"
#include "devices/site/liquid_nitrogen_controller.h"
#include "devices/site/positioner.h"
#include "devices/site/weather_station.h"

#include <algorithm>

using namespace live_collection_detail;

namespace {

constexpr const char* kTextSeekBeginning = "Error seeking beginning of file.";

} // namespace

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
        return State(document).FailPreparation("Positioner initialization failed.");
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
                return State(document).FailPreparation(failText);
            if (!connect)
                return PrepareSiteDevices(document, done, next);
            m_runs.AwaitAnswer(document);
            connect([this, &document, done, alive, resume, failText, next](bool connected) {
                if (!*alive)
                    return;
                resume([&]() -> std::optional<int> {
                    if (!connected)
                        return State(document).FailPreparation(failText);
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
