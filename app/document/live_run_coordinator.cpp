/*
 * Keeps one record per live document, keyed by its address, and routes steps, answers, stops and
 * collection ends to the live collection in use. A step enters through RunStep; if it awaits a
 * device's answer, ContinueStep resumes it, and whichever of the two completes it calls its leave.
 * Phase changes go through Move, which checks both the move table and the document's own run
 * phase. A callback may close its document, so records are looked up again or copied rather than
 * held across one.
 */
#include "app/document/live_run_coordinator.h"

#include "app/document/document_host.h"
#include "app/document/document_seams.h"
#include "app/document/no_live_collection.h"
#include "app/document/kav_doc.h"
#include "platform/run_fault.h"
#include "platform/status_reporting.h"

#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using enum ELiveRunPhase;

CLiveRunCoordinator::CLiveRunCoordinator(OpenDocuments openDocuments, LiveSource liveSource)
    : m_queue(std::move(openDocuments)), m_liveSource(std::move(liveSource)),
      m_none(std::make_unique<CNoLiveCollection>())
{
}

CLiveRunCoordinator::~CLiveRunCoordinator() = default;

void CLiveRunCoordinator::DetachLiveCollection(const ILiveCollection& live)
{
    // Compared by address: when a second collection has attached meanwhile, the first one's
    // detaching leaves the second in place.
    if (m_attached == &live)
        m_attached = nullptr;
}

ILiveCollection& CLiveRunCoordinator::Live() const
{
    if (m_attached)
        return *m_attached;
    return m_liveSource ? m_liveSource() : *m_none;
}

bool CLiveRunCoordinator::StartAll() { return StartLiveRuns(true); }

bool CLiveRunCoordinator::StepAll() { return StartLiveRuns(false); }

bool CLiveRunCoordinator::StartLiveRuns(bool continuous)
{
    const std::vector<CKavDoc*> documents =
        m_queue.TakeDocumentsToStart(continuous ? CFtirQueue::kStartAll : CFtirQueue::kStepAll);
    bool started = !documents.empty();
    for (CKavDoc* document : documents)
        if (m_queue.IsStartable(document))  // not closed or changed by an earlier one's start
            started = document->RunControl().StartLiveRun(*this, continuous) && started;
    return started;
}

