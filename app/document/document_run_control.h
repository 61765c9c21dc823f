#pragma once
// The run control of a data document: the run commands (Start, Step, Stop, Backstep, Fast
// Forward, Rewind, End), the document timer it hears as the event target's sink, one step by
// the kind of document, the playback step, moving to a frame and every reason a run stops. It
// is the one owner of the run state: live collection, remote following, opening and the
// output files change it through the transitions below.

#include "app/document/document_event_target.h"
#include "app/document/document_links.h"
#include "app/document/document_run_state.h"
#include "app/document/live_step.h"

#include <exception>
#include <string>

class CFrameProcessor;
class CFrameWriter;
class CKavDoc;
class COutputFiles;
class ILiveRuns;

// Over 60 members: every run command and every step's begin answers whether it was made, and a
// refused one is undone where it was begun (CancelStep, ArmBegunRun), so each command keeps its
// own entry beside the transitions the other parts call.
class CDocumentRunControl : public CDocumentLinks, public IDocumentEventSink {
public:
    // Pacing (ms) and the default ticks per step.
    static constexpr int kRewindInterval = 200;
    static constexpr int kFastForwardInterval = 200;
    static constexpr int kPlaybackInterval = CDocumentRunState::kPlaybackInterval;
    static constexpr int kCollectionTimerInterval = 1000;
    static constexpr int kFileProcessingInterval = 100;
    static constexpr int kDefaultTicksPerStep = CDocumentRunState::kDefaultTicksPerStep;

    // What a due rollover came to.
    enum class ERollover {
        kNotDue,
        kChanged,
        // The files did not change (said by the output files, or there are none to change); the
        // run goes on and the next step tries again.
        kKept,
        // The files stayed at the frame-count wrap: they cannot take another frame, so the run
        // was stopped.
        kStopped,
    };

    // What the run control reaches of the document's other parts, handed in by the document (the
    // output files may be made after the run control: they are not used before the document is
    // whole).
    struct SParts {
        CFrameProcessor& frames;
        CFrameWriter& writer;
        COutputFiles& outputFiles;
    };

    // The document is the key under which the station's parts know it (its live run, its
    // following): it is passed on, nothing is called on it here.
    CDocumentRunControl(CKavDoc& doc, const SParts& parts, const SDocumentLinks& links);

    // Start and Step as the menu and a macro give them: false when the run did not start or the
    // step was not made (a step under way, the document not ready, a refused move: logged).
    [[nodiscard]] bool OnStart();
    [[nodiscard]] bool OnStep();
    void OnStop();
    void OnStopRequest();
    // Backstep, Fast Forward, Rewind: false when nothing was played or started.
    bool OnBackstep();
    bool OnFastForward();
    bool OnRewind();
    void OnEnd();
    // Start and Step of this document alone (a live one through the live runs' coordinator);
    // false when it did not start.
    [[nodiscard]] bool StartProcessing();
    [[nodiscard]] bool StepProcessing();
    // Start (continuous) or Step of this live document: a stop asked before is forgotten, the run
    // is armed and its first step is handed to the live runs' coordinator; false when the
    // document was not ready, a step is under way or the coordinator refused the start (nothing
    // is armed then). Without runs, on the station's; Start all and Step all give theirs.
    [[nodiscard]] bool StartLiveRun(bool continuous);
    [[nodiscard]] bool StartLiveRun(ILiveRuns& runs, bool continuous);
    void StopProcessing(const std::string& reason, bool report);
    // What a close's stop ended, for the document that stays open after all.
    struct SStoppedForClose {
        // The run went on from step to step (it starts again on a Cancel).
        bool continuous = false;
    };
    // A close stops the run before its questions (the reason goes to the log as every stop's
    // does); a collection's end that comes while they are up waits for the answers.
    SStoppedForClose StopForClose(const std::string& reason);
    // The document stays open: the collection end that waited is taken (its frame kept), and
    // with restart a run the close stopped starts again where it stopped, in the same files, as
    // Start after Stop does (once the step still under way has ended). True when it starts again
    // or will.
    bool TakeUpAfterClose(const SStoppedForClose& stopped, bool restart);
    // A follower of another station refreshes on its timer; false when it does not.
    bool StartRemoteRefreshTimer();
    // A view's choice of frame while playing back: false when it was not played (not in
    // playback, a refused move).
    bool MoveToFrame(int frame);
    bool CheckReadyToStart();
    bool ReadSourceFrame();
    bool PrepareProcessing();
    // The processing prepared and the output files begun, at a run's start (false, said, when
    // either failed): by the arming of a run that processes a file, and by a live step once the
    // FTIR is allocated (CLiveStep::prepareRun).
    bool PrepareRun();
    // The results file is among the saved kinds of a processing document.
    bool IsResultsKindSaved() const;

