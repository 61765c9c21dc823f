#pragma once
// The run state of a data document: whether it plays back or runs, where it is in its frames,
// what the step in progress is doing, and the tick timer on the document's event target that
// paces the steps. Its one owner is the run control (document_run_control.h): every change is
// one of the named moves below, and its timer methods here are called by it alone. Everyone
// else reads it (the document's state holds it read only: document_state.h). Where a live
// document's step stands (collecting, a stop pending) is the live runs' coordinator's
// (live_run_coordinator.h).
//
// The run's phase changes only through a move of the table (kRunMoves): a move from a phase
// its row does not list is refused, written to the status log, and changes nothing. The frame
// counter and the step in progress change the same way, by their own named moves (a frame
// below none or past the last, the end of a step when none is under way: refused).

#include "app/document/document_event_target.h"
#include "app/document/live_run_phase.h"
#include "app/document/processing_scope.h"
#include "view-document/data_view_document.h"

#include <cstdint>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>

// A step whose move is refused cannot go on as it meant to: thrown inside the step, it ends the
// step as a failure does (the run stopped, the refusal said and logged).
class CRunMoveRefused : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

inline void RequireRunMove(bool made, const char* move)
{
    if (!made)
        throw CRunMoveRefused(std::string("The run refused to ") + move + " (see the status log)");
}

// Where a document's run stands; its values are the run modes the views are given.
enum class EDocumentRunPhase : int {
    // No run goes on (a step may still be under way: the document is busy meanwhile).
    kStopped = kRunStopped,
    // Started: the timer steps forward (collects, processes, plays back, follows a remote station).
    kRunning = kRunRunning,
    // Plays back forward at the fast pace.
    kFastForward = kRunFastForward,
    // Plays back in reverse.
    kRewind = kRunRewind,
};

const char* DocumentRunPhaseName(EDocumentRunPhase phase);

// The live phase of a document (live_run_phase.h) is a sub-state of its run phase: a live step is
// under way (any live phase but idle) only while the document is stopped or running, never while
// it plays back fast forward or in reverse. The live runs' coordinator checks it at each of its
// moves, the run state at the moves into those two phases.
constexpr bool LiveWithinDocument(ELiveRunPhase live, EDocumentRunPhase document)
{
    return live == ELiveRunPhase::kIdle || document == EDocumentRunPhase::kStopped ||
           document == EDocumentRunPhase::kRunning;
}

// The named moves of the run's phase.
enum class EDocumentRunMove {
    // The document is made or opened: no run was started.
    kReset,
    // Start: the run goes on from step to step.
    kStart,
    // Step, a run's single step (before and after it), Stop.
    kStop,
    // A single frame played (Backstep, a move to a frame) is over: the run counts as started.
    kEndSingleFrame,
    // A follower of another station refreshes on its timer.
    kFollowRemote,
    kFastForward,
    kRewind,
};

// A set of phases (one bit per phase).
constexpr unsigned DocumentRunPhases(std::initializer_list<EDocumentRunPhase> phases)
{
    unsigned set = 0;
    for (EDocumentRunPhase phase : phases)
        set |= 1u << static_cast<int>(phase);
    return set;
}

struct CDocumentRunMoveRule {
    EDocumentRunMove move;
    const char* name;
    // The phases it may be made from (DocumentRunPhases).
    unsigned from;
    EDocumentRunPhase to;

    bool Allows(EDocumentRunPhase phase) const { return (from >> static_cast<int>(phase)) & 1u; }
};

// Over 60 members: the run's phase, its frame counter, its step and its tick timer are one state,
// and each change of it is a named move here, each with its check.
class CDocumentRunState {
public:
    // Pacing (ms) of playback and the default ticks per step.
    static constexpr int kPlaybackInterval = 1500;
    static constexpr int kDefaultTicksPerStep = 1;

    // The table of moves: Reset of a document not yet run; Start, Stop, the end of a single frame
    // and a follower's refresh from anywhere; Fast Forward and Rewind after a Stop (which leaves
    // a follower of a remote station running).
    static std::span<const CDocumentRunMoveRule> MoveTable();
    [[nodiscard]] static bool IsAllowed(EDocumentRunMove move, EDocumentRunPhase from);

    // --- what it reads -------------------------------------------------------------------------
    EDocumentRunPhase Phase() const { return m_phase; }
    // The phase as the views are given it (EDocumentRunMode).
    int RunMode() const { return static_cast<int>(m_phase); }
    bool IsPlayback() const { return m_playbackMode; }
    // A step is in progress (or a run is being armed).
    bool IsBusy() const { return m_busy; }
    // A run is being armed: its first step has not begun.
    bool IsArming() const { return m_arming; }
    // The timer steps the run on after the step in progress.
    bool IsContinuing() const { return m_continueRun; }
    // A run was started since the document was made or opened.
    bool IsRunStarted() const { return m_runStarted; }
    bool IsProcessingPrepared() const { return m_processingPrepared; }
    // Playback: 0 forward, 1 in reverse, 2 following a remote station.
    int PlaybackDirection() const { return m_playbackDirection; }
    int CurrentFrame() const { return m_currentFrame; }
    // When the current collection cycle started (the host's clock, s).
    int64_t CycleStart() const { return m_cycleStart; }
    IDocumentEventTarget* EventTarget() const { return m_eventTarget; }
    // How many frames' processings and loads over stored records are under way (each lets
    // events through).
    int ProcessingDepth() const { return m_frameProcessingDepth; }
    // A frame is being processed (its progress lets events through, so a close can arrive
    // meanwhile; the document must not end under it).
    bool IsProcessingFrame() const { return m_frameProcessingDepth > 0; }
    bool IsTimerStopped() const { return m_timerStopped; }
    int TimerInterval() const { return m_timerInterval; }
    int TicksPerStep() const { return m_ticksPerStep; }

