#include "app/document/live_run_coordinator.h"

#include "app/document/document_host.h"
#include "app/document/document_seams.h"
#include "app/document/no_live_collection.h"
#include "app/document/kav_doc.h"
#include "platform/run_fault.h"
#include "platform/status_reporting.h"

#include <algorithm>
#include <exception>
#include <utility>

using enum ELiveRunPhase;

CLiveRunCoordinator::CLiveRunCoordinator(OpenDocuments openDocuments, LiveSource liveSource)
    : m_queue(std::move(openDocuments)), m_liveSource(std::move(liveSource)),
      m_none(std::make_unique<CNoLiveCollection>())
{
}

CLiveRunCoordinator::~CLiveRunCoordinator() = default;

void CLiveRunCoordinator::DetachLiveCollection(const ILiveCollection& live)
{
    if (m_attached == &live)
        m_attached = nullptr;
}

ILiveCollection& CLiveRunCoordinator::Live() const
{
    if (m_attached)
        return *m_attached;
    return m_liveSource ? m_liveSource() : *m_none;
}

void CLiveRunCoordinator::StartAll() { CDocumentRunControl::StartLiveRuns(*this, true); }

void CLiveRunCoordinator::StepAll() { CDocumentRunControl::StartLiveRuns(*this, false); }

void CLiveRunCoordinator::RunStep(CKavDoc& document, CLiveStep step)
{
    m_runs[&document].step = step;
    // The step's own ends, kept here: a document that closes inside its step is forgotten.
    if (RunInStep(document, step, [&] { Live().DoProcessingStep(document); }) && !IsAwaitingAnswer(document) &&
        step.leave)
        step.leave();
}

bool CLiveRunCoordinator::PrepareRun(const CKavDoc& document)
{
    const auto found = m_runs.find(&document);
    if (found == m_runs.end() || !found->second.step.prepareRun)
        return false;
    // A copy: the preparation may end the run, which may change what is kept here.
    const std::function<bool()> prepare = found->second.step.prepareRun;
    return prepare();
}

bool CLiveRunCoordinator::RunInStep(CKavDoc& document, const CLiveStep& ends, const std::function<void()>& step)
{
    SetInStep(document, true);
    try {
        step();
    } catch (const std::exception& exception) {
        SetInStep(document, false);
        if (auto found = m_runs.find(&document); found != m_runs.end())
            found->second.awaitingAnswer = false;
        if (ends.fail)
            ends.fail(exception);
        return false;
    }
    SetInStep(document, false);
    return true;
}

void CLiveRunCoordinator::SetInStep(const CKavDoc& document, bool inStep)
{
    // A document forgotten inside its step (it closed) is not made again.
    if (auto found = m_runs.find(&document); found != m_runs.end())
        found->second.inStep = inStep;
    else if (inStep)
        m_runs[&document].inStep = true;
}

void CLiveRunCoordinator::AwaitAnswer(const CKavDoc& document) { m_runs[&document].awaitingAnswer = true; }

bool CLiveRunCoordinator::IsAwaitingAnswer(const CKavDoc& document) const
{
    const auto found = m_runs.find(&document);
    return found != m_runs.end() && found->second.awaitingAnswer;
}

void CLiveRunCoordinator::ContinueStep(CKavDoc& document, const std::function<void()>& step)
{
    const auto found = m_runs.find(&document);
    if (found == m_runs.end() || !found->second.awaitingAnswer)
        return;
    found->second.awaitingAnswer = false;
    // The answer the step awaited came: the device it named answered.
    document.Station().RunFaults().NoteStall({});
    if (found->second.inStep) {
        step();
        return;
    }
    const CLiveStep ends = found->second.step;
    if (RunInStep(document, ends, step) && !IsAwaitingAnswer(document) && ends.leave)
        ends.leave();
}

void CLiveRunCoordinator::CompleteCollection(CKavDoc& document) { Live().OnCollectionComplete(document); }

void CLiveRunCoordinator::Stop(CKavDoc& document)
{
    RequestStop(document);
    if (IsCollecting(document))
        Live().StopCollection(document);
}

void CLiveRunCoordinator::ReleaseFtir(CKavDoc& document) { Live().ReleaseFtir(document); }

bool CLiveRunCoordinator::WriteCollectionStartTime(CKavDoc& document)
{
    return Live().WriteCollectionStartTime(document);
}

void CLiveRunCoordinator::Close(CKavDoc& document)
{
    ILiveCollection& live = Live();
    live.ReleaseFtir(document);
    live.ForgetDocument(document);
    Forget(document);
}

bool CLiveRunCoordinator::IsPositionerMoving(const CKavDoc& document) const
{
    return Live().IsPositionerMoving(document);
}

