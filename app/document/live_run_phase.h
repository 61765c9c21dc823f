#pragma once
// Where a live document's run stands, from the Start that asks for a frame to the end of that
// frame's work. The run coordinator (live_run_coordinator.h) holds one per live document.

enum class ELiveRunPhase {
    // No step of the document is under way (the run may still go on: its timer waits).
    kIdle,
    // The FTIR was taken by another document: this one is queued for it.
    kWaiting,
    // Its step waits for the positioner to arrive.
    kPositioning,
    // Its step runs a liquid-nitrogen fill cycle.
    kFilling,
    // The FTIR collects its frame.
    kCollecting,
    // The collection has ended: the frame is processed and saved, the FTIR released.
    kProcessing,
    // A Stop came while its step waited for a device; the step ends when it is next entered.
    kStopping,
};

const char* LiveRunPhaseName(ELiveRunPhase phase);