void CLiveRunCoordinator::RunStep(CKavDoc& document, CLiveStep step)
{
    // The record keeps a copy for PrepareRun and for ContinueStep, which needs the same ends when
    // an answer arrives after this call has returned.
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

// The ends are taken by reference and used after the step, so callers pass a copy of their own,
// not the one in m_runs, which a close inside the step erases.
bool CLiveRunCoordinator::RunInStep(CKavDoc& document, const CLiveStep& ends, const std::function<void()>& step)
{
    SetInStep(document, true);
    try {
        step();
    } catch (const std::exception& exception) {
        // The marks are cleared before fail runs: the document no longer counts as in its step,
        // and an answer that still arrives is dropped by ContinueStep.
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
    // Cleared before the step goes on, because the continuation may ask another device and set it
    // again; clearing it afterwards would lose that second wait.
    found->second.awaitingAnswer = false;
    // The answer the step awaited came: the device it named answered.
    document.Station().RunFaults().NoteStall({});
    // The answer came inside the running step: the outer RunInStep still catches what is thrown
    // here, and leave is left to the outer caller, so it is not called twice.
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
    // Still valid after RequestStop, which moves only a filling or positioning document and leaves
    // a collecting one in its phase.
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
    // Fetched once, so that the release and the forgetting reach the same collection. The record
    // goes last and can still be asked for its phase during both calls.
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

bool CLiveRunCoordinator::Move(const CKavDoc& document, ELiveRunMove move)
{
    // A document not met yet is idle; it is kept only once a move of it is made, so a refused
    // one leaves no trace.
    const auto found = m_runs.find(&document);
    const ELiveRunPhase from = found == m_runs.end() ? kIdle : found->second.phase;
    const std::optional<ELiveRunPhase> to = CLiveRunMoves::Target(move, from);
    const EDocumentRunPhase documentPhase = document.State().run.Phase();
    // Two checks: the table must allow the move from this phase, and the resulting live phase must
    // fit the document's run phase. The log names the document's run only when the second one
    // failed.
    if (!to || !LiveWithinDocument(*to, documentPhase)) {
        const CLiveRunMoveRule* rule = CLiveRunMoves::Rule(move);
        WriteStatusLog(std::string("Live run of document ") + CFtirQueue::GetDocumentName(document) + ": " +
                       (rule ? rule->name : "an unknown move") + " refused while " + LiveRunPhaseName(from) +
                       (to ? std::string(" (the document's run: ") + DocumentRunPhaseName(documentPhase) + ")" : ""));
        return false;
    }
    CRun& run = found == m_runs.end() ? m_runs[&document] : found->second;
    // A fill or position made while stopping leaves the phase at stopping, so the device is
    // remembered here instead: stopping plus fill gives stoppedIn filling, and IsFilling stays
    // true. From another phase the memory is reset.
    if (move == ELiveRunMove::kFill || move == ELiveRunMove::kPosition)
        run.stoppedIn = from == kStopping ? CLiveRunMoves::Rule(move)->to : kIdle;
    else if (move == ELiveRunMove::kStopDeviceStep)
        run.stoppedIn = from;
    run.phase = *to;
    return true;
}

bool CLiveRunCoordinator::BeginRun(const CKavDoc& document)
{
    if (!Move(document, ELiveRunMove::kStart))
        return false;
    // Done only after the move was made, so a refused start keeps the stop that was asked.
    m_runs[&document].stopRequested = false;
    return true;
}

bool CLiveRunCoordinator::WaitForFtir(CKavDoc& document)
{
    if (!Move(document, ELiveRunMove::kWaitForFtir))
        return false;
    // Queued only after the move, so a refused document does not enter the queue.
    m_queue.QueueDocumentForFtir(document);
    return true;
}

bool CLiveRunCoordinator::BeginFilling(const CKavDoc& document) { return Move(document, ELiveRunMove::kFill); }

bool CLiveRunCoordinator::BeginPositioning(const CKavDoc& document) { return Move(document, ELiveRunMove::kPosition); }

bool CLiveRunCoordinator::BeginCollecting(const CKavDoc& document) { return Move(document, ELiveRunMove::kCollect); }

bool CLiveRunCoordinator::EndCollecting(const CKavDoc& document)
{
    return Move(document, ELiveRunMove::kEndCollection);
}

void CLiveRunCoordinator::EndStep(const CKavDoc& document)
{
    // Allowed from every phase into idle, which fits every run phase of the document: never refused.
    if (!Move(document, ELiveRunMove::kEndStep))
        return;
}

void CLiveRunCoordinator::RequestStop(const CKavDoc& document)
{
    CRun& run = m_runs[&document];
    run.stopRequested = true;
    // A step waiting for a device ends at its next entry; elsewhere the phase stays (a collection
    // goes on until the FTIR says it stopped, a queued document stays queued).
    // A refused one (logged) leaves the step where it is: the stop asked stays, and the step
    // ends at its next entry all the same.
    if (CLiveRunMoves::Target(ELiveRunMove::kStopDeviceStep, run.phase) && !Move(document, ELiveRunMove::kStopDeviceStep))
        return;
}

void CLiveRunCoordinator::HoldCollectionEnd(const CKavDoc& document) { m_runs[&document].endHeld = true; }

bool CLiveRunCoordinator::DefersCollectionEnd(const CKavDoc& document)
{
    const auto found = m_runs.find(&document);
    if (found == m_runs.end() || !found->second.endHeld)
        return false;
    // The question also records that an end came. Several ends during one hold leave one flag,
    // hence one completion on release.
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
    // Both flags are cleared before the completion is delivered; with endHeld still set,
    // DefersCollectionEnd would put the same end off again.
    found->second.endHeld = false;
    if (std::exchange(found->second.endWaiting, false))
        Live().OnCollectionComplete(document);
}

void CLiveRunCoordinator::Forget(const CKavDoc& document)
{
    m_queue.RemoveDocument(&document);
    // An answer that arrives later finds no record and is dropped.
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
    // After a Stop during a fill the phase is stopping and stoppedIn is filling, so the document
    // still counts as filling.
    return run.phase == devicePhase || (run.phase == kStopping && run.stoppedIn == devicePhase);
}

bool CLiveRunCoordinator::IsStopRequested(const CKavDoc& document) const
{
    const auto found = m_runs.find(&document);
    return found != m_runs.end() && found->second.stopRequested;
}
