#pragma once
// The runs of the station's live documents in one place: Start all, Step all and Stop all, the
// FTIR waiting queue, and where each live document's run stands (live_run_phase.h) together
// with whether a Stop was asked of it. The live collection made over it moves a document from
// phase to phase as its step goes (each transition checks the phase it comes from and logs one
// that does not fit: the run goes on as its step says); the run control asks it whether a frame
// is being collected or a stop is pending. A live document's Start and Step come here from its
// run control; the coordinator has the run control arm the run and drives the step itself: the
// run control enters the step, the live collection runs it, the run control leaves it. The
// timer's later steps, the end of a collection, a Stop and a close come the same way. It points
// at the documents and owns none; a document that closes is forgotten at once.

#include "app/document/ftir_queue.h"
#include "app/document/live_run_phase.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>

class CKavDoc;
class ILiveCollection;

class CLiveRunCoordinator {
public:
    using OpenDocuments = CFtirQueue::OpenDocuments;

    // The live collection of the station (what it answers at the time of the call).
    using LiveSource = std::function<ILiveCollection&()>;

    explicit CLiveRunCoordinator(OpenDocuments openDocuments, LiveSource liveSource = {});
    ~CLiveRunCoordinator();

    // --- the live collection it drives --------------------------------------------------------
    // A live collection made over this coordinator attaches itself while it lives and is the one
    // driven; otherwise the source's, else none (a live step then says the FTIR server is not
    // available).
    void AttachLiveCollection(ILiveCollection& live) { m_attached = &live; }
    void DetachLiveCollection(const ILiveCollection& live);

    // --- the commands of every live document (the queued ones first) -------------------------
    void StartAll() { RunAll(CFtirQueue::kStartAll); }
    void StepAll() { RunAll(CFtirQueue::kStepAll); }
    void StopAll() { m_queue.StopAllDocuments(); }
    // Start (continuous) or Step of one live document: a stop asked before is forgotten, the run
    // control arms the run and its first step runs now; false when the document was not ready.
    bool Start(CKavDoc& document, bool continuous);
    // The FTIR was released: under Start all the first document waiting for it runs its step.
    void HandOnFtir() { m_queue.StartNextWaitingDocument(); }

    // --- the transitions of one document's run ------------------------------------------------
    // A Start or Step of the document: a stop asked before is forgotten.
    void BeginRun(const CKavDoc& document);
    // The FTIR is taken by another document: this one is queued ("Waiting until FTIR is
    // available ..." in the log).
    void WaitForFtir(CKavDoc& document);
    void BeginFilling(const CKavDoc& document);
    void BeginPositioning(const CKavDoc& document);
    void BeginCollecting(const CKavDoc& document);
    // The collection ended (its frame is processed next).
    void EndCollecting(const CKavDoc& document);
    // The step is over, whatever it came to.
    void EndStep(const CKavDoc& document);
    // Stop: a step waiting for a device ends at its next entry; a collection goes on until the
    // FTIR says it stopped.
    void RequestStop(const CKavDoc& document);
    // The document closes.
    void Forget(const CKavDoc& document);

    // --- the live step of a document, handed on to the live collection ------------------------
    // One step (the first of a Start, or its timer's): entered and left by the run control,
    // run by the live collection; a step that throws is ended by the run control.
    void Step(CKavDoc& document);
    // The collection-complete event, an FTIR error or the completion delay ended the collection.
    void CompleteCollection(CKavDoc& document);
    // The step asked a device without waiting (AwaitAnswer): it goes on with the answer
    // (ContinueStep), and the run control leaves it only once no answer is awaited. An answer
    // that came at once, inside the step, just goes on; one from the event loop is run as Step
    // runs the live step (a step that throws is ended by the run control). An answer the step no
    // longer waits for (it ended otherwise, the document closed) is dropped.
    void AwaitAnswer(const CKavDoc& document);
    bool IsAwaitingAnswer(const CKavDoc& document) const;
    void ContinueStep(CKavDoc& document, const std::function<void()>& step);
    // RequestStop, and the FTIR is told to stop a collection in flight.
    void Stop(CKavDoc& document);
    void ReleaseFtir(CKavDoc& document);
    // New output files: the collection start time is stamped anew (false: the data file's header
    // could not be rewritten).
    bool WriteCollectionStartTime(CKavDoc& document);
    // The document closes: its FTIR allocation is released, the live collection keeps nothing of
    // it, and the coordinator forgets it.
    void Close(CKavDoc& document);
    // A positioner move of the document is under way (its wait re-enters the step).
    bool IsPositionerMoving(const CKavDoc& document) const;
    // A positioner move that a closed document left is still being followed.
    bool IsFollowingPositioner() const;

    // --- what the run control and the live collection ask -------------------------------------
    ELiveRunPhase Phase(const CKavDoc& document) const;
    bool IsCollecting(const CKavDoc& document) const { return Phase(document) == ELiveRunPhase::kCollecting; }
    bool IsStopRequested(const CKavDoc& document) const;
    // Its step waits for a fill cycle or for the positioner (also when a Stop came meanwhile).
    bool IsFilling(const CKavDoc& document) const { return IsAt(document, ELiveRunPhase::kFilling); }
    bool IsPositioning(const CKavDoc& document) const { return IsAt(document, ELiveRunPhase::kPositioning); }

    CFtirQueue& Queue() { return m_queue; }
    const CFtirQueue& Queue() const { return m_queue; }

private:
    struct CRun {
        ELiveRunPhase phase = ELiveRunPhase::kIdle;
        bool stopRequested = false;
        // The device step a Stop found under way (filling or positioning) while stopping.
        ELiveRunPhase stoppedIn = ELiveRunPhase::kIdle;
        // The step waits for a device's answer; the step is being run now.
        bool awaitingAnswer = false;
        bool inStep = false;
    };
    void RunAll(int mode);
    // Runs the live step (or what follows an answer) with the step marked as being run; false
    // when it threw (the run control has ended it).
    bool RunInStep(CKavDoc& document, const std::function<void()>& step);
    void SetInStep(const CKavDoc& document, bool inStep);
    bool IsAt(const CKavDoc& document, ELiveRunPhase devicePhase) const;
    // Moves the document to the phase; from a phase not in allowed the move is logged (and made).
    void Move(const CKavDoc& document, const char* transition, std::initializer_list<ELiveRunPhase> allowed,
              ELiveRunPhase to);

    void BeginDeviceStep(const CKavDoc& document, const char* transition, std::initializer_list<ELiveRunPhase> allowed,
                         ELiveRunPhase to);

    ILiveCollection& Live() const;

    CFtirQueue m_queue;
    LiveSource m_liveSource;
    ILiveCollection* m_attached = nullptr;
    // The part that is not there.
    std::unique_ptr<ILiveCollection> m_none;
    std::map<const CKavDoc*, CRun> m_runs;
};
