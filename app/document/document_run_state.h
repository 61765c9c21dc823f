#pragma once
// The run state of a data document: whether it plays back or runs, where it is in its frames,
// what the step in progress is doing, and the tick timer on the document's event target that
// paces the steps. Its one owner is the run control (document_run_control.h): every change is
// one of its named transitions, and its timer methods here are called by it alone. Everyone
// else reads it (the document's state holds it read only: document_state.h). Where a live
// document's step stands (collecting, a stop pending) is the live runs' coordinator's
// (live_run_coordinator.h).

#include "app/document/document_event_target.h"
#include "view-document/data_view_document.h"

#include <cstdint>

class CDocumentRunState {
public:
    // Pacing (ms) of playback and the default ticks per step.
    static constexpr int kPlaybackInterval = 1500;
    static constexpr int kDefaultTicksPerStep = 1;

    // Starts the tick timer (period in ms, ticks per step); false, with its message, without an
    // event target or when the target gives no timer.
    bool StartDocumentTimer(int periodMs, int ticks);
    // Stops a running tick timer; false, with its message, when it cannot be stopped.
    bool StopDocumentTimer();
    // A one-off wait of the live step: the timer was started with the handle elsewhere.
    void OnTimerStarted(unsigned handle);

    bool playbackMode = true;
    int runMode = kRunStopped;
    bool busy = false;
    // A frame or a load over stored records is in progress (it lets events through).
    int frameProcessingDepth = 0;
    // A frame is being processed (its progress lets events through, so a close can arrive
    // meanwhile; the document must not end under it).
    bool IsProcessingFrame() const { return frameProcessingDepth > 0; }
    bool continueRun = false;
    bool runStarted = false;
    bool processingPrepared = false;
    int playbackDirection = 0;
    int currentFrame = 0;
    // When the current collection cycle started (the host's clock, s).
    int64_t cycleStart = 0;
    IDocumentEventTarget* eventTarget = nullptr;

    bool timerStopped = true;
    unsigned timerId = 1;
    unsigned timerHandle = 1;
    int timerInterval = kPlaybackInterval;
    int ticksPerStep = kDefaultTicksPerStep;
};
