#pragma once
// What a data document and its run control ask of the station's coordinator of live runs
// (live_run_coordinator.h implements it). The coordinator is handed documents and calls them back;
// the documents reach it through this interface, from their station host, and so never see its
// class. Each call is the coordinator's own, as its header describes it.

#include "app/document/live_run_phase.h"
#include "app/document/live_step.h"

class CKavDoc;

class ILiveRuns {
public:
    virtual ~ILiveRuns() = default;

    // Start all and Step all (each live document's run control arms its run and hands its first
    // step back here; false when none started or one did not), and Stop all.
    [[nodiscard]] virtual bool StartAll() = 0;
    [[nodiscard]] virtual bool StepAll() = 0;
    virtual void StopAll() = 0;

    // A Start or Step of the document: a stop asked before is forgotten (false: refused, logged).
    [[nodiscard]] virtual bool BeginRun(const CKavDoc& document) = 0;
    // One live step, already entered, run by the live collection and ended with the step's ends.
    virtual void RunStep(CKavDoc& document, CLiveStep step) = 0;
    virtual void CompleteCollection(CKavDoc& document) = 0;
    virtual void Stop(CKavDoc& document) = 0;
    virtual void ReleaseFtir(CKavDoc& document) = 0;
    virtual bool WriteCollectionStartTime(CKavDoc& document) = 0;
    // The document closes: its FTIR released, the coordinator and the live collection forget it.
    virtual void Close(CKavDoc& document) = 0;

    // A close's questions: the collection's end waits for the answers, and the document leaves
    // the FTIR's waiting queue meanwhile.
    virtual void HoldCollectionEnd(const CKavDoc& document) = 0;
    virtual void LeaveFtirQueue(const CKavDoc& document) = 0;
    virtual void ReleaseCollectionEnd(CKavDoc& document) = 0;

    virtual ELiveRunPhase Phase(const CKavDoc& document) const = 0;
    virtual bool IsCollecting(const CKavDoc& document) const = 0;
    virtual bool IsPositionerMoving(const CKavDoc& document) const = 0;
    virtual bool IsFollowingPositioner() const = 0;
};