    // --- the moves of the phase (false, logged, when refused) ---------------------------------
    // A refused move changed nothing: its caller does not go on as if it had been made.
    [[nodiscard]] bool Reset();
    // Start (continuous: it goes on) or Step (stopped: the caller makes the one step).
    [[nodiscard]] bool Arm(bool continuous);
    [[nodiscard]] bool Stop();
    [[nodiscard]] bool EndSingleFrame();
    [[nodiscard]] bool FollowRemote();
    // Playback only once no live step of the document is under way (live: its live phase).
    [[nodiscard]] bool FastForward(ELiveRunPhase live);
    [[nodiscard]] bool Rewind(ELiveRunPhase live);
    // A single step of a Step is over: the phase goes back to stopped, the rest as the step
    // left it.
    [[nodiscard]] bool StopAfterStep() { return Move(EDocumentRunMove::kStop); }

    // --- the step and the frame counter (false, logged, when refused; nothing changes) ------------
    // A run is being armed (Start, Step, Backstep): the document is busy from now on, into the
    // run's first step, which begins where the arming left off; refused while a step is under way.
    [[nodiscard]] bool BeginArming();
    // A step begins (the document is busy until it ends): a new one, or the first of a run just
    // armed; refused while another is under way, unless it joins that one: a live step waiting
    // for a device or its collection, entered again by its wait, or a frame played inside the
    // step under way.
    [[nodiscard]] bool BeginStep(bool join = false);
    // The step under way (or the arming) ends; refused when none is.
    [[nodiscard]] bool EndStep();
    // The next frame of a file of count frames; refused past the last.
    [[nodiscard]] bool AdvanceFrame(int count);
    // A new frame collected: the counter goes on with the file it grows; refused only where the
    // counter itself would overflow. A count from no frame starts at `first` (1 but under a test's
    // hook, which starts a run near the file's frame limit).
    [[nodiscard]] bool AddCollectedFrame(int first = 1);
    // The frame before; refused at no frame (0).
    [[nodiscard]] bool StepBackFrame();
    // A frame of a file of count frames by its number, 0 (no frame) to count; refused outside.
    [[nodiscard]] bool GoToFrame(int frame, int count);
    // The counter starts again at no frame (new output files).
    void RestartFrames();

    // --- the rest of the state -----------------------------------------------------------------
    void PlayForward() { m_playbackDirection = 0; }
    // One frame is played (Backstep, a move to a frame) in the direction, the run not going on.
    void PlayOneFrame(int direction);
    void SetPlayback(bool playback) { m_playbackMode = playback; }
    void SetProcessingPrepared(bool prepared) { m_processingPrepared = prepared; }
    void SetCycleStart(int64_t start) { m_cycleStart = start; }
    void SetEventTarget(IDocumentEventTarget* target) { m_eventTarget = target; }
    // The pacing of the steps a run's timer makes.
    void SetPacing(int intervalMs, int ticks);
    // A frame's processing or a load over stored records begins; it is under way while the scope
    // lives.
    [[nodiscard]] CProcessingScope EnterProcessing();

    // Starts the tick timer (period in ms, ticks per step); false, with its message, without an
    // event target or when the target gives no timer.
    bool StartDocumentTimer(int periodMs, int ticks);
    // Stops a running tick timer; false, with its message, when it cannot be stopped.
    bool StopDocumentTimer();
    // A one-off wait of the live step: the timer was started with the handle elsewhere.
    void OnTimerStarted(unsigned handle);

private:
    // A test's table of cases sets a state directly (tests/app/document/document_test_support.h).
    friend class CKavDocTestAccess;
    friend class CProcessingScope;

    // Moves by the table's row of the move; false, logged, when refused by it or when the live
    // phase would not fit the phase it leads to.
    [[nodiscard]] bool Move(EDocumentRunMove move, ELiveRunPhase live = ELiveRunPhase::kIdle);

    EDocumentRunPhase m_phase = EDocumentRunPhase::kStopped;
    bool m_playbackMode = true;
    bool m_busy = false;
    // The document is busy with a run's arming, whose first step has not begun yet.
    bool m_arming = false;
    int m_frameProcessingDepth = 0;
    bool m_continueRun = false;
    bool m_runStarted = false;
    bool m_processingPrepared = false;
    int m_playbackDirection = 0;
    int m_currentFrame = 0;
    int64_t m_cycleStart = 0;
    IDocumentEventTarget* m_eventTarget = nullptr;

    bool m_timerStopped = true;
    unsigned m_timerId = 1;
    unsigned m_timerHandle = 1;
    int m_timerInterval = kPlaybackInterval;
    int m_ticksPerStep = kDefaultTicksPerStep;
};