    // --- the transitions of the run state ----------------------------------------------------
    // The document's timers are on this event target; the run control becomes its sink.
    void AttachEventTarget(IDocumentEventTarget* target);
    // A new document records; an opened one plays its file back.
    void SetPlaybackMode(bool playback);
    // No run has been started yet and none is in progress: false (logged) when the document has
    // a run under way, which is left as it is.
    [[nodiscard]] bool ResetRun();
    // The run of a Start (continuous) or a Step is armed: checked ready, its output files begun
    // (a processing document), its pacing and run mode set; false (said) when it cannot start.
    // Its first step is the caller's. Refused (false) while a step is under way.
    [[nodiscard]] bool ArmRun(bool continuous);
    // One step, as the timer or the first step of a run makes it: EnterStep (false: no step
    // now: the run stopped), the step itself, LeaveStep
    // (the next step's timer, the run state shown); a step that throws ends with FailStep. A live
    // step is handed on entered, with these ends (LiveStep).
    // join: the step may join the one under way (BeginStep).
    [[nodiscard]] bool EnterStep(bool join = false);
    void LeaveStep();
    void FailStep(const std::exception& exception);
    // A step of the run begins and ends (the document is busy in between). A begin while one
    // is under way, an end with no step under way are refused (false, logged) and change nothing.
    // The ends (EndStep, DropFrameCollection) are what a step's last moment does whatever it came
    // to: a refusal leaves nothing for their callers to undo, so they may leave it to the log.
    [[nodiscard]] bool BeginStep();
    bool EndStep();
    // A live frame's collection begins: the frame counter advances. Whether it is under way
    // is the live runs' coordinator's.
    [[nodiscard]] bool BeginFrameCollection();
    // The collection begun gave no frame (no scan kept, or it failed before the frame was
    // taken): the counter goes back, so that the next frame has the number the files give it;
    // refused (false, logged) at no frame.
    bool DropFrameCollection();
    bool IsCollectingFrame() const;
    // The frame counter starts again (new output files).
    void RestartFrameCount();
    // The frame shown while playing back, 0 to the document's frame count; refused (false,
    // logged, the frame kept) outside.
    [[nodiscard]] bool SetPlaybackPosition(int frame);
    // A follower of another station shows the last of its count frames (none while it holds
    // none).
    [[nodiscard]] bool FollowToLastFrame(int count);
    // The tick timer paces the next step as the run's pacing says; false, said, when it
    // could not start.
    bool StartStepTimer();
    // The live step started the tick timer itself for a one-off wait.
    void OnTimerStarted(unsigned handle);
    // A frame's processing or a load over stored records begins; it is under way while the scope
    // lives (meanwhile a close must not end the document).
    [[nodiscard]] CProcessingScope EnterProcessing() { return m_runState.EnterProcessing(); }
    // At a live step: when the schedule says so, at the frame-count wrap, or while a failed
    // rollover waits, the output files change to new automatically named ones. At the wrap
    // without a schedule, one is turned on that changes files every wrap under the default
    // letter.
    ERollover RollOverOutputFiles();

    // --- IDocumentEventSink ------------------------------------------------------------------
    void OnDocumentTimer() override;
    void OnCollectionComplete() override;
    bool StopDocumentTimer() override;
    bool IsBusy() const override;
    bool IsContinuingRun() const override;

private:
    // It collects from the FTIR and is not played back: its steps are the live runs'.
    bool IsLiveRun() const;
    // A live step: entered here, then handed to the live runs' coordinator with its ends; false
    // when it was not entered.
    bool RunLiveStep(ILiveRuns& runs);
    // A run's step entered from the timer or a frame played; join: it may join the step under
    // way (a frame played inside it). False when it was not entered.
    bool RunStep(bool join);
    // The run of a live document is armed: its arming begun, the coordinator's start made, the
    // rest as ArmRun; false, nothing armed, when any of them is refused.
    bool ArmLiveRun(ILiveRuns& runs, bool continuous);
    // ArmRun once its arming has begun; the arming ends when it fails.
    bool ArmBegunRun(bool continuous);
    // A step (or an arming) begun here that does not go on ends; false, the caller's answer.
    bool CancelStep(const char* what);
    CLiveStep LiveStep();
    // The step of a document played back or processing a file.
    void DoProcessingStep();
    void PlaybackStep();
    void ProcessDataFileStep();
    bool IsAnotherDocumentOrThisBusy() const;

    CKavDoc& m_doc;
    const SParts m_parts;
    // The run state, changed here only (m_run, the same object, is read only).
    CDocumentRunState& m_runState;
    // A cancelled close's run starts again once the step still under way has ended; any stop
    // meanwhile (counted) forgets it.
    bool m_startAfterStep = false;
    unsigned m_stops = 0;
};
