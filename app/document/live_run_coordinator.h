#pragma once
// The runs of the station's live documents in one place: Start all, Step all and Stop all, the
// FTIR waiting queue, and where each live document's run stands (live_run_phase.h) together
// with whether a Stop was asked of it. The live collection made over it moves a document from
// phase to phase as its step goes, each transition one of the named moves of live_run_phase.h:
// a move its row does not allow from the phase it finds, or one that would leave the live phase
// outside the document's run phase, is refused (logged, nothing changes) and the transition
// returns false for its caller to end what it was about to do. The run control asks it whether a
// frame is being collected or a stop is pending. A live document's step comes here from its run
// control already entered (its run armed first when it is a Start or Step), with what the run
// control does at the step's later moments (live_step.h); the coordinator has the live collection
// run it and ends it with the step's own leave once no answer is awaited. The end of a
// collection, a Stop and a close come the same way. It points at the documents and owns none; a
// document that closes is forgotten at once. The documents reach it as ILiveRuns (live_runs.h),
// so that they never see this class while it calls them back.

#include "app/document/ftir_queue.h"
#include "app/document/live_run_phase.h"
#include "app/document/live_runs.h"
#include "app/document/live_step.h"

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

class CKavDoc;
class ILiveCollection;

// A live step whose move is refused cannot go on as it meant to: thrown inside the step, it ends
// the step as a failure does (the FTIR released, the run stopped, the refusal said and logged).
class CLiveRunMoveRefused : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

inline void RequireLiveMove(bool made, const char* move)
{
    if (!made)
        throw CLiveRunMoveRefused(std::string("The live run refused to ") + move + " (see the status log)");
}

class CLiveRunCoordinator final : public ILiveRuns {
public:
    using OpenDocuments = CFtirQueue::OpenDocuments;

    // The live collection of the station (what it answers at the time of the call).
    using LiveSource = std::function<ILiveCollection&()>;

    explicit CLiveRunCoordinator(OpenDocuments openDocuments, LiveSource liveSource = {});
    ~CLiveRunCoordinator() override;

    // --- the live collection it drives --------------------------------------------------------
    // A live collection made over this coordinator attaches itself while it lives and is the one
    // driven; otherwise the source's, else none (a live step then says the FTIR server is not
    // available).
    void AttachLiveCollection(ILiveCollection& live) { m_attached = &live; }
    void DetachLiveCollection(const ILiveCollection& live);

    // --- the commands of every live document (the queued ones first) -------------------------
    // Start all and Step all as Control > Start and Step give them (each document's run control
    // arms its run and hands its first step here): for a caller that holds the station only.
    [[nodiscard]] bool StartAll() override;
    [[nodiscard]] bool StepAll() override;
    void StopAll() override { m_queue.StopAllDocuments(); }
    // The FTIR was released: under Start all the first document waiting for it runs its step.
    void HandOnFtir() { m_queue.StartNextWaitingDocument(); }

    // --- the transitions of one document's run ------------------------------------------------
    // Each is a move of the table (live_run_phase.h): false, logged, and nothing changed when
    // refused.
    // A Start or Step of the document: a stop asked before is forgotten.
    [[nodiscard]] bool BeginRun(const CKavDoc& document) override;
    // The FTIR is taken by another document: this one is queued ("Waiting until FTIR is
    // available ..." in the log).
    [[nodiscard]] bool WaitForFtir(CKavDoc& document);
    [[nodiscard]] bool BeginFilling(const CKavDoc& document);
    [[nodiscard]] bool BeginPositioning(const CKavDoc& document);
    [[nodiscard]] bool BeginCollecting(const CKavDoc& document);
    // The collection ended (its frame is processed next).
    [[nodiscard]] bool EndCollecting(const CKavDoc& document);
    // The step is over, whatever it came to (allowed from every phase).
    void EndStep(const CKavDoc& document);
    // Stop: a step waiting for a device ends at its next entry; a collection goes on until the
    // FTIR says it stopped.
    void RequestStop(const CKavDoc& document);
    // The document closes.
    void Forget(const CKavDoc& document);

    // --- a close's questions ------------------------------------------------------------------
    // While a close's questions are up the end of the document's collection waits for the
    // answers: nothing is added to its files under them. The document closes: the end is dropped
    // with it; it stays: Release takes the end now (the frame is kept, as a Stop's frame is).
    void HoldCollectionEnd(const CKavDoc& document) override;
    // The document leaves the FTIR's waiting queue: another that frees the FTIR meanwhile does not
    // hand it on to this one.
    void LeaveFtirQueue(const CKavDoc& document) override { m_queue.RemoveDocument(&document); }
    // Asked by the live collection at a collection's end: true when the end must wait (it is
    // taken again on Release).
    bool DefersCollectionEnd(const CKavDoc& document);
    bool HasHeldCollectionEnd(const CKavDoc& document) const;
    void ReleaseCollectionEnd(CKavDoc& document) override;

