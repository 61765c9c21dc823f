/*
 * Moves a document's run from phase to phase, with the runs keyed by the document's address. A
 * stop request acts only while the run is filling and is otherwise ignored.
 */
#include "app/document/live_run_coordinator.h"

bool CLiveRunCoordinator::Move(const CKavDoc& document, ELiveRunMove move)
{
    CRun& run = m_runs[&document];
    // Saved before the phase is overwritten, or the phase that the run left would be lost.
    run.stoppedIn = run.phase;
    run.phase = *CLiveRunMoves::Target(move, run.phase);
    return true;
}

void CLiveRunCoordinator::RequestStop(const CKavDoc& document)
{
    // A comparison is no write: run.phase == kFilling
    if (m_runs[&document].phase == kFilling)
        Move(document, ELiveRunMove::kStopDeviceStep);
}
