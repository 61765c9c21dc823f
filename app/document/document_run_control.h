#pragma once
// The run control of a data document: the run commands (Start, Step, Stop, Backstep, Fast
// Forward, Rewind, End), the document timer it hears as the event target's sink, one step by
// the kind of document, the playback step, moving to a frame and every reason a run stops.

#include "app/document/document_event_target.h"
#include "app/document/document_links.h"
#include "app/document/document_run_state.h"

#include <string>

class CDocumentRunControl : public CDocumentLinks, public IDocumentEventSink {
public:
    // Pacing (ms) and the default ticks per step.
    static constexpr int kRewindInterval = 200;
    static constexpr int kFastForwardInterval = 200;
    static constexpr int kPlaybackInterval = CDocumentRunState::kPlaybackInterval;
    static constexpr int kCollectionTimerInterval = 1000;
    static constexpr int kFileProcessingInterval = 100;
    static constexpr int kDefaultTicksPerStep = CDocumentRunState::kDefaultTicksPerStep;

    explicit CDocumentRunControl(CKavDoc& doc) : CDocumentLinks(doc) {}

    void OnStart();
    void OnStep();
    void OnStop();
    void OnStopRequest();
    void OnBackstep();
    void OnFastForward();
    void OnRewind();
    void OnEnd();
    bool StartProcessing();
    bool StepProcessing();
    void StopProcessing(const std::string& reason, bool report);
    void StartRemoteRefreshTimer();
    void DoProcessingStep();
    void MoveToFrame(int frame);
    bool CheckReadyToStart();
    bool ReadSourceFrame();
    bool PrepareProcessing();
    // The results file is among the saved kinds of a processing document.
    bool IsResultsKindSaved() const;

    // --- IDocumentEventSink ------------------------------------------------------------------
    void OnDocumentTimer() override;
    void OnCollectionComplete() override;
    bool StopDocumentTimer() override;
    bool IsBusy() const override;
    bool IsContinuingRun() const override;

private:
    void PlaybackStep();
    void ProcessDataFileStep();
    bool IsAnotherDocumentOrThisBusy() const;
};