bool CLiveRunCoordinator::IsFollowingPositioner() const { return Live().IsFollowingPositioner(); }

void CLiveRunCoordinator::Move(const CKavDoc& document, const char* transition,
                               std::initializer_list<ELiveRunPhase> allowed, ELiveRunPhase to)
{
    CRun& run = m_runs[&document];
    if (std::find(allowed.begin(), allowed.end(), run.phase) == allowed.end())
        WriteStatusLog(std::string("Live run of document ") + CFtirQueue::GetDocumentName(document) + ": " +
                       transition + " while " + LiveRunPhaseName(run.phase));
    run.phase = to;
}

void CLiveRunCoordinator::BeginRun(const CKavDoc& document)
{
    CRun& run = m_runs[&document];
    Move(document, "start", {kIdle, kWaiting}, run.phase);
    run.stopRequested = false;
}

void CLiveRunCoordinator::WaitForFtir(CKavDoc& document)
{
    Move(document, "wait for the FTIR", {kIdle, kWaiting}, kWaiting);
    m_queue.QueueDocumentForFtir(document);
}

void CLiveRunCoordinator::BeginFilling(const CKavDoc& document)
{
    BeginDeviceStep(document, "fill", {kIdle, kWaiting, kFilling, kStopping}, kFilling);
}

void CLiveRunCoordinator::BeginPositioning(const CKavDoc& document)
{
    BeginDeviceStep(document, "position", {kIdle, kWaiting, kFilling, kPositioning, kStopping}, kPositioning);
}

void CLiveRunCoordinator::BeginDeviceStep(const CKavDoc& document, const char* transition,
                                          std::initializer_list<ELiveRunPhase> allowed, ELiveRunPhase to)
{
    // A device step that goes on after a Stop keeps the run stopping.
    const bool stopping = Phase(document) == kStopping;
    Move(document, transition, allowed, stopping ? kStopping : to);
    m_runs[&document].stoppedIn = stopping ? to : kIdle;
}

void CLiveRunCoordinator::BeginCollecting(const CKavDoc& document)
{
    Move(document, "collect", {kIdle, kWaiting, kFilling, kPositioning}, kCollecting);
}

void CLiveRunCoordinator::EndCollecting(const CKavDoc& document)
{
    Move(document, "end the collection", {kCollecting}, kProcessing);
}

void CLiveRunCoordinator::EndStep(const CKavDoc& document)
{
    // A step may end from any phase (a failure ends it where it stands).
    Move(document, "end the step", {kIdle, kWaiting, kFilling, kPositioning, kCollecting, kProcessing, kStopping}, kIdle);
}

void CLiveRunCoordinator::RequestStop(const CKavDoc& document)
{
    CRun& run = m_runs[&document];
    run.stopRequested = true;
    if (run.phase == kFilling || run.phase == kPositioning) {
        run.stoppedIn = run.phase;
        run.phase = kStopping;
    }
}

void CLiveRunCoordinator::HoldCollectionEnd(const CKavDoc& document) { m_runs[&document].endHeld = true; }

bool CLiveRunCoordinator::DefersCollectionEnd(const CKavDoc& document)
{
    const auto found = m_runs.find(&document);
    if (found == m_runs.end() || !found->second.endHeld)
        return false;
    found->second.endWaiting = true;
    return true;
}

bool CLiveRunCoordinator::HasHeldCollectionEnd(const CKavDoc& document) const
{
    const auto found = m_runs.find(&document);
    return found != m_runs.end() && found->second.endWaiting;
}

void CLiveRunCoordinator::ReleaseCollectionEnd(CKavDoc& document)
{
    const auto found = m_runs.find(&document);
    if (found == m_runs.end() || !found->second.endHeld)
        return;
    found->second.endHeld = false;
    if (std::exchange(found->second.endWaiting, false))
        Live().OnCollectionComplete(document);
}

void CLiveRunCoordinator::Forget(const CKavDoc& document)
{
    m_queue.RemoveDocument(&document);
    m_runs.erase(&document);
}

ELiveRunPhase CLiveRunCoordinator::Phase(const CKavDoc& document) const
{
    const auto found = m_runs.find(&document);
    return found == m_runs.end() ? kIdle : found->second.phase;
}

bool CLiveRunCoordinator::IsAt(const CKavDoc& document, ELiveRunPhase devicePhase) const
{
    const auto found = m_runs.find(&document);
    if (found == m_runs.end())
        return false;
    const CRun& run = found->second;
    return run.phase == devicePhase || (run.phase == kStopping && run.stoppedIn == devicePhase);
}

bool CLiveRunCoordinator::IsStopRequested(const CKavDoc& document) const
{
    const auto found = m_runs.find(&document);
    return found != m_runs.end() && found->second.stopRequested;
}