    // --- the live step of a document, handed on to the live collection ------------------------
    // One step (the first of a Start, or its timer's), entered by the run control, run by the
    // live collection and ended with the step's leave (its fail when it throws).
    void RunStep(CKavDoc& document, CLiveStep step) override;
    // The step's preparation of the run (CLiveStep::prepareRun), at the moment the live collection
    // reaches it; false when it failed or no step of the document is under way.
    bool PrepareRun(const CKavDoc& document);
    // The collection-complete event, an FTIR error or the completion delay ended the collection.
    void CompleteCollection(CKavDoc& document) override;
    // The step asked a device without waiting (AwaitAnswer): it goes on with the answer
    // (ContinueStep), and it is left only once no answer is awaited. An answer that came at once,
    // inside the step, just goes on; one from the event loop is run as RunStep runs the live step
    // (a step that throws ends with the step's fail). An answer the step no
    // longer waits for (it ended otherwise, the document closed) is dropped.
    void AwaitAnswer(const CKavDoc& document);
    bool IsAwaitingAnswer(const CKavDoc& document) const;
    void ContinueStep(CKavDoc& document, const std::function<void()>& step);
    // RequestStop, and the FTIR is told to stop a collection in flight.
    void Stop(CKavDoc& document) override;
    void ReleaseFtir(CKavDoc& document) override;
    // New output files: the collection start time is stamped anew (false: the data file's header
    // could not be rewritten).
    bool WriteCollectionStartTime(CKavDoc& document) override;
    // The document closes: its FTIR allocation is released, the live collection keeps nothing of
    // it, and the coordinator forgets it.
    void Close(CKavDoc& document) override;
    // A positioner move of the document is under way (its wait re-enters the step).
    bool IsPositionerMoving(const CKavDoc& document) const override;
    // A positioner move that a closed document left is still being followed.
    bool IsFollowingPositioner() const override;

    // --- what the run control and the live collection ask -------------------------------------
    ELiveRunPhase Phase(const CKavDoc& document) const override;
    // A run of the document is kept: a move of it was made (or a Stop, a step, a close's hold
    // came) and it was not forgotten since.
    bool Holds(const CKavDoc& document) const { return m_runs.contains(&document); }
    bool IsCollecting(const CKavDoc& document) const override { return Phase(document) == ELiveRunPhase::kCollecting; }
    bool IsStopRequested(const CKavDoc& document) const;
    // Its step waits for a fill cycle or for the positioner (also when a Stop came meanwhile).
    bool IsFilling(const CKavDoc& document) const { return IsAt(document, ELiveRunPhase::kFilling); }
    bool IsPositioning(const CKavDoc& document) const { return IsAt(document, ELiveRunPhase::kPositioning); }

    CFtirQueue& Queue() { return m_queue; }
    const CFtirQueue& Queue() const { return m_queue; }

private:
    // Start all (continuous) or Step all, the queued documents first: none when one of them is
    // not ready (its box names it); each one's run control starts it. False when none was
    // started or one of them did not start.
    bool StartLiveRuns(bool continuous);

    struct CRun {
        ELiveRunPhase phase = ELiveRunPhase::kIdle;
        bool stopRequested = false;
        // The device step a Stop found under way (filling or positioning) while stopping.
        ELiveRunPhase stoppedIn = ELiveRunPhase::kIdle;
        // The step waits for a device's answer; the step is being run now.
        bool awaitingAnswer = false;
        bool inStep = false;
        // The step under way, as its run control handed it.
        CLiveStep step;
        // A close's questions hold the collection's end; an end came meanwhile.
        bool endHeld = false;
        bool endWaiting = false;
    };
    // Runs the live step (or what follows an answer) with the step marked as being run; false
    // when it threw (the step's fail has ended it).
    bool RunInStep(CKavDoc& document, const CLiveStep& ends, const std::function<void()>& step);
    void SetInStep(const CKavDoc& document, bool inStep);
    bool IsAt(const CKavDoc& document, ELiveRunPhase devicePhase) const;
    // Makes the move from the document's phase; false, logged, when the table refuses it or it
    // would take the live phase outside the document's run phase.
    [[nodiscard]] bool Move(const CKavDoc& document, ELiveRunMove move);

    ILiveCollection& Live() const;

    CFtirQueue m_queue;
    LiveSource m_liveSource;
    ILiveCollection* m_attached = nullptr;
    // The part that is not there.
    std::unique_ptr<ILiveCollection> m_none;
    std::map<const CKavDoc*, CRun> m_runs;
};
