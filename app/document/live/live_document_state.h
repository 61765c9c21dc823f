#pragma once
// What the live collection keeps for each document, and the small helpers its steps share. Seen
// only by the live collection's own sources: live_collection.cpp (the FTIR's sequence of a frame)
// and live_site_steps.cpp (the site devices' part of the step). The state does not see the
// collection's class: what it hands back to the collection comes in as a link of functions.

#include "app/document/kav_doc.h"
#include "app/document/live/ftir_allocation.h"
#include "app/document/live_run_coordinator.h"
#include "core/interferogram/interferogram.h"
#include "devices/dispatch/ftir_events.h"
#include "devices/site/device_clock.h"
#include "platform/run_fault.h"
#include "platform/screen_pace.h"
#include "platform/status_reporting.h"
#include "platform/user_interaction.h"
#include "platform/user_report.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class CRawData;
struct CCalibrationBlock;

namespace live_collection_detail {

inline std::string Printf(const char* format, long value)
{
    char text[200];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

inline std::string LocalTimeText(int64_t seconds, const char* format)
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
    void SetOutcomeText(const std::string& text) override { m_shown.SetOutcomeText(text); }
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
inline void WithPreparationBoxes(bool failureShown, const std::function<void()>& show)
{
    if (!failureShown) {
        show();
        return;
    }
    CLoggedBoxes logged{UserInteraction()};
    CScopedUserInteraction scoped(logged);
    show();
}

// The step awaits the device's answer: a run that gets no further names the device ("the FTIR
// server") for the run's watch, until the answer comes.
inline void AwaitDevice(CLiveRunCoordinator& runs, CKavDoc& document, const std::string& device)
{
    runs.AwaitAnswer(document);
    document.Station().RunFaults().NoteStall(device + " did not answer");
}

} // namespace live_collection_detail

// Everything the live step keeps per document.
struct CLiveDocumentState : IFtirEventSink, IDeviceStepTimer, IFtirAllocationStep {
    // What an allocation and the run's preparation came to (CLiveCollection::AllocationDone).
    using AllocationDone = std::function<void(int)>;
    // What the state hands back to the live collection that keeps it, for its document.
    struct CCollectionLink {
        // The allocation's end: the step's outcome, or none while the site devices answer.
        std::function<std::optional<int>(const CFtirAllocationEnd&)> allocationEnded;
        // The allocation released without ever throwing.
        std::function<void()> deallocate;
        std::function<void(const CRawData&, const CCalibrationBlock&)> ftirProgress;
    };

    CLiveDocumentState(CLiveRunCoordinator& runs, bool onBus, CKavDoc& document, CCollectionLink collection)
        : runs(runs), onBus(onBus), document(&document), collection(std::move(collection))
    {
    }

    // Where a cycle's liquid-nitrogen fill stands. The fill is polled at a cycle's first entry
    // into the step (due) and again while the controller asks for another step; once it is
    // done, the positioner's waits re-enter the step without polling it again, until the
    // collection starts (the next cycle's fill is due).
    enum class ELn2CycleStep {
        kFillDue,
        kFillDone,
        kCollecting,
    };

    CLiveRunCoordinator& runs;
    // The document's event window is served on the session bus.
    const bool onBus;
    CKavDoc* document;
    const CCollectionLink collection;
    // Where the document's allocation of the FTIR stands; its answers go on to the step.
    std::shared_ptr<CFtirAllocation> allocation;
    // Who waits for the allocation's and the preparation's outcome, and the outcome of an answer's
    // move, handed to it once the answer's boxes are shown.
    AllocationDone allocationDone;
    std::optional<int> allocationResult;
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

    ~CLiveDocumentState() override { *alive = false; }

    // IFtirAllocationStep
    void AwaitAnswer() override { live_collection_detail::AwaitDevice(runs, *document, "the FTIR server"); }
    bool Continue(const std::function<void()>& move) override
    {
        bool ran = false;
        runs.ContinueStep(*document, [&] {
            ran = true;
            live_collection_detail::WithPreparationBoxes(preparationFailureShown, move);
            if (const std::optional<int> result = std::exchange(allocationResult, std::nullopt)) {
                // A copy: what it starts may ask for the next allocation.
                const AllocationDone done = allocationDone;
                done(*result);
            }
        });
        return ran;
    }
    std::optional<int32_t> EventWindow() override
    {
        if (!document->GetEventTarget())
            return std::nullopt;
        if (onBus && !busObject)
            busObject = std::make_unique<CFtirEventsBusObject>(handler);
        return handler.GetHandle();
    }
    void TakeFullScaleCount(int32_t count) override
    {
        if (CInterferogram* interferogram = document->Reads().GetSignalInterferogram())
            interferogram->GetSourceParameters().Acquisition().Instrument().SetFullScaleCount(count);
    }
    void TakeFullScaleVoltage(float voltage) override
    {
        if (CInterferogram* interferogram = document->Reads().GetSignalInterferogram())
            interferogram->GetSourceParameters().Acquisition().Instrument().SetFullScaleVoltage(voltage);
    }
    void OnAllocationEnded(const CFtirAllocationEnd& end) override
    {
        allocationResult = collection.allocationEnded(end);
    }
    // The run's preparation failed once the FTIR was the document's: it is given back, then said.
    int FailPreparation(const char* text)
    {
        collection.deallocate();
        ShowMessage(text);
        return -1;
    }

    void OnFtirProgress(const CRawData& raw, const CCalibrationBlock& calibration) override
    {
        collection.ftirProgress(raw, calibration);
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
    bool IsCollecting() const override { return startPending || runs.IsCollecting(*document); }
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
